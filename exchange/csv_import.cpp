#include "exchange/csv_import.h"

#include <clocale>
#include <cmath>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/command.h"
#include "model/record.h"
#include "model/records.h"
#include "sqlite/stored_time.h"
#include "text/utf8.h"

namespace hw::exchange {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `count` to `most` ASCII digits at `at`: their value and the place after
// them; nothing when fewer stand there.
struct Digits {
  int value = 0;
  size_t end = 0;
  size_t count = 0;
};
std::optional<Digits> digits(std::string_view s, size_t at, size_t least, size_t most) {
  Digits d{0, at, 0};
  while (d.end < s.size() && d.count < most && is_digit(s[d.end])) {
    d.value = d.value * 10 + (s[d.end] - '0');
    ++d.end;
    ++d.count;
  }
  if (d.count < least) return std::nullopt;
  return d;
}

// D/M/Y, M/D/Y (1-2, 1-2, 2-4 digits, "/" or "." between): the three numbers,
// the year as written.
struct SlashDate {
  int first, second;
  std::string_view year;
};
std::optional<SlashDate> slash_date(std::string_view s) {
  const auto first = digits(s, 0, 1, 2);
  if (!first || first->end >= s.size() || (s[first->end] != '/' && s[first->end] != '.')) return std::nullopt;
  const auto second = digits(s, first->end + 1, 1, 2);
  if (!second || second->end >= s.size() || (s[second->end] != '/' && s[second->end] != '.')) return std::nullopt;
  const auto year = digits(s, second->end + 1, 2, 4);
  if (!year || year->end != s.size()) return std::nullopt;
  return SlashDate{first->value, second->value, s.substr(second->end + 1)};
}

std::string pad2(int n) { return n < 10 ? std::string("0").append(std::to_string(n)) : std::to_string(n); }

bool starts_with_ci(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if ((s[i] | 0x20) != prefix[i]) return false;
  }
  return true;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The length of the decimal literal at the start of `s` (digits, an optional
// fraction, an optional exponent; at least one digit before the exponent),
// as the web platform's number grammar has it; 0 for none.
size_t decimal_length(std::string_view s) {
  size_t i = 0, mantissa = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++mantissa;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++mantissa;
  }
  if (mantissa == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const size_t exponent = j;
    while (j < s.size() && is_digit(s[j])) ++j;
    if (j > exponent) i = j;
  }
  return i;
}

// A decimal literal's value, rounded as the web platform rounds it: beyond a
// double's range it is infinite, below it zero (whatever the process's locale).
double decimal_value(std::string_view literal) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string text(literal);
  return strtod_l(text.c_str(), nullptr, c_locale);
}

// A whole text as the web platform's Number() reads it: blank is 0; a
// decimal literal with an optional sign, "Infinity", or 0x, 0o, 0b integers.
double whole_number(std::string_view s) {
  s = trim_text(s);
  if (s.empty()) return 0;
  if (s.size() > 2 && s[0] == '0') {
    const char kind = static_cast<char>(s[1] | 0x20);
    const int base = kind == 'x' ? 16 : kind == 'o' ? 8 : kind == 'b' ? 2 : 0;
    if (base != 0) {
      double value = 0;
      for (const char c : s.substr(2)) {
        const int digit = is_digit(c) ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : 99;
        if (digit >= base) return kNaN;
        value = value * base + digit;
      }
      return value;
    }
  }
  double sign = 1;
  if (s[0] == '+' || s[0] == '-') {
    sign = s[0] == '-' ? -1 : 1;
    s.remove_prefix(1);
  }
  if (s == "Infinity") return sign * kInfinity;
  return decimal_length(s) == s.size() && !s.empty() ? sign * decimal_value(s) : kNaN;
}

// Seconds as the page reckons them: Math.round of the number, nothing for
// one that is no number.
std::optional<double> whole_seconds(double seconds) {
  if (std::isnan(seconds)) return std::nullopt;
  if (!std::isfinite(seconds)) return seconds;
  double rounded = std::floor(seconds);
  if (seconds - rounded >= 0.5) rounded += 1;
  return rounded;
}

