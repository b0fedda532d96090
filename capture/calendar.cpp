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

// The events of enabled sources that start on a day from startDate to
// endDate, both included, or start earlier and may last into startDate (by
// their end or their duration; the page draws each on the days it covers),
// ordered by start text (a date-only start before the timed starts of its
// day). A start with a zone counts on its local date.
Answer get_calendar_events(CommandContext& ctx, const std::string& start_date, const std::string& end_date) {
  // The end a duration gives is written in the start's own form (a UTC time
  // with its "Z"), so that local_date() reads its day as it reads the start's.
  static const std::string sql =
      "SELECT " + column_list<CalendarEvent>("ce.") +
      " FROM calendar_events ce JOIN calendar_sources cs ON ce.source_id = cs.id "
      "WHERE cs.enabled = 1 AND local_date(ce.start_time) <= date(?2) "
      "AND (local_date(ce.start_time) >= date(?1) OR local_date(ce.end_time) >= date(?1) "
      "OR (ce.duration > 0 AND local_date(strftime('%Y-%m-%dT%H:%M:%S', ce.start_time, '+' || ce.duration || "
      "' seconds') || CASE WHEN ce.start_time LIKE '%Z' THEN 'Z' ELSE '' END) >= date(?1))) ORDER BY ce.start_time";
  return Answer::of(query_records<CalendarEvent>(ctx.db(), sql, start_date, end_date));
}

namespace {

// What tells the events of one text apart: the UID, and for a moved instance
// of a series the occurrence it stands for.
std::string event_key(const IcsEvent& e) {
  std::string key = e.uid.value_or(std::string());
  key += '\n';
  key += e.recurrence_id ? "R" + *e.recurrence_id : std::string("S");
  return key;
}

Statement insert_statement(Database& db) {
  return db.prepare(
      "INSERT INTO calendar_events (source_id, uid, summary, start_time, end_time, duration, location, description, "
      "synced_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
}

void insert_event(Statement& insert, int64_t source_id, const IcsEvent& e, std::string_view stamp) {
  insert.execute(source_id, e.uid, e.summary, e.start_time, e.end_time, e.duration, e.location, e.description, stamp);
}

const char* const kNoCalendar = "The text is not a calendar: it has no BEGIN:VCALENDAR line";
const char* const kCutShort = "The calendar is cut short: it has no END:VCALENDAR line";

// Why a text is not stored, or nullopt when it is a whole calendar.
std::optional<std::string> refusal(const IcsText& text) {
  if (!text.calendar) return kNoCalendar;
  if (!text.whole) return kCutShort;
  return std::nullopt;
}

}  // namespace

int64_t store_events(Database& db, int64_t source_id, const std::vector<IcsEvent>& events, std::string_view stamp) {
  Transaction tx(db);
  // Each event replaces the rows of this source that carry its UID. Rows
  // stored before this import go in one pass over the table (it has no index
  // on uid); a row stored earlier in this import goes by its id when it
  // stands for the same occurrence (a moved instance of a series stays beside
  // the series).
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
  Statement insert = insert_statement(db);
  std::unordered_map<std::string, int64_t> stored;  // event key -> row stored by this import
  int64_t count = 0;
  for (const IcsEvent& e : events) {
    std::string key = e.uid ? event_key(e) : std::string();
    if (e.uid) {
      if (auto it = stored.find(key); it != stored.end()) {
        remove.execute(it->second);
        stored.erase(it);
      }
    }
    if (e.cancelled) continue;  // it only takes the place of what its UID held
    insert_event(insert, source_id, e, stamp);
    if (e.uid) stored[std::move(key)] = db.last_insert_rowid();
    ++count;
  }
  db.execute("UPDATE calendar_sources SET last_synced = ?1 WHERE id = ?2", stamp, source_id);
  tx.commit();
  return count;
}

namespace {

// Stores a feed's events as the source's only ones, stamped `stamp`, in one
// transaction; answers their number.
int64_t replace_events(Database& db, int64_t source_id, const std::vector<IcsEvent>& events, std::string_view stamp) {
  // Of the events that stand for one occurrence, the last one counts, in its place.
  std::unordered_map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].uid) last[event_key(events[i])] = i;
  }
  Transaction tx(db);
  db.execute("DELETE FROM calendar_events WHERE source_id = ?1", source_id);
  Statement insert = insert_statement(db);
  int64_t count = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].uid && last.at(event_key(events[i])) != i) continue;
    if (events[i].cancelled) continue;
    insert_event(insert, source_id, events[i], stamp);
    ++count;
  }
  db.execute("UPDATE calendar_sources SET last_synced = ?1 WHERE id = ?2", stamp, source_id);
  tx.commit();
  return count;
}

}  // namespace

// Reads the text, then stores its events under the source and stamps the
// source, all in one transaction: a failed import stores nothing and leaves
// last_synced as it was. A text that is no calendar, or one cut short
// (without its END:VCALENDAR line), is refused. Cancelled events are not
// stored; they remove what their UID held. Answers the number of events stored.
Answer import_ics_file(CommandContext& ctx, int64_t source_id, const std::string& content) {
  const IcsText text = read_ics(content);
  if (auto refused = refusal(text)) return Answer::error(*refused);
  const std::string stamp = sync_stamp(std::chrono::system_clock::now());
  return Answer::integer(store_events(ctx.db(), source_id, text.events, stamp));
}

// A subscription's feed: afterwards the source holds exactly the feed's
// events (those gone from the feed go too), stamped, in one transaction. A
// text that is no calendar (a sign-in page, say) or one cut short is refused
// and changes nothing. Cancelled events are not stored. Answers the number of events the source holds.
Answer sync_calendar_source(CommandContext& ctx, int64_t source_id, const std::string& content) {
  const IcsText text = read_ics(content);
  if (auto refused = refusal(text)) return Answer::error(*refused);
  const std::string stamp = sync_stamp(std::chrono::system_clock::now());
  return Answer::integer(replace_events(ctx.db(), source_id, text.events, stamp));
}

}  // namespace hw::capture
