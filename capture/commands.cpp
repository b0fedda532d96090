// The commands of calendars, idle time, running applications, tracked apps and the timeline.
#include "capture/commands.h"
#include "capture/os_detection_linux.h"
#include "model/records.h"

namespace hw {
namespace {

Answer get_idle_seconds(CommandContext&) { return Answer::json(std::to_string(idle_seconds())); }

Answer get_visible_windows(CommandContext&) { return Answer::of(visible_windows()); }

Answer get_running_processes(CommandContext&) { return Answer::of(scan_running_apps()); }

}  // namespace

const std::vector<Command>& capture_commands() {
  using enum ResultKind;
  using enum Runs;
  using namespace capture;
  static const std::vector<Command> commands = {
      command<get_idle_seconds>("get_idle_seconds", Integer, LockFree),
      command<get_visible_windows>("get_visible_windows", List, LockFree),
      command<get_running_processes>("get_running_processes", List, LockFree),
      command<get_tracked_apps>("get_tracked_apps", List, Locked, "projectId"),
      command<add_tracked_app>("add_tracked_app", Integer, Locked, "app"),
      command<remove_tracked_app>("remove_tracked_app", Null, Locked, "id"),
      command<get_timeline_events>("get_timeline_events", List, Locked, "projectId", "date"),
      command<create_timeline_event>("create_timeline_event", Integer, Locked, "event"),
      command<update_timeline_event_ended>("update_timeline_event_ended", Null, Locked, "id", "endedAt", "duration"),
      command<delete_timeline_events>("delete_timeline_events", Null, Locked, "projectId", "date"),
      command<clear_all_timeline_data>("clear_all_timeline_data", Null, Locked),
      command<get_calendar_sources>("get_calendar_sources", List, Locked),
      command<create_calendar_source>("create_calendar_source", Integer, Locked, "source"),
      command<update_calendar_source>("update_calendar_source", Null, Locked, "source"),
      command<delete_calendar_source>("delete_calendar_source", Null, Locked, "id"),
      command<import_ics_file>("import_ics_file", Integer, Locked, "sourceId", "content"),
      command<sync_calendar_source>("sync_calendar_source", Integer, Locked, "sourceId", "content"),
      command<get_calendar_events>("get_calendar_events", List, Locked, "startDate", "endDate"),
  };
  return commands;
}

}  // namespace hw