// A header cell lower-cased, for finding columns by name.
std::string lower(std::string_view cell) {
  std::string out(cell);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// Two 64-bit hashes of a text, eight bytes at a time with different
// multipliers and rotations, each finished by a full mix of its bits.
std::pair<uint64_t, uint64_t> hash128(std::string_view text) {
  constexpr uint64_t kA = 0x9E3779B97F4A7C15ull, kB = 0xC2B2AE3D27D4EB4Full;
  uint64_t a = text.size() * kA, b = ~text.size() * kB;
  for (size_t at = 0; at < text.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, std::min<size_t>(8, text.size() - at));
    a = std::rotl((a ^ word) * kA, 31);
    b = std::rotl((b + word) * kB, 27) ^ a;
  }
  const auto finish = [](uint64_t h) {
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
  };
  return {finish(a), finish(b ^ a)};
}


constexpr std::string_view kImported = "Imported";

}  // namespace

CsvHeader::CsvHeader(std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) found_.push_back(Found{name});
}

CsvHeader CsvHeader::for_layouts() {
  return CsvHeader({"project", "description", "start date", "start time", "duration", "duration (decimal)",
                    "duration (h)", "notes", "date", "hours"});
}

void CsvHeader::add(std::string_view cell) {
  const std::string text = lower(cell);
  const int index = static_cast<int>(cells_++);
  for (Found& f : found_) {
    if (f.exact < 0 && text == f.name) f.exact = index;
    if (f.containing < 0 && text.find(f.name) != std::string::npos) {
      f.containing = index;
      f.separators = text.find_first_of(";\t") != std::string::npos;
    }
  }
}

const CsvHeader::Found& CsvHeader::of(std::string_view name) const {
  for (const Found& f : found_) {
    if (f.name == name) return f;
  }
  throw std::logic_error("Internal error: the header does not look for " + std::string(name));
}

int CsvHeader::find(std::initializer_list<std::string_view> names) const {
  for (const std::string_view name : names) {
    if (const int column = exact(name); column >= 0) return column;
  }
  for (const std::string_view name : names) {
    if (const int column = containing(name); column >= 0) return column;
  }
  return -1;
}

bool CsvHeader::holds_separators(std::string_view name) const {
  const Found& f = of(name);
  return f.exact < 0 && f.separators;
}

int find_csv_column(const CsvRow& header, std::initializer_list<std::string_view> names) {
  CsvHeader found(names);
  for (const std::string& cell : header) found.add(cell);
  return found.find(names);
}

void PageDates::add(std::string_view cell, std::string_view date) {
  if (date.size() >= sizeof(Date::text)) return;
  const auto [high, low] = hash128(trim_text(cell));
  Date entry{high, low, {}};
  std::memcpy(entry.text, date.data(), date.size());
  dates_.push_back(entry);
}

void PageDates::seal() {
  const auto key = [](const Date& d) { return std::pair(d.high, d.low); };
  std::sort(dates_.begin(), dates_.end(), [&](const Date& x, const Date& y) { return key(x) < key(y); });
  dates_.erase(std::unique(dates_.begin(), dates_.end(), [&](const Date& x, const Date& y) { return key(x) == key(y); }),
               dates_.end());
  dates_.shrink_to_fit();
}

std::optional<std::string_view> PageDates::find(std::string_view cell) const {
  const auto [high, low] = hash128(trim_text(cell));
  const auto at = std::lower_bound(dates_.begin(), dates_.end(), std::pair(high, low),
                                   [](const Date& d, const std::pair<uint64_t, uint64_t>& key) {
                                     return std::pair(d.high, d.low) < key;
                                   });
  if (at == dates_.end() || at->high != high || at->low != low) return std::nullopt;
  return std::string_view(at->text);
}

