// The commands of time entries, favorites, recurring entries, templates and the timesheet.
#include "core/command.h"
#include "model/records.h"
#include "tracking/tracking.h"

namespace hw {

const std::vector<Command>& tracking_commands() {
  using namespace arg;
  using namespace tracking;
  static const std::vector<Command> commands = {
      {"get_time_entries", {opt_string("startDate"), opt_string("endDate")}, ResultKind::List, true, get_time_entries},
      {"create_time_entry", {record<TimeEntry>("entry")}, ResultKind::Integer, true, create_time_entry},
      {"update_time_entry", {record<TimeEntry>("entry")}, ResultKind::Null, true, update_time_entry},
      {"delete_time_entry", {integer("id")}, ResultKind::Null, true, delete_time_entry},
      {"get_favorites", {}, ResultKind::List, true, get_favorites},
      {"create_favorite", {record<Favorite>("fav")}, ResultKind::Integer, true, create_favorite},
      {"delete_favorite", {integer("id")}, ResultKind::Null, true, delete_favorite},
      {"reorder_favorites", {integer_list("ids")}, ResultKind::Null, true, reorder_favorites},
      {"get_timesheet_data", {string("weekStart")}, ResultKind::List, true, get_timesheet_data},
      {"get_recurring_entries", {}, ResultKind::List, true, get_recurring_entries},
      {"create_recurring_entry", {record<RecurringEntry>("entry")}, ResultKind::Integer, true, create_recurring_entry},
      {"update_recurring_entry", {record<RecurringEntry>("entry")}, ResultKind::Null, true, update_recurring_entry},
      {"delete_recurring_entry", {integer("id")}, ResultKind::Null, true, delete_recurring_entry},
      {"update_recurring_last_triggered", {integer("id"), string("lastTriggered")}, ResultKind::Null, true,
       update_recurring_last_triggered},
      {"lock_timesheet_week", {string("weekStart")}, ResultKind::Integer, true, lock_timesheet_week},
      {"unlock_timesheet_week", {string("weekStart")}, ResultKind::Null, true, unlock_timesheet_week},
      {"get_timesheet_locks", {}, ResultKind::List, true, get_timesheet_locks},
      {"is_week_locked", {string("weekStart")}, ResultKind::Boolean, true, is_week_locked},
      {"get_time_entries_paginated",
       {opt_string("startDate"), opt_string("endDate"), opt_integer("limit"), opt_integer("offset")},
       ResultKind::Object, true, get_time_entries_paginated},
      {"bulk_delete_entries", {integer_list("ids")}, ResultKind::Null, true, bulk_delete_entries},
      {"bulk_update_entries_project", {integer_list("ids"), integer("projectId")}, ResultKind::Null, true,
       bulk_update_entries_project},
      {"bulk_update_entries_billable", {integer_list("ids"), int32("billable")}, ResultKind::Null, true,
       bulk_update_entries_billable},
      {"upsert_timesheet_entry",
       {integer("projectId"), opt_integer("taskId"), string("date"), integer("durationSeconds")},
       ResultKind::Integer, true, upsert_timesheet_entry},
      {"get_entry_templates", {}, ResultKind::List, true, get_entry_templates},
      {"create_entry_template", {json("template")}, ResultKind::Integer, true, create_entry_template},
      {"delete_entry_template", {integer("id")}, ResultKind::Null, true, delete_entry_template},
      {"update_entry_template", {json("template")}, ResultKind::Null, true, update_entry_template},
      {"get_timesheet_rows", {string("weekStart")}, ResultKind::List, true, get_timesheet_rows},
      {"save_timesheet_rows", {string("weekStart"), json_list("rows")}, ResultKind::Null, true, save_timesheet_rows},
      {"get_previous_week_structure", {string("currentWeekStart")}, ResultKind::List, true,
       get_previous_week_structure},
      {"search_entries", {string("query"), opt_integer("limit")}, ResultKind::List, true, search_entries},
      {"get_recent_descriptions", {}, ResultKind::List, true, get_recent_descriptions},
      {"check_entry_overlap", {string("startTime"), string("endTime"), opt_integer("excludeId")}, ResultKind::List,
       true, check_entry_overlap},
  };
  return commands;
}

}  // namespace hw
