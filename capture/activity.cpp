// Tracked applications and timeline events: stored as the page sends them.
#include "capture/commands.h"

namespace hw::capture {

// NULL display names first, then byte order.
Answer get_tracked_apps(CommandContext& ctx, int64_t project_id) {
  static const std::string sql = select_sql<TrackedApp>("WHERE project_id = ?1 ORDER BY display_name");
  return Answer::of(query_records<TrackedApp>(ctx.db(), sql, project_id));
}

// The same application may be added twice; a project that does not exist is
// refused by the database ("FOREIGN KEY constraint failed").
Answer add_tracked_app(CommandContext& ctx, const TrackedApp& app) {
  return Answer::integer(insert_record(ctx.db(), app));
}

Answer remove_tracked_app(CommandContext& ctx, int64_t id) {
  ctx.db().execute("DELETE FROM tracked_apps WHERE id = ?1", id);
  return Answer::null();
}

// The events of one project started on `date`, oldest first.
Answer get_timeline_events(CommandContext& ctx, int64_t project_id, const std::string& date) {
  static const std::string sql =
      select_sql<TimelineEvent>("WHERE project_id = ?1 AND local_date(started_at) = ?2 ORDER BY started_at ASC");
  return Answer::of(query_records<TimelineEvent>(ctx.db(), sql, project_id, date));
}

// An event without a duration is stored with 0 seconds.
Answer create_timeline_event(CommandContext& ctx, const TimelineEvent& event) {
  return Answer::integer(insert_record(ctx.db(), event));
}

// Closes an event, or sets a closed one's end again; a duration outside the
// stored bounds is refused.
Answer update_timeline_event_ended(CommandContext& ctx, int64_t id, const std::string& ended_at, int64_t duration) {
  TimelineEvent ended;
  ended.id = id;
  ended.ended_at = ended_at;
  ended.duration = duration;
  update_record(ctx.db(), ended, {"project_id", "exe_name", "exe_path", "window_title", "started_at"});
  return Answer::null();
}

Answer delete_timeline_events(CommandContext& ctx, int64_t project_id, const std::string& date) {
  ctx.db().execute("DELETE FROM timeline_events WHERE project_id = ?1 AND local_date(started_at) = ?2", project_id,
                   date);
  return Answer::null();
}

Answer clear_all_timeline_data(CommandContext& ctx) {
  ctx.db().execute("DELETE FROM timeline_events");
  return Answer::null();
}

}  // namespace hw::capture
