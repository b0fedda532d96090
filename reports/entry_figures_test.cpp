// The Reports screen's figures over the entries of a range, through the real
// dispatcher, in three zones: the sums in the entries list's order, the hours
// by local weekday and hour of start across a change of daylight saving, and
// the starts whose place is left to the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::insert;

std::string range(const std::string& start, const std::string& end) {
  return R"({"startDate":")" + start + R"(","endDate":")" + end + "\"}";
}

// The cells with time: {weekday (Monday 0), hour, hours}.
using Cells = std::vector<std::tuple<int, int, double>>;
Cells filled(const Json& heatmap) {
  Cells cells;
  for (int day = 0; day < 7; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      const double hours = heatmap.at(day).at(hour).get<double>();
      if (hours != 0) cells.emplace_back(day, hour, hours);
    }
  }
  return cells;
}

class EntryFigures : public ::testing::Test {
 protected:
  int64_t project(const std::string& name) {
    return insert(app.db(), "INSERT INTO projects (name, color) VALUES (?1, '#111111')", name);
  }
  void entry(int64_t project, const std::string& start, int64_t seconds, std::optional<int64_t> billable) {
    app.db().execute("INSERT INTO time_entries (project_id, start_time, duration, billable) VALUES (?1, ?2, ?3, ?4)",
                     project, start, seconds, billable);
  }
  Json figures(const std::string& start, const std::string& end) {
    return parse_json(app.ok_call("get_entry_figures", range(start, end)));
  }
  // The projects of a kind in the order they first occur in the entries list of the range.
  std::vector<int64_t> first_occurrences(const std::string& start, const std::string& end, int64_t kind) {
    std::vector<int64_t> order;
    for (const Json& e : parse_json(app.ok_call("get_time_entries", range(start, end)))) {
      const int64_t billable = e.at("billable").is_null() ? 1 : e.at("billable").get<int64_t>();
      const int64_t id = e.at("project_id").get<int64_t>();
      if (billable == kind && std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
    }
    return order;
  }

  test::App app;
};

// Los Angeles moves its clocks forward at 2024-03-10T10:00Z; Kolkata keeps
// +05:30. Each zone files the entries under its own days and hours.
TEST_F(EntryFigures, SumsTheRangeAndPlacesEachStartAtItsLocalWeekdayAndHour) {
  const int64_t a = project("A"), b = project("B"), gone = project("Gone");
  entry(a, "2024-03-10T09:30:00.000Z", 1800, 1);     // before the change
  entry(a, "2024-03-10T10:30:00.000Z", 3600, std::nullopt);  // after it; no flag counts as billable
  entry(b, "2024-03-11T23:30:00.000Z", 5400, 0);     // past midnight: all of it in the start hour
  entry(gone, "2024-03-09T12:00:00+05:30", 0, 0);    // an offset; no time; its project deleted below
  entry(b, "2024-03-13T09:00:00", 600, 1);            // a wall-clock time, far from any change
  entry(a, "2024-03-12T10:00:00.000Z", 1234, 2);     // neither billable nor not
  // Equal starts: the list decides which project comes first.
  entry(b, "2024-03-13T10:00:00.000Z", 60, 1);
  entry(a, "2024-03-13T10:00:00.000Z", 60, 1);
  entry(a, "2024-02-01T09:00:00.000Z", 999, 1);      // outside the range
  app.db().exec("PRAGMA foreign_keys = OFF");
  app.db().execute("DELETE FROM projects WHERE id = ?1", gone);
  app.db().exec("PRAGMA foreign_keys = ON");

  struct Zone {
    const char* name;
    Cells cells;
  };
  const double odd = 1234.0 / 3600, minute = 60.0 / 3600 + 60.0 / 3600, ten = 600.0 / 3600;
  const Zone zones[] = {
      {"UTC", {{0, 23, 1.5}, {1, 10, odd}, {2, 9, ten}, {2, 10, minute}, {6, 9, 0.5}, {6, 10, 1.0}}},
      {"America/Los_Angeles", {{0, 16, 1.5}, {1, 3, odd}, {2, 3, minute}, {2, 9, ten}, {6, 1, 0.5}, {6, 3, 1.0}}},
      {"Asia/Kolkata", {{1, 5, 1.5}, {1, 15, odd}, {2, 9, ten}, {2, 15, minute}, {6, 15, 0.5}, {6, 16, 1.0}}},
  };
  for (const Zone& zone : zones) {
    SCOPED_TRACE(zone.name);
    test::ScopedTimeZone in(zone.name);
    const Json f = figures("2024-03-08", "2024-03-13");
    EXPECT_EQ(f.at("billableSeconds").get<double>(), 1800 + 3600 + 600 + 60 + 60);
    EXPECT_EQ(f.at("nonBillableSeconds").get<double>(), 5400);
    for (const auto& [key, kind] : {std::pair{"billableByProject", 1}, std::pair{"nonBillableByProject", 0}}) {
      std::vector<int64_t> order;
      for (const Json& row : f.at(key)) order.push_back(row.at("project_id").get<int64_t>());
      EXPECT_EQ(order, first_occurrences("2024-03-08", "2024-03-13", kind)) << key;
    }
    EXPECT_EQ(f.at("nonBillableByProject").dump(),
              R"([{"project_id":2,"total_seconds":5400.0},{"project_id":3,"total_seconds":0.0}])");
    EXPECT_EQ(f.at("durations").dump(),
              R"([{"count":1,"seconds":0},{"count":2,"seconds":60},{"count":1,"seconds":600},)"
              R"({"count":1,"seconds":1234},{"count":1,"seconds":1800},{"count":1,"seconds":3600},)"
              R"({"count":1,"seconds":5400}])");
    EXPECT_EQ(filled(f.at("heatmap")), zone.cells);
  }
  // A range without entries, and dates that are no dates.
  for (const auto& [start, end] : {std::pair{"2001-01-01", "2001-01-31"}, std::pair{"x", "2024-03-13"}}) {
    EXPECT_EQ(app.ok_call("get_entry_figures", range(start, end)),
              R"({"billableByProject":[],"billableSeconds":0.0,"durations":[],"heatmap":[)"
              R"([0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],)"
              R"([0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],)"
              R"([0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],)"
              R"([0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],)"
              R"([0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],)"
              R"([0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],)"
              R"([0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]],)"
              R"("nonBillableByProject":[],"nonBillableSeconds":0.0})")
        << start;
  }
}

// A start time whose place the page's Date may read otherwise leaves the
// hours to the page (null), in the zones named; the sums stay.
TEST_F(EntryFigures, LeavesTheHoursToThePageWhereAStartIsNotPlain) {
  const int64_t a = project("A");
  entry(a, "2024-11-05T12:00:00.000Z", 3600, 1);
  const std::set<std::string> every = {"UTC", "America/Los_Angeles", "Asia/Kolkata"};
  const std::set<std::string> los_angeles = {"America/Los_Angeles"};
  const std::pair<const char*, std::set<std::string>> cases[] = {
      {"2024-11-04T09:00:00.000Z", {}},
      {"2024-11-04T09:00Z", {}},
      {"2024-11-04T09:00:00-03:30", {}},
      {"2024-11-06T09:00:00", {}},
      {"2024-11-03T01:30:00", los_angeles},  // a wall-clock hour Los Angeles lives twice
      {"2024-03-10T02:30:00", los_angeles},  // and one it skips
      {"2024-11-04 09:00:00", every},
      {"2024-11-04T09:00:00.5Z", every},
      {"2024-11-04T24:00:00Z", every},
      {"2024-02-30T09:00:00Z", every},
      {"2024-11-04", every},
      {"1971-11-04T09:00:00Z", every},
  };
  for (const auto& [start, unsure] : cases) {
    SCOPED_TRACE(start);
    app.db().execute("DELETE FROM time_entries WHERE duration = 60");
    entry(a, start, 60, 1);
    for (const std::string& zone : every) {
      test::ScopedTimeZone in(zone);
      const Json f = figures("1971-01-01", "2024-12-31");
      EXPECT_EQ(f.at("heatmap").is_null(), unsure.count(zone) == 1) << zone;
      EXPECT_EQ(f.at("billableSeconds").get<double>(), 3660) << zone;
    }
  }
}

}  // namespace
}  // namespace hw
