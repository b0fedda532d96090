#include "sqlite/local_date.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "sqlite/database.h"
#include "tests/test_support.h"

namespace hw {
namespace {

const char* const kZones[] = {"UTC", "Asia/Tokyo", "America/Los_Angeles", "Pacific/Auckland"};

class LocalDateTest : public ::testing::Test {
 protected:
  // local_date(text), or "null".
  std::string local_date(const std::string& text) {
    Statement stmt = db.prepare("SELECT local_date(?1)");
    stmt.bind_all(text);
    stmt.step();
    return stmt.is_null(0) ? "null" : stmt.get_text(0);
  }

  test::TempDir dir;
  Database db = Database::open((dir / "t.db").string());
};

TEST_F(LocalDateTest, DaysInFourZones) {
  struct Case {
    const char* time;
    const char* utc;
    const char* tokyo;
    const char* los_angeles;
    const char* auckland;
  };
  const Case cases[] = {
      // An evening in UTC is the next morning in Tokyo and Auckland; Los Angeles
      // changed to daylight saving time that day.
      {"2024-03-10T23:30:00.000Z", "2024-03-10", "2024-03-11", "2024-03-10", "2024-03-11"},
      {"2024-03-10 23:30:00z", "2024-03-10", "2024-03-11", "2024-03-10", "2024-03-11"},
      // Without a zone the written date holds everywhere.
      {"2024-03-11T09:00:00", "2024-03-11", "2024-03-11", "2024-03-11", "2024-03-11"},
      {"2024-03-11T23:59:59.999", "2024-03-11", "2024-03-11", "2024-03-11", "2024-03-11"},
      {"2024-03-11", "2024-03-11", "2024-03-11", "2024-03-11", "2024-03-11"},
      // An offset names an instant: 03:30 UTC on the 11th.
      {"2024-03-11T09:00:00+05:30", "2024-03-11", "2024-03-11", "2024-03-10", "2024-03-11"},
      {"2024-03-10T20:00:00-08:00", "2024-03-11", "2024-03-11", "2024-03-10", "2024-03-11"},
      // Midnight on both sides of Los Angeles' change (-08:00, then -07:00).
      {"2024-03-10T07:59:59Z", "2024-03-10", "2024-03-10", "2024-03-09", "2024-03-10"},
      {"2024-03-10T08:00:00Z", "2024-03-10", "2024-03-10", "2024-03-10", "2024-03-10"},
      {"2024-03-11T06:59:59Z", "2024-03-11", "2024-03-11", "2024-03-10", "2024-03-11"},
      {"2024-03-11T07:00:00Z", "2024-03-11", "2024-03-11", "2024-03-11", "2024-03-11"},
      // Auckland leaves daylight saving time on 2024-04-07 (+13:00, then +12:00).
      {"2024-04-06T10:59:59Z", "2024-04-06", "2024-04-06", "2024-04-06", "2024-04-06"},
      {"2024-04-06T11:00:00Z", "2024-04-06", "2024-04-06", "2024-04-06", "2024-04-07"},
      {"2024-04-07T11:59:59Z", "2024-04-07", "2024-04-07", "2024-04-07", "2024-04-07"},
      {"2024-04-07T12:00:00Z", "2024-04-07", "2024-04-07", "2024-04-07", "2024-04-08"},
      // The last millisecond of a Tokyo day, and a month's end in Los Angeles.
      {"2024-03-10T14:59:59.999Z", "2024-03-10", "2024-03-10", "2024-03-10", "2024-03-11"},
      {"2024-04-01T03:00:00.000Z", "2024-04-01", "2024-04-01", "2024-03-31", "2024-04-01"},
      // What date() cannot read stays NULL; a Julian day number is read as date() reads it.
      {"not a date", "null", "null", "null", "null"},
      {"2024-13-01T00:00:00Z", "null", "null", "null", "null"},
      {"2024-03-10T10:00+15:00", "null", "null", "null", "null"},
      {"9999-12-31T23:00-05:00", "null", "null", "null", "null"},
      {"", "null", "null", "null", "null"},
      {"2460380.5", "2024-03-11", "2024-03-11", "2024-03-11", "2024-03-11"},
  };
  for (const char* zone : kZones) {
    test::ScopedTimeZone scoped(zone);
    const std::string_view name(zone);
    for (const Case& c : cases) {
      const char* expected = name == "UTC"          ? c.utc
                             : name == "Asia/Tokyo" ? c.tokyo
                             : name == "Pacific/Auckland" ? c.auckland
                                                          : c.los_angeles;
      EXPECT_EQ(local_date(c.time), expected) << zone << " " << c.time;
    }
  }
  Statement null_arg = db.prepare("SELECT local_date(NULL) IS NULL, local_date(2460380.5)");
  ASSERT_TRUE(null_arg.step());
  EXPECT_EQ(null_arg.get_i64(0), 1);
  EXPECT_EQ(null_arg.get_text(1), "2024-03-11");
}

// Generated times in many written forms: a time without a zone gives what
// date() gives in every zone; a time with one gives what date() gives in UTC
// and its date in local time elsewhere (SQLite's 'localtime', exact for
// 1971 to 2037).
TEST_F(LocalDateTest, AgreesWithSqliteDateOverGeneratedTimes) {
  std::mt19937 random(20240310);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  db.exec("CREATE TABLE times (t)");
  Transaction tx(db);
  Statement insert = db.prepare("INSERT INTO times VALUES (?1)");
  const char* const odd[] = {"24:00",  "12:00",     "23:30-05:00", "2024-02-31",  "2024-02-30T22:00-03:00",
                             "now",    "2460380.5", " 2024-03-10", "2024-03-10 ", "2024-03-10T",
                             "x",      "-0001-01-01", "0000-01-01T00:00+01:00",
                             "1e6",    "2024-03-10T10:00:00.",    "2024-03-10TT 10:00",  "2024-03-10 10:00 Z",
                             "2024-3-10", "2024-03-10T10:00:60", "2024-03-10T10:00:5"};
  for (const char* text : odd) insert.execute(text);
  const char* const separators[] = {"T", " ", "T ", "  "};
  for (int i = 0; i < 1500; ++i) {
    char text[96];
    const int year = pick(1972, 2036), month = pick(1, 12), day = pick(1, 31), hour = pick(0, 24),
              minute = pick(0, 59), second = pick(0, 59);
    const char* sep = separators[pick(0, 3)];
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d%s%02d:%02d", year, month, day, sep, hour, minute);
    if (pick(0, 3) > 0) n += std::snprintf(text + n, sizeof text - n, ":%02d", second);
    if (pick(0, 2) == 0) {
      const char* fractions[] = {".5", ".999", ".9995", ".0001", ".123456789", ".99999999"};
      n += std::snprintf(text + n, sizeof text - n, "%s", fractions[pick(0, 5)]);
    }
    switch (pick(0, 4)) {
      case 0: break;
      case 1: n += std::snprintf(text + n, sizeof text - n, "Z"); break;
      case 2: n += std::snprintf(text + n, sizeof text - n, ".000Z"); break;  // ":SS.000Z" or an unreadable ":MM.000Z"
      default:
        n += std::snprintf(text + n, sizeof text - n, "%s%s%02d:%02d", pick(0, 3) == 0 ? " " : "",
                           pick(0, 1) ? "+" : "-", pick(0, 14), pick(0, 3) * 15);
    }
    insert.execute(std::string(text, n));
  }
  tx.commit();

  // A zone is written when the text ends in "Z" or in an offset after the time.
  const std::string zoned = "(t GLOB '*[Zz]' OR t GLOB '*[0-9] [+-][0-9][0-9]:[0-9][0-9]' OR "
                            "t GLOB '*[0-9][+-][0-9][0-9]:[0-9][0-9]')";
  for (const char* zone : kZones) {
    test::ScopedTimeZone scoped(zone);
    const bool utc = std::string_view(zone) == "UTC";
    const std::string expected = utc ? "date(t)" : "CASE WHEN " + zoned + " THEN date(t, 'localtime') ELSE date(t) END";
    EXPECT_EQ(test::rows(db, "SELECT COUNT(*), COUNT(local_date(t)) FROM times WHERE local_date(t) IS NOT " + expected),
              "0,0")
        << zone << ": " << test::rows(db, "SELECT t, local_date(t), " + expected + " FROM times WHERE local_date(t) IS NOT " +
                                              expected + " LIMIT 5");
  }
  // Most of the generated times are readable, many of them with a zone.
  EXPECT_GT(std::stoi(test::rows(db, "SELECT COUNT(date(t)) FROM times")), 1000);
  EXPECT_GT(std::stoi(test::rows(db, "SELECT COUNT(date(t)) FROM times WHERE " + zoned)), 500);
}

// Every hour of 2023 and 2024, at its first and last millisecond and around
// its half, in the forms the program writes ("...T10:00:00.000Z", also without
// the milliseconds or with a blank for "T"), and days past a month's end, in
// chronological and in shuffled order: each answers what the same instant
// written with "+00:00" answers (read in full every time), and what SQLite's
// 'localtime' answers. Kolkata, half an hour off the hour, joins the four zones.
TEST_F(LocalDateTest, CommonFormAnswersAsTheFullReadingOverTwoYears) {
  db.exec("CREATE TABLE times (t)");
  std::vector<std::string> texts;
  const char* const minutes[] = {"00:00.000", "29:59.999", "30:00.000", "59:59.999"};
  for (time_t hour = 1672531200; hour < 1735689600; hour += 3600) {  // 2023-01-01 to 2025-01-01 UTC
    std::tm tm{};
    gmtime_r(&hour, &tm);
    for (const char* at : minutes) {
      char text[40];
      const int form = static_cast<int>(texts.size() % 3);
      std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%s", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                    form == 2 ? ' ' : 'T', tm.tm_hour, at);
      std::string written = text;
      if (form == 1) written.resize(19);  // no milliseconds
      texts.push_back(written + "Z");
    }
  }
  for (const char* past_end : {"2023-02-29", "2023-02-31", "2024-02-30", "2024-04-31", "2023-12-31", "2024-11-31"}) {
    for (const char* at : {"T00:00:00.000Z", "T11:29:59.999Z", "T13:30:00.000Z", "T23:59:59.999Z", " 05:00:00Z"}) {
      texts.push_back(std::string(past_end) + at);
    }
  }
  std::vector<std::string> shuffled = texts;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(38));
  texts.insert(texts.end(), shuffled.begin(), shuffled.end());
  {
    Transaction tx(db);
    Statement insert = db.prepare("INSERT INTO times VALUES (?1)");
    for (const std::string& text : texts) insert.execute(text);
    tx.commit();
  }
  const std::string written_in_full = "local_date(substr(t, 1, length(t) - 1) || '+00:00')";
  for (const char* zone : {"UTC", "Asia/Tokyo", "America/Los_Angeles", "Pacific/Auckland", "Asia/Kolkata"}) {
    test::ScopedTimeZone scoped(zone);
    EXPECT_EQ(test::rows(db, "SELECT COUNT(*) FROM times WHERE local_date(t) IS NOT " + written_in_full), "0")
        << zone << ": "
        << test::rows(db, "SELECT t, local_date(t), " + written_in_full + " FROM times WHERE local_date(t) IS NOT " +
                              written_in_full + " LIMIT 5");
    // 'localtime' normalises a day past a month's end, which a time in UTC keeps as written.
    EXPECT_EQ(test::rows(db, "SELECT COUNT(*) FROM times WHERE date(julianday(t)) = substr(t, 1, 10) AND "
                             "local_date(t) IS NOT date(t, 'localtime')"),
              "0")
        << zone;
  }
}

}  // namespace
}  // namespace hw
