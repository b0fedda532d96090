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
#include "core/database.h"
#include "model/json.h"

namespace hw::tracking {

inline constexpr std::string_view kLockedWeek = "Cannot modify entries in a locked week";

// A command's own refusal; the dispatcher answers its text.
class Refusal : public std::runtime_error {
 public:
  explicit Refusal(std::string_view text) : std::runtime_error(std::string(text)) {}
};

// Resets a prepared statement, binds the values and runs it to its end.
template <typename... Values>
void run_again(Statement& stmt, const Values&... values) {
  stmt.reset();
  stmt.bind_all(values...);
  while (stmt.step()) {
  }
}

// A JSON integer within the signed 64-bit range, or nothing.
std::optional<int64_t> json_i64(const Json& value);

// ---- Weeks ----

// The Monday (YYYY-MM-DD) of the week that holds `start_time`, as SQLite's date
// functions read the text (a zone designator counts by its UTC date).
// Throws the conversion text when SQLite cannot read the text as a date.
std::string week_key(Database& db, std::string_view start_time);

// Whether a lock row holds this week key.
bool week_locked(Database& db, std::string_view week_start);

// Refuses with kLockedWeek when the week of `start_time` is locked; throws the
// conversion text when `start_time` is not a date.
void require_open_week(Database& db, std::string_view start_time);

// Whether stored entries lie in locked weeks, one id at a time. An id that
// names no entry, or an entry whose start SQLite cannot read as a date, lies
// in no week.
class LockedEntryCheck {
 public:
  explicit LockedEntryCheck(Database& db);
  bool operator()(int64_t entry_id);

 private:
  Statement stmt_;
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

// ---- Commands ----

// Time entries.
Answer get_time_entries(CommandContext& ctx, const Args& args);
Answer create_time_entry(CommandContext& ctx, const Args& args);
Answer update_time_entry(CommandContext& ctx, const Args& args);
Answer delete_time_entry(CommandContext& ctx, const Args& args);
Answer get_time_entries_paginated(CommandContext& ctx, const Args& args);
Answer search_entries(CommandContext& ctx, const Args& args);
Answer get_recent_descriptions(CommandContext& ctx, const Args& args);
Answer check_entry_overlap(CommandContext& ctx, const Args& args);
Answer bulk_delete_entries(CommandContext& ctx, const Args& args);
Answer bulk_update_entries_project(CommandContext& ctx, const Args& args);
Answer bulk_update_entries_billable(CommandContext& ctx, const Args& args);

// The weekly timesheet and its locks.
Answer get_timesheet_data(CommandContext& ctx, const Args& args);
Answer upsert_timesheet_entry(CommandContext& ctx, const Args& args);
Answer get_timesheet_rows(CommandContext& ctx, const Args& args);
Answer save_timesheet_rows(CommandContext& ctx, const Args& args);
Answer get_previous_week_structure(CommandContext& ctx, const Args& args);
Answer lock_timesheet_week(CommandContext& ctx, const Args& args);
Answer unlock_timesheet_week(CommandContext& ctx, const Args& args);
Answer get_timesheet_locks(CommandContext& ctx, const Args& args);
Answer is_week_locked(CommandContext& ctx, const Args& args);

// Favorites, entry templates and recurring entries.
Answer get_favorites(CommandContext& ctx, const Args& args);
Answer create_favorite(CommandContext& ctx, const Args& args);
Answer delete_favorite(CommandContext& ctx, const Args& args);
Answer reorder_favorites(CommandContext& ctx, const Args& args);
Answer get_entry_templates(CommandContext& ctx, const Args& args);
Answer create_entry_template(CommandContext& ctx, const Args& args);
Answer update_entry_template(CommandContext& ctx, const Args& args);
Answer delete_entry_template(CommandContext& ctx, const Args& args);
Answer get_recurring_entries(CommandContext& ctx, const Args& args);
Answer create_recurring_entry(CommandContext& ctx, const Args& args);
Answer update_recurring_entry(CommandContext& ctx, const Args& args);
Answer delete_recurring_entry(CommandContext& ctx, const Args& args);
Answer update_recurring_last_triggered(CommandContext& ctx, const Args& args);

}  // namespace hw::tracking