std::string_view cell_at(const CsvRow& row, int column) {
  return column >= 0 && static_cast<size_t>(column) < row.size() ? std::string_view(row[column]) : std::string_view();
}

std::optional<DateOrder> date_order_of(std::string_view cell) {
  const auto date = slash_date(trim_text(cell));
  if (!date) return std::nullopt;
  if (date->first > 12) return DateOrder::DayFirst;
  if (date->second > 12) return DateOrder::MonthFirst;
  return std::nullopt;
}

std::optional<std::string> read_import_date(std::string_view cell, DateOrder order, std::string_view today) {
  const std::string_view text = trim_text(cell);
  if (text.empty()) return std::string(today);
  if (const auto year = digits(text, 0, 4, 4); year && year->end < text.size() && text[year->end] == '-') {
    const auto month = digits(text, year->end + 1, 1, 2);
    if (month && month->end < text.size() && text[month->end] == '-') {
      const auto day = digits(text, month->end + 1, 1, 2);
      if (day && day->end == text.size()) {
        return std::string(text.substr(0, 4)) + "-" + pad2(month->value) + "-" + pad2(day->value);
      }
    }
  }
  if (const auto date = slash_date(text)) {
    const std::string year = date->year.size() == 2 ? "20" + std::string(date->year) : std::string(date->year);
    const bool day_first = date->first > 12 || (date->second <= 12 && order == DateOrder::DayFirst);
    const int month = day_first ? date->second : date->first;
    const int day = day_first ? date->first : date->second;
    return year + "-" + pad2(month) + "-" + pad2(day);
  }
  return std::nullopt;
}

std::string normalize_import_time(std::string_view cell) {
  const std::string_view text = trim_text(cell);
  const auto midnight = [] { return std::string("00:00:00"); };
  const auto hour = digits(text, 0, 1, 2);
  if (!hour || hour->end >= text.size() || text[hour->end] != ':') return midnight();
  const auto minutes = digits(text, hour->end + 1, 2, 2);
  if (!minutes) return midnight();
  size_t at = minutes->end;
  std::string_view seconds = "00";
  if (at < text.size() && text[at] == ':') {
    const auto written = digits(text, at + 1, 2, 2);
    if (!written) return midnight();
    seconds = text.substr(at + 1, 2);
    at = written->end;
  }
  for (size_t n; at < text.size() && (n = space_at(text, at)) > 0;) at += n;
  int h = hour->value;
  const std::string_view meridiem = text.substr(at);
  if (starts_with_ci(meridiem, "am") && meridiem.size() == 2) {
    if (h == 12) h = 0;
  } else if (starts_with_ci(meridiem, "pm") && meridiem.size() == 2) {
    if (h != 12) h += 12;
  } else if (!meridiem.empty()) {
    return midnight();
  }
  return pad2(h) + ":" + std::string(text.substr(minutes->end - 2, 2)) + ":" + std::string(seconds);
}

std::optional<double> parse_duration_text(std::string_view cell) {
  const std::string_view text = trim_text(cell);
  if (text.empty()) return 0.0;
  std::vector<std::string_view> parts;
  for (size_t from = 0;;) {
    const size_t colon = text.find(':', from);
    parts.push_back(text.substr(from, colon - from));
    if (colon == std::string_view::npos || parts.size() > 3) break;
    from = colon + 1;
  }
  if (parts.size() == 2 || parts.size() == 3) {
    const double seconds = whole_number(parts[0]) * 3600 + whole_number(parts[1]) * 60 +
                           (parts.size() == 3 ? whole_number(parts[2]) : 0);
    return whole_seconds(seconds);
  }
  return decimal_hours(text);
}

std::optional<double> decimal_hours(std::string_view cell) { return whole_seconds(whole_number(cell) * 3600); }

std::optional<CsvFormat> csv_format(std::string_view name) {
  if (name == "toggl") return CsvFormat::Toggl;
  if (name == "clockify") return CsvFormat::Clockify;
  if (name == "harvest") return CsvFormat::Harvest;
  if (name == "generic") return CsvFormat::Generic;
  return std::nullopt;
}

