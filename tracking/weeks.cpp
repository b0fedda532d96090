// Week keys and locks, and the calendar dates of the timesheet.
#include <sqlite3.h>

#include <cstdio>

#include "model/record.h"
#include "sqlite/civil_date.h"
#include "sqlite/stored_time.h"
#include "tracking/statements.h"
#include "tracking/tracking.h"

namespace hw::tracking {

std::optional<int64_t> json_i64(const Json& value) {
  int64_t out = 0;
  if (decode_value(value, out)) return std::nullopt;
  return out;
}

// ---- Weeks ----

namespace {

// The single text column of a statement's first row (its ?1 bound to `value`),
// or nothing: no row, or a value that is no text. Leaves no read open inside
// the caller's transaction.
template <typename Value>
std::optional<std::string> first_text(Statement& stmt, const Value& value) {
  stmt.reset();
  stmt.bind_all(value);
  std::optional<std::string> text;
  if (stmt.step() && stmt.column_type(0) == SQLITE_TEXT) text = stmt.get_text(0);
  stmt.reset();
  return text;
}

}  // namespace

WeekCheck::WeekCheck(Database& db) : key_(db.prepare(sql::kWeekKey)), locked_(db.prepare(sql::kWeekLocked)) {}

std::optional<std::string> WeekCheck::key(std::string_view start_time) {
  if (!start_instant_ms(start_time)) return std::nullopt;
  return first_text(key_, start_time);
}

bool WeekCheck::locked(std::string_view start_time) {
  const std::optional<std::string> week = key(start_time);
  if (!week) return false;
  locked_.reset();
  locked_.bind_all(*week);
  const bool held = locked_.step() && locked_.get_i64(0) > 0;
  locked_.reset();
  return held;
}

bool week_locked(Database& db, std::string_view week_start) {
  return db.query_value<int64_t>(sql::kWeekLocked, week_start) > 0;
}

void require_open_week(Database& db, std::string_view start_time) {
  if (WeekCheck(db).locked(start_time)) throw Refusal(kLockedWeek);
}

LockedEntryCheck::LockedEntryCheck(Database& db) : start_(db.prepare(sql::kEntryStart)), weeks_(db) {}

bool LockedEntryCheck::operator()(int64_t entry_id) {
  const std::optional<std::string> start = first_text(start_, entry_id);
  return start && weeks_.locked(*start);
}

// ---- Calendar dates ----

namespace {

constexpr const char* kInvalid = "input contains invalid characters";
constexpr const char* kTooShort = "premature end of input";
constexpr const char* kTooLong = "trailing input";
constexpr const char* kOutOfRange = "input is out of range";

// The years a date may have (those the date library can hold).
constexpr int64_t kMinYear = -262144;
constexpr int64_t kMaxYear = 262143;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void skip_blanks(std::string_view& s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
}

// Between `min` and `max` leading digits of `s`, consumed.
std::variant<int64_t, std::string> scan_number(std::string_view& s, size_t min, size_t max) {
  if (s.size() < min) return kTooShort;
  int64_t n = 0;
  size_t i = 0;
  for (; i < s.size() && i < max; ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') {
      if (i < min) return kInvalid;
      break;
    }
    if (n > (INT64_MAX - (c - '0')) / 10) return kOutOfRange;
    n = n * 10 + (c - '0');
  }
  s.remove_prefix(i);
  return n;
}

std::optional<std::string> expect_dash(std::string_view& s) {
  if (s.empty()) return kTooShort;
  if (s.front() != '-') return kInvalid;
  s.remove_prefix(1);
  return std::nullopt;
}

CivilDate civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const unsigned d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const unsigned m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

}  // namespace

