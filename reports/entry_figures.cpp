// The figures the Reports screen draws from every entry of a range, summed
// here so that the page receives a few hundred numbers instead of the entries.
//
// The page drew them from the entries list of the range, newest first, adding
// in that order with JavaScript's numbers; so does this, entry by entry in the
// same order and in doubles, so that every sum is the page's to the last bit.
// Where the page's Date would be needed to place a start time that is not of
// the plain forms below, the hours by weekday and hour are left out (null) and
// the page places the entries itself.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/json.h"
#include "model/record.h"
#include "model/records.h"
#include "reports/reports.h"
#include "reports/statements.h"
#include "sqlite/civil_date.h"
#include "sqlite/database.h"
#include "sqlite/local_date.h"
#include "sqlite/stored_time.h"

namespace hw::reports {

namespace {

// `count` digits at `at` making a number within [min, max] (sqlite/stored_time.h).
bool digits(std::string_view text, size_t at, int count, int min, int max, int* out) {
  const char* end = text.data() + text.size();
  return at <= text.size() && time_digits(text.data() + at, end, count, min, max, out) != nullptr;
}

// A start time of the forms whose place every reading agrees on:
// YYYY-MM-DDTHH:MM[:SS[.sss]] then "Z", an offset "+HH:MM" / "-HH:MM", or
// nothing (a wall-clock time of the program's zone), each field within its
// range, between 1972 and 2036 (outside them a browser may reckon the zone's
// rules otherwise).
struct Start {
  int64_t seconds = 0;  // the written date and time as seconds since the epoch
  bool zoned = false;
  int64_t zone = 0;  // seconds east of UTC
};

std::optional<Start> read_start(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milli = 0;
  if (!digits(text, 0, 4, 1972, 2036, &year) || text.size() < 16 || text[4] != '-' ||
      !digits(text, 5, 2, 1, 12, &month) || text[7] != '-' || !digits(text, 8, 2, 1, 31, &day) || text[10] != 'T' ||
      !digits(text, 11, 2, 0, 23, &hour) || text[13] != ':' || !digits(text, 14, 2, 0, 59, &minute)) {
    return std::nullopt;
  }
  if (static_cast<unsigned>(day) > days_in_month(year, static_cast<unsigned>(month))) return std::nullopt;
  size_t at = 16;
  if (at < text.size() && text[at] == ':') {
    if (!digits(text, at + 1, 2, 0, 59, &second)) return std::nullopt;
    at += 3;
    if (at < text.size() && text[at] == '.') {
      if (!digits(text, at + 1, 3, 0, 999, &milli)) return std::nullopt;
      at += 4;
    }
  }
  Start start;
  start.seconds = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kDaySeconds + hour * int64_t{3600} + minute * int64_t{60} + second;
  const std::string_view zone = text.substr(at);
  if (zone == "Z") {
    start.zoned = true;
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    int zone_hours = 0, zone_minutes = 0;
    if (!digits(zone, 1, 2, 0, 23, &zone_hours) || !digits(zone, 4, 2, 0, 59, &zone_minutes)) return std::nullopt;
    start.zoned = true;
    start.zone = (zone[0] == '-' ? -1 : 1) * (zone_hours * int64_t{3600} + zone_minutes * int64_t{60});
  } else if (!zone.empty()) {
    return std::nullopt;
  }
  return start;
}

// The local weekday (Monday 0) and hour at which the page's Date puts a start
// time, or nothing where this cannot be sure of it: a time outside the plain
// forms, and a wall-clock time within two days of a change of the zone's
// offset (where it may be skipped or repeated, and readings differ).
std::optional<std::pair<int, int>> place_of(std::string_view text) {
  const std::optional<Start> start = read_start(text);
  if (!start) return std::nullopt;
  int64_t local = start->seconds;
  if (start->zoned) {
    const int64_t instant = start->seconds - start->zone;
    local = instant + local_offset(instant);
  } else {
    const ZonePeriod period = local_zone_period(start->seconds);
    if (period.from > start->seconds - 2 * kDaySeconds || period.to < start->seconds + 2 * kDaySeconds) return std::nullopt;
  }
  const int64_t days = floor_div(local, kDaySeconds);
  const int64_t sunday_first = ((days + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
  return std::pair{static_cast<int>((sunday_first + 6) % 7), static_cast<int>((local - days * kDaySeconds) / 3600)};
}

// One kind's seconds by project, in the order the projects first occur.
class ProjectSums {
 public:
  void add(int64_t project, double seconds) {
    const auto [found, added] = index_.try_emplace(project, rows_.size());
    if (added) rows_.emplace_back(project, seconds);
    else rows_[found->second].second += seconds;
  }
  void write(JsonWriter& w) const {
    w.begin_array();
    for (const auto& [project, seconds] : rows_) SortedObject(w).field("project_id", project).field("total_seconds", seconds).end();
    w.end_array();
  }

 private:
  std::unordered_map<int64_t, size_t> index_;
  std::vector<std::pair<int64_t, double>> rows_;
};

}  // namespace

// A billable entry has billable 1 or none, a non-billable one 0; any other
// value counts in neither kind (but in the durations and the hours).
Answer get_entry_figures(CommandContext& ctx, const std::string& start_date, const std::string& end_date) {
  double billable = 0, non_billable = 0;
  ProjectSums billable_rows, non_billable_rows;
  std::map<int64_t, int64_t> durations;
  std::array<std::array<double, 24>, 7> heatmap{};
  bool placed = true;

  Statement entries = ctx.db().prepare(sql::kRangeEntriesNewestFirst);
  check_columns<TimeEntry>(entries);
  entries.bind_all(start_date, end_date);
  while (entries.step()) {
    const TimeEntry entry = read_row<TimeEntry>(entries);
    const auto seconds = static_cast<double>(entry.duration);
    if (!entry.billable || *entry.billable == 1) {
      billable += seconds;
      billable_rows.add(entry.project_id, seconds);
    } else if (*entry.billable == 0) {
      non_billable += seconds;
      non_billable_rows.add(entry.project_id, seconds);
    }
    ++durations[entry.duration];
    if (!placed || entry.start_time.empty()) continue;  // the page skips an empty start
    if (const auto place = place_of(entry.start_time)) {
      heatmap[static_cast<size_t>(place->first)][static_cast<size_t>(place->second)] += seconds / 3600;
    } else {
      placed = false;
    }
  }

  JsonWriter w;
  SortedObject figures(w);
  figures.key("billableByProject");
  billable_rows.write(w);
  figures.field("billableSeconds", billable);
  figures.key("durations");
  w.begin_array();
  for (const auto& [seconds, count] : durations) SortedObject(w).field("count", count).field("seconds", seconds).end();
  w.end_array();
  figures.key("heatmap");
  if (placed) {
    w.begin_array();
    for (const auto& day : heatmap) {
      w.begin_array();
      for (const double hours : day) w.number(hours);
      w.end_array();
    }
    w.end_array();
  } else {
    w.null();
  }
  figures.key("nonBillableByProject");
  non_billable_rows.write(w);
  figures.field("nonBillableSeconds", non_billable).end();
  return Answer::json(w.take());
}

}  // namespace hw::reports