std::string_view csv_format_label(CsvFormat format) {
  switch (format) {
    case CsvFormat::Toggl: return "Toggl CSV";
    case CsvFormat::Clockify: return "Clockify CSV";
    case CsvFormat::Harvest: return "Harvest CSV";
    case CsvFormat::Generic: return "Generic CSV";
  }
  return "CSV";
}

std::string_view date_column_name(CsvFormat format) {
  switch (format) {
    case CsvFormat::Toggl:
    case CsvFormat::Clockify: return "start date";
    case CsvFormat::Harvest: return "date";
    case CsvFormat::Generic: return {};
  }
  return {};
}

int date_column(CsvFormat format, const CsvHeader& header) {
  const std::string_view name = date_column_name(format);
  if (name.empty()) return -1;
  // Harvest's "Date" is a cell of that name alone ("Start date" is another layout's).
  return format == CsvFormat::Harvest ? header.exact(name) : header.find({name});
}

CsvLayout::CsvLayout(CsvFormat format, const CsvHeader& header) : format_(format), date_(date_column(format, header)) {
  const std::string not_the_format = "This is not a " + std::string(csv_format_label(format)) + " file: ";
  const auto named = [](std::string_view name) { return "\"" + std::string(name) + "\""; };
  const auto no_column = [&](std::string_view names) { return Refusal(not_the_format + "it has no " + std::string(names) + " column"); };
  // A semicolon- or tab-separated file reads as one cell holding every name.
  const auto not_commas = [&](std::string_view name) {
    return Refusal(not_the_format + "its header holds " + named(name) +
                   " in a cell with other names, not as a column of its own (its cells are not separated by commas)");
  };
  const std::string_view date_name = date_column_name(format);
  if (format != CsvFormat::Generic && date_ < 0) {
    if (header.holds_separators(date_name)) throw not_commas(date_name);
    throw no_column(named(date_name));
  }
  // The columns the start and the duration are read from, by the names that
  // found them; Clockify's durations are needed as one of three.
  struct Needed {
    std::string_view name;
    int column;
    bool alone = true;
  };
  std::vector<Needed> needed = {{date_name, date_}};
  switch (format) {
    case CsvFormat::Toggl:
    case CsvFormat::Clockify:
      project_ = header.find({"project"});
      description_ = header.find({"description"});
      time_ = header.find({"start time"});
      needed.push_back({"start time", time_});
      if (format == CsvFormat::Toggl) {
        duration_ = header.find({"duration"});
        needed.push_back({"duration", duration_});
      } else {
        clock_ = header.containing("duration (h)");
        decimal_ = header.containing("duration (decimal)");
        plain_ = header.exact("duration");
        needed.push_back({"duration (h)", clock_, false});
        needed.push_back({"duration (decimal)", decimal_, false});
        needed.push_back({"duration", plain_, false});
      }
      break;
    case CsvFormat::Harvest:
      project_ = header.exact("project");
      description_ = header.find({"notes"});
      duration_ = header.exact("hours");
      needed.push_back({"hours", duration_});
      break;
    case CsvFormat::Generic:
      if (header.cells() < 4) {
        throw Refusal(not_the_format + "its header has " +
                      std::to_string(header.cells()) + (header.cells() == 1 ? " cell" : " cells") +
                      ", fewer than the four it needs");
      }
      project_ = 0;
      description_ = 1;
      time_ = 2;
      duration_ = 3;
      break;
  }
  const int columns[] = {project_, description_, time_, duration_, clock_, decimal_, plain_};
  if (format != CsvFormat::Generic) {
    // Each needed column stands alone: no other column read is the same cell.
    for (const Needed& n : needed) {
      if (n.column < 0) continue;
      const bool shared = std::count(std::begin(columns), std::end(columns), n.column) + (n.column == date_ ? 1 : 0) > 1;
      if (header.holds_separators(n.name) || shared) throw not_commas(n.name);
    }
    for (const Needed& n : needed) {
      if (n.column >= 0 || !n.alone) continue;
      if (header.holds_separators(n.name)) throw not_commas(n.name);
      throw no_column(named(n.name));
    }
    if (format == CsvFormat::Clockify && clock_ < 0 && decimal_ < 0 && plain_ < 0) {
      throw no_column(named("duration (h)") + ", " + named("duration (decimal)") + " or " + named("duration"));
    }
  }
  for (const int column : columns) width_ = std::max(width_, static_cast<size_t>(column + 1));
  width_ = std::max(width_, static_cast<size_t>(date_ + 1));
}

