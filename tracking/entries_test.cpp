// Time entries through the dispatcher: the week-lock rule, deletes, pages,
// search, overlap and the bulk edits.
#include <gtest/gtest.h>

#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::ok;

const std::string kLocked = "Cannot modify entries in a locked week";
const std::string kAllEntries = "SELECT * FROM time_entries ORDER BY id";

// {"entry":{...}} for create and update; `id` 0 leaves the id out.
std::string entry_arg(int64_t id, const std::string& start, const std::string& extra = "") {
  std::string entry = R"({"project_id":1,"start_time":")" + start + R"(","duration":3600)" + extra;
  if (id != 0) entry += ",\"id\":" + std::to_string(id);
  return R"({"entry":)" + entry + "}}";
}

std::string ids_arg(std::initializer_list<int64_t> ids, const std::string& extra = "") {
  std::string list;
  for (int64_t id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
  return R"({"ids":[)" + list + "]" + extra + "}";
}

std::string id_arg(int64_t id) { return R"({"id":)" + std::to_string(id) + "}"; }

// The ids of a list answer, in order.
std::vector<int64_t> ids_of(const std::string& json) {
  std::vector<int64_t> ids;
  for (const Json& item : parse_json(json)) ids.push_back(item.at("id").get<int64_t>());
  return ids;
}

using EntriesTest = test::TrackingTest;

TEST_F(EntriesTest, LockedWeekRefusesEverySingleEntryWrite) {
  test::ScopedTimeZone utc("UTC");  // the days of other zones: EntriesTest.DaysAreLocalDays
  const int64_t in_locked = entry("2024-03-05T10:00:00.000Z");
  const int64_t in_open = entry("2024-03-12T10:00:00.000Z");
  app.ok_call("lock_timesheet_week", R"({"weekStart":"2024-03-04"})");
  const std::string before = rows(kAllEntries);

  const std::pair<std::string, std::string> refused[] = {
      // The week key is the local Monday: a Sunday evening in UTC, an offset
      // that is still Sunday in UTC, and a text without a zone as written.
      {"create_time_entry", entry_arg(0, "2024-03-10T23:30:00.000Z")},
      {"create_time_entry", entry_arg(0, "2024-03-11T00:10:00+02:00")},
      {"create_time_entry", entry_arg(0, "2024-03-10T09:00:00")},
      // Moving an entry into the locked week, and out of it.
      {"update_time_entry", entry_arg(in_open, "2024-03-05T09:00:00.000Z")},
      {"update_time_entry", entry_arg(in_locked, "2024-03-12T09:00:00.000Z")},
      {"update_time_entry", entry_arg(in_locked, "2024-03-05T11:00:00.000Z")},
      {"delete_time_entry", id_arg(in_locked)},
  };
  for (const auto& [name, args] : refused) {
    EXPECT_EQ(app.call(name, args), err(kLocked)) << name << " " << args;
    EXPECT_EQ(rows(kAllEntries), before) << name << " " << args;
  }

  // Monday 00:10 UTC opens the next week; an open entry stays editable there.
  EXPECT_EQ(app.call("create_time_entry", entry_arg(0, "2024-03-11T00:10:00.000Z")), ok("3"));
  EXPECT_EQ(app.call("update_time_entry", entry_arg(in_open, "2024-03-13T09:00:00.000Z")), ok("null"));

  // Unlocked, the same writes go through.
  app.ok_call("unlock_timesheet_week", R"({"weekStart":"2024-03-04"})");
  EXPECT_EQ(app.call("update_time_entry", entry_arg(in_locked, "2024-03-12T09:00:00.000Z")), ok("null"));
  EXPECT_EQ(app.call("delete_time_entry", id_arg(in_locked)), ok("null"));
}

// A start that is blank or names no instant is refused by name by create and
// update, before anything is stored; the week's lock is not looked at.
TEST_F(EntriesTest, StartTimesThatAreNoTimeAreRefusedByName) {
  app.ok_call("lock_timesheet_week", R"({"weekStart":"2024-03-04"})");
  const int64_t kept = entry("2024-03-12T09:00:00.000Z");
  const std::pair<std::string, std::string> refused[] = {
      {"", "Start time is required"},
      {" ", "Start time is required"},
      {" \\t\\r\\n", "Start time is required"},  // JSON escapes: a tab and line breaks
      {"yesterday", "The start time yesterday cannot be read as a time"},
      {"10:00", "The start time 10:00 cannot be read as a time"},  // a time alone names no day
      {"2460380.5", "The start time 2460380.5 cannot be read as a time"},
      {"now", "The start time now cannot be read as a time"},
      {"2024-03-05T10:00:00+0530", "The start time 2024-03-05T10:00:00+0530 cannot be read as a time"},
      {" 2024-03-05T10:00:00Z", "The start time  2024-03-05T10:00:00Z cannot be read as a time"},
  };
  const std::string before = test::snapshot(app.db());
  for (const auto& [start, text] : refused) {
    EXPECT_EQ(app.call("create_time_entry", entry_arg(0, start)), err(text)) << "[" << start << "]";
    EXPECT_EQ(app.call("update_time_entry", entry_arg(kept, start)), err(text)) << "[" << start << "]";
    EXPECT_EQ(test::snapshot(app.db()), before) << "[" << start << "]";
  }

  // A stored start that names no instant lies in no week: such an entry can
  // be mended, and deleted one at a time or in bulk.
  const int64_t bad = entry("yesterday");
  EXPECT_EQ(app.call("update_time_entry", entry_arg(bad, "2024-03-12T10:00:00.000Z")), ok("null"));
  EXPECT_EQ(rows("SELECT start_time FROM time_entries WHERE id = " + std::to_string(bad)), "2024-03-12T10:00:00.000Z");
  EXPECT_EQ(app.call("delete_time_entry", id_arg(entry("not a date"))), ok("null"));
  EXPECT_EQ(app.call("bulk_delete_entries", ids_arg({entry("not a date")})), ok("null"));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM time_entries"), "2");
}

// An entry's day is its local calendar day: the lists, their counts, the
// timesheet's days, the cell lookup and the week of the lock rule.
TEST_F(EntriesTest, DaysAreLocalDays) {
  struct Case {
    const char* zone;
    std::vector<int64_t> tenth, eleventh;  // the ids listed for 2024-03-10 and 2024-03-11
    bool monday_morning_locked;             // 08:00 on Monday the 11th in Tokyo, in the week of the 11th
  };
  // Entries 1: 2024-03-10T23:30:00.000Z, 2: 2024-03-11T04:00:00+05:30 (22:30 UTC
  // on the 10th), 3: a timesheet cell of the 11th, written without a zone.
  const Case cases[] = {
      {"UTC", {2, 1}, {3}, false},
      {"Asia/Tokyo", {}, {3, 2, 1}, true},
      {"America/Los_Angeles", {2, 1}, {3}, false},  // the day daylight saving time began
      {"Pacific/Auckland", {}, {3, 2, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    test::ScopedTimeZone zone(c.zone);
    sql("DELETE FROM time_entries; DELETE FROM timesheet_locks; DELETE FROM sqlite_sequence");
    entry("2024-03-10T23:30:00.000Z", "", 60, "", 2);
    entry("2024-03-11T04:00:00+05:30", "", 120, "", 2);
    EXPECT_EQ(app.call("upsert_timesheet_entry",
                       R"({"projectId":1,"taskId":null,"date":"2024-03-11","durationSeconds":600})"),
              ok("3"));

    const auto day = [](const char* date) {
      return std::string(R"({"startDate":")") + date + R"(","endDate":")" + date + "\"}";
    };
    EXPECT_EQ(ids_of(app.ok_call("get_time_entries", day("2024-03-10"))), c.tenth);
    EXPECT_EQ(ids_of(app.ok_call("get_time_entries", day("2024-03-11"))), c.eleventh);
    const Json page = parse_json(app.ok_call("get_time_entries_paginated", day("2024-03-11")));
    EXPECT_EQ(page.at("total").get<int64_t>(), static_cast<int64_t>(c.eleventh.size()));
    EXPECT_EQ(ids_of(page.at("entries").dump()), c.eleventh);

    // The grid: Sunday is the last day of the week of the 4th, Monday the first of the 11th.
    const bool east = c.tenth.empty();
    const Json earlier = parse_json(app.ok_call("get_timesheet_data", R"({"weekStart":"2024-03-04"})"));
    const Json later = parse_json(app.ok_call("get_timesheet_data", R"({"weekStart":"2024-03-11"})"));
    EXPECT_EQ(earlier.size(), east ? 0u : 1u);
    if (!east) {
      EXPECT_EQ(earlier[0].at("days")[6].get<int64_t>(), 180);
    }
    ASSERT_EQ(later.size(), east ? 2u : 1u);
    EXPECT_EQ(later[0].at("days")[0].get<int64_t>(), 600);  // Alpha's cell, on its written day everywhere
    if (east) {
      EXPECT_EQ(later[1].at("days")[0].get<int64_t>(), 180);
    }

    // The cell of Beta on the 11th is entry 1 where that is the 11th; elsewhere a new entry.
    EXPECT_EQ(app.call("upsert_timesheet_entry",
                       R"({"projectId":2,"taskId":null,"date":"2024-03-11","durationSeconds":60})"),
              ok(east ? "1" : "4"));

    // The lock rule: Monday 08:00 in Tokyo is still Sunday in UTC and Los Angeles.
    app.ok_call("lock_timesheet_week", R"({"weekStart":"2024-03-11"})");
    EXPECT_EQ(app.call("create_time_entry", entry_arg(0, "2024-03-10T23:00:00.000Z")),
              c.monday_morning_locked ? err(kLocked) : ok(east ? "4" : "5"));
    EXPECT_EQ(app.call("create_time_entry", entry_arg(0, "2024-03-11T09:00:00")), err(kLocked));
    EXPECT_EQ(app.call("update_time_entry", entry_arg(1, "2024-03-01T10:00:00.000Z")),
              east ? err(kLocked) : ok("null"));
    EXPECT_EQ(app.call("create_time_entry", entry_arg(0, "not a date")),
              err("The start time not a date cannot be read as a time"));
  }
}

// What the invoice's hours import counts: the project's entries of the local
// days of the range whose billable is 1 or unset, and their seconds.
TEST_F(EntriesTest, BillableTimeCountsAProjectsBillableEntriesOfTheLocalDays) {
  entry("2024-03-04T09:00:00.000Z", "", 3000);
  entry("2024-03-05T09:00:00.000Z", "", 1450);
  const int64_t unbilled = entry("2024-03-06T09:00:00.000Z", "", 7200);
  entry("2024-03-06T10:00:00.000Z", "", 3600, "", 2);
  entry("2024-03-10T23:30:00.000Z", "", 600);  // Monday the 11th east of UTC
  sql("UPDATE time_entries SET billable = 1 WHERE id = 1; UPDATE time_entries SET billable = 0 WHERE id = " +
      std::to_string(unbilled));
  const std::string args = R"({"projectId":1,"startDate":"2024-03-04","endDate":"2024-03-10"})";
  {
    test::ScopedTimeZone utc("UTC");
    EXPECT_EQ(app.call("get_billable_time", args), ok(R"({"count":3,"seconds":5050})"));
  }
  {
    test::ScopedTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(app.call("get_billable_time", args), ok(R"({"count":2,"seconds":4450})"));
  }
  EXPECT_EQ(app.call("get_billable_time", R"({"projectId":3,"startDate":"2024-03-04","endDate":"2024-03-10"})"),
            ok(R"({"count":0,"seconds":0})"));
}

TEST_F(EntriesTest, CreateUpdateAndList) {
  test::ScopedTimeZone utc("UTC");
  EXPECT_EQ(app.call("create_time_entry",
                     entry_arg(0, "2024-03-05T23:30:00.000Z", R"(,"task_id":1,"description":"Plan","end_time":"x")")),
            ok("1"));
  EXPECT_EQ(app.call("create_time_entry", entry_arg(0, "2024-03-06T08:00:00.000Z", R"(,"billable":0)")), ok("2"));
  // An absent billable is stored as 1 (billable); newest first.
  const std::string both =
      R"([{"id":2,"project_id":1,"task_id":null,"description":null,"start_time":"2024-03-06T08:00:00.000Z","end_time":null,"duration":3600,"billable":0},)"
      R"({"id":1,"project_id":1,"task_id":1,"description":"Plan","start_time":"2024-03-05T23:30:00.000Z","end_time":"x","duration":3600,"billable":1}])";
  const std::pair<std::string, std::string> lists[] = {
      {"{}", both},
      {R"({"startDate":null,"endDate":null})", both},
      {R"({"startDate":"2024-03-05"})", both},  // one date alone filters nothing
      {R"({"startDate":"2024-03-05","endDate":"2024-03-05"})", "[" + both.substr(both.find("{\"id\":1"))},
      {R"({"startDate":"2024-03-06T12:00","endDate":"2024-03-31"})", both.substr(0, both.find(",{\"id\":1")) + "]"},
      {R"({"startDate":"someday","endDate":"2024-03-31"})", "[]"},
  };
  for (const auto& [args, expected] : lists) EXPECT_EQ(app.call("get_time_entries", args), ok(expected)) << args;

  // The whole record is written: a field left out becomes NULL, and billable 1.
  EXPECT_EQ(app.call("update_time_entry", entry_arg(1, "2024-03-05T23:30:00.000Z", R"(,"billable":0)")), ok("null"));
  EXPECT_EQ(app.call("update_time_entry", entry_arg(1, "2024-03-05T23:30:00.000Z")), ok("null"));
  EXPECT_EQ(rows("SELECT task_id, description, end_time, billable FROM time_entries WHERE id = 1"), "null,null,null,1");
  // An id that names no row changes nothing; a missing project is refused.
  EXPECT_EQ(app.call("update_time_entry", entry_arg(99, "2024-03-05T23:30:00.000Z")), ok("null"));
  EXPECT_EQ(app.call("create_time_entry", R"({"entry":{"project_id":9,"start_time":"2024-03-05","duration":1}})"),
            err("FOREIGN KEY constraint failed"));
}

TEST_F(EntriesTest, DeletesKeepTheLinesOfSurvivingInvoices) {
  const int64_t a = entry("2024-03-05T09:00:00.000Z"), b = entry("2024-03-06T09:00:00.000Z"),
                c = entry("2024-03-07T09:00:00.000Z");
  sql("INSERT INTO clients (id, name) VALUES (1, 'Client');"
      "INSERT INTO invoices (id, client_id, invoice_number, date, subtotal, total) "
      "VALUES (1, 1, 'INV-1', '2024-03-31', 300, 300);"
      "INSERT INTO invoice_items (invoice_id, description, quantity, rate, amount, time_entry_id) VALUES "
      "(1, 'a', 1, 100, 100, 1), (1, 'b', 1, 100, 100, 2), (1, 'c', 1, 100, 100, 3);"
      "INSERT INTO tags (id, name) VALUES (1, 'tag');"
      "INSERT INTO entry_tags (entry_id, tag_id) VALUES (1, 1), (2, 1), (3, 1);");
  const std::string invoices = rows("SELECT * FROM invoices");

  EXPECT_EQ(app.call("delete_time_entry", id_arg(a)), ok("null"));
  EXPECT_EQ(app.call("bulk_delete_entries", ids_arg({b, c, 42})), ok("null"));
  EXPECT_EQ(rows("SELECT id, invoice_id, amount, time_entry_id FROM invoice_items"),
            "1,1,100.0,null;2,1,100.0,null;3,1,100.0,null");
  EXPECT_EQ(rows("SELECT * FROM invoices"), invoices);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM entry_tags UNION ALL SELECT COUNT(*) FROM time_entries"), "0;0");
  EXPECT_EQ(app.call("delete_time_entry", id_arg(a)), err("Query returned no rows"));
}

TEST_F(EntriesTest, PagesCountAndTellWhetherMoreFollow) {
  test::ScopedTimeZone utc("UTC");
  // 120 entries, one an hour from 2024-01-01 01:00 UTC; id 120 is the newest.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
      "INSERT INTO time_entries (project_id, start_time, duration) "
      "SELECT 1, strftime('%Y-%m-%dT%H:%M:%S.000Z', '2024-01-01', '+' || i || ' hours'), 60 FROM n");

  const std::string text = app.ok_call("get_time_entries_paginated", "{}");
  EXPECT_EQ(text.rfind(R"({"entries":[{"id":120,"project_id":1,)", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with(R"(],"total":120,"has_more":true})")) << text;
  // Every third entry moves to project 2: 80 stay with project 1.
  sql("UPDATE time_entries SET project_id = 2 WHERE id % 3 = 0");

  struct Case {
    std::string args;
    size_t count;
    int64_t total;
    bool has_more;
    int64_t first_id;  // 0 for an empty page
  };
  const std::string max = "9223372036854775807";
  const Case cases[] = {
      {"{}", 50, 120, true, 120},
      {R"({"offset":50})", 50, 120, true, 70},
      {R"({"offset":100})", 20, 120, false, 20},
      {R"({"offset":150})", 0, 120, false, 0},
      {R"({"limit":120})", 120, 120, false, 120},
      {R"({"limit":119})", 119, 120, true, 120},
      {R"({"limit":null,"offset":null})", 50, 120, true, 120},
      // Bounds: no overflow in limit + offset.
      {R"({"limit":)" + max + R"(,"offset":)" + max + "}", 0, 120, false, 0},
      {R"({"limit":)" + max + "}", 120, 120, false, 120},
      {R"({"limit":1,"offset":)" + max + "}", 0, 120, false, 0},
      // SQLite reads a negative limit as none and a negative offset as 0.
      {R"({"limit":-1})", 120, 120, false, 120},
      {R"({"limit":-1,"offset":110})", 10, 120, false, 10},
      {R"({"limit":50,"offset":-5})", 50, 120, true, 120},
      {R"({"limit":150,"offset":-100})", 120, 120, false, 120},
      {R"({"limit":10,"offset":-9223372036854775808})", 10, 120, true, 120},
      // Filtered: both dates, or none.
      {R"({"startDate":"2024-01-02","endDate":"2024-01-02"})", 24, 24, false, 47},
      {R"({"startDate":"2024-01-02","endDate":"2024-01-02","limit":10,"offset":10})", 10, 24, true, 37},
      {R"({"startDate":"2024-01-02"})", 50, 120, true, 120},
      // One project: its own count and pages, with or without the dates.
      {R"({"projectId":2})", 40, 40, false, 120},
      {R"({"projectId":1,"limit":10,"offset":75})", 5, 80, false, 7},
      {R"({"projectId":1,"limit":-1})", 80, 80, false, 119},
      {R"({"projectId":2,"startDate":"2024-01-02","endDate":"2024-01-02"})", 8, 8, false, 45},
      {R"({"projectId":1,"startDate":"2024-01-02","endDate":"2024-01-02","limit":4,"offset":14})", 2, 16, false, 26},
      {R"({"projectId":9})", 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    const Json page = parse_json(app.ok_call("get_time_entries_paginated", c.args));
    EXPECT_EQ(page.at("entries").size(), c.count) << c.args;
    EXPECT_EQ(page.at("total").get<int64_t>(), c.total) << c.args;
    EXPECT_EQ(page.at("has_more").get<bool>(), c.has_more) << c.args;
    if (c.count > 0) {
      EXPECT_EQ(page.at("entries")[0].at("id").get<int64_t>(), c.first_id) << c.args;
    }
  }
  // The plain list stops at the 100 latest.
  EXPECT_EQ(parse_json(app.ok_call("get_time_entries")).size(), 100u);
}

TEST_F(EntriesTest, SearchMatchesTheQueryLiterally) {
  const char* descriptions[] = {"50% done", "50 x", "snake_case", "snakeXcase", "ABC", "xabcx", "back\\slash", ""};
  // One a day from 2024-03-01; the last one has no description.
  for (int day = 1; const char* d : descriptions) entry("2024-03-0" + std::to_string(day++), "", 60, d);
  const std::pair<std::string, std::vector<int64_t>> cases[] = {
      {"50%", {1}}, {"_", {3}}, {"abc", {6, 5}},              // ASCII letters match in either case
      {"\\", {7}},  {"%", {1}}, {"", {7, 6, 5, 4, 3, 2, 1}},  // every entry with a description
  };
  for (const auto& [query, expected] : cases) {
    Json args = {{"query", query}};
    EXPECT_EQ(ids_of(app.ok_call("search_entries", to_json_text(args))), expected) << query;
  }
  EXPECT_EQ(ids_of(app.ok_call("search_entries", R"({"query":"a","limit":2})")), (std::vector<int64_t>{7, 6}));

  // One hit in full, keys in byte order; a missing project gives nulls.
  sql("PRAGMA foreign_keys = OFF;"
      "INSERT INTO time_entries (id, project_id, description, start_time, duration) "
      "VALUES (20, 77, 'orphan', '2024-04-01', 5);"
      "PRAGMA foreign_keys = ON;");
  EXPECT_EQ(app.call("search_entries", R"({"query":"orphan"})"),
            ok(R"([{"description":"orphan","duration":5,"id":20,"project_color":null,"project_id":77,)"
               R"("project_name":null,"start_time":"2024-04-01"}])"));
  EXPECT_EQ(app.call("search_entries", R"({"query":"snake_"})"),
            ok(R"([{"description":"snake_case","duration":60,"id":3,"project_color":"#111111","project_id":1,)"
               R"("project_name":"Alpha","start_time":"2024-03-03"}])"));
}

TEST_F(EntriesTest, OverlapFindsFinishedEntriesThatShareTime) {
  const int64_t late = entry("2024-03-05T10:30:00.000Z", "2024-03-05T12:00:00.000Z", 5400, "late");
  const int64_t early = entry("2024-03-05T09:00:00.000Z", "2024-03-05T10:01:00.000Z", 3660);
  entry("2024-03-05T11:00:00.000Z", "2024-03-05T12:00:00.000Z");  // touches the end only
  entry("2024-03-05T10:15:00.000Z");                              // still running
  const int64_t own = entry("2024-03-05T10:00:00.000Z", "2024-03-05T11:00:00.000Z");
  sql("PRAGMA foreign_keys = OFF;"
      "INSERT INTO time_entries (project_id, start_time, end_time, duration) "
      "VALUES (77, '2024-03-05T10:00:00.000Z', '2024-03-05T11:00:00.000Z', 1);"
      "PRAGMA foreign_keys = ON;");

  const std::string window = R"("startTime":"2024-03-05T10:00:00.000Z","endTime":"2024-03-05T11:00:00.000Z")";
  EXPECT_EQ(app.call("check_entry_overlap", "{" + window + ",\"excludeId\":" + std::to_string(own) + "}"),
            ok(R"([{"description":null,"end_time":"2024-03-05T10:01:00.000Z","id":2,"project_name":"Alpha",)"
               R"("start_time":"2024-03-05T09:00:00.000Z"},)"
               R"({"description":"late","end_time":"2024-03-05T12:00:00.000Z","id":1,"project_name":"Alpha",)"
               R"("start_time":"2024-03-05T10:30:00.000Z"}])"));
  EXPECT_EQ(ids_of(app.ok_call("check_entry_overlap", "{" + window + "}")), (std::vector<int64_t>{early, own, late}));
}

// Overlaps are judged by the instants the times name, whatever form each side
// is written in: a Timesheet entry (no zone), a Timer entry ("Z"), an offset,
// fractions, a date alone. Listed in the order of their start texts.
TEST_F(EntriesTest, OverlapComparesInstantsInEveryZone) {
  struct Window {
    const char* start;
    const char* end;
    std::vector<int64_t> utc, los_angeles, auckland;
  };
  // 1: a Timesheet cell, 09:00-10:15 local; 2: a Timer run; 3: 09:30-10:30 UTC
  // written in India's offset; 4: 10:15 UTC to just after 11:00; 5: local
  // midnight to 00:30; 6: still running.
  const Window windows[] = {
      // 09:00-10:15 UTC: the cell only where that is local time; 4 only touches the end.
      {"2026-12-11T09:00:00.000Z", "2026-12-11T10:15:00.000Z", {1, 2, 3}, {2, 3}, {2, 3}},
      // 09:30-09:45 in Auckland, and in Los Angeles: the cell there.
      {"2026-12-10T20:30:00.000Z", "2026-12-10T20:45:00.000Z", {}, {}, {1}},
      {"2026-12-11T17:30:00.000Z", "2026-12-11T17:45:00.000Z", {}, {1}, {}},
      // The first minutes of the day in Los Angeles.
      {"2026-12-11T08:00:00.000Z", "2026-12-11T08:20:00.000Z", {}, {5}, {}},
      // 10:30-11:00 UTC: 3 ends where it starts.
      {"2026-12-11T10:30:00.000Z", "2026-12-11T11:00:00.000Z", {4}, {4}, {4}},
      // 09:40-09:50 UTC, written with an offset.
      {"2026-12-11T15:10:00+05:30", "2026-12-11T15:20:00+05:30", {1, 2, 3}, {2, 3}, {2, 3}},
      // Local times on both sides: as the texts compare.
      {"2026-12-11T09:10:00", "2026-12-11T09:20:00", {1}, {1}, {1}},
      {"2026-12-11T10:15:00", "2026-12-11T10:15:00.001", {4, 3}, {}, {}},
      // A local day, from midnight to midnight.
      {"2026-12-11", "2026-12-12", {5, 1, 2, 4, 3}, {5, 1, 2, 4, 3}, {5, 1, 2, 4, 3}},
  };
  for (const char* zone : {"UTC", "America/Los_Angeles", "Pacific/Auckland"}) {
    SCOPED_TRACE(zone);
    test::ScopedTimeZone scoped(zone);
    sql("DELETE FROM time_entries; DELETE FROM sqlite_sequence");
    entry("2026-12-11T09:00:00", "2026-12-11T10:15:00", 4500);
    entry("2026-12-11T09:30:00.000Z", "2026-12-11T09:45:00.000Z", 900);
    entry("2026-12-11T15:00:00+05:30", "2026-12-11T16:00:00+05:30", 3600);
    entry("2026-12-11T10:15:00Z", "2026-12-11T11:00:00.5Z", 2700);
    entry("2026-12-11", "2026-12-11T00:30:00", 1800);
    entry("2026-12-11T09:00:00.000Z");
    const std::string_view name(zone);
    for (const Window& w : windows) {
      const auto& expected = name == "UTC" ? w.utc : name == "America/Los_Angeles" ? w.los_angeles : w.auckland;
      const std::string args = std::string(R"({"startTime":")") + w.start + R"(","endTime":")" + w.end + "\"";
      EXPECT_EQ(ids_of(app.ok_call("check_entry_overlap", args + "}")), expected) << w.start << " " << w.end;
      // Leaving out an entry leaves out that one alone.
      if (!expected.empty()) {
        std::vector<int64_t> rest(expected.begin() + 1, expected.end());
        EXPECT_EQ(ids_of(app.ok_call("check_entry_overlap", args + R"(,"excludeId":)" + std::to_string(expected[0]) + "}")),
                  rest)
            << w.start << " " << w.end;
      }
    }
  }
  // A window that names no instant is refused by name.
  EXPECT_EQ(app.call("check_entry_overlap", R"({"startTime":"soon","endTime":"2026-12-11T10:00:00.000Z"})"),
            err("The start time soon cannot be read as a time"));
  EXPECT_EQ(app.call("check_entry_overlap", R"({"startTime":"2026-12-11T10:00:00.000Z","endTime":""})"),
            err("The end time  cannot be read as a time"));
}

// The Timer screen's check after a stop, as a user in Auckland meets it: a
// Timesheet cell of 09:00-10:15 local is found by a Timer run of 09:30-09:45
// local, and not by one of 22:30.
TEST(EntryOverlapRunner, TimesheetCellAgainstTimerRunsInAuckland) {
  test::ScopedTimeZone zone("Pacific/Auckland");
  test::Runner runner;
  runner.call("create_project", R"({"project":{"name":"P","hourly_rate":0,"color":"#000000","archived":false}})");
  EXPECT_EQ(runner.call("upsert_timesheet_entry", R"({"projectId":1,"date":"2026-12-11","durationSeconds":4500})"),
            ok("1"));
  EXPECT_EQ(runner.call("check_entry_overlap",
                        R"({"startTime":"2026-12-10T20:30:00.000Z","endTime":"2026-12-10T20:45:00.000Z"})"),
            ok(R"([{"description":null,"end_time":"2026-12-11T10:15:00","id":1,"project_name":"P",)"
               R"("start_time":"2026-12-11T09:00:00"}])"));
  EXPECT_EQ(runner.call("check_entry_overlap",
                        R"({"startTime":"2026-12-11T09:30:00.000Z","endTime":"2026-12-11T09:45:00.000Z"})"),
            ok("[]"));
}

TEST_F(EntriesTest, RecentDescriptionsMostUsedFirst) {
  for (const char* d : {"Fix", "Review", "Fix", "fix", "", "Fix", "Review", " Fix"}) entry("2024-03-05", "", 60, d);
  entry("2024-03-05");
  const Json answer = parse_json(app.ok_call("get_recent_descriptions"));
  ASSERT_EQ(answer.size(), 4u);
  EXPECT_EQ(answer[0], "Fix");
  EXPECT_EQ(answer[1], "Review");
}

TEST_F(EntriesTest, BulkEditsRefuseLockedWeeksAndRollBackWhole) {
  const int64_t a = entry("2024-03-12T09:00:00.000Z"), locked = entry("2024-03-05T09:00:00.000Z"),
                c = entry("2024-03-13T09:00:00.000Z");
  app.ok_call("lock_timesheet_week", R"({"weekStart":"2024-03-04"})");
  const std::string before = rows(kAllEntries);

  struct Case {
    std::string setup, name, args, error;
  };
  const Case cases[] = {
      // Any entry in a locked week refuses the whole call.
      {"", "bulk_delete_entries", ids_arg({a, locked, c}), kLocked},
      {"", "bulk_update_entries_project", ids_arg({a, c, locked}, R"(,"projectId":2)"), kLocked},
      {"", "bulk_update_entries_billable", ids_arg({a, locked}, R"(,"billable":0)"), kLocked},
      // A failure on a later id undoes the earlier ones.
      {"", "bulk_update_entries_project", ids_arg({a, c}, R"(,"projectId":99)"), "FOREIGN KEY constraint failed"},
      {"CREATE TRIGGER fail BEFORE UPDATE ON time_entries WHEN OLD.id = 3 BEGIN SELECT RAISE(ABORT, 'forced'); END",
       "bulk_update_entries_billable", ids_arg({a, c}, R"(,"billable":0)"), "forced"},
      {"CREATE TRIGGER fail BEFORE DELETE ON time_entries WHEN OLD.id = 3 BEGIN SELECT RAISE(ABORT, 'forced'); END",
       "bulk_delete_entries", ids_arg({a, c}), "forced"},
  };
  for (const Case& k : cases) {
    if (!k.setup.empty()) sql(k.setup);
    EXPECT_EQ(app.call(k.name, k.args), err(k.error)) << k.name << " " << k.args;
    EXPECT_EQ(rows(kAllEntries), before) << k.name << " " << k.args;
    EXPECT_FALSE(app.db().in_transaction());
    sql("DROP TRIGGER IF EXISTS fail");
  }

  for (const char* name : {"bulk_delete_entries", "bulk_update_entries_project", "bulk_update_entries_billable"}) {
    EXPECT_EQ(app.call(name, R"({"ids":[],"projectId":1,"billable":1})"), ok("null")) << name;
  }
  EXPECT_EQ(app.call("bulk_update_entries_project", ids_arg({a, c, 42}, R"(,"projectId":2)")), ok("null"));
  EXPECT_EQ(app.call("bulk_update_entries_billable", ids_arg({a}, R"(,"billable":7)")), ok("null"));
  EXPECT_EQ(rows("SELECT id, project_id, billable FROM time_entries ORDER BY id"), "1,2,7;2,1,1;3,2,1");
}

}  // namespace
}  // namespace hw
