// The statements of the time-entry queries, shared with the benchmarks, which
// show how SQLite plans them.
#pragma once

namespace hw::tracking::sql {

inline constexpr const char* kEntriesInRange =
    "SELECT id, project_id, task_id, description, start_time, end_time, duration, billable FROM time_entries "
    "WHERE date(start_time) >= date(?1) AND date(start_time) <= date(?2) ORDER BY start_time DESC";
inline constexpr const char* kLatestEntries =
    "SELECT id, project_id, task_id, description, start_time, end_time, duration, billable FROM time_entries "
    "ORDER BY start_time DESC LIMIT 100";

inline constexpr const char* kCountInRange =
    "SELECT COUNT(*) FROM time_entries WHERE date(start_time) >= date(?1) AND date(start_time) <= date(?2)";
inline constexpr const char* kCountAll = "SELECT COUNT(*) FROM time_entries";
inline constexpr const char* kPageInRange =
    "SELECT id, project_id, task_id, description, start_time, end_time, duration, billable FROM time_entries "
    "WHERE date(start_time) >= date(?1) AND date(start_time) <= date(?2) ORDER BY start_time DESC LIMIT ?3 OFFSET ?4";
inline constexpr const char* kPage =
    "SELECT id, project_id, task_id, description, start_time, end_time, duration, billable FROM time_entries "
    "ORDER BY start_time DESC LIMIT ?1 OFFSET ?2";

// The query's own "%", "_" and "\" are escaped with "\".
inline constexpr const char* kSearch =
    "SELECT te.id, te.project_id, te.description, te.start_time, te.duration, "
    "p.name as project_name, p.color as project_color "
    "FROM time_entries te LEFT JOIN projects p ON te.project_id = p.id "
    "WHERE te.description LIKE ?1 ESCAPE '\\' ORDER BY te.start_time DESC LIMIT ?2";

inline constexpr const char* kOverlap =
    "SELECT te.id, te.description, te.start_time, te.end_time, p.name as project_name "
    "FROM time_entries te JOIN projects p ON te.project_id = p.id "
    "WHERE te.end_time IS NOT NULL AND te.start_time < ?2 AND te.end_time > ?1 ORDER BY te.start_time";
inline constexpr const char* kOverlapExcluding =
    "SELECT te.id, te.description, te.start_time, te.end_time, p.name as project_name "
    "FROM time_entries te JOIN projects p ON te.project_id = p.id "
    "WHERE te.end_time IS NOT NULL AND te.id != ?3 AND te.start_time < ?2 AND te.end_time > ?1 "
    "ORDER BY te.start_time";

inline constexpr const char* kTimesheetGrid =
    "SELECT p.id, p.name, p.color, t2.id as task_id, t2.name as task_name, "
    "date(te.start_time) as entry_date, COALESCE(SUM(te.duration), 0) as total_seconds "
    "FROM time_entries te "
    "JOIN projects p ON te.project_id = p.id "
    "LEFT JOIN tasks t2 ON te.task_id = t2.id "
    "WHERE date(te.start_time) >= date(?1) "
    "AND date(te.start_time) < date(?1, '+7 days') "
    "GROUP BY p.id, t2.id, date(te.start_time) "
    "ORDER BY p.name, t2.name";

// 'weekday 0' moves forward to the Sunday (a Sunday stays), '-6 days' back to its Monday.
inline constexpr const char* kWeekKey = "SELECT date(?1, 'weekday 0', '-6 days')";
inline constexpr const char* kWeekLocked = "SELECT COUNT(*) FROM timesheet_locks WHERE week_start = ?1";
inline constexpr const char* kEntryWeekLocked =
    "SELECT COUNT(*) FROM time_entries te "
    "JOIN timesheet_locks l ON l.week_start = date(te.start_time, 'weekday 0', '-6 days') "
    "WHERE te.id = ?1";
inline constexpr const char* kInsertEntry =
    "INSERT INTO time_entries (project_id, task_id, description, start_time, end_time, duration, billable) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

}  // namespace hw::tracking::sql