bool CsvLayout::reads(size_t column) const {
  const int c = static_cast<int>(column);
  return c == project_ || c == description_ || c == date_ || c == time_ || c == duration_ || c == clock_ ||
         c == decimal_ || c == plain_;
}

std::string CsvLayout::start_of(const CsvRow& row, const ImportClock& clock) const {
  if (format_ == CsvFormat::Generic) {
    const std::string_view written = cell_at(row, time_);
    return written.empty() ? clock.now : std::string(written);
  }
  const std::string_view cell = cell_at(row, date_);
  std::string date;
  if (auto read = read_import_date(cell, clock.order, clock.today)) {
    date = std::move(*read);
  } else {
    const auto found = clock.dates ? clock.dates->find(cell) : std::nullopt;
    date = found ? std::string(*found) : clock.today;
  }
  const bool timed = format_ != CsvFormat::Harvest && time_ >= 0;
  return date + "T" + (timed ? normalize_import_time(cell_at(row, time_)) : std::string("00:00:00"));
}

std::pair<std::string_view, std::optional<double>> CsvLayout::duration_of(const CsvRow& row) const {
  switch (format_) {
    case CsvFormat::Toggl:
    case CsvFormat::Generic: return {cell_at(row, duration_), parse_duration_text(cell_at(row, duration_))};
    case CsvFormat::Harvest: return {cell_at(row, duration_), decimal_hours(cell_at(row, duration_))};
    case CsvFormat::Clockify:
      if (const auto cell = cell_at(row, clock_); !cell.empty()) return {cell, parse_duration_text(cell)};
      if (const auto cell = cell_at(row, decimal_); !cell.empty()) return {cell, decimal_hours(cell)};
      if (const auto cell = cell_at(row, plain_); !cell.empty()) return {cell, parse_duration_text(cell)};
      return {{}, 0.0};
  }
  return {{}, 0.0};
}

ImportRow CsvLayout::row(const CsvRow& row, const ImportClock& clock) const {
  const auto [cell, seconds] = duration_of(row);
  if (format_ == CsvFormat::Generic && cell_at(row, time_).empty() && cell_at(row, duration_).empty()) {
    throw Refusal("The row gives neither the start nor the duration a Generic CSV row needs");
  }
  const std::string_view project = cell_at(row, project_);
  return ImportRow{project.empty() ? kImported : project, cell_at(row, description_), start_of(row, clock), seconds,
                   cell};
}

std::optional<std::string> import_row_fault(const ImportRow& row, CsvFormat format) {
  if (!start_instant_ms(row.start)) return unreadable_time_text("start time", row.start);
  if (!row.duration) {
    return "The duration " + quoted_part(row.duration_cell) + " cannot be read as a " +
           std::string(csv_format_label(format)) + " duration";
  }
  const double seconds = *row.duration;
  if (seconds >= 0 && seconds <= static_cast<double>(kLongestDuration)) return std::nullopt;
  // A value beyond 64 bits is named by its cell.
  const bool whole = std::isfinite(seconds) && std::fabs(seconds) < 9.2e18;
  return whole ? stored_range_text("duration", static_cast<int64_t>(seconds), 0, kLongestDuration)
               : stored_range_text("duration", trim_text(row.duration_cell), 0, kLongestDuration);
}

}  // namespace hw::exchange
