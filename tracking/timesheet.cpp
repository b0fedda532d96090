// The weekly timesheet: the grid, the cell edit, saved row layouts and week locks.
#include <array>
#include <map>

#include "sqlite/stored_time.h"
#include "text/utf8.h"
#include "tracking/statements.h"
#include "tracking/tracking.h"

namespace hw::tracking {

// A project's, or a project task's, seconds on one day (sql::kTimesheetGrid).
struct DaySeconds {
  int64_t project_id = 0;
  std::string project_name, color;
  OptInt task_id;
  OptText task_name, entry_date;
  int64_t total_seconds = 0;
};

}  // namespace hw::tracking

template <>
struct hw::RecordInfo<hw::tracking::DaySeconds> {
  using R = hw::tracking::DaySeconds;
  static constexpr std::string_view name = "DaySeconds";
  static constexpr auto fields = std::make_tuple(
      Field{"project_id", &R::project_id}, Field{"project_name", &R::project_name}, Field{"color", &R::color},
      Field{"task_id", &R::task_id}, Field{"task_name", &R::task_name}, Field{"entry_date", &R::entry_date},
      Field{"total_seconds", &R::total_seconds});
};

namespace hw::tracking {
namespace {

// The end of an entry `duration` seconds after its start, in the start's form.
std::string end_after(const std::string& start, int64_t duration) {
  auto end = time_after(start, duration);
  if (!end) throw Refusal(unreadable_time_text("start time", start));
  return *end;
}

// The start of a new entry of the cell of `date`: 09:00 on that day. A date
// that is not written YYYY-MM-DD, or names a day that does not exist, is
// refused by name before anything is read.
std::string cell_start(const std::string& date) {
  const std::optional<StoredTime> read = read_stored_time(date);
  std::string start = date + "T09:00:00";
  if (!read || !read->has_date || read->has_time || !read->separator.empty() || !start_instant_ms(start)) {
    throw Refusal("The date " + quoted_part(date) + " cannot be read as a date");
  }
  return start;
}

// The saved layout of one week, by position; each object's keys in byte order.
Answer timesheet_rows(Database& db, const std::string& week_start) {
  static const std::string sql = select_sql<TimesheetRow>("WHERE week_start = ?1 ORDER BY sort_order");
  JsonWriter w;
  w.begin_array();
  for (const TimesheetRow& row : query_records<TimesheetRow>(db, sql, week_start)) write_sorted(w, row);
  w.end_array();
  return Answer::json(w.take());
}

struct GridRow {
  int64_t project_id = 0;
  std::string project_name, color;
  OptInt task_id;
  OptText task_name;
  std::array<int64_t, 7> days{};
};

}  // namespace

// Seconds per project, task and day over the seven days from `weekStart`,
// ordered by project name, then task name. A `weekStart` is read as the cell
// edit reads its date, and refused by name alike; a day past the year 9999
// holds nothing.
Answer get_timesheet_data(CommandContext& ctx, const std::string& week_start) {
  cell_start(week_start);  // refused by name unless a calendar date, as the cell edit's date
  Database& db = ctx.db();
  std::array<std::string, 7> days;
  for (int i = 0; i < 7; ++i) {
    auto day = db.query_value<std::optional<std::string>>("SELECT date(?1, '+" + std::to_string(i) + " days')", week_start);
    days[i] = day.value_or("");
  }
  std::vector<GridRow> grid;
  std::map<std::pair<int64_t, OptInt>, size_t> row_of;
  for (DaySeconds& cell : query_records<DaySeconds>(db, sql::kTimesheetGrid, week_start)) {
    auto [it, added] = row_of.try_emplace({cell.project_id, cell.task_id}, grid.size());
    if (added) {
      grid.push_back({cell.project_id, std::move(cell.project_name), std::move(cell.color), cell.task_id,
                      std::move(cell.task_name), {}});
    }
    for (int i = 0; i < 7; ++i) {
      if (cell.entry_date == days[i]) {
        grid[it->second].days[i] = cell.total_seconds;
        break;
      }
    }
  }
  JsonWriter w;
  w.begin_array();
  for (const GridRow& row : grid) {
    SortedObject(w)
        .field("color", row.color)
        .field("days", std::vector<int64_t>(row.days.begin(), row.days.end()))
        .field("project_id", row.project_id)
        .field("project_name", row.project_name)
        .field("task_id", row.task_id)
        .field("task_name", row.task_name)
        .end();
  }
  w.end_array();
  return Answer::json(w.take());
}

// The cell edit: sets the duration of the oldest entry of that project, task
// and day, or adds a billable entry at 09:00 on that day. Either way the end is
// the entry's start plus the duration, written in the start's form. The
// lookup, the week-lock check and the write run under one transaction.
Answer upsert_timesheet_entry(CommandContext& ctx, int64_t project_id, std::optional<int64_t> task_id,
                              const std::string& date, int64_t duration) {
  if (duration < 0 || duration > 86400) return Answer::error("Duration must be between 0 and 86400 seconds");
  TimeEntry cell;
  cell.start_time = cell_start(date);
  Database& db = ctx.db();
  Transaction tx(db);
  cell.project_id = project_id;
  cell.task_id = task_id;
  cell.duration = duration;
  cell.billable = 1;
  {
    Statement lookup = db.prepare(
        "SELECT id, start_time FROM time_entries WHERE project_id = ?1 AND (task_id = ?2 OR (task_id IS NULL AND ?2 IS NULL)) "
        "AND local_date(start_time) = date(?3) ORDER BY id ASC LIMIT 1");
    lookup.bind_all(project_id, task_id, date);
    if (lookup.step()) {
      cell.id = lookup.get_i64(0);
      cell.start_time = lookup.get_text(1);
    }
  }

  if (cell.id) {
    // Only the duration and the end change: the entry keeps its start, description and flag.
    if (LockedEntryCheck(db)(*cell.id)) throw Refusal(kLockedWeek);
    cell.end_time = end_after(cell.start_time, duration);
    update_record(db, cell, {"project_id", "task_id", "description", "start_time", "billable"});
  } else {
    require_open_week(db, cell.start_time);
    cell.end_time = end_after(cell.start_time, duration);
    cell.id = insert_record(db, cell);
  }
  tx.commit();
  return Answer::integer(*cell.id);
}

Answer get_timesheet_rows(CommandContext& ctx, const std::string& week_start) {
  return timesheet_rows(ctx.db(), week_start);
}

// Replaces the week's saved layout; the array order is the row order.
Answer save_timesheet_rows(CommandContext& ctx, const std::string& week_start, const std::vector<Json>& rows) {
  require_text(week_start, "Week start");
  Database& db = ctx.db();
  Transaction tx(db);
  db.execute("DELETE FROM timesheet_rows WHERE week_start = ?1", week_start);
  Statement insert =
      db.prepare("INSERT INTO timesheet_rows (week_start, project_id, task_id, sort_order) VALUES (?1, ?2, ?3, ?4)");
  int64_t position = 0;
  for (const Json& row : rows) {
    std::optional<int64_t> project_id, task_id;
    if (row.is_object()) {
      if (auto it = row.find("project_id"); it != row.end()) project_id = json_i64(*it);
      if (auto it = row.find("task_id"); it != row.end()) task_id = json_i64(*it);
    }
    insert.execute(week_start, project_id.value_or(0), task_id, position++);
  }
  tx.commit();
  return Answer::null();
}

// The layout saved for the date seven days before `currentWeekStart`.
Answer get_previous_week_structure(CommandContext& ctx, const std::string& current_week_start) {
  auto parsed = parse_calendar_date(current_week_start);
  if (auto* fault = std::get_if<std::string>(&parsed)) return Answer::error(*fault);
  const auto previous = add_days(std::get<CivilDate>(parsed), -7);
  if (!previous) return Answer::error("input is out of range");
  return timesheet_rows(ctx.db(), format_calendar_date(*previous));
}

// Locks a week; answers the id of its lock row, the existing one for a week
// that was locked already.
Answer lock_timesheet_week(CommandContext& ctx, const std::string& week_start) {
  require_text(week_start, "Week start");
  Database& db = ctx.db();
  if (db.execute("INSERT OR IGNORE INTO timesheet_locks (week_start, status) VALUES (?1, 'locked')", week_start) > 0) {
    return Answer::integer(db.last_insert_rowid());
  }
  return Answer::integer(db.query_value<int64_t>("SELECT id FROM timesheet_locks WHERE week_start = ?1", week_start));
}

Answer unlock_timesheet_week(CommandContext& ctx, const std::string& week_start) {
  ctx.db().execute("DELETE FROM timesheet_locks WHERE week_start = ?1", week_start);
  return Answer::null();
}

// The latest week first.
Answer get_timesheet_locks(CommandContext& ctx) {
  static const std::string sql = select_sql<TimesheetLock>("ORDER BY week_start DESC");
  return Answer::of(query_records<TimesheetLock>(ctx.db(), sql));
}

Answer is_week_locked(CommandContext& ctx, const std::string& week_start) {
  return Answer::boolean(week_locked(ctx.db(), week_start));
}

}  // namespace hw::tracking
