// Budget status and goal progress.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "model/json.h"
#include "model/record.h"
#include "reports/figures.h"
#include "reports/reports.h"
#include "reports/rows.h"
#include "reports/statements.h"
#include "sqlite/database.h"

namespace hw::reports {

namespace {

using OptNumber = std::optional<double>;

// How the rest of an hour budget is going at the recent pace.
struct Outlook {
  double hours_remaining;
  double estimated_completion_days;  // -1 without a pace
  const char* pace;
};

Outlook outlook(double budget_hours, double hours_used, double daily_average_hours) {
  const double remaining = std::max(budget_hours - hours_used, 0.0);
  const bool moving = daily_average_hours > 0;
  const double days = moving ? std::ceil(remaining / daily_average_hours) : -1.0;
  // Without a pace the rest is "behind"; with one, the days it takes decide.
  const char* pace = "behind";
  if (remaining <= 0) pace = "complete";
  else if (moving && remaining / daily_average_hours <= 7) pace = "ahead";
  else if (moving && remaining / daily_average_hours <= 30) pace = "on_track";
  return {remaining, days, pace};
}

}  // namespace

// The pace is the project's seconds of the 15 dates from `today` - 14 days
// through `today` (and any later date), over 14 days. The hour budget alone
// drives the remaining hours, the estimate and the pace.
Answer get_project_budget_status(CommandContext& ctx, int64_t project_id, const std::string& today) {
  Database& db = ctx.db();
  const auto total = db.query_value<int64_t>(sql::kProjectTotal, project_id);
  const auto projects = query_records<ProjectBudget>(db, sql::kProjectBudget, project_id);
  if (projects.empty()) return Answer::error(query_returned_no_rows_text());
  const auto& [budget_hours, budget_amount, hourly_rate] = projects.front();
  const auto window_start = db.query_value<std::string>(sql::kWindowStart, today);
  const auto recent = db.query_value<int64_t>(sql::kProjectRecent, project_id, window_start);

  const double hours_used = static_cast<double>(total) / 3600.0;
  const double amount_used = hours_used * hourly_rate;
  const double daily_average_hours = static_cast<double>(recent) / 3600.0 / 14.0;
  std::optional<Outlook> ahead;
  if (budget_hours) ahead = outlook(*budget_hours, hours_used, daily_average_hours);

  JsonWriter w;
  SortedObject(w)
      .field("amount_used", amount_used)
      .field("budget_amount", budget_amount)
      .field("budget_hours", budget_hours)
      .field("daily_average_hours", daily_average_hours)
      .field("estimated_completion_days", ahead ? OptNumber(ahead->estimated_completion_days) : std::nullopt)
      .field("hours_remaining", ahead ? OptNumber(ahead->hours_remaining) : std::nullopt)
      .field("hours_used", hours_used)
      .field("pace", ahead ? std::optional<std::string>(ahead->pace) : std::nullopt)
      .field("percent_amount", percent_of(amount_used, budget_amount))
      .field("percent_hours", percent_of(hours_used, budget_hours))
      .end();
  return Answer::json(w.take());
}

// A `today` that is no date answers 0 for all three.
Answer get_goal_progress(CommandContext& ctx, const std::string& today) {
  Database& db = ctx.db();
  int64_t today_seconds = 0, week_seconds = 0;
  const auto day = db.query_value<std::optional<std::string>>("SELECT date(?1)", today);
  if (day && !day->starts_with('-')) {
    Statement totals = db.prepare(sql::kDayAndWeekTotals);
    totals.bind_all(today);
    totals.step();
    today_seconds = totals.get_i64(0);
    try {
      week_seconds = totals.get_i64(1);
    } catch (const DbError&) {  // described as the week's own statement describes it
      throw DbError(invalid_column_type_text(totals.column_type(1), 0, totals.column_name(1)));
    }
  } else {
    today_seconds = db.query_value<int64_t>(sql::kDayTotal, today);
    week_seconds = db.query_value<int64_t>(sql::kWeekTotal, today);
  }
  // Days with entries, newest first: the streak is the run of them that ends on
  // `today`, one day apart; a day without an entry ends it.
  int64_t streak_days = 0;
  Statement days = db.prepare(sql::kStreakDays);
  days.bind_all(today);
  while (days.step()) {
    const double expected = days.get_f64(0) - static_cast<double>(streak_days);
    if (days.get_f64(1) != expected) break;
    ++streak_days;
  }
  JsonWriter w;
  SortedObject(w)
      .field("streak_days", streak_days)
      .field("today_seconds", today_seconds)
      .field("week_seconds", week_seconds)
      .end();
  return Answer::json(w.take());
}

}  // namespace hw::reports
