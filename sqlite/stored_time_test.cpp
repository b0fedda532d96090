#include "sqlite/stored_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "sqlite/database.h"
#include "tests/test_support.h"

namespace hw {
namespace {

const char* const kZones[] = {"UTC", "America/Los_Angeles", "Pacific/Auckland"};

// Milliseconds since 1970 of "YYYY-MM-DDTHH:MM:SS.sssZ", or -1 for "null".
int64_t utc_ms(const std::string& text) {
  if (text == "null") return -1;
  std::tm tm{};
  int milli = 0;
  EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                        &tm.tm_min, &tm.tm_sec, &milli),
            7)
      << text;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return static_cast<int64_t>(timegm(&tm)) * 1000 + milli;
}

class StoredTimeTest : public ::testing::Test {
 protected:
  // instant_of(value), or -1 for NULL.
  template <typename Value>
  int64_t instant_of(const Value& value) {
    Statement stmt = db.prepare("SELECT instant_of(?1)");
    stmt.bind_all(value);
    stmt.step();
    return stmt.is_null(0) ? -1 : stmt.get_i64(0);
  }

  test::TempDir dir;
  Database db = Database::open((dir / "t.db").string());
};

// The instant each stored form names, in three zones; the same reading
// natively (instant_ms) and in SQL (instant_of).
TEST_F(StoredTimeTest, InstantsOfEveryStoredFormInThreeZones) {
  struct Case {
    const char* time;
    const char* utc;
    const char* los_angeles;
    const char* auckland;
  };
  const Case cases[] = {
      // A zone names the instant everywhere: "Z" (either case), offsets, fractions.
      {"2026-12-10T20:30:00.000Z", "2026-12-10T20:30:00.000Z", "2026-12-10T20:30:00.000Z", "2026-12-10T20:30:00.000Z"},
      {"2026-12-10 20:30:00z", "2026-12-10T20:30:00.000Z", "2026-12-10T20:30:00.000Z", "2026-12-10T20:30:00.000Z"},
      {"2024-03-11T09:00:00+05:30", "2024-03-11T03:30:00.000Z", "2024-03-11T03:30:00.000Z", "2024-03-11T03:30:00.000Z"},
      {"2024-03-11T04:00:00.5-08:00", "2024-03-11T12:00:00.500Z", "2024-03-11T12:00:00.500Z",
       "2024-03-11T12:00:00.500Z"},
      {"2024-03-11T04:00Z", "2024-03-11T04:00:00.000Z", "2024-03-11T04:00:00.000Z", "2024-03-11T04:00:00.000Z"},
      // Hour 24 and a day past the month's end run on, as SQLite reads them.
      {"2024-03-10T24:00:00Z", "2024-03-11T00:00:00.000Z", "2024-03-11T00:00:00.000Z", "2024-03-11T00:00:00.000Z"},
      {"2023-02-31T10:00:00.000Z", "2023-03-03T10:00:00.000Z", "2023-03-03T10:00:00.000Z",
       "2023-03-03T10:00:00.000Z"},
      // Without a zone: the local clock time on its written date; a date alone is local midnight.
      {"2026-12-11T09:00:00", "2026-12-11T09:00:00.000Z", "2026-12-11T17:00:00.000Z", "2026-12-10T20:00:00.000Z"},
      {"2026-12-11 09:00", "2026-12-11T09:00:00.000Z", "2026-12-11T17:00:00.000Z", "2026-12-10T20:00:00.000Z"},
      {"2026-12-11T09:00:00.25", "2026-12-11T09:00:00.250Z", "2026-12-11T17:00:00.250Z", "2026-12-10T20:00:00.250Z"},
      {"2026-12-11", "2026-12-11T00:00:00.000Z", "2026-12-11T08:00:00.000Z", "2026-12-10T11:00:00.000Z"},
      // Los Angeles skips 02:00-03:00 on 2024-03-10 and repeats 01:00-02:00 on
      // 2024-11-03: a skipped reading takes the offset before the change
      // (02:30 is 03:30 PDT), a repeated one the first time it is read.
      {"2024-03-10T01:59:59", "2024-03-10T01:59:59.000Z", "2024-03-10T09:59:59.000Z", "2024-03-09T12:59:59.000Z"},
      {"2024-03-10T02:30:00", "2024-03-10T02:30:00.000Z", "2024-03-10T10:30:00.000Z", "2024-03-09T13:30:00.000Z"},
      {"2024-03-10T03:00:00", "2024-03-10T03:00:00.000Z", "2024-03-10T10:00:00.000Z", "2024-03-09T14:00:00.000Z"},
      {"2024-11-03T01:30:00", "2024-11-03T01:30:00.000Z", "2024-11-03T08:30:00.000Z", "2024-11-02T12:30:00.000Z"},
      {"2024-11-03T02:00:00", "2024-11-03T02:00:00.000Z", "2024-11-03T10:00:00.000Z", "2024-11-02T13:00:00.000Z"},
      // Auckland repeats 02:00-03:00 on 2024-04-07 and skips it on 2024-09-29.
      {"2024-04-07T02:30:00", "2024-04-07T02:30:00.000Z", "2024-04-07T09:30:00.000Z", "2024-04-06T13:30:00.000Z"},
      {"2024-04-07T03:00:00", "2024-04-07T03:00:00.000Z", "2024-04-07T10:00:00.000Z", "2024-04-06T15:00:00.000Z"},
      {"2024-09-29T02:30:00", "2024-09-29T02:30:00.000Z", "2024-09-29T09:30:00.000Z", "2024-09-28T14:30:00.000Z"},
      {"2024-09-29T03:00:00", "2024-09-29T03:00:00.000Z", "2024-09-29T10:00:00.000Z", "2024-09-28T14:00:00.000Z"},
      // No instant: no date, a number, 'now', no time, and forms SQLite does not read.
      {"10:00", "null", "null", "null"},
      {"2460380.5", "null", "null", "null"},
      {"now", "null", "null", "null"},
      {"", "null", "null", "null"},
      {"yesterday", "null", "null", "null"},
      {"2024-13-01T00:00:00Z", "null", "null", "null"},
      {"2024-03-11T09:00:00+0530", "null", "null", "null"},
      {"2024-03-11t09:00:00", "null", "null", "null"},
      {"2024-03-11T09:00:00+15:00", "null", "null", "null"},
      {"2024-3-11T09:00:00Z", "null", "null", "null"},
  };
  for (const char* zone : kZones) {
    test::ScopedTimeZone scoped(zone);
    const std::string_view name(zone);
    for (const Case& c : cases) {
      const char* expected = name == "UTC" ? c.utc : name == "America/Los_Angeles" ? c.los_angeles : c.auckland;
      EXPECT_EQ(instant_of(std::string(c.time)), utc_ms(expected)) << zone << " " << c.time;
      const auto reading = read_stored_time(c.time);
      const auto native = reading ? instant_ms(*reading) : std::nullopt;
      EXPECT_EQ(native.value_or(-1), utc_ms(expected)) << zone << " " << c.time;
    }
  }
  // Only texts name instants.
  EXPECT_EQ(instant_of(int64_t{1700000000}), -1);
  EXPECT_EQ(instant_of(std::nullopt), -1);
  Statement blob = db.prepare("SELECT instant_of(CAST('2024-03-11T09:00:00Z' AS BLOB))");
  blob.step();
  EXPECT_TRUE(blob.is_null(0));
}

