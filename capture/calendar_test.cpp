// Calendar sources, the event query and the iCalendar import through the real dispatcher.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "capture/commands.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::ok;
using test::rows;
using test::snapshot;

std::string json_text(const std::string& text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

std::string import(test::App& app, int64_t source, const std::string& content) {
  const auto reply = app.call("import_ics_file", "{\"sourceId\":" + std::to_string(source) + ",\"content\":" +
                                                     json_text(content) + "}");
  return (reply.ok ? "" : "error: ") + reply.text;
}

int64_t add_source(test::App& app, const std::string& name, const std::string& extra = "") {
  return std::stol(
      app.ok_call("create_calendar_source", R"({"source":{"name":")" + name + R"(","source_type":"url")" + extra + "}}"));
}

std::string vevent(const std::string& uid, const std::string& summary, const std::string& start = "20240315T090000Z") {
  return "BEGIN:VEVENT\r\n" + (uid.empty() ? "" : "UID:" + uid + "\r\n") + "SUMMARY:" + summary + "\r\nDTSTART:" + start +
         "\r\nEND:VEVENT\r\n";
}

std::string calendar(const std::string& events) { return "BEGIN:VCALENDAR\r\n" + events + "END:VCALENDAR\r\n"; }

TEST(CalendarSources, CreateDefaultsUpdateAsGivenOrderedByName) {
  test::App app;
  EXPECT_EQ(app.call("get_calendar_sources"), ok("[]"));
  EXPECT_EQ(app.call("create_calendar_source", R"({"source":{"name":"work","source_type":"url","url":"https://a/w.ics"}})"),
            ok("1"));
  EXPECT_EQ(app.call("create_calendar_source",
                     R"({"source":{"id":77,"name":"Home","source_type":"file","last_synced":"x","sync_interval":null,)"
                     R"("enabled":0}})"),
            ok("2"));
  // Byte order puts "Home" first; defaults 30 and 1 when absent or null; id and last_synced not stored.
  EXPECT_EQ(app.call("get_calendar_sources"),
            ok(R"([{"id":2,"name":"Home","source_type":"file","url":null,"last_synced":null,"sync_interval":30,"enabled":0},)"
               R"({"id":1,"name":"work","source_type":"url","url":"https://a/w.ics","last_synced":null,"sync_interval":30,"enabled":1}])"));

  // An update writes every column as the record holds it: an absent url becomes NULL, an
  // absent `enabled` 1 (shown) and an absent or null interval 3600, as a restore reads them.
  EXPECT_EQ(app.call("update_calendar_source", R"({"source":{"id":1,"name":"Work","source_type":"url","sync_interval":15}})"),
            ok("null"));
  EXPECT_EQ(app.call("update_calendar_source", R"({"source":{"id":2,"name":"Home","source_type":"file","sync_interval":null,"enabled":0}})"),
            ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT id, name, type, url, sync_interval, enabled FROM calendar_sources ORDER BY id"),
            "1,Work,url,null,15,1;2,Home,file,null,3600,0");
  // Without an id, or with one that names no source, nothing changes.
  EXPECT_EQ(app.call("update_calendar_source", R"({"source":{"name":"x","source_type":"y"}})"), ok("null"));
  EXPECT_EQ(app.call("update_calendar_source", R"({"source":{"id":9,"name":"x","source_type":"y"}})"), ok("null"));
  EXPECT_EQ(app.call("delete_calendar_source", R"({"id":9})"), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT count(*) FROM calendar_sources"), "2");

  // Refused when decoded, before the database is touched.
  EXPECT_EQ(app.call("create_calendar_source", R"({"source":{"name":"x","sourceType":"url","enabled":1}})"),
            err("invalid args `source` for command `create_calendar_source`: missing field `source_type`"));
  EXPECT_EQ(app.call("create_calendar_source", R"({"source":{"name":"x","source_type":"url","enabled":false}})"),
            err("invalid args `source` for command `create_calendar_source`: invalid type: boolean `false`, expected i64"));
  // A stored value of another type fails the whole read.
  app.db().exec("UPDATE calendar_sources SET sync_interval = 'often' WHERE id = 2");
  EXPECT_EQ(app.call("get_calendar_sources"), err("Invalid column type Text at index: 5, name: sync_interval"));
}

TEST(CalendarImport, ReplacesByUidCountsAndStampsOnce) {
  test::App app;
  const int64_t a = add_source(app, "A");
  const int64_t b = add_source(app, "B");
  const std::string text = calendar(vevent("u1", "with uid") + vevent("", "without uid"));
  EXPECT_EQ(import(app, a, text), "2");
  EXPECT_EQ(import(app, a, text), "2");
  EXPECT_EQ(import(app, b, text), "2");  // the same UID in another source is another event
  EXPECT_EQ(rows(app.db(), "SELECT source_id, uid, summary FROM calendar_events ORDER BY id"),
            "1,null,without uid;1,u1,with uid;1,null,without uid;2,u1,with uid;2,null,without uid");

  // Two events with one UID in a text: the later one stays, in its place.
  EXPECT_EQ(import(app, b, calendar(vevent("d", "first") + vevent("e", "between") + vevent("d", "second"))), "3");
  EXPECT_EQ(rows(app.db(), "SELECT uid, summary FROM calendar_events WHERE source_id = 2 ORDER BY id"),
            "u1,with uid;null,without uid;e,between;d,second");

  // A source that does not exist: refused at the first insert, nothing stored.
  const std::string before = rows(app.db(), "SELECT * FROM calendar_events ORDER BY id");
  EXPECT_EQ(import(app, 9999, text), "error: FOREIGN KEY constraint failed");
  EXPECT_EQ(rows(app.db(), "SELECT * FROM calendar_events ORDER BY id"), before);

  // No event at all: 0, and the source is stamped.
  const int64_t c = add_source(app, "C");
  EXPECT_EQ(import(app, c, calendar("")), "0");
  const std::string stamp = rows(app.db(), "SELECT last_synced FROM calendar_sources WHERE id = " + std::to_string(c));
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
      << stamp;
  // One time stamp per import, on the source and on every row.
  EXPECT_EQ(import(app, c, calendar(vevent("1", "x") + vevent("2", "y") + vevent("", "z"))), "3");
  EXPECT_EQ(rows(app.db(), "SELECT count(DISTINCT synced_at), min(synced_at) = (SELECT last_synced FROM calendar_sources "
                           "WHERE id = 3) FROM calendar_events WHERE source_id = 3"),
            "1,1");
}

// Every change of an import or a source delete lands together, or none does.
TEST(CalendarImport, AFailureHalfWayLeavesEverythingAsItWas) {
  test::App app;
  const int64_t a = add_source(app, "A");
  const int64_t b = add_source(app, "B");
  EXPECT_EQ(import(app, a, calendar(vevent("1", "old one") + vevent("2", "old two"))), "2");
  EXPECT_EQ(import(app, b, calendar(vevent("1", "other source"))), "1");
  const std::string before = snapshot(app.db());

  // The fifth insert of an import is refused: its UIDs' deletes and the first four inserts are undone.
  app.db().exec(
      "CREATE TEMP TRIGGER fifth BEFORE INSERT ON calendar_events "
      "WHEN (SELECT count(*) FROM calendar_events WHERE synced_at = NEW.synced_at) = 4 "
      "BEGIN SELECT RAISE(ABORT, 'fifth insert refused'); END");
  std::string text;
  for (int i = 1; i <= 6; ++i) text += vevent(std::to_string(i), "new " + std::to_string(i));
  EXPECT_EQ(import(app, a, calendar(text)), "error: fifth insert refused");
  EXPECT_EQ(snapshot(app.db()), before);
  EXPECT_FALSE(app.db().in_transaction());
  app.db().exec("DROP TRIGGER fifth");

  // delete_calendar_source: a refused second statement keeps the events.
  app.db().exec(
      "CREATE TEMP TRIGGER keep BEFORE DELETE ON calendar_sources BEGIN SELECT RAISE(ABORT, 'source kept'); END");
  EXPECT_EQ(app.call("delete_calendar_source", "{\"id\":" + std::to_string(a) + "}"), err("source kept"));
  EXPECT_EQ(snapshot(app.db()), before);
  app.db().exec("DROP TRIGGER keep");
  // Otherwise the source goes with all of its events, and only those.
  EXPECT_EQ(app.call("delete_calendar_source", "{\"id\":" + std::to_string(a) + "}"), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT source_id, summary FROM calendar_events"), "2,other source");
  EXPECT_EQ(rows(app.db(), "SELECT name FROM calendar_sources"), "B");
}

// The replacement by UID runs one delete over the table for the rows stored
// before the import; it must leave exactly what deleting before each insert
// leaves (the same rows, ids and order) on any data.
TEST(CalendarImport, ReplacementMatchesADeleteBeforeEachInsert) {
  test::App fast, plain;
  uint64_t seed = 12345;
  const auto next = [&](int n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((seed >> 33) % static_cast<uint64_t>(n));
  };
  for (test::App* app : {&fast, &plain}) {
    add_source(*app, "A");
    add_source(*app, "B");
  }
  for (int round = 0; round < 30; ++round) {
    const int64_t source = 1 + next(2);
    std::vector<capture::IcsEvent> events;
    for (int i = next(40); i > 0; --i) {
      capture::IcsEvent e;
      if (next(4) != 0) e.uid = "u" + std::to_string(next(25));  // repeats within and across imports
      e.summary = "r" + std::to_string(round) + "e" + std::to_string(i);
      events.push_back(e);
    }
    const std::string stamp = "round " + std::to_string(round);
    capture::store_events(fast.db(), source, events, stamp);

    // The plain form: delete that UID's rows of the source, then insert, event by event.
    Database& db = plain.db();
    for (const auto& e : events) {
      if (e.uid) db.execute("DELETE FROM calendar_events WHERE source_id = ?1 AND uid = ?2", source, *e.uid);
      db.execute(
          "INSERT INTO calendar_events (source_id, uid, summary, start_time, end_time, duration, location, "
          "description, synced_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
          source, e.uid, e.summary, e.start_time, e.end_time, e.duration, e.location, e.description, stamp);
    }
    db.execute("UPDATE calendar_sources SET last_synced = ?1 WHERE id = ?2", stamp, source);

    ASSERT_EQ(rows(fast.db(), "SELECT * FROM calendar_events ORDER BY id"),
              rows(plain.db(), "SELECT * FROM calendar_events ORDER BY id"))
        << "round " << round;
    // created_at is each database's own clock, a moment apart.
    const char* sources = "SELECT id, name, last_synced FROM calendar_sources ORDER BY id";
    ASSERT_EQ(rows(fast.db(), sources), rows(plain.db(), sources));
  }
  EXPECT_GT(std::stoi(rows(fast.db(), "SELECT count(*) FROM calendar_events")), 20);
}

TEST(CalendarEvents, RangeOfDaysEnabledSourcesOrderedByStart) {
  test::App app;
  const int64_t a = add_source(app, "A");
  const int64_t b = add_source(app, "B");
  EXPECT_EQ(import(app, a,
                   calendar(vevent("1", "Mon 9", "20240311T090000") + vevent("2", "Mon all day", "20240311") +
                            vevent("3", "Sun late", "20240317T235900") + vevent("4", "next Mon", "20240318") +
                            vevent("5", "no start", "2024") + vevent("6", "Sun early", "20240317T000000Z"))),
            "6");
  EXPECT_EQ(import(app, b, calendar(vevent("7", "B Tue", "20240312T100000"))), "1");
  const auto summaries = [&](const std::string& from, const std::string& to) {
    const auto reply = app.call("get_calendar_events", R"({"startDate":")" + from + R"(","endDate":")" + to + R"("})");
    if (!reply.ok) return "error: " + reply.text;
    std::string out;
    for (std::size_t at = 0; (at = reply.text.find("\"summary\":\"", at)) != std::string::npos;) {
      at += 11;
      out += (out.empty() ? "" : ",") + reply.text.substr(at, reply.text.find('"', at) - at);
    }
    return out;
  };
  // A week: the all-day event before the timed ones of its day; its last day included.
  EXPECT_EQ(summaries("2024-03-11", "2024-03-17"), "Mon all day,Mon 9,B Tue,Sun early,Sun late");
  // One day: its timed and all-day events, nothing of the next.
  EXPECT_EQ(summaries("2024-03-11", "2024-03-11"), "Mon all day,Mon 9");
  EXPECT_EQ(summaries("2024-03-18", "2024-03-18"), "next Mon");
  EXPECT_EQ(summaries("2024-03-12", "2024-03-11"), "");
  EXPECT_EQ(summaries("not a date", "2024-03-31"), "");
  // A start with a zone counts on its local day: midnight UTC is Saturday evening in Los Angeles.
  for (const auto& [zone, saturday] : {std::pair{"UTC", ""}, std::pair{"America/Los_Angeles", "Sun early"}}) {
    test::ScopedTimeZone scoped(zone);
    EXPECT_EQ(summaries("2024-03-16", "2024-03-16"), saturday) << zone;
  }

  // A disabled source's events stay stored and come back when it is enabled.
  app.ok_call("update_calendar_source", R"({"source":{"id":2,"name":"B","source_type":"url","enabled":0}})");
  EXPECT_EQ(summaries("2024-03-12", "2024-03-12"), "");
  app.ok_call("update_calendar_source", R"({"source":{"id":2,"name":"B","source_type":"url","enabled":1}})");
  EXPECT_EQ(summaries("2024-03-12", "2024-03-12"), "B Tue");
  // An update without `enabled` shows the source, as a new one is shown.
  app.ok_call("update_calendar_source", R"({"source":{"id":2,"name":"B","source_type":"url","enabled":0}})");
  app.ok_call("update_calendar_source", R"({"source":{"id":2,"name":"B","source_type":"url"}})");
  EXPECT_EQ(summaries("2024-03-12", "2024-03-12"), "B Tue");

  // The record as written, every key present.
  EXPECT_EQ(app.call("get_calendar_events", R"({"startDate":"2024-03-18","endDate":"2024-03-18"})"),
            ok(R"([{"id":4,"source_id":1,"uid":"4","summary":"next Mon","start_time":"2024-03-18","end_time":null,)"
               R"("duration":0,"location":null,"synced_at":)" +
               json_text(rows(app.db(), "SELECT synced_at FROM calendar_events WHERE id = 4")) + "}]"));
}

// Events that start before the range and last into it come with it: the page
// draws each on every day it covers.
TEST(CalendarEvents, EventsLastingIntoTheRange) {
  test::App app;
  const int64_t a = add_source(app, "A");
  const auto event = [](const std::string& summary, const std::string& lines) {
    return "BEGIN:VEVENT\r\nSUMMARY:" + summary + "\r\n" + lines + "END:VEVENT\r\n";
  };
  EXPECT_EQ(import(app, a,
                   calendar(event("three days", "DTSTART;VALUE=DATE:20261212\r\nDTEND;VALUE=DATE:20261215\r\n") +
                            event("past midnight", "DTSTART:20261213T170000\r\nDTEND:20261214T010000\r\n") +
                            event("a long duration", "DTSTART:20261210T120000Z\r\nDURATION:P4D\r\n") +
                            event("ends the day before", "DTSTART:20261212T090000\r\nDTEND:20261213T230000\r\n") +
                            event("a short duration", "DTSTART:20261211T120000Z\r\nDURATION:PT1H\r\n") +
                            event("starts after", "DTSTART:20261215T090000\r\n"))),
            "6");
  for (const char* zone : {"UTC", "Pacific/Auckland", "America/Los_Angeles"}) {
    test::ScopedTimeZone in(zone);
    const auto reply = app.call("get_calendar_events", R"({"startDate":"2026-12-14","endDate":"2026-12-14"})");
    std::string out;
    for (std::size_t at = 0; (at = reply.text.find("\"summary\":\"", at)) != std::string::npos;) {
      at += 11;
      out += (out.empty() ? "" : ",") + reply.text.substr(at, reply.text.find('"', at) - at);
    }
    EXPECT_EQ(out, "a long duration,three days,past midnight") << zone;
  }
}

// Hostile texts answer their count of whole events, or an error with nothing stored.
TEST(CalendarImport, HostileTexts) {
  test::App app;
  const int64_t a = add_source(app, "A");
  // Cut inside an event (no END:VCALENDAR): refused, nothing stored.
  EXPECT_EQ(import(app, a, "BEGIN:VCALENDAR\r\n" + vevent("1", "whole") + "BEGIN:VEVENT\r\nUID:2\r\nSUMMARY:cut"),
            "error: The calendar is cut short: it has no END:VCALENDAR line");
  EXPECT_EQ(rows(app.db(), "SELECT count(*) FROM calendar_events"), "0");

  // One line of 10 MB.
  const std::string big(10'000'000, 'x');
  EXPECT_EQ(import(app, a, calendar("BEGIN:VEVENT\nUID:big\nSUMMARY:" + big + "\nEND:VEVENT\n")), "1");
  EXPECT_EQ(rows(app.db(), "SELECT length(summary) FROM calendar_events WHERE uid = 'big'"), "10000000");

  // 10 MB of continuation lines.
  std::string folded = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:folded\nDESCRIPTION:";
  for (int i = 0; i < 1'000'000; ++i) folded += "\n\tabcdefgh";
  folded += "\nEND:VEVENT\nEND:VCALENDAR\n";
  EXPECT_EQ(import(app, a, folded), "1");
  EXPECT_EQ(rows(app.db(), "SELECT length(description) FROM calendar_events WHERE uid = 'folded'"), "8000000");

  // 100,000 events.
  std::string many = "BEGIN:VCALENDAR\r\n";
  for (int i = 0; i < 100'000; ++i) many += vevent("m" + std::to_string(i), "event " + std::to_string(i));
  EXPECT_EQ(import(app, a, many + "END:VCALENDAR\r\n"), "100000");
  EXPECT_EQ(rows(app.db(), "SELECT count(*) FROM calendar_events"), "100002");

  // Bytes that are not UTF-8 never reach the command.
  const std::string before = rows(app.db(), "SELECT count(*), max(id) FROM calendar_events");
  EXPECT_EQ(app.call("import_ics_file", "{\"sourceId\":1,\"content\":\"BEGIN:VEVENT\\nSUMMARY:\xff\\nEND:VEVENT\"}"),
            err("invalid args for command `import_ics_file`: parse error at line 1, column 48: syntax error while "
                "parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"BEGIN:VEVENT\\nSUMMARY:\xef\xbf\xbd'"));
  EXPECT_EQ(rows(app.db(), "SELECT count(*), max(id) FROM calendar_events"), before);
}

// Feeds as calendar programs write them, through the import of a chosen file
// (which adds to what the source holds) and a subscription's sync (after which
// the source holds exactly the feed's events): each case stores `before` with
// the command first, then `feed`, and shows the answer and the rows after it.
TEST(CalendarFeeds, ImportAddsSyncHoldsExactlyTheFeed) {
  const std::string kRefused = "error: The text is not a calendar: it has no BEGIN:VCALENDAR line";
  const std::string sign_in = "<!DOCTYPE html>\n<html><head><title>Login</title></head><body>Sign in</body></html>\n";
  const std::string standup = vevent("s", "Stand-up", "20261214T090000Z");
  const std::string series =
      "BEGIN:VEVENT\r\nUID:weekly\r\nSUMMARY:Weekly\r\nDTSTART:20261214T100000Z\r\nDURATION:PT1H\r\n"
      "RRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n";
  const std::string moved =
      "BEGIN:VEVENT\r\nUID:weekly\r\nRECURRENCE-ID;TZID=Europe/Berlin:20261221T110000\r\nSUMMARY:Weekly (moved)\r\n"
      "DTSTART:20261222T100000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n";
  const struct {
    const char* what;
    std::string before, feed;
    std::string import_answer, import_rows;
    std::string sync_answer, sync_rows;  // empty: as for the import
  } cases[] = {
      {"a title with a language parameter", "",
       calendar("BEGIN:VEVENT\r\nUID:o\r\nSUMMARY;LANGUAGE=en-US:Outlook team sync\r\nEND:VEVENT\r\n"), "1",
       "o,Outlook team sync,null,0,null", "", ""},
      {"escaped texts", "",
       calendar("BEGIN:VEVENT\r\nSUMMARY:Lunch\\, team\r\nLOCATION:Hall \\; upstairs\r\nEND:VEVENT\r\n"), "1",
       "null,Lunch, team,null,0,Hall ; upstairs", "", ""},
      {"a folded title keeps the blank after its first one", "",
       calendar("BEGIN:VEVENT\r\nSUMMARY:that\r\n  continues here\r\nEND:VEVENT\r\n"), "1",
       "null,that continues here,null,0,null", "", ""},
      {"a duration of one day", "",
       calendar("BEGIN:VEVENT\r\nUID:d\r\nSUMMARY:Offsite\r\nDTSTART;VALUE=DATE:20261217\r\nDURATION:P1D\r\n"
                "END:VEVENT\r\n"),
       "1", "d,Offsite,2026-12-17,0,null", "", ""},
      {"a lower-case z", "", calendar(vevent("z", "Review", "20261217T130000z")), "1",
       "z,Review,2026-12-17T13:00:00Z,0,null", "", ""},
      {"a moved instance stays beside its series", "", calendar(series + moved), "2",
       "weekly,Weekly,2026-12-14T10:00:00Z,3600,null;weekly,Weekly (moved),2026-12-22T10:00:00Z,3600,null", "",
       ""},
      {"the same occurrence twice: the later one", "", calendar(series + moved + series), "3",
       "weekly,Weekly (moved),2026-12-22T10:00:00Z,3600,null;weekly,Weekly,2026-12-14T10:00:00Z,3600,null", "2",
       "weekly,Weekly (moved),2026-12-22T10:00:00Z,3600,null;weekly,Weekly,2026-12-14T10:00:00Z,3600,null"},
      {"a meeting gone from the feed", calendar(standup + vevent("r", "Retro", "20261218T150000Z")), calendar(standup),
       "1", "r,Retro,2026-12-18T15:00:00Z,0,null;s,Stand-up,2026-12-14T09:00:00Z,0,null", "1",
       "s,Stand-up,2026-12-14T09:00:00Z,0,null"},
      {"an event without a UID, twice", calendar(vevent("", "Focus time")), calendar(vevent("", "Focus time")), "1",
       "null,Focus time,2024-03-15T09:00:00Z,0,null;null,Focus time,2024-03-15T09:00:00Z,0,null", "1",
       "null,Focus time,2024-03-15T09:00:00Z,0,null"},
      {"an empty calendar", calendar(standup), calendar(""), "0", "s,Stand-up,2026-12-14T09:00:00Z,0,null", "0", ""},
      {"a sign-in page is refused and changes nothing", calendar(standup), sign_in,
       kRefused, "s,Stand-up,2026-12-14T09:00:00Z,0,null", "", ""},
      {"so is an empty answer", calendar(standup), "",
       kRefused, "s,Stand-up,2026-12-14T09:00:00Z,0,null", "", ""},
      {"a calendar cut short is refused and changes nothing", calendar(standup),
       "BEGIN:VCALENDAR\r\n" + vevent("r", "Retro", "20261218T150000Z"),
       "error: The calendar is cut short: it has no END:VCALENDAR line", "s,Stand-up,2026-12-14T09:00:00Z,0,null", "",
       ""},
      {"a cancelled meeting is not stored, and takes the place of what its UID held",
       calendar(vevent("b", "Budget review", "20261216T140000Z")),
       calendar(standup + "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:Canceled: Budget review\r\nSTATUS:CANCELLED\r\n"
                          "DTSTART:20261216T140000Z\r\nEND:VEVENT\r\n"),
       "1", "s,Stand-up,2026-12-14T09:00:00Z,0,null", "", ""},
      {"a cancelled occurrence is not stored; its series stays on its first date", "",
       calendar(series + "BEGIN:VEVENT\r\nUID:weekly\r\nRECURRENCE-ID:20261221T100000Z\r\nSUMMARY:Weekly\r\n"
                         "STATUS:cancelled\r\nDTSTART:20261221T100000Z\r\nEND:VEVENT\r\n"),
       "1", "weekly,Weekly,2026-12-14T10:00:00Z,3600,null", "", ""},
      {"a cancelled first occurrence cancels the date its series is shown on", "",
       calendar(series + "BEGIN:VEVENT\r\nUID:weekly\r\nRECURRENCE-ID;TZID=Europe/Berlin:20261214T110000\r\n"
                         "STATUS:CANCELLED\r\nDTSTART:20261214T100000Z\r\nEND:VEVENT\r\n"),
       "0", "", "", ""},
  };
  for (const char* command : {"import_ics_file", "sync_calendar_source"}) {
    const bool sync = std::string(command) == "sync_calendar_source";
    for (const auto& c : cases) {
      test::App app;
      const int64_t source = add_source(app, "Team");
      const int64_t other = add_source(app, "Other");
      const auto run = [&](int64_t id, const std::string& text) {
        const std::string args = "{\"sourceId\":" + std::to_string(id) + ",\"content\":" + json_text(text) + "}";
        const auto reply = app.call(command, args);
        return (reply.ok ? "" : "error: ") + reply.text;
      };
      ASSERT_EQ(run(other, calendar(standup)), "1");
      if (!c.before.empty()) {
        ASSERT_FALSE(run(source, c.before).starts_with("error")) << c.what;
      }
      // A stamp the command would not write, to show whether it wrote one.
      app.db().exec("UPDATE calendar_sources SET last_synced = 'earlier'");
      const std::string answer = run(source, c.feed);
      EXPECT_EQ(answer, sync && !c.sync_answer.empty() ? c.sync_answer : c.import_answer) << command << ": " << c.what;
      EXPECT_EQ(rows(app.db(), "SELECT uid, summary, start_time, duration, location FROM calendar_events "
                               "WHERE source_id = " + std::to_string(source) + " ORDER BY id"),
                sync && !c.sync_answer.empty() ? c.sync_rows : c.import_rows)
          << command << ": " << c.what;
      // Only the source named is touched, and it is stamped exactly when the text was read.
      EXPECT_EQ(rows(app.db(), "SELECT count(*) FROM calendar_events WHERE source_id = " + std::to_string(other)), "1");
      EXPECT_EQ(rows(app.db(), "SELECT last_synced = 'earlier' FROM calendar_sources ORDER BY id"),
                answer.starts_with("error") ? "1;1" : "0;1")
          << command << ": " << c.what;
    }
  }
}

}  // namespace
}  // namespace hw
