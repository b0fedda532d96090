// Budget status and goal progress through the real dispatcher.
#include <gtest/gtest.h>

#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::insert;
using test::ok;

class Progress : public ::testing::Test {
 protected:
  int64_t project(std::optional<double> budget_hours, std::optional<double> budget_amount, double rate = 50) {
    return insert(app.db(), "INSERT INTO projects (name, hourly_rate, budget_hours, budget_amount) VALUES ('P', ?1, ?2, ?3)",
                  rate, budget_hours, budget_amount);
  }
  void entry(int64_t project, const std::string& start, int64_t seconds) {
    app.db().execute("INSERT INTO time_entries (project_id, start_time, duration) VALUES (?1, ?2, ?3)", project, start,
                     seconds);
  }
  std::string budget(int64_t project, const std::string& today) {
    test::Reply reply = app.call("get_project_budget_status", R"({"projectId":)" + test::n(project) +
                                                                  R"(,"today":")" + today + "\"}");
    return reply.ok ? reply.text : "error: " + reply.text;
  }
  std::string goals(const std::string& today) { return app.ok_call("get_goal_progress", R"({"today":")" + today + "\"}"); }

  test::App app;
};

// Today is 2024-06-15: the window holds 2024-06-01 through today and any later date.
TEST_F(Progress, BudgetStatusAtThePaceOfTheLastTwoWeeks) {
  struct Case {
    std::optional<double> budget_hours, budget_amount;
    int64_t hours_before_window;
    bool window;  // 21 hours in the window, 1.5 a day
    std::string answer;
  };
  const Case cases[] = {
      {100, std::nullopt, 39, true,
       R"({"amount_used":3000.0,"budget_amount":null,"budget_hours":100.0,"daily_average_hours":1.5,)"
       R"("estimated_completion_days":27.0,"hours_remaining":40.0,"hours_used":60.0,"pace":"on_track",)"
       R"("percent_amount":null,"percent_hours":60.0})"},
      // 70 hours left at 1.5 a day: 46.7 days.
      {100, std::nullopt, 9, true,
       R"({"amount_used":1500.0,"budget_amount":null,"budget_hours":100.0,"daily_average_hours":1.5,)"
       R"("estimated_completion_days":47.0,"hours_remaining":70.0,"hours_used":30.0,"pace":"behind",)"
       R"("percent_amount":null,"percent_hours":30.0})"},
      // 5 hours left: 3.3 days.
      {100, std::nullopt, 74, true,
       R"({"amount_used":4750.0,"budget_amount":null,"budget_hours":100.0,"daily_average_hours":1.5,)"
       R"("estimated_completion_days":4.0,"hours_remaining":5.0,"hours_used":95.0,"pace":"ahead",)"
       R"("percent_amount":null,"percent_hours":95.0})"},
      // Nothing in the window: no pace.
      {100, std::nullopt, 60, false,
       R"({"amount_used":3000.0,"budget_amount":null,"budget_hours":100.0,"daily_average_hours":0.0,)"
       R"("estimated_completion_days":-1.0,"hours_remaining":40.0,"hours_used":60.0,"pace":"behind",)"
       R"("percent_amount":null,"percent_hours":60.0})"},
      {100, std::nullopt, 99, true,
       R"({"amount_used":6000.0,"budget_amount":null,"budget_hours":100.0,"daily_average_hours":1.5,)"
       R"("estimated_completion_days":0.0,"hours_remaining":0.0,"hours_used":120.0,"pace":"complete",)"
       R"("percent_amount":null,"percent_hours":120.0})"},
      {0, std::nullopt, 39, true,
       R"({"amount_used":3000.0,"budget_amount":null,"budget_hours":0.0,"daily_average_hours":1.5,)"
       R"("estimated_completion_days":0.0,"hours_remaining":0.0,"hours_used":60.0,"pace":"complete",)"
       R"("percent_amount":null,"percent_hours":0.0})"},
      // A money budget alone: no outlook.
      {std::nullopt, 1000, 10, false,
       R"({"amount_used":500.0,"budget_amount":1000.0,"budget_hours":null,"daily_average_hours":0.0,)"
       R"("estimated_completion_days":null,"hours_remaining":null,"hours_used":10.0,"pace":null,)"
       R"("percent_amount":50.0,"percent_hours":null})"},
  };
  for (const Case& c : cases) {
    const int64_t id = project(c.budget_hours, c.budget_amount);
    // The day before the window does not count for the pace.
    entry(id, "2024-05-31T12:00:00", c.hours_before_window * 3600);
    if (c.window) {
      for (const char* start : {"2024-06-01T08:00:00", "2024-06-15T23:00:00", "2024-06-20T08:00:00"}) {
        entry(id, start, 7 * 3600);
      }
    }
    EXPECT_EQ(budget(id, "2024-06-15"), c.answer) << c.hours_before_window;
  }

  EXPECT_EQ(budget(9999, "2024-06-15"), "error: Query returned no rows");
  EXPECT_EQ(budget(1, "x"), "error: Invalid column type Null at index: 0, name: date(?1, '-14 days')");
}