// What a reading keeps of the text: the parts an end written in the start's
// own form copies.
TEST_F(StoredTimeTest, ReadingKeepsTheWrittenParts) {
  struct Case {
    const char* time;
    const char* separator;
    const char* fraction;
    const char* zone;
    bool has_time;
    bool zoned;
  };
  const Case cases[] = {
      {"2024-03-05T10:00:00.000Z", "T", "000", "Z", true, true},
      {"2024-03-05 \t10:00:00.123456 +05:30 ", " \t", "123456", " +05:30 ", true, true},
      {"2024-03-05TT10:00", "TT", "", "", true, false},
      {"2024-03-05", "", "", "", false, false},
      {"2024-03-05  ", "  ", "", "", false, false},
      {"2024-03-05T10:00:00.", "T", "", "", false, false},  // refused: a "." without digits
  };
  for (const Case& c : cases) {
    const auto reading = read_stored_time(c.time);
    if (std::string_view(c.time).ends_with('.')) {
      EXPECT_FALSE(reading) << c.time;
      continue;
    }
    ASSERT_TRUE(reading) << c.time;
    EXPECT_EQ(reading->separator, c.separator) << c.time;
    EXPECT_EQ(reading->fraction, c.fraction) << c.time;
    EXPECT_EQ(reading->zone, c.zone) << c.time;
    EXPECT_EQ(reading->has_time, c.has_time) << c.time;
    EXPECT_EQ(reading->zoned, c.zoned) << c.time;
  }
  // A text ends at its first NUL, as SQLite's date functions read it.
  const auto cut = read_stored_time(std::string_view("2024-03-05T10:00Z\0junk", 22));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->zone, "Z");
}

// A local clock reading and the instant it names go both ways wherever the
// reading exists once.
TEST_F(StoredTimeTest, LocalClockReadingsRoundTrip) {
  for (const char* zone : kZones) {
    test::ScopedTimeZone scoped(zone);
    // Every half hour over the two changes of 2024 in either zone.
    for (const char* day : {"2024-03-09", "2024-04-06", "2024-09-28", "2024-11-02"}) {
      const int64_t first = utc_ms(std::string(day) + "T00:00:00.000Z");
      for (int64_t step = 0; step < 4 * 48; ++step) {
        const int64_t instant = first + step * 1800000;
        const int64_t clock = local_clock_ms(instant);
        const int64_t back = instant_of_local_ms(clock);
        // A repeated reading answers its first instant, an hour earlier.
        EXPECT_TRUE(back == instant || back == instant - 3600000) << zone << " " << instant;
        EXPECT_EQ(local_clock_ms(back), clock) << zone << " " << instant;
      }
    }
  }
}

// A start names a day its month has; everything else about it is the reader's.
TEST_F(StoredTimeTest, AStartNamesADayOfTheCalendar) {
  test::ScopedTimeZone scoped("UTC");
  const struct {
    const char* text;
    const char* instant;
  } cases[] = {
      {"2024-02-29T10:00:00", "2024-02-29T10:00:00.000Z"},
      {"2024-02-30T10:00:00", "null"},
      {"2023-02-29", "null"},
      {"2000-02-29T00:00:00Z", "2000-02-29T00:00:00.000Z"},
      {"1900-02-29T00:00:00Z", "null"},
      {"2024-04-31 09:00", "null"},
      {"2024-12-31T23:59:59.999Z", "2024-12-31T23:59:59.999Z"},
      {"2024-13-13T10:00:00", "null"},
      {"2024-01-01T25:00:00", "null"},
      {"now", "null"},
      {"10:00", "null"},
      {"", "null"},
  };
  for (const auto& c : cases) {
    const auto at = start_instant_ms(c.text);
    EXPECT_EQ(at.value_or(-1), utc_ms(c.instant)) << c.text;
  }
}

}  // namespace
}  // namespace hw
