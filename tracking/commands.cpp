// The commands of time entries, favorites, recurring entries, templates and the timesheet.
#include "core/command.h"
#include "model/records.h"

namespace hw {

const std::vector<Command>& tracking_commands() {
  using namespace arg;
  static const std::vector<Command> commands = {
      {"get_time_entries", {opt_string("startDate"), opt_string("endDate")}, ResultKind::List, true, not_implemented},
      {"create_time_entry", {record<TimeEntry>("entry")}, ResultKind::Integer, true, not_implemented},
      {"update_time_entry", {record<TimeEntry>("entry")}, ResultKind::Null, true, not_implemented},
      {"delete_time_entry", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"get_favorites", {}, ResultKind::List, true, not_implemented},
      {"create_favorite", {record<Favorite>("fav")}, ResultKind::Integer, true, not_implemented},
      {"delete_favorite", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"reorder_favorites", {integer_list("ids")}, ResultKind::Null, true, not_implemented},
      {"get_timesheet_data", {string("weekStart")}, ResultKind::List, true, not_implemented},
      {"get_recurring_entries", {}, ResultKind::List, true, not_implemented},
      {"create_recurring_entry", {record<RecurringEntry>("entry")}, ResultKind::Integer, true, not_implemented},
      {"update_recurring_entry", {record<RecurringEntry>("entry")}, ResultKind::Null, true, not_implemented},
      {"delete_recurring_entry", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"update_recurring_last_triggered", {integer("id"), string("lastTriggered")}, ResultKind::Null, true,
       not_implemented},
      {"lock_timesheet_week", {string("weekStart")}, ResultKind::Integer, true, not_implemented},
      {"unlock_timesheet_week", {string("weekStart")}, ResultKind::Null, true, not_implemented},
      {"get_timesheet_locks", {}, ResultKind::List, true, not_implemented},
      {"is_week_locked", {string("weekStart")}, ResultKind::Boolean, true, not_implemented},
      {"get_time_entries_paginated",
       {opt_string("startDate"), opt_string("endDate"), opt_integer("limit"), opt_integer("offset")},
       ResultKind::Object, true, not_implemented},
      {"bulk_delete_entries", {integer_list("ids")}, ResultKind::Null, true, not_implemented},
      {"bulk_update_entries_project", {integer_list("ids"), integer("projectId")}, ResultKind::Null, true,
       not_implemented},
      {"bulk_update_entries_billable", {integer_list("ids"), int32("billable")}, ResultKind::Null, true,
       not_implemented},
      {"upsert_timesheet_entry",
       {integer("projectId"), opt_integer("taskId"), string("date"), integer("durationSeconds")},
       ResultKind::Integer, true, not_implemented},
      {"get_entry_templates", {}, ResultKind::List, true, not_implemented},
      {"create_entry_template", {json("template")}, ResultKind::Integer, true, not_implemented},
      {"delete_entry_template", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"update_entry_template", {json("template")}, ResultKind::Null, true, not_implemented},
      {"get_timesheet_rows", {string("weekStart")}, ResultKind::List, true, not_implemented},
      {"save_timesheet_rows", {string("weekStart"), json_list("rows")}, ResultKind::Null, true, not_implemented},
      {"get_previous_week_structure", {string("currentWeekStart")}, ResultKind::List, true, not_implemented},
      {"search_entries", {string("query"), opt_integer("limit")}, ResultKind::List, true, not_implemented},
      {"get_recent_descriptions", {}, ResultKind::List, true, not_implemented},
      {"check_entry_overlap", {string("startTime"), string("endTime"), opt_integer("excludeId")}, ResultKind::List,
       true, not_implemented},
  };
  return commands;
}

}  // namespace hw
