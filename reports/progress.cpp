// Budget status and goal progress.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/json.h"
#include "model/record.h"
#include "reports/figures.h"
#include "reports/reports.h"
#include "reports/rows.h"
#include "reports/statements.h"
#include "sqlite/database.h"
#include "sqlite/each_value.h"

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

namespace {

// A project's status from its seconds in all and in the pace's window.
std::string budget_status_json(int64_t total, const ProjectBudget& project, int64_t recent) {
  const auto& [budget_hours, budget_amount, hourly_rate] = project;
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
  return w.take();
}

// A project's seconds as kProjectTotal and kProjectRecent sum them, summed in
// table order in the one pass; exact only while every value counted is an
// integer or NULL and neither sum overflowed.
struct BudgetSeconds {
  SecondsSum total, recent;
  bool whole = true;
  bool exact() const { return whole && total.exact() && recent.exact(); }
};

}  // namespace

// The pace is the project's seconds of the 15 dates from `today` - 14 days
// through `today` (and any later date), over 14 days. The hour budget alone
// drives the remaining hours, the estimate and the pace.
Answer get_project_budget_status(CommandContext& ctx, int64_t project_id, const std::string& today) {
  Database& db = ctx.db();
  const auto total = db.query_value<int64_t>(sql::kProjectTotal, project_id);
  const auto projects = query_records<ProjectBudget>(db, sql::kProjectBudget, project_id);
  if (projects.empty()) return Answer::error(query_returned_no_rows_text());
  const auto window_start = db.query_value<std::string>(sql::kWindowStart, today);
  const auto recent = db.query_value<int64_t>(sql::kProjectRecent, project_id, window_start);
  return Answer::json(budget_status_json(total, projects.front(), recent));
}

// Each project's seconds are summed in one pass over the entries instead of two
// scans a project; a project whose sums could differ from its statements' (a
// duration or project that is no integer, an overflow), or all of them when
// the pass or the window's start fails, is answered by get_project_budget_status
// itself.
Answer get_project_budget_statuses(CommandContext& ctx, const std::vector<int64_t>& project_ids,
                                   const std::string& today) {
  Database& db = ctx.db();
  std::unordered_map<int64_t, BudgetSeconds> seconds;
  for (const int64_t id : project_ids) seconds.try_emplace(id);
  bool summed = false;
  try {
    const auto window_start = db.query_value<std::string>(sql::kWindowStart, today);
    each_value(
        db, sql::kProjectSecondsInWindow,
        [&](const ValueRef& project, const ValueRef& duration, const ValueRef& in_window) {
          if (project.type == ValueRef::Type::Null) return;  // equal to no project
          if (project.type != ValueRef::Type::Integer) throw DbError("each_value() met a project that is no integer");
          const auto found = seconds.find(project.integer);
          if (found == seconds.end()) return;
          BudgetSeconds& sums = found->second;
          if (duration.type == ValueRef::Type::Null) return;
          if (duration.type != ValueRef::Type::Integer) {
            sums.whole = false;
            return;
          }
          sums.total.add(duration.integer);
          // The comparison is 1, 0 or NULL (a day or window that is none).
          if (in_window.type == ValueRef::Type::Integer && in_window.integer != 0) sums.recent.add(duration.integer);
        },
        window_start);
    summed = true;
  } catch (const DbError&) {
  }

  std::string out = "{";
  std::unordered_map<int64_t, bool> written;
  for (const int64_t id : project_ids) {
    if (!written.try_emplace(id, true).second) continue;
    std::optional<std::string> status;
    try {
      const BudgetSeconds& sums = seconds.at(id);
      if (summed && sums.exact()) {
        const auto projects = query_records<ProjectBudget>(db, sql::kProjectBudget, id);
        if (!projects.empty()) {
          const int64_t total = sums.total.any() ? sums.total.value() : 0;
          const int64_t recent = sums.recent.any() ? sums.recent.value() : 0;
          status = budget_status_json(total, projects.front(), recent);
        }
      } else if (Answer one = get_project_budget_status(ctx, id, today); one.ok) {
        status = std::move(one.text);
      }
    } catch (const DbError&) {
      // left out, as its own command would have failed
    }
    if (!status) continue;
    if (out.size() > 1) out += ',';
    append_json_string(out, std::to_string(id));
    out += ':';
    out += *status;
  }
  out += '}';
  return Answer::json(std::move(out));
}

