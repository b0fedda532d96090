// What the time-tracking commands share: their refusals, the week-lock rule,
// calendar dates, and the command functions that tracking/commands.cpp lists.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "core/command.h"
#include "model/records.h"
#include "model/json.h"

namespace hw::tracking {

inline constexpr std::string_view kLockedWeek = "Cannot modify entries in a locked week";

// A JSON integer within the signed 64-bit range, or nothing.
std::optional<int64_t> json_i64(const Json& value);

// ---- Weeks ----

// The week of a start and whether it is locked. A week is named by the
// Monday (YYYY-MM-DD) of the start's local day, as SQLite's date functions
// count from local_date(). A start that the entry commands would not store
// (start_instant_ms of sqlite/stored_time.h: "now", a number, a time alone,
// 30 February), as an older version may have stored it, belongs to no week,
// and so does one whose Monday lies beyond SQLite's years.
class WeekCheck {
 public:
  explicit WeekCheck(Database& db);
  std::optional<std::string> key(std::string_view start_time);
  bool locked(std::string_view start_time);

 private:
  Statement key_, locked_;
};

// Whether a lock row holds this week key.
bool week_locked(Database& db, std::string_view week_start);

// Refuses with kLockedWeek when the week of `start_time` is locked.
void require_open_week(Database& db, std::string_view start_time);

// Whether stored entries lie in locked weeks, one id at a time. An id that
// names no entry, or an entry whose start belongs to no week, lies in no
// locked week.
class LockedEntryCheck {
 public:
  explicit LockedEntryCheck(Database& db);
  bool operator()(int64_t entry_id);

 private:
  Statement start_;
  WeekCheck weeks_;
};

// ---- Calendar dates ----

struct CivilDate {
  int64_t year = 0;
  unsigned month = 1, day = 1;
};

// Reads a date written YYYY-MM-DD (the year may carry a sign and then any
// number of digits; month and day one or two digits). A text that is not such
// a date answers one of the parse messages: "input contains invalid characters",
// "premature end of input", "trailing input", "input is out of range".
std::variant<CivilDate, std::string> parse_calendar_date(std::string_view text);

// The date `days` later (earlier when negative); nothing when that leaves the
// years a date may have.
std::optional<CivilDate> add_days(CivilDate date, int64_t days);

// YYYY-MM-DD, zero-padded; a year outside 0..9999 carries its sign.
std::string format_calendar_date(const CivilDate& date);

// ---- Stored times ----

// The time `seconds` after a stored start, written in the start's own form:
// its date, its separator ("T" or blanks), HH:MM:SS, the start's fraction of a
// second written with at least three digits (".000" for a start with a zone
// that has none), and the zone as written ("Z", "+05:30"); a start without a
// zone gives a time without one: the local clock time of the instant
// `seconds` after the start's (sqlite/stored_time.h), so across a change of
// daylight saving time its clock moves by an hour more or less. A date alone
// counts as its local midnight. Nothing for a text that read_stored_time does
// not read as a date (and time), a year before 0, or an end past the year 9999.
std::optional<std::string> time_after(std::string_view start, int64_t seconds);

// The instant of a start the entry commands store (start_instant_ms of
// sqlite/stored_time.h); refused with unreadable_time_text ("The start time
// ... cannot be read as a time") for any other text.
int64_t required_start(std::string_view text);

// The instant a time names, in milliseconds since 1970 (sqlite/stored_time.h);
// refused with unreadable_time_text where it names none.
int64_t required_instant(std::string_view what, std::string_view text);

// ---- Commands ----

// Time entries.
Answer get_time_entries(CommandContext& ctx, const std::optional<std::string>& start_date,
                        const std::optional<std::string>& end_date);
// The billable entries (billable 1 or NULL) of a project whose day lies within
// both dates, as the invoice's hours import counts them: {"count", "seconds"}.
Answer get_billable_time(CommandContext& ctx, int64_t project_id, const std::string& start_date,
                         const std::string& end_date);
Answer create_time_entry(CommandContext& ctx, const TimeEntry& entry);
Answer update_time_entry(CommandContext& ctx, const TimeEntry& entry);
Answer delete_time_entry(CommandContext& ctx, int64_t id);
Answer get_time_entries_paginated(CommandContext& ctx, const std::optional<std::string>& start_date,
                                  const std::optional<std::string>& end_date, std::optional<int64_t> limit,
                                  std::optional<int64_t> offset, std::optional<int64_t> project_id);
Answer search_entries(CommandContext& ctx, const std::string& query, std::optional<int64_t> limit);
Answer get_recent_descriptions(CommandContext& ctx);
Answer check_entry_overlap(CommandContext& ctx, const std::string& start_time, const std::string& end_time,
                           std::optional<int64_t> exclude_id);
Answer bulk_delete_entries(CommandContext& ctx, const std::vector<int64_t>& ids);
Answer bulk_update_entries_project(CommandContext& ctx, const std::vector<int64_t>& ids, int64_t project_id);
Answer bulk_update_entries_billable(CommandContext& ctx, const std::vector<int64_t>& ids, int32_t billable);
// The tags (their ids, by tag name) and the task name of each listed entry, in
// the order of the ids: [{"id", "tag_ids", "task_name"}]; an id that names no
// entry has no tags and no task name.
Answer get_entry_decorations(CommandContext& ctx, const std::vector<int64_t>& ids);
// The CSV file of the Entries screen, written to a path chosen in a save
// dialog: every entry whose day lies within the dates given (each one a bound
// of its own) and that belongs to the project, when one is given.
Answer export_entries_csv(CommandContext& ctx, const std::string& path, const std::optional<std::string>& start_date,
                          const std::optional<std::string>& end_date, std::optional<int64_t> project_id);

// The weekly timesheet and its locks.
Answer get_timesheet_data(CommandContext& ctx, const std::string& week_start);
Answer upsert_timesheet_entry(CommandContext& ctx, int64_t project_id, std::optional<int64_t> task_id,
                              const std::string& date, int64_t duration_seconds);
Answer get_timesheet_rows(CommandContext& ctx, const std::string& week_start);
Answer save_timesheet_rows(CommandContext& ctx, const std::string& week_start, const std::vector<Json>& rows);
Answer get_previous_week_structure(CommandContext& ctx, const std::string& current_week_start);
Answer lock_timesheet_week(CommandContext& ctx, const std::string& week_start);
Answer unlock_timesheet_week(CommandContext& ctx, const std::string& week_start);
Answer get_timesheet_locks(CommandContext& ctx);
Answer is_week_locked(CommandContext& ctx, const std::string& week_start);

// Favorites, entry templates and recurring entries.
Answer get_favorites(CommandContext& ctx);
Answer create_favorite(CommandContext& ctx, const Favorite& favorite);
Answer delete_favorite(CommandContext& ctx, int64_t id);
Answer reorder_favorites(CommandContext& ctx, const std::vector<int64_t>& ids);
Answer get_entry_templates(CommandContext& ctx);
Answer create_entry_template(CommandContext& ctx, const Json& value);
Answer update_entry_template(CommandContext& ctx, const Json& value);
Answer delete_entry_template(CommandContext& ctx, int64_t id);
Answer get_recurring_entries(CommandContext& ctx);
Answer create_recurring_entry(CommandContext& ctx, const RecurringEntry& entry);
Answer update_recurring_entry(CommandContext& ctx, const RecurringEntry& entry);
Answer delete_recurring_entry(CommandContext& ctx, int64_t id);
Answer update_recurring_last_triggered(CommandContext& ctx, int64_t id, const std::string& last_triggered);

}  // namespace hw::tracking
