// Calendar sources, their imported events, and the iCalendar import.
#include <chrono>
#include <unordered_map>

#include "capture/commands.h"
#include "capture/ics.h"
#include "core/dependents.h"
#include "model/json.h"
#include "model/records.h"

namespace hw::capture {

Answer get_calendar_sources(CommandContext& ctx) {
  static const std::string sql = select_sql<CalendarSource>("ORDER BY name");
  return Answer::of(query_records<CalendarSource>(ctx.db(), sql));
}

// A new source without an interval syncs every 30 minutes; without `enabled`
// it is shown. The record's id and last_synced are not stored.
Answer create_calendar_source(CommandContext& ctx, const CalendarSource& source) {
  CalendarSource row = source;
  row.sync_interval = source.sync_interval.value_or(30);
  return Answer::integer(insert_record(ctx.db(), row, {"last_synced"}));
}

// Every column but last_synced as the record holds it, a missing interval as
// 3600 and a missing `enabled` as 1 (shown), the values a restored source
// without them takes; a record without an id changes nothing.
Answer update_calendar_source(CommandContext& ctx, const CalendarSource& source) {
  update_record(ctx.db(), source, {"last_synced"});
  return Answer::null();
}

// The source's events, then the source: both or neither.
Answer delete_calendar_source(CommandContext& ctx, int64_t id) {
  Database& db = ctx.db();
  Transaction tx(db);
  delete_cascade(db, "calendar_sources", kCalendarSourceDependents, id);
  tx.commit();
  return Answer::null();
}

// The events of enabled sources whose start falls on a day from startDate to
// endDate, both included, ordered by start text (a date-only start before the
// timed starts of its day). A start with a zone counts on its local date.
Answer get_calendar_events(CommandContext& ctx, const std::string& start_date, const std::string& end_date) {
  static const std::string sql = "SELECT " + column_list<CalendarEvent>("ce.") +
                                 " FROM calendar_events ce JOIN calendar_sources cs ON ce.source_id = cs.id "
                                 "WHERE cs.enabled = 1 AND local_date(ce.start_time) >= date(?1) "
                                 "AND local_date(ce.start_time) <= date(?2) ORDER BY ce.start_time";
  return Answer::of(query_records<CalendarEvent>(ctx.db(), sql, start_date, end_date));
}

int64_t store_events(Database& db, int64_t source_id, const std::vector<IcsEvent>& events, std::string_view stamp) {
  Transaction tx(db);
  // Each event replaces the rows of this source that carry its UID. Rows
  // stored before this import go in one pass over the table (it has no index
  // on uid); a row stored earlier in this import goes by its id.
  std::string uids = "[";
  for (const IcsEvent& e : events) {
    if (!e.uid) continue;
    if (uids.size() > 1) uids += ',';
    append_json_string(uids, *e.uid);
  }
  uids += ']';
  if (uids.size() > 2) {
    db.execute("DELETE FROM calendar_events WHERE source_id = ?1 AND uid IN (SELECT value FROM json_each(?2))",
               source_id, uids);
  }
  Statement remove = db.prepare("DELETE FROM calendar_events WHERE id = ?1");
  Statement insert = db.prepare(
      "INSERT INTO calendar_events (source_id, uid, summary, start_time, end_time, duration, location, description, "
      "synced_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  std::unordered_map<std::string_view, int64_t> stored;  // uid -> row stored by this import
  int64_t count = 0;
  for (const IcsEvent& e : events) {
    if (e.uid) {
      if (auto it = stored.find(*e.uid); it != stored.end()) remove.execute(it->second);
    }
    insert.execute(source_id, e.uid, e.summary, e.start_time, e.end_time, e.duration, e.location, e.description, stamp);
    if (e.uid) stored[*e.uid] = db.last_insert_rowid();
    ++count;
  }
  db.execute("UPDATE calendar_sources SET last_synced = ?1 WHERE id = ?2", stamp, source_id);
  tx.commit();
  return count;
}

// Reads the text, then stores its events under the source and stamps the
// source, all in one transaction: a failed import stores nothing and leaves
// last_synced as it was. Answers the number of events stored.
Answer import_ics_file(CommandContext& ctx, int64_t source_id, const std::string& content) {
  const std::vector<IcsEvent> events = read_ics_events(content);
  const std::string stamp = sync_stamp(std::chrono::system_clock::now());
  return Answer::integer(store_events(ctx.db(), source_id, events, stamp));
}

}  // namespace hw::capture
