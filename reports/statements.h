// The statements of the report, budget and goal queries, shared with the
// benchmark, which shows how SQLite plans them.
//
// Days of stored times are local days: local_date(start_time) files each entry
// under its date in the program's time zone (sqlite/local_date.h); the dates the
// page sends are read with date() as they are.
#pragma once

namespace hw::reports::sql {

// ---- get_reports ----
inline constexpr const char* kRangeTotal =
    "SELECT COALESCE(SUM(duration), 0) FROM time_entries "
    "WHERE local_date(start_time) >= date(?1) AND local_date(start_time) <= date(?2)";
inline constexpr const char* kRangeByProject =
    "SELECT p.id, p.name, p.color, SUM(t.duration) as total_duration "
    "FROM time_entries t JOIN projects p ON t.project_id = p.id "
    "WHERE local_date(t.start_time) >= date(?1) AND local_date(t.start_time) <= date(?2) "
    "GROUP BY p.id ORDER BY total_duration DESC";

// ---- get_profitability_report ----
// Each project's seconds are summed in one pass over the entries of the range
// (a join on the entries would index them anew on every call).
inline constexpr const char* kProfitability =
    "SELECT p.id, p.name, p.color, p.hourly_rate, p.budget_hours, p.budget_amount, c.name as client_name, "
    "COALESCE(s.total, 0) as total_seconds "
    "FROM projects p "
    "LEFT JOIN clients c ON p.client_id = c.id "
    "LEFT JOIN (SELECT project_id, SUM(duration) AS total FROM time_entries "
    "WHERE local_date(start_time) >= date(?1) AND local_date(start_time) <= date(?2) GROUP BY project_id) s "
    "ON s.project_id = p.id "
    "ORDER BY total_seconds DESC";
// Expense dates are compared as the texts they are.
inline constexpr const char* kProjectExpenses =
    "SELECT COALESCE(SUM(amount), 0) FROM expenses WHERE project_id = ?1 AND date >= ?2 AND date <= ?3";

// ---- get_task_actuals ----
// The tasks' seconds in one pass over the entries that name one of them.
inline constexpr const char* kTaskActuals =
    "SELECT t.id, t.name, t.estimated_hours, t.hourly_rate, COALESCE(s.total, 0) as actual_seconds "
    "FROM tasks t "
    "LEFT JOIN (SELECT task_id, SUM(duration) AS total FROM time_entries "
    "WHERE task_id IN (SELECT id FROM tasks WHERE project_id = ?1) GROUP BY task_id) s "
    "ON s.task_id = t.id "
    "WHERE t.project_id = ?1 ORDER BY t.name";

// ---- get_project_budget_status ----
inline constexpr const char* kProjectTotal = "SELECT COALESCE(SUM(duration), 0) FROM time_entries WHERE project_id = ?1";
inline constexpr const char* kProjectBudget = "SELECT budget_hours, budget_amount, hourly_rate FROM projects WHERE id = ?1";
inline constexpr const char* kWindowStart = "SELECT date(?1, '-14 days')";
inline constexpr const char* kProjectRecent =
    "SELECT COALESCE(SUM(duration), 0) FROM time_entries WHERE project_id = ?1 AND local_date(start_time) >= date(?2)";

// ---- get_goal_progress ----
inline constexpr const char* kDayTotal =
    "SELECT COALESCE(SUM(duration), 0) FROM time_entries WHERE local_date(start_time) = date(?1)";
// SQLite's %W: weeks begin on Monday, and New Year cuts the week in two.
inline constexpr const char* kWeekTotal =
    "SELECT COALESCE(SUM(duration), 0) FROM time_entries "
    "WHERE strftime('%Y-%W', local_date(start_time)) = strftime('%Y-%W', ?1)";
// The streak, counted back day by day from `today`: one pass over the days
// with entries up to `today`, newest first, as Julian day numbers beside the
// one of `today`. Day by day, the days visited after `today` are written as
// date() writes them, so a day written otherwise ("2024-02-30", which date()
// keeps as it is) is never one of them: only `today`'s own text, as date()
// gives it, may be.
// (The days are gathered first and only then compared with `today`: filtering
// the entries themselves costs three times as much.)
inline constexpr const char* kStreakDays =
    "WITH days(d) AS MATERIALIZED (SELECT DISTINCT local_date(start_time) FROM time_entries) "
    "SELECT julianday(date(?1)), julianday(d) FROM days "
    "WHERE d <= date(?1) AND (d = date(?1) OR d = date(julianday(d))) "
    "ORDER BY d DESC";

}  // namespace hw::reports::sql
