#include "capture/ics_time.h"

#include <unicode/timezone.h>
#include <unicode/ucal.h>

#include <chrono>
#include <cstdio>

namespace hw::capture {
namespace {

// The value of a run of decimal digits; nullopt for an empty run or any other character.
std::optional<int64_t> digits(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');  // at most four digits here
  }
  return value;
}

// The zone an identifier names in ICU's zone database: an IANA name (or one
// of its aliases), else a Windows zone name through ICU's mapping; null for
// any other text, ICU's custom "GMT+hh:mm" forms and its unknown zone
// included.
std::unique_ptr<icu::BasicTimeZone> zone_named(std::string_view id) {
  if (id.empty()) return nullptr;
  const icu::UnicodeString name =
      icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), static_cast<int32_t>(id.size())));
  icu::UnicodeString canonical;
  UBool system = false;
  UErrorCode status = U_ZERO_ERROR;
  icu::TimeZone::getCanonicalID(name, canonical, system, status);
  if (U_FAILURE(status) || !system) {
    status = U_ZERO_ERROR;
    canonical.remove();
    icu::TimeZone::getIDForWindowsID(name, nullptr, canonical, status);
    if (U_FAILURE(status) || canonical.isEmpty()) return nullptr;
  }
  if (canonical == UNICODE_STRING_SIMPLE(UCAL_UNKNOWN_ZONE_ID)) return nullptr;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(canonical));
  if (dynamic_cast<icu::BasicTimeZone*>(zone.get()) == nullptr) return nullptr;
  return std::unique_ptr<icu::BasicTimeZone>(static_cast<icu::BasicTimeZone*>(zone.release()));
}

// A basic-form date and time, "YYYYMMDDTHHMMSS" (15 bytes), as seconds on a
// clock that counts from 1970-01-01T00:00:00 without any zone; nullopt for
// any other text or a field out of its range.
std::optional<int64_t> basic_clock_seconds(std::string_view v) {
  if (v.size() != 15 || v[8] != 'T') return std::nullopt;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i != 8 && (v[i] < '0' || v[i] > '9')) return std::nullopt;
  }
  const auto number = [&](std::size_t at, std::size_t len) {
    int value = 0;
    for (std::size_t i = at; i < at + len; ++i) value = value * 10 + (v[i] - '0');
    return value;
  };
  using namespace std::chrono;
  const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(4, 2))},
                            day{static_cast<unsigned>(number(6, 2))}};
  const int64_t hour = number(9, 2), minute = number(11, 2), second = number(13, 2);
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return sys_days{date}.time_since_epoch() / seconds{1} + hour * 3600 + minute * 60 + second;
}

}  // namespace

// The zone a TZID value names, or null. A value that begins with "/" names a
// zone of some global registry; writers put their own prefix before the IANA
// name there ("/mozilla.org/20050126_1/America/New_York"), so such a value
// names the zone of its longest tail after a "/" that the database knows.
std::unique_ptr<icu::BasicTimeZone> zone_of_tzid(std::string_view tzid) {
  if (tzid.empty() || tzid.front() != '/') return zone_named(tzid);
  for (std::size_t slash = 0; slash != std::string_view::npos; slash = tzid.find('/', slash + 1)) {
    if (auto zone = zone_named(tzid.substr(slash + 1))) return zone;
  }
  return nullptr;
}

// An instant (seconds since the epoch) in the stored UTC form,
// "YYYY-MM-DDTHH:MM:SSZ"; nullopt outside the years 0000 to 9999.
std::optional<std::string> utc_text(int64_t at) {
  using namespace std::chrono;
  const sys_seconds instant{seconds{at}};
  const auto day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss time{instant - day};
  const int y = static_cast<int>(date.year());
  if (y < 0 || y > 9999) return std::nullopt;
  // Written digit by digit: a calendar holds many times, and this is quicker than a format.
  std::string text = "0000-00-00T00:00:00Z";
  const auto put = [&](std::size_t end, int64_t value) {
    for (std::size_t at = end; value > 0; value /= 10) text[--at] = static_cast<char>('0' + value % 10);
  };
  put(4, y);
  put(7, static_cast<unsigned>(date.month()));
  put(10, static_cast<unsigned>(date.day()));
  put(13, time.hours().count());
  put(16, time.minutes().count());
  put(19, time.seconds().count());
  return text;
}

// A DTSTART or DTEND value as the instant it names, with the zone its TZID
// named (null when none was named or the database does not know it):
// - "YYYYMMDDTHHMMSSZ" is that UTC time, with or without a zone;
// - "YYYYMMDDTHHMMSS" with a zone is that clock time in the zone. A clock time
//   the zone skips (a change to summer time) or shows twice (the change back)
//   is read as iCalendar has it, with the offset in force before the change:
//   02:30 in New York on the day clocks go forward is 03:30 summer time, and
//   01:30 on the day they go back is the first 01:30 (summer time), as the
//   stored times' own reader takes them;
// nullopt for every other value: a date, a time without a zone, any other form.
std::optional<int64_t> ics_instant(std::string_view v, const icu::BasicTimeZone* zone) {
  const bool utc = !v.empty() && (v.back() == 'Z' || v.back() == 'z');
  if (utc) v.remove_suffix(1);
  const std::optional<int64_t> clock = basic_clock_seconds(v);
  if (!clock) return std::nullopt;
  if (utc) return clock;
  if (zone == nullptr) return std::nullopt;
  int32_t raw_offset = 0, dst_offset = 0;
  UErrorCode status = U_ZERO_ERROR;
  zone->getOffsetFromLocal(static_cast<UDate>(*clock) * 1000.0, UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER,
                           raw_offset, dst_offset, status);
  if (U_FAILURE(status)) return std::nullopt;
  return *clock - (static_cast<int64_t>(raw_offset) + dst_offset) / 1000;
}

// A date "YYYY-MM-DD" moved by `days`; nullopt for any other text.
std::optional<std::string> date_plus_days(std::string_view date, int64_t days) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  const auto y = digits(date.substr(0, 4)), m = digits(date.substr(5, 2)), d = digits(date.substr(8, 2));
  if (!y || !m || !d) return std::nullopt;
  using namespace std::chrono;
  const year_month_day start{year{static_cast<int>(*y)}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
  if (!start.ok()) return std::nullopt;
  const year_month_day end{sys_days{start} + std::chrono::days{days}};
  const int end_year = static_cast<int>(end.year());
  if (end_year < 0 || end_year > 9999) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", end_year, static_cast<unsigned>(end.month()),
                static_cast<unsigned>(end.day()));
  return std::string(text);
}

}  // namespace hw::capture
