#include "capture/ics.h"

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "capture/ics_time.h"
#include "model/records.h"

namespace hw::capture {
namespace {

// ---- Characters ----

// The code point that starts at `at` and its length in bytes; a byte that does
// not start a valid sequence counts as one character of its own.
struct Decoded {
  char32_t cp;
  std::size_t len;
};

Decoded decode_at(std::string_view s, std::size_t at) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(at);
  if (c < 0x80) return {c, 1};
  std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (len == 0 || at + len > s.size()) return {0xFFFD, 1};
  char32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(at + i) & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (b(at + i) & 0x3F);
  }
  return {cp, len};
}

// The last code point that ends at `end` (exclusive).
Decoded decode_before(std::string_view s, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  Decoded d = decode_at(s, start);
  if (start + d.len != end) return {0xFFFD, 1};
  return d;
}

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_start(std::string_view s) {
  std::size_t at = 0;
  while (at < s.size()) {
    const Decoded d = decode_at(s, at);
    if (!is_white_space(d.cp)) break;
    at += d.len;
  }
  return s.substr(at);
}

std::string_view trim(std::string_view s) {
  s = trim_start(s);
  std::size_t end = s.size();
  while (end > 0) {
    const Decoded d = decode_before(s, end);
    if (!is_white_space(d.cp)) break;
    end -= d.len;
  }
  return s.substr(0, end);
}

// Whether a slice may begin or end at byte `at`: not inside a multi-byte character.
bool at_character_boundary(std::string_view s, std::size_t at) {
  return at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80;
}

bool all_boundaries(std::string_view s, std::initializer_list<std::size_t> cuts) {
  for (std::size_t at : cuts) {
    if (!at_character_boundary(s, at)) return false;
  }
  return true;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A signed decimal number: an optional "+" or "-", then one digit or more.
std::optional<int64_t> parse_signed(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');  // at most four digits here
  }
  return negative ? -value : value;
}

// ---- Reading ----

// Where a line's value begins: after the first ":" that stands outside a
// parameter value in double quotes (such a value may hold ":" and ";",
// TZID="a:b"); nullopt when there is none. A quote that never closes quotes
// nothing, and the first ":" counts.
std::optional<std::size_t> value_start(std::string_view line) {
  bool quoted = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '"') quoted = !quoted;
    else if (line[at] == ':' && !quoted) return at + 1;
  }
  if (!quoted) return std::nullopt;
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return colon + 1;
}

