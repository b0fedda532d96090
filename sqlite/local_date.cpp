#include "sqlite/local_date.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>

#include "sqlite/stored_time.h"

namespace hw {
namespace {

// ---- Julian day numbers in milliseconds, as SQLite counts them ----
//
// Times are read by the one reader of stored times (sqlite/stored_time.h),
// whose grammar is SQLite's own, so that a zone-less time gives exactly what
// date() gives.

constexpr auto is_blank = is_time_blank;
constexpr auto is_digit = is_time_digit;

bool valid_julian_ms(int64_t jd) { return jd >= 0 && jd <= kMaxJulianMs; }

struct Ymd {
  int year, month, day;
};

Ymd ymd_of(int64_t jd) {
  const int z = static_cast<int>((jd + kDayMs / 2) / kDayMs);
  int a = static_cast<int>((z - 1867216.25) / 36524.25);
  a = z + 1 + a - (a / 4);
  const int b = a + 1524;
  const int c = static_cast<int>((b - 122.1) / 365.25);
  const int d = (36525 * (c & 32767)) / 100;
  const int e = static_cast<int>((b - d) / 30.6001);
  const int x1 = static_cast<int>(30.6001 * e);
  Ymd out;
  out.day = b - d - x1;
  out.month = e < 14 ? e - 1 : e - 13;
  out.year = out.month > 2 ? c - 4716 : c - 4715;
  return out;
}

// "YYYY-MM-DD" (a year before 1 with a leading "-"), as date() writes it; answers the length.
int format_date(const Ymd& date, char* text) {
  int n = 0;
  int year = date.year;
  if (year < 0) {
    text[n++] = '-';
    year = -year;
  }
  text[n++] = static_cast<char>('0' + year / 1000 % 10);
  text[n++] = static_cast<char>('0' + year / 100 % 10);
  text[n++] = static_cast<char>('0' + year / 10 % 10);
  text[n++] = static_cast<char>('0' + year % 10);
  text[n++] = '-';
  text[n++] = static_cast<char>('0' + date.month / 10);
  text[n++] = static_cast<char>('0' + date.month % 10);
  text[n++] = '-';
  text[n++] = static_cast<char>('0' + date.day / 10);
  text[n++] = static_cast<char>('0' + date.day % 10);
  return n;
}

// ---- The zone's offset, found once per period ----

std::atomic<unsigned> zone_generation{0};

// The C library's offset at an instant: each call asks it afresh.
int64_t asked_offset(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm parts {};
  if (localtime_r(&t, &parts) == nullptr) return 0;
  return parts.tm_gmtoff;
}

// The seconds [from, to] during which the zone's offset stays `offset`.
struct Period {
  int64_t from = 1, to = 0;  // empty
  int64_t offset = 0;
};

// The last second before the offset changes, looking from `t` (which has
// `offset`) in steps of `step` seconds (negative: backwards), at most
// `limit` steps far: a change is looked for between two probes by halving.
int64_t period_edge(int64_t t, int64_t offset, int64_t step, int limit) {
  int64_t same = t;
  for (int i = 0; i < limit; ++i) {
    const int64_t probe = same + step;
    if (asked_offset(probe) != offset) {
      int64_t other = probe;
      while (other - same > 1 || same - other > 1) {
        const int64_t mid = same + (other - same) / 2;
        if (asked_offset(mid) == offset) same = mid;
        else other = mid;
      }
      return same;
    }
    same = probe;
  }
  return same;
}

// Offsets change at least a day apart in every zone's history; the search
// looks up to 400 days either way, so that a zone without changes is asked
// about once per two years of data, and one with daylight saving twice a year.
constexpr int64_t kProbeStep = kDaySeconds;
constexpr int kProbeLimit = 400;

Period period_around(int64_t t) {
  Period period;
  period.offset = asked_offset(t);
  period.to = period_edge(t, period.offset, kProbeStep, kProbeLimit);
  period.from = period_edge(t, period.offset, -kProbeStep, kProbeLimit);
  return period;
}

constexpr int kPeriodSlots = 256;

// What the times of one written UTC day ("YYYY-MM-DDT", then a time and "Z")
// answer, found once for the day: the time of day before `split`
// milliseconds falls on `before`, from it on `after`. Kept only for a day that
// lies wholly within one offset period, so the offset is the same all day.
struct DayAnswer {
  char key[11] = {};  // "YYYY-MM-DDT" as written, the separator included
  int64_t split = 0;
  char before[16] = {}, after[16] = {};
  int before_length = 0, after_length = 0;
};

constexpr int kDaySlots = 64;

struct ZoneCache {
  unsigned generation = 0;
  int last = 0;
  int next = 0;
  Period slots[kPeriodSlots];
  DayAnswer days[kDaySlots];
};

thread_local ZoneCache zone_cache;

// The cache of this thread, emptied when the zone changed.
ZoneCache& current_zone_cache() {
  ZoneCache& cache = zone_cache;
  const unsigned generation = zone_generation.load(std::memory_order_relaxed);
  if (cache.generation != generation) {
    cache = ZoneCache{};
    cache.generation = generation;
  }
  return cache;
}

const Period& period_of(int64_t seconds) {
  ZoneCache& cache = current_zone_cache();
  const Period& last = cache.slots[cache.last];
  if (seconds >= last.from && seconds <= last.to) return last;
  for (int i = 0; i < kPeriodSlots; ++i) {
    const Period& slot = cache.slots[i];
    if (seconds >= slot.from && seconds <= slot.to) {
      cache.last = i;
      return slot;
    }
  }
  cache.slots[cache.next] = period_around(seconds);
  cache.last = cache.next;
  cache.next = (cache.next + 1) % kPeriodSlots;
  return cache.slots[cache.last];
}

// ---- The function ----

// What date() answers for a value the grammar above does not read: a number
// (a Julian day), 'now', or NULL.
void answer_as_date(sqlite3_context* context, sqlite3_value* value) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(sqlite3_context_db_handle(context), "SELECT date(?1)", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_result_error_code(context, rc);
    return;
  }
  sqlite3_bind_value(stmt, 1, value);
  if (sqlite3_step(stmt) == SQLITE_ROW) sqlite3_result_value(context, sqlite3_column_value(stmt, 0));
  else sqlite3_result_null(context);
  sqlite3_finalize(stmt);
}

// Whether date() could read the text as a number or as 'now'.
bool maybe_number_or_now(const char* z) {
  if ((z[0] == 'n' || z[0] == 'N') && (z[1] == 'o' || z[1] == 'O') && (z[2] == 'w' || z[2] == 'W') && z[3] == '\0') {
    return true;
  }
  for (; *z != '\0'; ++z) {
    if (!is_digit(*z) && !is_blank(*z) && *z != '.' && *z != '+' && *z != '-' && *z != 'e' && *z != 'E') return false;
  }
  return true;
}

// The date of a reading, as date() writes it, in the program's zone; false
// where there is none (the result is NULL).
bool local_ymd(const StoredTime& reading, Ymd* out) {
  const std::optional<int64_t> julian = julian_ms(reading);
  if (!julian) return false;
  const int64_t jd = *julian;
  *out = Ymd{reading.year, reading.month, reading.day};
  const int64_t offset = reading.zoned ? local_offset(floor_div(jd - kUnixEpochJulianMs, 1000)) : 0;
  // date() writes the date as it was written unless an offset moved the time
  // (a time alone has no written date): so does this, where no offset applies.
  if (!reading.has_date || reading.zone_minutes != 0 || offset != 0) {
    const int64_t local = jd + offset * 1000;
    if (!valid_julian_ms(local)) return false;
    *out = ymd_of(local);
  }
  return true;
}

// ---- The common form, answered once per written day ----
//
// The program writes times as "YYYY-MM-DDTHH:MM:SS.sssZ". For such a text the
// time of day is read from its fixed places and the date from the answer kept
// for its day; the first time of a day is read in full, and its day's answer
// kept when the zone's offset does not change during that UTC day.

// The milliseconds of "HH:MM:SSZ" or "HH:MM:SS.sssZ" from place 11 of a text
// of `length` bytes (hours 00 to 23), or -1 for any other text.
int64_t time_of_day_ms(const char* z, int length) {
  if (length != 20 && length != 24) return -1;
  if (z[13] != ':' || z[16] != ':' || z[length - 1] != 'Z') return -1;
  int hour = 0, minute = 0, second = 0, milli = 0;
  const char* end = z + length;
  if (time_digits(z + 11, end, 2, 0, 23, &hour) == nullptr || time_digits(z + 14, end, 2, 0, 59, &minute) == nullptr ||
      time_digits(z + 17, end, 2, 0, 59, &second) == nullptr) {
    return -1;
  }
  if (length == 24 && (z[19] != '.' || time_digits(z + 20, end, 3, 0, 999, &milli) == nullptr)) return -1;
  return ((hour * 60 + minute) * 60 + second) * int64_t{1000} + milli;
}

DayAnswer& day_slot(ZoneCache& cache, const char* z) {
  const int index = (z[3] - '0') * 372 + ((z[5] - '0') * 10 + (z[6] - '0')) * 31 + (z[8] - '0') * 10 + (z[9] - '0');
  return cache.days[index & (kDaySlots - 1)];
}

// Keeps the answer of the written day of `reading` (its date read from a
// text of the common form), unless the offset changes during that day.
void keep_day(const char* z, StoredTime reading) {
  reading.hour = reading.minute = 0;
  reading.second = 0;
  reading.zone_minutes = 0;
  const std::optional<int64_t> midnight = julian_ms(reading);
  if (!midnight || !valid_julian_ms(*midnight + kDayMs - 1)) return;
  const int64_t start = *midnight;
  const Period& period = period_of(floor_div(start - kUnixEpochJulianMs, 1000));
  if (floor_div(start + kDayMs - 1 - kUnixEpochJulianMs, 1000) > period.to) return;
  DayAnswer day;
  std::memcpy(day.key, z, sizeof day.key);
  Ymd before{reading.year, reading.month, reading.day}, after{};
  day.split = kDayMs;
  if (period.offset != 0) {
    const int64_t local = start + period.offset * 1000;
    if (!valid_julian_ms(local) || !valid_julian_ms(local + kDayMs - 1)) return;
    before = ymd_of(local);
    day.split = kDayMs - (local + kDayMs / 2) % kDayMs;  // to the next local midnight
    if (day.split < kDayMs) after = ymd_of(local + day.split);
  }
  day.before_length = format_date(before, day.before);
  if (day.split < kDayMs) day.after_length = format_date(after, day.after);
  day_slot(current_zone_cache(), z) = day;
}

void local_date(sqlite3_context* context, int, sqlite3_value** argv) {
  sqlite3_value* value = argv[0];
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_NULL) return;  // the result is NULL unless set
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
    answer_as_date(context, value);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (text == nullptr) return;
  const int64_t time_ms = time_of_day_ms(text, sqlite3_value_bytes(value));
  if (time_ms >= 0) {
    const DayAnswer& day = day_slot(current_zone_cache(), text);
    if (day.before_length > 0 && std::memcmp(day.key, text, sizeof day.key) == 0) {
      if (time_ms < day.split) sqlite3_result_text(context, day.before, day.before_length, SQLITE_TRANSIENT);
      else sqlite3_result_text(context, day.after, day.after_length, SQLITE_TRANSIENT);
      return;
    }
  }
  const std::optional<StoredTime> reading = read_stored_time(text);
  if (!reading) {
    if (maybe_number_or_now(text)) answer_as_date(context, value);
    return;
  }
  Ymd date{};
  if (!local_ymd(*reading, &date)) return;
  char out[16];
  sqlite3_result_text(context, out, format_date(date, out), SQLITE_TRANSIENT);
  if (time_ms >= 0) keep_day(text, *reading);
}

}  // namespace

int register_local_date(sqlite3* db) {
  return sqlite3_create_function_v2(db, "local_date", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, local_date,
                                    nullptr, nullptr, nullptr);
}

int64_t local_offset(int64_t seconds) { return period_of(seconds).offset; }

ZonePeriod local_zone_period(int64_t seconds) {
  const Period& period = period_of(seconds);
  return ZonePeriod{period.from, period.to, period.offset};
}

void forget_local_zone_periods() { zone_generation.fetch_add(1, std::memory_order_relaxed); }

}  // namespace hw