namespace {

struct GoalFigures {
  int64_t today_seconds = 0, week_seconds = 0, streak_days = 0;
};

// The three figures as their statements give them.
GoalFigures goals_by_statements(Database& db, const std::string& today) {
  GoalFigures goals;
  const auto day = db.query_value<std::optional<std::string>>("SELECT date(?1)", today);
  bool summed = false;
  if (day && !day->starts_with('-')) {
    // Where the two sums fail, the statements below tell which fails first.
    try {
      Statement totals = db.prepare(sql::kDayAndWeekTotals);
      totals.bind_all(today);
      totals.step();
      goals.today_seconds = totals.get_i64(0);
      goals.week_seconds = totals.get_i64(1);
      summed = true;
    } catch (const DbError&) {
    }
  }
  if (!summed) {
    goals.today_seconds = db.query_value<int64_t>(sql::kDayTotal, today);
    goals.week_seconds = db.query_value<int64_t>(sql::kWeekTotal, today);
  }
  // Days with entries, newest first: the streak is the run of them that ends on
  // `today`, one day apart; a day without an entry ends it.
  Statement days = db.prepare(sql::kStreakDays);
  days.bind_all(today);
  while (days.step()) {
    const double expected = days.get_f64(0) - static_cast<double>(goals.streak_days);
    if (days.get_f64(1) != expected) break;
    ++goals.streak_days;
  }
  return goals;
}

// A day's seconds in the order of the table; `whole` while every one of them
// is an integer or NULL.
struct DaySeconds {
  SecondsSum sum;
  bool whole = true;
};

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The three figures from one reading of every entry's day and seconds: the
// seconds summed per day, then each day placed against `today` by the tests
// of the statements themselves. Nothing where the sums may differ from the
// statements': a day counted that holds a duration which is no integer, the
// day's sum overflowing, or the week's sum able to in some order.
std::optional<GoalFigures> goals_in_one_pass(Database& db, const std::string& today) {
  std::unordered_map<std::string, DaySeconds, TextHash, std::equal_to<>> days;
  std::string_view last_day;  // a key of `days`, which stays in place
  DaySeconds* last = nullptr;
  try {
    each_value(db, sql::kEntryDays, [&](const ValueRef& day, const ValueRef& seconds) {
      if (day.type == ValueRef::Type::Null) return;  // no day: in no sum and no streak
      if (day.type != ValueRef::Type::Text) throw DbError("each_value() met a day that is no text");
      if (last == nullptr || day.bytes != last_day) {
        auto found = days.find(day.bytes);
        if (found == days.end()) found = days.emplace(std::string(day.bytes), DaySeconds{}).first;
        last_day = found->first;
        last = &found->second;
      }
      if (seconds.type == ValueRef::Type::Integer) last->sum.add(seconds.integer);
      else if (seconds.type != ValueRef::Type::Null) last->whole = false;
    });
  } catch (const DbError&) {
    return std::nullopt;
  }
  std::vector<std::pair<std::string_view, const DaySeconds*>> newest_first;
  newest_first.reserve(days.size());
  for (const auto& [text, seconds] : days) newest_first.emplace_back(text, &seconds);
  std::sort(newest_first.begin(), newest_first.end(), std::greater<>());

  Statement of_today = db.prepare(sql::kTodayPlace);
  of_today.bind_all(today);
  of_today.step();
  const auto today_date = of_today.get<std::optional<std::string>>(0);
  const auto today_week = of_today.get<std::optional<std::string>>(1);
  const auto today_number = of_today.get<std::optional<double>>(2);
  // Days past the week's reach are neither `today`, in its week nor in the
  // streak; those before it, once the streak has ended, need no look.
  std::optional<std::pair<std::string, std::string>> reach;
  if (today_date && !today_date->starts_with('-')) {
    Statement bounds = db.prepare(sql::kWeekReach);
    bounds.bind_all(today);
    if (bounds.step() && !bounds.is_null(0) && !bounds.is_null(1)) reach.emplace(bounds.get_text(0), bounds.get_text(1));
  }
  GoalFigures goals;
  SecondsSum week;
  bool streak_open = true;
  Statement place = db.prepare(sql::kDayPlace);
  for (const auto& [text, seconds] : newest_first) {
    if (reach && text > reach->second) continue;
    if (reach && !streak_open && text < reach->first) break;
    place.reset();
    place.bind_all(text);
    place.step();
    // The comparisons of the statements, a NULL on either side failing them.
    const bool is_today = today_date && text == *today_date;
    const bool in_week = today_week && !place.is_null(0) && place.get_text(0) == *today_week;
    if ((is_today || in_week) && !seconds->whole) return std::nullopt;
    if (is_today) {
      if (!seconds->sum.exact()) return std::nullopt;
      goals.today_seconds = seconds->sum.any() ? seconds->sum.value() : 0;
    }
    if (in_week) week.add(seconds->sum);
    if (streak_open && today_date && text <= *today_date && (is_today || place.get_bool(1))) {
      streak_open = today_number && place.get_f64(2) == *today_number - static_cast<double>(goals.streak_days);
      if (streak_open) ++goals.streak_days;
    }
  }
  if (!week.settled()) return std::nullopt;
  goals.week_seconds = week.any() ? week.value() : 0;
  return goals;
}

}  // namespace

// A `today` that is no date answers 0 for all three.
Answer get_goal_progress(CommandContext& ctx, const std::string& today) {
  Database& db = ctx.db();
  std::optional<GoalFigures> goals = goals_in_one_pass(db, today);
  if (!goals) goals = goals_by_statements(db, today);
  JsonWriter w;
  SortedObject(w)
      .field("streak_days", goals->streak_days)
      .field("today_seconds", goals->today_seconds)
      .field("week_seconds", goals->week_seconds)
      .end();
  return Answer::json(w.take());
}

}  // namespace hw::reports