std::optional<std::string_view> after_colon(std::string_view line) {
  const auto at = value_start(line);
  if (!at) return std::nullopt;
  return line.substr(*at);
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The first TZID parameter of a property line (its name in any case, as
// parameter names are), without the double quotes around a quoted value;
// empty when the line has none. Parameters run from the first ";" to the
// value's ":" and are split at each ";" outside double quotes.
std::string_view tzid_parameter(std::string_view line) {
  const auto start = value_start(line);
  if (!start) return {};
  std::string_view params = line.substr(0, *start - 1);
  std::size_t at = params.find(';');
  while (at != std::string_view::npos && at < params.size()) {
    std::size_t end = at + 1;
    bool quoted = false;
    while (end < params.size() && (quoted || params[end] != ';')) {
      if (params[end] == '"') quoted = !quoted;
      ++end;
    }
    const std::string_view param = params.substr(at + 1, end - at - 1);
    const std::size_t equals = param.find('=');
    if (equals != std::string_view::npos && equal_ignoring_ascii_case(param.substr(0, equals), "TZID")) {
      std::string_view value = param.substr(equals + 1);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return value;
    }
    at = end;
  }
  return {};
}

std::optional<std::string> text_or_nothing(std::string_view s) {
  if (s.empty()) return std::nullopt;
  return std::string(s);
}

// A text value with its escapes decoded, read from the left: a backslash
// before "n" or "N" is a line feed, before "\\", ";" or "," that character; a
// backslash before anything else stays as it is.
std::string unescape_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (s[i] == '\\' && (next == 'n' || next == 'N' || next == '\\' || next == ';' || next == ',')) {
      out += next == 'n' || next == 'N' ? '\n' : next;
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The value of a line of property `name`, with or without parameters
// ("SUMMARY:x", "SUMMARY;LANGUAGE=en-US:x"); nullopt for a line of another
// property or one without a value.
std::optional<std::string_view> property_value(std::string_view line, std::string_view name) {
  if (!starts_with(line, name) || line.size() == name.size()) return std::nullopt;
  const char after = line[name.size()];
  if (after == ':') return line.substr(name.size() + 1);
  if (after != ';') return std::nullopt;
  return after_colon(line);
}

// Whether an unfolded line opens a calendar: BEGIN:VCALENDAR in any case,
// blanks and a byte order mark around it allowed.
bool opens_calendar(std::string_view line) {
  if (starts_with(line, "\xEF\xBB\xBF")) line.remove_prefix(3);
  return equal_ignoring_ascii_case(trim(line), "BEGIN:VCALENDAR");
}

// Whether an unfolded line closes a calendar: END:VCALENDAR in any case, blanks around it allowed.
bool closes_calendar(std::string_view line) { return equal_ignoring_ascii_case(trim(line), "END:VCALENDAR"); }

// Whether a DURATION value counts whole days or weeks only (no time part).
bool day_duration(std::string_view raw) { return trim(raw).find('T') == std::string_view::npos; }

// The stored text of a DTSTART or DTEND value, given its zone and the instant
// ics_instant found in it: a clock time in a zone the database knows as that
// instant, in UTC ("YYYY-MM-DDTHH:MM:SSZ", the form a UTC value gets); every
// other value as ics_value_to_text reads it (a clock time of an unknown zone
// stays a local clock time, a date a date).
std::optional<std::string> event_time_text(std::string_view raw, const icu::BasicTimeZone* zone,
                                           std::optional<int64_t> instant) {
  if (zone != nullptr && instant) {
    if (auto text = utc_text(*instant)) return text;
  }
  return ics_value_to_text(raw);
}

// The event being read and what the lines set for it.
class EventReader {
 public:
  explicit EventReader(IcsText& text) : text_(text) {}

  void line(std::string_view line) {
    if (!open_ && !text_.calendar && opens_calendar(line)) text_.calendar = true;
    if (text_.calendar && !text_.whole && closes_calendar(line)) text_.whole = true;
    if (line == "BEGIN:VEVENT") {
      event_ = IcsEvent{};
      raw_start_.clear();
      raw_end_.clear();
      raw_duration_.clear();
      raw_recurrence_id_.reset();
      start_zone_ = end_zone_ = recurrence_zone_ = nullptr;
      nested_ = 0;
      open_ = true;
      return;
    }
    if (line == "END:VEVENT") {
      // Ends the event even inside a nested component that never ended.
      if (open_) text_.events.push_back(finish());
      open_ = false;
      return;
    }
    if (!open_) return;
    // A component nested in the event (an alarm, say): its lines are its own.
    if (starts_with(line, "BEGIN:")) {
      ++nested_;
      return;
    }
    if (nested_ > 0) {
      if (starts_with(line, "END:")) --nested_;
      return;
    }
    property(line);
  }

 private:
  // The first prefix that the line begins with decides; a later line of the
  // same property replaces the earlier value.
  void property(std::string_view line) {
    if (auto uid = property_value(line, "UID")) {
      event_.uid = text_or_nothing(*uid);
    } else if (auto summary = property_value(line, "SUMMARY")) {
      event_.summary = text_or_nothing(unescape_text(*summary));
    } else if (starts_with(line, "DTSTART")) {
      if (auto value = after_colon(line)) {
        raw_start_ = *value;
        start_zone_ = zone_for(tzid_parameter(line));
      }
    } else if (starts_with(line, "DTEND")) {
      if (auto value = after_colon(line)) {
        raw_end_ = *value;
        end_zone_ = zone_for(tzid_parameter(line));
      }
    } else if (auto location = property_value(line, "LOCATION")) {
      event_.location = text_or_nothing(unescape_text(*location));
    } else if (auto description = property_value(line, "DESCRIPTION")) {
      event_.description = text_or_nothing(unescape_text(*description));
    } else if (starts_with(line, "DURATION")) {
      if (auto value = after_colon(line)) raw_duration_ = *value;
    } else if (auto recurrence = property_value(line, "RECURRENCE-ID")) {
      raw_recurrence_id_ = std::string(*recurrence);
      recurrence_zone_ = zone_for(tzid_parameter(line));
    } else if (auto status = property_value(line, "STATUS")) {
      event_.cancelled = equal_ignoring_ascii_case(trim(*status), "CANCELLED");
    }
  }

  // The zone a TZID value names (null for none or an unknown one), looked up
  // once per distinct value of the text.
  const icu::BasicTimeZone* zone_for(std::string_view tzid) {
    if (tzid.empty()) return nullptr;
    auto it = zones_.find(tzid);
    if (it == zones_.end()) it = zones_.emplace(std::string(tzid), zone_of_tzid(tzid)).first;
    return it->second.get();
  }

  IcsEvent finish() {
    IcsEvent e = std::move(event_);
    const auto start_at = ics_instant(trim(raw_start_), start_zone_);
    const auto end_at = ics_instant(trim(raw_end_), end_zone_);
    e.start_time = event_time_text(raw_start_, start_zone_, start_at);
    e.end_time = event_time_text(raw_end_, end_zone_, end_at);
    if (raw_recurrence_id_) {
      // Written like a start, so that one occurrence named in two ways is one.
      const auto at = ics_instant(trim(*raw_recurrence_id_), recurrence_zone_);
      e.recurrence_id = event_time_text(*raw_recurrence_id_, recurrence_zone_, at)
                            .value_or(std::string(trim(*raw_recurrence_id_)));
    }
    if (!raw_duration_.empty()) {
      e.duration = ics_duration_seconds(raw_duration_);
      // Whole days on a date: the event ends on a later date, as an end date would say.
      if (raw_end_.empty() && e.start_time && e.start_time->size() == 10 && day_duration(raw_duration_) &&
          e.duration > 0 && e.duration <= kLongestDuration) {
        if (auto end = date_plus_days(*e.start_time, e.duration / 86400)) {
          e.end_time = std::move(end);
          e.duration = 0;
        }
      }
    } else if (start_at && end_at) {
      // Two instants: the time between them, exactly.
      e.duration = *end_at > *start_at ? *end_at - *start_at : 0;
    } else if (!raw_start_.empty() && !raw_end_.empty()) {
      const auto start = ics_value_to_seconds(raw_start_);
      const auto end = ics_value_to_seconds(raw_end_);
      e.duration = start && end && *end > *start ? *end - *start : 0;
    }
    // Longer than any stored duration may be: read as no duration, like one beyond 64 bits.
    if (e.duration > kLongestDuration) e.duration = 0;
    return e;
  }

  IcsText& text_;
  IcsEvent event_;
  std::string raw_start_, raw_end_, raw_duration_;
  std::optional<std::string> raw_recurrence_id_;
  const icu::BasicTimeZone* start_zone_ = nullptr;  // the zone of the raw start's TZID, when known
  const icu::BasicTimeZone* end_zone_ = nullptr;
  const icu::BasicTimeZone* recurrence_zone_ = nullptr;
  std::map<std::string, std::unique_ptr<icu::BasicTimeZone>, std::less<>> zones_;
  int nested_ = 0;  // depth of BEGIN lines inside the open event
  bool open_ = false;
};

}  // namespace

IcsText read_ics(std::string_view content) {
  IcsText text;
  EventReader reader(text);
  // Unfolding: a physical line that begins with a blank or a tab continues
  // the line before it without that first character; every other line starts
  // a new one. Each unfolded line is read once it is complete.
  std::string unfolded;
  std::size_t at = 0;
  while (at <= content.size()) {
    std::size_t end = content.find('\n', at);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(at, end - at);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      unfolded += line.substr(1);
    } else {
      reader.line(unfolded);
      unfolded.assign(line);
    }
    at = end + 1;
  }
  reader.line(unfolded);
  // A cancelled occurrence that names its series' own start cancels the one
  // date the series is shown on.
  std::set<std::string, std::less<>> cancelled;  // uid, a line feed, the occurrence
  for (const IcsEvent& e : text.events) {
    if (e.cancelled && e.uid && e.recurrence_id) cancelled.insert(*e.uid + '\n' + *e.recurrence_id);
  }
  if (!cancelled.empty()) {
    for (IcsEvent& e : text.events) {
      if (!e.recurrence_id && e.uid && e.start_time && cancelled.contains(*e.uid + '\n' + *e.start_time)) {
        e.cancelled = true;
      }
    }
  }
  return text;
}

std::optional<std::string> ics_value_to_text(std::string_view raw) {
  const std::string_view v = trim(raw);
  if (v.size() < 8) return std::nullopt;
  std::string out;
  if (v.size() < 15) {
    if (!all_boundaries(v, {4, 6, 8})) return std::nullopt;
    out.append(v.substr(0, 4)).append("-").append(v.substr(4, 2)).append("-").append(v.substr(6, 2));
    return out;
  }
  // The ninth byte (the "T" of the basic form) is skipped whatever it is.
  if (!all_boundaries(v, {4, 6, 8, 9, 11, 13, 15})) return std::nullopt;
  out.append(v.substr(0, 4)).append("-").append(v.substr(4, 2)).append("-").append(v.substr(6, 2));
  out.append("T").append(v.substr(9, 2)).append(":").append(v.substr(11, 2)).append(":").append(v.substr(13, 2));
  if (v.back() == 'Z' || v.back() == 'z') out += 'Z';
  return out;
}

std::optional<int64_t> ics_value_to_seconds(std::string_view raw) {
  const std::string_view v = trim(raw);
  if (v.size() < 15 || !all_boundaries(v, {4, 6, 8, 9, 11, 13, 15})) return std::nullopt;
  const std::array<std::optional<int64_t>, 6> f = {parse_signed(v.substr(0, 4)),  parse_signed(v.substr(4, 2)),
                                                   parse_signed(v.substr(6, 2)),  parse_signed(v.substr(9, 2)),
                                                   parse_signed(v.substr(11, 2)), parse_signed(v.substr(13, 2))};
  std::array<int64_t, 6> n{};
  for (size_t i = 0; i < f.size(); ++i) {
    const std::optional<int64_t>& field = f[i];
    if (!field) return std::nullopt;
    n[i] = *field;
  }
  return ((n[0] * 365 + n[1] * 30 + n[2]) * 86400) + n[3] * 3600 + n[4] * 60 + n[5];
}

int64_t ics_duration_seconds(std::string_view raw) {
  std::string_view v = trim(raw);
  if (starts_with(v, "+")) v.remove_prefix(1);
  if (!starts_with(v, "P")) return 0;  // a negative duration among them
  int64_t total = 0;
  int64_t number = 0;
  bool digits = false;      // the current number has a digit
  bool too_large = false;   // ... and has left the signed 64-bit range
  bool time = false;        // past the "T": hours, minutes and seconds
  for (std::size_t at = 1; at < v.size();) {
    const Decoded d = decode_at(v, at);
    at += d.len;
    if (d.cp >= '0' && d.cp <= '9') {
      digits = true;
      if (!too_large && (__builtin_mul_overflow(number, 10, &number) ||
                         __builtin_add_overflow(number, static_cast<int64_t>(d.cp - '0'), &number))) {
        too_large = true;
      }
      continue;
    }
    if (d.cp == 'T' && !digits && !time) {
      time = true;
      continue;
    }
    if (!digits || too_large) return 0;
    const int64_t unit = time ? (d.cp == 'H' ? 3600 : d.cp == 'M' ? 60 : d.cp == 'S' ? 1 : 0)
                              : (d.cp == 'W' ? 604800 : d.cp == 'D' ? 86400 : 0);
    int64_t seconds = 0;
    if (__builtin_mul_overflow(number, unit, &seconds) || __builtin_add_overflow(total, seconds, &total)) return 0;
    number = 0;
    digits = false;
  }
  return total;
}

std::string sync_stamp(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto nanos = duration_cast<nanoseconds>(now.time_since_epoch());
  const auto day = floor<days>(nanos);
  const year_month_day date{sys_days{day}};
  const hh_mm_ss time{duration_cast<nanoseconds>(nanos - day)};
  const int64_t fraction = time.subseconds().count();
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  std::string out = text;
  if (fraction != 0) {
    std::snprintf(text, sizeof text, "%09lld", static_cast<long long>(fraction));
    const std::size_t digits = fraction % 1000000 == 0 ? 3 : fraction % 1000 == 0 ? 6 : 9;
    out.append(".").append(text, digits);
  }
  return out + "+00:00";
}

}  // namespace hw::capture
