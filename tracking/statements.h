// The statements of the time-entry queries, shared with the benchmarks, which
// show how SQLite plans them.
//
// An entry's day is local_date(start_time): the local calendar day of a time
// with a zone, the written day of one without.
//
// The newest-first lists pick the ids of their page first, sorting only
// (start_time, id) pairs, and then read the page's rows alone; ties of
// start_time come in ascending id. A page deep in the list is picked from the
// other end (oldest first, ties in descending id), so that the sort keeps as
// few rows as the page needs.
#pragma once

namespace hw::tracking::sql {

#define HW_ENTRY_COLUMNS "id, project_id, task_id, description, start_time, end_time, duration, billable"
#define HW_ENTRY_DAY_IN_RANGE "local_date(start_time) >= date(?1) AND local_date(start_time) <= date(?2)"

inline constexpr const char* kEntriesInRange =
    "SELECT " HW_ENTRY_COLUMNS " FROM time_entries WHERE " HW_ENTRY_DAY_IN_RANGE " ORDER BY start_time DESC";
// A project's (?3) billable entries (billable 1 or NULL) of the same days:
// how many, and their seconds.
inline constexpr const char* kBillableInRange =
    "SELECT COUNT(*), COALESCE(SUM(duration), 0) FROM time_entries "
    "WHERE project_id = ?3 AND (billable IS NULL OR billable = 1) AND " HW_ENTRY_DAY_IN_RANGE;
inline constexpr const char* kLatestEntries =
    "SELECT " HW_ENTRY_COLUMNS " FROM time_entries "
    "WHERE id IN (SELECT id FROM time_entries ORDER BY start_time DESC, id LIMIT 100) "
    "ORDER BY start_time DESC, id";

inline constexpr const char* kCountInRange = "SELECT COUNT(*) FROM time_entries WHERE " HW_ENTRY_DAY_IN_RANGE;
inline constexpr const char* kCountAll = "SELECT COUNT(*) FROM time_entries";
// Newest first: ?3 rows after skipping ?4.
inline constexpr const char* kPageInRange =
    "SELECT " HW_ENTRY_COLUMNS " FROM time_entries WHERE id IN (SELECT id FROM time_entries WHERE "
    HW_ENTRY_DAY_IN_RANGE " ORDER BY start_time DESC, id LIMIT ?3 OFFSET ?4) ORDER BY start_time DESC, id";
inline constexpr const char* kPage =
    "SELECT " HW_ENTRY_COLUMNS " FROM time_entries WHERE id IN (SELECT id FROM time_entries "
    "ORDER BY start_time DESC, id LIMIT ?1 OFFSET ?2) ORDER BY start_time DESC, id";
// The same pages counted from the oldest: ?3 (?1) rows after skipping ?4 (?2)
// oldest-first rows, listed newest first.
inline constexpr const char* kPageInRangeFromOldest =
    "SELECT " HW_ENTRY_COLUMNS " FROM time_entries WHERE id IN (SELECT id FROM time_entries WHERE "
    HW_ENTRY_DAY_IN_RANGE " ORDER BY start_time ASC, id DESC LIMIT ?3 OFFSET ?4) ORDER BY start_time DESC, id";
inline constexpr const char* kPageFromOldest =
    "SELECT " HW_ENTRY_COLUMNS " FROM time_entries WHERE id IN (SELECT id FROM time_entries "
    "ORDER BY start_time ASC, id DESC LIMIT ?1 OFFSET ?2) ORDER BY start_time DESC, id";

// One project's (?3, or ?1 without dates) entries, counted and paged newest
// first: ?4 (?2) rows after skipping ?5 (?3).
inline constexpr const char* kCountOfProjectInRange =
    "SELECT COUNT(*) FROM time_entries WHERE project_id = ?3 AND " HW_ENTRY_DAY_IN_RANGE;
inline constexpr const char* kCountOfProject = "SELECT COUNT(*) FROM time_entries WHERE project_id = ?1";
inline constexpr const char* kPageOfProjectInRange =
    "SELECT " HW_ENTRY_COLUMNS " FROM time_entries WHERE project_id = ?3 AND " HW_ENTRY_DAY_IN_RANGE
    " ORDER BY start_time DESC, id LIMIT ?4 OFFSET ?5";
inline constexpr const char* kPageOfProject =
    "SELECT " HW_ENTRY_COLUMNS " FROM time_entries WHERE project_id = ?1 ORDER BY start_time DESC, id LIMIT ?2 OFFSET ?3";

// The pairs that a newest-first pass over the entries reads, and one entry.
inline constexpr const char* kStartsInRange =
    "SELECT id, start_time FROM time_entries WHERE " HW_ENTRY_DAY_IN_RANGE;
inline constexpr const char* kStarts = "SELECT id, start_time FROM time_entries";
inline constexpr const char* kEntryById = "SELECT " HW_ENTRY_COLUMNS " FROM time_entries WHERE id = ?1";

#undef HW_ENTRY_COLUMNS
#undef HW_ENTRY_DAY_IN_RANGE

// The query's own "%", "_" and "\" are escaped with "\".
inline constexpr const char* kSearch =
    "SELECT te.id, te.project_id, te.description, te.start_time, te.duration, "
    "p.name as project_name, p.color as project_color "
    "FROM time_entries te LEFT JOIN projects p ON te.project_id = p.id "
    "WHERE te.id IN (SELECT id FROM time_entries WHERE description LIKE ?1 ESCAPE '\\' "
    "ORDER BY start_time DESC, id LIMIT ?2) "
    "ORDER BY te.start_time DESC, te.id";

// Finished entries that share time with a span, compared as the instants
// they name (instant_of): ?3 and ?4 are the span's start and end in
// milliseconds since 1970; touching spans do not overlap. The texts ?1 and ?2
// only narrow the scan before any time is read: they are dates a week before
// and after the span, and a time that instant_of reads always begins with the
// date it is written with, within a day or two of its instant, so the text
// comparisons leave out no entry that the instants keep.
#define HW_OVERLAP_SELECT \
  "SELECT te.id, te.description, te.start_time, te.end_time, p.name as project_name " \
  "FROM time_entries te JOIN projects p ON te.project_id = p.id " \
  "WHERE te.end_time IS NOT NULL AND te.start_time < ?2 AND te.end_time > ?1 "
#define HW_OVERLAP_INSTANTS "AND instant_of(te.start_time) < ?4 AND instant_of(te.end_time) > ?3 "
inline constexpr const char* kOverlap = HW_OVERLAP_SELECT HW_OVERLAP_INSTANTS "ORDER BY te.start_time";
// The same without the entry ?5.
inline constexpr const char* kOverlapExcluding =
    HW_OVERLAP_SELECT "AND te.id != ?5 " HW_OVERLAP_INSTANTS "ORDER BY te.start_time";
#undef HW_OVERLAP_SELECT
#undef HW_OVERLAP_INSTANTS

inline constexpr const char* kTimesheetGrid =
    "SELECT p.id AS project_id, p.name AS project_name, p.color, t2.id as task_id, t2.name as task_name, "
    "local_date(te.start_time) as entry_date, COALESCE(SUM(te.duration), 0) as total_seconds "
    "FROM time_entries te "
    "JOIN projects p ON te.project_id = p.id "
    "LEFT JOIN tasks t2 ON te.task_id = t2.id "
    "WHERE local_date(te.start_time) >= date(?1) "
    "AND local_date(te.start_time) < date(?1, '+7 days') "
    "GROUP BY p.id, t2.id, local_date(te.start_time) "
    "ORDER BY p.name, t2.name";

// The Monday of a start's local day: 'weekday 0' moves forward to the Sunday
// (a Sunday stays), '-6 days' back to its Monday.
inline constexpr const char* kWeekKey = "SELECT date(local_date(?1), 'weekday 0', '-6 days')";
inline constexpr const char* kWeekLocked = "SELECT COUNT(*) FROM timesheet_locks WHERE week_start = ?1";
inline constexpr const char* kEntryStart = "SELECT start_time FROM time_entries WHERE id = ?1";
// The recent descriptions: the grouping statement, and the descriptions that
// the command's one pass reads in its place.
inline constexpr const char* kRecentDescriptions =
    "SELECT description, COUNT(*) as cnt FROM time_entries "
    "WHERE description IS NOT NULL AND description != '' "
    "GROUP BY description ORDER BY cnt DESC LIMIT 50";
// Every row's description, NULL and empty ones included (the pass skips them),
// handed to the pass inside the statement (sqlite/each_value.h).
inline constexpr const char* kEveryDescription = "SELECT each_value(?1, description) FROM time_entries";

inline constexpr const char* kInsertEntry =
    "INSERT INTO time_entries (project_id, task_id, description, start_time, end_time, duration, billable) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

}  // namespace hw::tracking::sql