std::variant<CivilDate, std::string> parse_calendar_date(std::string_view s) {
  CivilDate date;
  // The year: a sign allows any number of digits, without one at most four.
  skip_blanks(s);
  const bool negative = !s.empty() && s.front() == '-';
  const bool signed_year = negative || (!s.empty() && s.front() == '+');
  if (signed_year) s.remove_prefix(1);
  auto year = scan_number(s, 1, signed_year ? SIZE_MAX : 4);
  if (auto* fault = std::get_if<std::string>(&year)) return *fault;
  date.year = negative ? -std::get<int64_t>(year) : std::get<int64_t>(year);
  if (date.year < INT32_MIN || date.year > INT32_MAX) return kOutOfRange;

  if (auto fault = expect_dash(s)) return *fault;
  skip_blanks(s);
  auto month = scan_number(s, 1, 2);
  if (auto* fault = std::get_if<std::string>(&month)) return *fault;

  if (auto fault = expect_dash(s)) return *fault;
  skip_blanks(s);
  auto day = scan_number(s, 1, 2);
  if (auto* fault = std::get_if<std::string>(&day)) return *fault;

  if (!s.empty()) return kTooLong;
  const int64_t m = std::get<int64_t>(month), d = std::get<int64_t>(day);
  if (date.year < kMinYear || date.year > kMaxYear || m < 1 || m > 12) return kOutOfRange;
  date.month = static_cast<unsigned>(m);
  if (d < 1 || d > days_in_month(date.year, date.month)) return kOutOfRange;
  date.day = static_cast<unsigned>(d);
  return date;
}

std::optional<CivilDate> add_days(CivilDate date, int64_t days) {
  const CivilDate result = civil_from_days(days_from_civil(date.year, date.month, date.day) + days);
  if (result.year < kMinYear || result.year > kMaxYear) return std::nullopt;
  return result;
}

// ---- Stored times ----

std::optional<std::string> time_after(std::string_view start, int64_t seconds) {
  const std::optional<StoredTime> time = read_stored_time(start);
  if (!time || !time->has_date || time->year < 0) return std::nullopt;
  const int64_t written = days_from_civil(time->year, static_cast<unsigned>(time->month),
                                          static_cast<unsigned>(time->day)) * kDaySeconds +
                          time->hour * int64_t{3600} + time->minute * int64_t{60} + time->whole_second;
  // A zone keeps its offset, so the clock moves as the instant does. Without
  // one, the end is the local clock time of the instant that lies `seconds`
  // after the start's: across a change of daylight saving time the clock
  // moves by an hour more or less.
  const int64_t at = time->zoned ? written + seconds
                                 : local_clock_ms(instant_of_local_ms(written * 1000) + seconds * 1000) / 1000;
  const int64_t days = floor_div(at, kDaySeconds);
  const int64_t clock = at - days * kDaySeconds;
  const CivilDate date = civil_from_days(days);
  if (date.year < 0 || date.year > 9999) return std::nullopt;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(clock / 3600),
                static_cast<long long>(clock % 3600 / 60), static_cast<long long>(clock % 60));
  std::string end = format_calendar_date(date);
  // The separator as written; a date alone is midnight, written with "T".
  end.append(time->has_time ? time->separator : std::string_view("T")).append(text);
  if (!time->fraction.empty() || time->zoned) {
    end.append(".").append(time->fraction);
    for (size_t digits = time->fraction.size(); digits < 3; ++digits) end += '0';
  }
  return end.append(time->zone);
}

int64_t required_start(std::string_view text) {
  const std::optional<int64_t> at = start_instant_ms(text);
  if (!at) throw Refusal(unreadable_time_text("start time", text));
  return *at;
}

int64_t required_instant(std::string_view what, std::string_view text) {
  const std::optional<StoredTime> time = read_stored_time(text);
  const std::optional<int64_t> at = time ? instant_ms(*time) : std::nullopt;
  if (!at) throw Refusal(unreadable_time_text(what, text));
  return *at;
}

std::string format_calendar_date(const CivilDate& date) {
  char text[48];
  if (date.year >= 0 && date.year <= 9999) {
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.year), date.month, date.day);
  } else {
    std::snprintf(text, sizeof text, "%+05lld-%02u-%02u", static_cast<long long>(date.year), date.month, date.day);
  }
  return text;
}

}  // namespace hw::tracking
