// The commands of time entries, favorites, recurring entries, templates and the timesheet.
#include "core/command.h"
#include "model/records.h"
#include "tracking/tracking.h"

namespace hw {

const std::vector<Command>& tracking_commands() {
  using enum ResultKind;
  using enum Runs;
  using namespace tracking;
  static const std::vector<Command> commands = {
      command<get_time_entries>("get_time_entries", List, Locked, "startDate", "endDate"),
      command<get_billable_time>("get_billable_time", Object, Locked, "projectId", "startDate", "endDate"),
      command<create_time_entry>("create_time_entry", Integer, Locked, "entry"),
      command<update_time_entry>("update_time_entry", Null, Locked, "entry"),
      command<delete_time_entry>("delete_time_entry", Null, Locked, "id"),
      command<get_favorites>("get_favorites", List, Locked),
      command<create_favorite>("create_favorite", Integer, Locked, "fav"),
      command<delete_favorite>("delete_favorite", Null, Locked, "id"),
      command<reorder_favorites>("reorder_favorites", Null, Locked, "ids"),
      command<get_timesheet_data>("get_timesheet_data", List, Locked, "weekStart"),
      command<get_recurring_entries>("get_recurring_entries", List, Locked),
      command<create_recurring_entry>("create_recurring_entry", Integer, Locked, "entry"),
      command<update_recurring_entry>("update_recurring_entry", Null, Locked, "entry"),
      command<delete_recurring_entry>("delete_recurring_entry", Null, Locked, "id"),
      command<update_recurring_last_triggered>("update_recurring_last_triggered", Null, Locked, "id", "lastTriggered"),
      command<lock_timesheet_week>("lock_timesheet_week", Integer, Locked, "weekStart"),
      command<unlock_timesheet_week>("unlock_timesheet_week", Null, Locked, "weekStart"),
      command<get_timesheet_locks>("get_timesheet_locks", List, Locked),
      command<is_week_locked>("is_week_locked", Boolean, Locked, "weekStart"),
      command<get_time_entries_paginated>("get_time_entries_paginated", Object, Locked, "startDate", "endDate", "limit", "offset",
                                                  "projectId"),
      command<bulk_delete_entries>("bulk_delete_entries", Null, Locked, "ids"),
      command<bulk_update_entries_project>("bulk_update_entries_project", Null, Locked, "ids", "projectId"),
      command<bulk_update_entries_billable>("bulk_update_entries_billable", Null, Locked, "ids", "billable"),
      command<get_entry_decorations>("get_entry_decorations", List, Locked, "ids"),
      command<export_entries_csv>("export_entries_csv", Null, Locked, "path", "startDate", "endDate", "projectId"),
      command<upsert_timesheet_entry>("upsert_timesheet_entry", Integer, Locked, "projectId", "taskId", "date", "durationSeconds"),
      command<get_entry_templates>("get_entry_templates", List, Locked),
      command<create_entry_template>("create_entry_template", Integer, Locked, "template"),
      command<delete_entry_template>("delete_entry_template", Null, Locked, "id"),
      command<update_entry_template>("update_entry_template", Null, Locked, "template"),
      command<get_timesheet_rows>("get_timesheet_rows", List, Locked, "weekStart"),
      command<save_timesheet_rows>("save_timesheet_rows", Null, Locked, "weekStart", "rows"),
      command<get_previous_week_structure>("get_previous_week_structure", List, Locked, "currentWeekStart"),
      command<search_entries>("search_entries", List, Locked, "query", "limit"),
      command<get_recent_descriptions>("get_recent_descriptions", List, Locked),
      command<check_entry_overlap>("check_entry_overlap", List, Locked, "startTime", "endTime", "excludeId"),
  };
  return commands;
}

}  // namespace hw
