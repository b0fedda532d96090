#include "sqlite/stored_time.h"

#include <sqlite3.h>

#include "sqlite/civil_date.h"
#include "sqlite/local_date.h"
#include "text/utf8.h"

namespace hw {

// `count` digits making a number within [min, max]; the text after them, or nullptr.
const char* time_digits(const char* z, const char* end, int count, int min, int max, int* out) {
  if (end - z < count) return nullptr;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    if (!is_time_digit(z[i])) return nullptr;
    value = value * 10 + (z[i] - '0');
  }
  if (value < min || value > max) return nullptr;
  *out = value;
  return z + count;
}

namespace {

constexpr auto is_blank = is_time_blank;
constexpr auto is_digit = is_time_digit;
constexpr auto digits = time_digits;

// The character at `z`, or NUL at the end of the text.
char peek(const char* z, const char* end) { return z < end ? *z : '\0'; }

// HH:MM[:SS[.fraction]] and an optional zone, to the end of the text.
bool read_time(const char* z, const char* end, StoredTime& r) {
  int hour = 0, minute = 0, second = 0;
  double fraction = 0.0;
  std::string_view fraction_digits;
  if ((z = digits(z, end, 2, 0, 24, &hour)) == nullptr || peek(z, end) != ':') return false;
  if ((z = digits(z + 1, end, 2, 0, 59, &minute)) == nullptr) return false;
  if (peek(z, end) == ':') {
    if ((z = digits(z + 1, end, 2, 0, 59, &second)) == nullptr) return false;
    if (peek(z, end) == '.' && is_digit(peek(z + 1, end))) {
      double scale = 1.0;
      const char* first = ++z;
      while (is_digit(peek(z, end))) {
        fraction = fraction * 10.0 + *z - '0';  // as SQLite sums it, for the same rounding
        scale *= 10.0;
        ++z;
      }
      fraction /= scale;
      fraction_digits = std::string_view(first, static_cast<size_t>(z - first));
    }
  }
  const std::string_view zone(z, static_cast<size_t>(end - z));
  while (is_blank(peek(z, end))) ++z;
  int zone_minutes = 0;
  bool zoned = false;
  if (peek(z, end) == '+' || peek(z, end) == '-') {
    const int sign = *z == '-' ? -1 : 1;
    int zone_hours = 0, zone_mins = 0;
    const char* q = digits(z + 1, end, 2, 0, 14, &zone_hours);
    if (q == nullptr || peek(q, end) != ':') return false;
    if ((q = digits(q + 1, end, 2, 0, 59, &zone_mins)) == nullptr) return false;
    zone_minutes = sign * (zone_mins + zone_hours * 60);
    zoned = true;
    z = q;
  } else if (peek(z, end) == 'Z' || peek(z, end) == 'z') {
    zoned = true;
    ++z;
  } else if (z != end) {
    return false;
  }
  while (is_blank(peek(z, end))) ++z;
  if (z != end) return false;
  r.has_time = true;
  r.hour = hour;
  r.minute = minute;
  r.whole_second = second;
  r.second = second + fraction;
  r.zoned = zoned;
  r.zone_minutes = zone_minutes;
  r.fraction = fraction_digits;
  r.zone = zone;
  return true;
}

void instant_of(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return;  // the result is NULL unless set
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (text == nullptr) return;
  const auto time = read_stored_time(std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(argv[0]))));
  if (!time) return;
  if (const auto at = instant_ms(*time)) sqlite3_result_int64(context, *at);
}

}  // namespace

std::optional<StoredTime> read_stored_time(std::string_view text) {
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  StoredTime r;
  const char* p = begin;
  const bool negative = peek(p, end) == '-';
  if (negative) ++p;
  int year = 0, month = 0, day = 0;
  const char* q = digits(p, end, 4, 0, 9999, &year);
  if (q != nullptr && peek(q, end) == '-' && (q = digits(q + 1, end, 2, 1, 12, &month)) != nullptr &&
      peek(q, end) == '-' && (q = digits(q + 1, end, 2, 1, 31, &day)) != nullptr) {
    const char* separator = q;
    while (q < end && (is_blank(*q) || *q == 'T')) ++q;
    r.separator = std::string_view(separator, static_cast<size_t>(q - separator));
    if (q != end && !read_time(q, end, r)) return std::nullopt;
    r.has_date = true;
    r.year = negative ? -year : year;
    r.month = month;
    r.day = day;
    return r;
  }
  if (!read_time(begin, end, r)) return std::nullopt;
  return r;
}

std::optional<int64_t> julian_ms(const StoredTime& r) {
  int y = r.year, m = r.month;
  if (y < -4713 || y > 9999) return std::nullopt;
  if (m <= 2) {
    --y;
    m += 12;
  }
  const int a = y / 100;
  const int b = 2 - a + (a / 4);
  const int x1 = 36525 * (y + 4716) / 100;
  const int x2 = 306001 * (m + 1) / 10000;
  auto jd = static_cast<int64_t>((x1 + x2 + r.day + b - 1524.5) * kDayMs);
  if (r.has_time) {
    jd += r.hour * 3600000 + r.minute * 60000 + static_cast<int64_t>(r.second * 1000 + 0.5);
    jd -= static_cast<int64_t>(r.zone_minutes) * 60000;
  }
  if (jd < 0 || jd > kMaxJulianMs) return std::nullopt;
  return jd;
}

std::optional<int64_t> instant_ms(const StoredTime& time) {
  if (!time.has_date) return std::nullopt;
  const auto jd = julian_ms(time);
  if (!jd) return std::nullopt;
  const int64_t written = *jd - kUnixEpochJulianMs;
  return time.zoned ? written : instant_of_local_ms(written);
}

std::string unreadable_time_text(std::string_view what, std::string_view text, std::string_view of) {
  return "The " + std::string(what) + " " + quoted_part(text) + std::string(of) + " cannot be read as a time";
}

std::optional<int64_t> start_instant_ms(std::string_view text) {
  // SQLite reads a text only to its first NUL: what follows would be stored
  // with the start, unread.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const auto time = read_stored_time(text);
  if (!time || !time->has_date) return std::nullopt;
  if (static_cast<unsigned>(time->day) > days_in_month(time->year, static_cast<unsigned>(time->month))) {
    return std::nullopt;
  }
  return instant_ms(*time);
}

// Offsets change at least a day apart, and are less than a day: the instants
// a clock reading may name lie within the periods a day either side of it.
int64_t instant_of_local_ms(int64_t clock_ms) {
  const int64_t clock = floor_div(clock_ms, 1000);
  const int64_t before = local_offset(clock - kDaySeconds);
  const int64_t after = local_offset(clock + kDaySeconds);
  std::optional<int64_t> offset;
  for (const int64_t candidate : {before, after}) {
    // A reading that this offset gives; where both do (a repeated hour), the earlier instant.
    if (local_offset(clock - candidate) == candidate && (!offset || candidate > *offset)) offset = candidate;
  }
  // A reading that no offset gives (a skipped hour) is read with the offset before the change.
  return clock_ms - offset.value_or(before) * 1000;
}

int64_t local_clock_ms(int64_t instant_ms) { return instant_ms + local_offset(floor_div(instant_ms, 1000)) * 1000; }

int register_instant_of(sqlite3* db) {
  return sqlite3_create_function_v2(db, "instant_of", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, instant_of,
                                    nullptr, nullptr, nullptr);
}

}  // namespace hw
