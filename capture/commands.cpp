// The commands of calendars, idle time, running applications, tracked apps and the timeline.
#include "capture/os_detection_linux.h"
#include "core/command.h"
#include "model/records.h"

namespace hw {
namespace {

Answer get_idle_seconds(CommandContext&, const Args&) { return Answer::json(std::to_string(idle_seconds())); }

Answer get_visible_windows(CommandContext&, const Args&) { return Answer::of(visible_windows()); }

Answer get_running_processes(CommandContext&, const Args&) { return Answer::of(scan_running_apps()); }

}  // namespace

const std::vector<Command>& capture_commands() {
  using namespace arg;
  static const std::vector<Command> commands = {
      {"get_idle_seconds", {}, ResultKind::Integer, false, get_idle_seconds},
      {"get_visible_windows", {}, ResultKind::List, false, get_visible_windows},
      {"get_running_processes", {}, ResultKind::List, false, get_running_processes},
      {"get_tracked_apps", {integer("projectId")}, ResultKind::List, true, not_implemented},
      {"add_tracked_app", {record<TrackedApp>("app")}, ResultKind::Integer, true, not_implemented},
      {"remove_tracked_app", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"get_timeline_events", {integer("projectId"), string("date")}, ResultKind::List, true, not_implemented},
      {"create_timeline_event", {record<TimelineEvent>("event")}, ResultKind::Integer, true, not_implemented},
      {"update_timeline_event_ended", {integer("id"), string("endedAt"), integer("duration")}, ResultKind::Null, true,
       not_implemented},
      {"delete_timeline_events", {integer("projectId"), string("date")}, ResultKind::Null, true, not_implemented},
      {"clear_all_timeline_data", {}, ResultKind::Null, true, not_implemented},
      {"get_calendar_sources", {}, ResultKind::List, true, not_implemented},
      {"create_calendar_source", {record<CalendarSource>("source")}, ResultKind::Integer, true, not_implemented},
      {"update_calendar_source", {record<CalendarSource>("source")}, ResultKind::Null, true, not_implemented},
      {"delete_calendar_source", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"import_ics_file", {integer("sourceId"), string("content")}, ResultKind::Integer, true, not_implemented},
      {"get_calendar_events", {string("startDate"), string("endDate")}, ResultKind::List, true, not_implemented},
  };
  return commands;
}

}  // namespace hw
