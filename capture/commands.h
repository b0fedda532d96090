// The command functions of calendar and activity capture; their rows are in
// capture/commands.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/ics.h"
#include "core/command.h"
#include "model/records.h"

namespace hw::capture {

// Calendar sources, events and the iCalendar import (calendar.cpp).
Answer get_calendar_sources(CommandContext& ctx);
Answer create_calendar_source(CommandContext& ctx, const CalendarSource& source);
Answer update_calendar_source(CommandContext& ctx, const CalendarSource& source);
Answer delete_calendar_source(CommandContext& ctx, int64_t id);
Answer get_calendar_events(CommandContext& ctx, const std::string& start_date, const std::string& end_date);
Answer import_ics_file(CommandContext& ctx, int64_t source_id, const std::string& content);
Answer sync_calendar_source(CommandContext& ctx, int64_t source_id, const std::string& content);

// Tracked applications and the activity timeline (activity.cpp).
Answer get_tracked_apps(CommandContext& ctx, int64_t project_id);
Answer add_tracked_app(CommandContext& ctx, const TrackedApp& app);
Answer remove_tracked_app(CommandContext& ctx, int64_t id);
Answer get_timeline_events(CommandContext& ctx, int64_t project_id, const std::string& date);
Answer create_timeline_event(CommandContext& ctx, const TimelineEvent& event);
Answer update_timeline_event_ended(CommandContext& ctx, int64_t id, const std::string& ended_at, int64_t duration);
Answer delete_timeline_events(CommandContext& ctx, int64_t project_id, const std::string& date);
Answer clear_all_timeline_data(CommandContext& ctx);

// Stores read events under a source as the import does, stamped `stamp`, in one
// transaction; answers their number. Throws the database's error.
int64_t store_events(Database& db, int64_t source_id, const std::vector<IcsEvent>& events, std::string_view stamp);

}  // namespace hw::capture