TEST_F(Progress, GoalsOfTheDayTheWeekAndTheStreak) {
  const int64_t id = project(std::nullopt, std::nullopt);
  // Each day's seconds tell it apart in the sums. 30 April has no entry.
  const std::pair<const char*, int64_t> entries[] = {
      {"2024-04-28T10:00:00", 1}, {"2024-04-29T10:00:00", 2},  {"2024-05-01T10:00:00", 4},
      {"2024-05-01T23:59:59", 8}, {"2024-05-02T00:00:00", 16}, {"2024-05-03T10:00:00", 32},
      {"2025-12-29T10:00:00", 64}, {"2025-12-31T10:00:00", 128}, {"2026-01-01T10:00:00", 256},
      {"2026-01-02T10:00:00", 512}, {"2026-01-05T10:00:00", 1024},
  };
  for (const auto& [start, seconds] : entries) entry(id, start, seconds);

  const std::pair<const char*, const char*> cases[] = {
      // Monday 29 April starts the week; Sunday the 28th is the week before.
      {"2024-05-03", R"({"streak_days":3,"today_seconds":32,"week_seconds":62})"},
      {"2024-05-04", R"({"streak_days":0,"today_seconds":0,"week_seconds":62})"},
      {"2024-04-29", R"({"streak_days":2,"today_seconds":2,"week_seconds":62})"},
      // A Thursday New Year: the week holds 1 to 4 January only. The streak
      // runs on: 30 December has no entry.
      {"2026-01-01", R"({"streak_days":2,"today_seconds":256,"week_seconds":768})"},
      {"2026-01-02", R"({"streak_days":3,"today_seconds":512,"week_seconds":768})"},
      {"2025-12-31", R"({"streak_days":1,"today_seconds":128,"week_seconds":192})"},
      // `today` is read as a date.
      {"2024-05-03T10:00:00", R"({"streak_days":3,"today_seconds":32,"week_seconds":62})"},
      {"x", R"({"streak_days":0,"today_seconds":0,"week_seconds":0})"},
      {"", R"({"streak_days":0,"today_seconds":0,"week_seconds":0})"},
  };
  for (const auto& [today, answer] : cases) EXPECT_EQ(goals(today), answer) << today;
}

// An instant counts on its local day in every report, a wall-clock time on the
// day it is written with. 2024-03-10 is a Sunday (and the day Los Angeles moves
// its clocks); the 11th begins the next week.
TEST(LocalDays, EveryQueryFilesAnInstantUnderItsLocalDay) {
  struct Case {
    const char* zone;
    int64_t on_10th, on_11th;
  };
  const Case cases[] = {
      {"UTC", 3661, 0},
      {"America/Los_Angeles", 3661, 0},
      {"Asia/Kolkata", 60, 3601},
      {"Asia/Tokyo", 60, 3601},
      {"Pacific/Auckland", 60, 3601},
  };
  for (const Case& c : cases) {
    test::ScopedTimeZone zone(c.zone);
    test::App app;
    const int64_t id = insert(app.db(), "INSERT INTO projects (name, budget_hours) VALUES ('P', 10)");
    const char* entry = "INSERT INTO time_entries (project_id, start_time, duration) VALUES (?1, ?2, ?3)";
    app.db().execute(entry, id, "2024-03-10T23:30:00.000Z", 3600);
    app.db().execute(entry, id, "2024-03-11T04:00:00+05:30", 1);  // 22:30 UTC on the 10th
    app.db().execute(entry, id, "2024-03-10T09:00:00", 60);

    const std::string on_10th = std::to_string(c.on_10th), on_11th = std::to_string(c.on_11th);
    EXPECT_EQ(app.call("get_reports", R"({"startDate":"2024-03-10","endDate":"2024-03-10"})"),
              ok(R"({"byProject":[{"color":"#F59E0B","name":"P","project_id":1,"total_seconds":)" + on_10th +
                 R"(}],"totalSeconds":)" + on_10th + "}"))
        << c.zone;
    const Json profitability =
        parse_json(app.ok_call("get_profitability_report", R"({"startDate":"2024-03-11","endDate":"2024-03-31"})"));
    EXPECT_EQ(profitability.at(0).at("total_seconds").get<int64_t>(), c.on_11th) << c.zone;
    EXPECT_EQ(app.call("get_goal_progress", R"({"today":"2024-03-10"})"),
              ok(R"({"streak_days":1,"today_seconds":)" + on_10th + R"(,"week_seconds":)" + on_10th + "}"))
        << c.zone;
    EXPECT_EQ(app.call("get_goal_progress", R"({"today":"2024-03-11"})"),
              ok(R"({"streak_days":)" + std::string(c.on_11th > 0 ? "2" : "0") + R"(,"today_seconds":)" + on_11th +
                 R"(,"week_seconds":)" + on_11th + "}"))
        << c.zone;
    // The pace window of 2024-03-25 begins on the 11th.
    const Json budget = parse_json(app.ok_call("get_project_budget_status", R"({"projectId":1,"today":"2024-03-25"})"));
    EXPECT_EQ(budget.at("daily_average_hours").get<double>() > 0, c.on_11th > 0) << c.zone;
  }
}

}  // namespace
}  // namespace hw
