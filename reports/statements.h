// The statements of the report, budget and goal queries, shared with the
// benchmark, which shows how SQLite plans them.
//
// Days of stored times are local days: local_date(start_time) files each entry
// under its date in the program's time zone (sqlite/local_date.h); the dates the
// page sends are read with date() as they are.
#pragma once

namespace hw::reports::sql {

// ---- get_reports ----
// BETWEEN reads each entry's day once. The projects' seconds are summed by
// project_id before the join, so the grouping sorts two numbers per entry and
// the projects are looked up once each. Grouped after the join, projects with
// equal totals came out the latest id first (SQLite's sort gives equal rows
// in the reverse of the order they reach it, here by id): p.id DESC says so.
// The entries of the range, read once for the total and each project's sum.
inline constexpr const char* kRangeEntries =
    "SELECT project_id, duration FROM time_entries WHERE local_date(start_time) BETWEEN date(?1) AND date(?2)";
inline constexpr const char* kProjectShown = "SELECT p.id, p.name, p.color FROM projects p WHERE p.id = ?1";
// get_reports_for_ranges: each range's bounds as kRangeEntries reads them, and
// every entry's project, seconds and day in one pass (sqlite/each_value.h).
inline constexpr const char* kRangeBounds = "SELECT date(?1), date(?2)";
inline constexpr const char* kEntryProjectSecondsDay =
    "SELECT each_value(?1, project_id, duration, local_date(start_time)) FROM time_entries";
inline constexpr const char* kRangeTotal =
    "SELECT COALESCE(SUM(duration), 0) FROM time_entries "
    "WHERE local_date(start_time) BETWEEN date(?1) AND date(?2)";
inline constexpr const char* kRangeByProject =
    "SELECT p.id, p.name, p.color, s.total as total_duration "
    "FROM (SELECT project_id, SUM(duration) AS total FROM time_entries "
    "WHERE local_date(start_time) BETWEEN date(?1) AND date(?2) GROUP BY project_id) s "
    "JOIN projects p ON s.project_id = p.id "
    "ORDER BY total_duration DESC, p.id DESC";

// ---- get_entry_figures ----
// The entries of the range newest first, exactly as the entries list reads
// them (the same text: equal start times come in the same order), so that
// the sums are taken in the order the page took them.
inline constexpr const char* kRangeEntriesNewestFirst =
    "SELECT id, project_id, task_id, description, start_time, end_time, duration, billable FROM time_entries "
    "WHERE local_date(start_time) >= date(?1) AND local_date(start_time) <= date(?2) ORDER BY start_time DESC";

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
// get_project_budget_statuses: every entry's project and seconds, and whether
// it counts for the pace as kProjectRecent takes it (the window's start in ?2),
// in one pass (sqlite/each_value.h).
inline constexpr const char* kProjectSecondsInWindow =
    "SELECT each_value(?1, project_id, duration, local_date(start_time) >= date(?2)) FROM time_entries";

// ---- get_goal_progress ----
inline constexpr const char* kDayTotal =
    "SELECT COALESCE(SUM(duration), 0) FROM time_entries WHERE local_date(start_time) = date(?1)";
// SQLite's %W: weeks begin on Monday, and New Year cuts the week in two.
inline constexpr const char* kWeekTotal =
    "SELECT COALESCE(SUM(duration), 0) FROM time_entries "
    "WHERE strftime('%Y-%W', local_date(start_time)) = strftime('%Y-%W', ?1)";
// The day's and the week's seconds in one pass, each as its statement above
// sums them (the same entries in the same order). The days that share
// `today`'s '%Y-%W' run from the later of its Monday and New Year to the
// earlier of its Sunday and New Year's Eve; a day local_date() writes as it
// was written though it is none ("2023-04-31", read by strftime() as May 1)
// sorts as text at most three days before the day it stands for, so only
// days from three days before that range to its end are read any further.
// For a `today` with a year of four digits (a negative one sorts otherwise).
inline constexpr const char* kDayAndWeekTotals =
    "SELECT COALESCE(SUM(duration) FILTER (WHERE d = date(?1)), 0) AS \"COALESCE(SUM(duration), 0)\", "
    "COALESCE(SUM(duration) FILTER (WHERE strftime('%Y-%W', d) = strftime('%Y-%W', ?1)), 0) "
    "AS \"COALESCE(SUM(duration), 0)\" "
    "FROM (SELECT local_date(start_time) AS d, duration FROM time_entries) "
    "WHERE d BETWEEN date(max(date(?1, 'start of year'), date(?1, '-6 days', 'weekday 1')), '-3 days') "
    "AND min(date(?1, 'start of year', '+1 year', '-1 day'), date(?1, 'weekday 0'))";
// Every entry's day and seconds in one pass (sqlite/each_value.h), for the
// day's and the week's sums and the streak's days, worked out per day.
inline constexpr const char* kEntryDays = "SELECT each_value(?1, local_date(start_time), duration) FROM time_entries";
// What the statements of the day, the week and the streak compare each day
// with: `today` (?1) as date() writes it, its '%Y-%W', its Julian day number.
inline constexpr const char* kTodayPlace = "SELECT date(?1), strftime('%Y-%W', ?1), julianday(date(?1))";
// And a day with entries (?1): its '%Y-%W', whether date() writes it so, its
// Julian day number.
inline constexpr const char* kDayPlace =
    "SELECT strftime('%Y-%W', ?1), (?1 = date(julianday(?1))) IS TRUE, julianday(?1)";
// The days kDayAndWeekTotals reads any further, first and last; for a
// `today` with a year of four digits.
inline constexpr const char* kWeekReach =
    "SELECT date(max(date(?1, 'start of year'), date(?1, '-6 days', 'weekday 1')), '-3 days'), "
    "min(date(?1, 'start of year', '+1 year', '-1 day'), date(?1, 'weekday 0'))";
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
