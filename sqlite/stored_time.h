// Stored times: the one reader of the times the program keeps in its texts,
// and the instants they name.
//
// The grammar is SQLite's own date grammar (YYYY-MM-DD, a year before 1 with
// a leading "-"; then optional blanks or "T"; then HH:MM[:SS[.fraction]]; then
// optional blanks and a zone, "Z" or +HH:MM / -HH:MM; or a time alone, which
// falls on 2000-01-01), down to the ranges of each field and the rounding of
// the fraction, so that local_date() (sqlite/local_date.h) answers exactly
// what date() answers for a time without a zone.
//
// The instant a time names: with a zone, that instant; without one, the local
// clock time on its written date in the program's time zone (TZ); a date alone
// is its local midnight. A local clock time that the zone skips or repeats
// (a change of daylight saving time) is read as the page's Date reads it: with
// the offset in force before the change (02:30 on the morning the clocks go
// forward at 02:00 is 03:30 after it; 01:30 on the morning they go back is
// the first 01:30).
//
// instant_of(text) answers that instant in milliseconds since 1970 on every
// connection that Database::open makes: NULL for anything that is not a text
// with a date (a number, 'now' and a time alone name no stored instant).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace hw {

// A time as written, field by field; `separator`, `fraction` and `zone` are
// the written texts (into the text that was read).
struct StoredTime {
  bool has_date = false;  // a time alone falls on 2000-01-01
  int year = 2000, month = 1, day = 1;
  bool has_time = false;
  int hour = 0, minute = 0;
  int whole_second = 0;    // as written, without the fraction
  double second = 0;       // with its fraction, summed as SQLite sums it
  bool zoned = false;      // "Z" or an offset was written
  int zone_minutes = 0;    // east of UTC
  std::string_view separator;  // between the date and the time: blanks or "T"s
  std::string_view fraction;   // the digits after the seconds' ".", if any
  std::string_view zone;       // from the end of the time to the end of the text: "", "Z", "+05:30", " Z "
};

// The reading of a text, or nothing where SQLite's date functions read no time.
// The text ends at its end or at its first NUL, as a C string would.
std::optional<StoredTime> read_stored_time(std::string_view text);

// The reading as SQLite counts it: Julian day number times 86,400,000, the
// written clock reading less the written offset (a time without a zone stays
// a clock reading). Nothing outside the years -4713 to 9999.
std::optional<int64_t> julian_ms(const StoredTime& time);

// The length of a day, in seconds and in milliseconds.
inline constexpr int64_t kDaySeconds = 86400;
inline constexpr int64_t kDayMs = kDaySeconds * 1000;

// `a` divided by `b` (above 0), rounded down: the day or second a count of
// milliseconds or seconds since 1970 falls in, before 1970 as well.
constexpr int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Milliseconds between the Julian day count and 1970-01-01T00:00:00Z, and the
// last millisecond of 9999-12-31 in that count.
inline constexpr int64_t kUnixEpochJulianMs = 210866760000000;
inline constexpr int64_t kMaxJulianMs = 464269060799999;

// The instant a reading with a date names (see above), in milliseconds since
// 1970; nothing for a time alone or outside SQLite's years.
std::optional<int64_t> instant_ms(const StoredTime& time);

// The instant of a time the program keeps as an entry's start: a date (and
// time) that read_stored_time reads, on a day its month has (SQLite reads
// 2024-02-30 as 1 March; no screen would find the entry on either day), within
// SQLite's years; nothing for anything else ('now', a number, a time alone,
// a text holding a NUL).
std::optional<int64_t> start_instant_ms(std::string_view text);

// "The {what} {text} cannot be read as a time": the refusal of a time that
// names no instant (what: "start time", "end time"); `of` names the row it
// belongs to, where there is one (" of time entry 7").
std::string unreadable_time_text(std::string_view what, std::string_view text, std::string_view of = {});

// The instant of a local clock reading (milliseconds since 1970, the reading
// counted as if it were UTC), and the local clock reading of an instant.
int64_t instant_of_local_ms(int64_t clock_ms);
int64_t local_clock_ms(int64_t instant_ms);

// The characters of the grammar: SQLite's blanks and ASCII digits, and
// `count` digits at `z` (before `end`) making a number within [min, max]:
// the text after them, or nullptr.
constexpr bool is_time_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
constexpr bool is_time_digit(char c) { return c >= '0' && c <= '9'; }
const char* time_digits(const char* z, const char* end, int count, int min, int max, int* out);

// Adds instant_of(x) to the connection; answers SQLite's result code.
int register_instant_of(sqlite3* db);

}  // namespace hw
