// The weekly timesheet through the dispatcher: grid, cell edit, layouts, locks.
#include <gtest/gtest.h>

#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::ok;

const std::string kLocked = "Cannot modify entries in a locked week";
const std::string kAllEntries = "SELECT * FROM time_entries ORDER BY id";

std::string cell(int64_t project, const std::string& task, const std::string& date, int64_t seconds) {
  return R"({"projectId":)" + std::to_string(project) + R"(,"taskId":)" + task + R"(,"date":")" + date +
         R"(","durationSeconds":)" + std::to_string(seconds) + "}";
}

using TimesheetTest = test::TrackingTest;

TEST_F(TimesheetTest, GridSumsSecondsPerProjectTaskAndDay) {
  test::ScopedTimeZone utc("UTC");
  sql("INSERT INTO projects (id, name, color) VALUES (3, 'Aardvark', '#333333');"
      "INSERT INTO tasks (id, project_id, name) VALUES (2, 1, 'Build');");
  entry("2024-03-05T09:00:00.000Z", "", 3600, "", 2);      // Beta, Tuesday
  entry("2024-03-05T13:00:00.000Z", "", 1800, "", 2);      // Beta, Tuesday again
  entry("2024-03-10T23:30:00.000Z", "", 60, "", 1);        // Alpha without task, Sunday (UTC)
  entry("2024-03-11T00:30:00.000Z", "", 99, "", 1);        // the next week
  entry("2024-03-03T12:00:00", "", 99, "", 1);             // the week before
  entry("2024-03-04T08:00:00", "", 120, "", 3);            // Aardvark, Monday, no zone
  sql("UPDATE time_entries SET task_id = 1 WHERE id = 1;"  // Beta's entries under Alpha's task ids
      "INSERT INTO time_entries (project_id, task_id, start_time, duration) VALUES (1, 2, '2024-03-06', 7),"
      "(1, 1, '2024-03-06', 5), (1, 1, '2024-03-07', 11)");
  EXPECT_EQ(
      app.call("get_timesheet_data", R"({"weekStart":"2024-03-04"})"),
      ok(R"([{"color":"#333333","days":[120,0,0,0,0,0,0],"project_id":3,"project_name":"Aardvark","task_id":null,"task_name":null},)"
         R"({"color":"#111111","days":[0,0,0,0,0,0,60],"project_id":1,"project_name":"Alpha","task_id":null,"task_name":null},)"
         R"({"color":"#111111","days":[0,0,7,0,0,0,0],"project_id":1,"project_name":"Alpha","task_id":2,"task_name":"Build"},)"
         R"({"color":"#111111","days":[0,0,5,11,0,0,0],"project_id":1,"project_name":"Alpha","task_id":1,"task_name":"Design"},)"
         R"({"color":"#222222","days":[0,1800,0,0,0,0,0],"project_id":2,"project_name":"Beta","task_id":null,"task_name":null},)"
         R"({"color":"#222222","days":[0,3600,0,0,0,0,0],"project_id":2,"project_name":"Beta","task_id":1,"task_name":"Design"}])"))
      << "one row per project and task, by project name and then task name";
  EXPECT_EQ(app.call("get_timesheet_data", R"({"weekStart":"2024-04-01"})"), ok("[]"));
  EXPECT_EQ(app.call("get_timesheet_data", R"({"weekStart":"next week"})"),
            err("The date next week cannot be read as a date"));
}

TEST_F(TimesheetTest, CellEditUpdatesTheOldestEntryOrAddsOne) {
  test::ScopedTimeZone utc("UTC");  // the cells' days of the zoned starts below are UTC days
  EXPECT_EQ(app.call("upsert_timesheet_entry", cell(1, "null", "2024-03-05", 7200)), ok("1"));
  EXPECT_EQ(rows("SELECT start_time, end_time, duration FROM time_entries"),
            "2024-03-05T09:00:00,2024-03-05T11:00:00,7200");
  EXPECT_EQ(app.call("upsert_timesheet_entry", cell(1, "null", "2024-03-05", 5400)), ok("1"));

  // A cell holding two entries: only the oldest one changes.
  const int64_t older = entry("2024-03-06T14:00:00.000Z", "", 1800, "kept", 1);
  sql("UPDATE time_entries SET task_id = 1 WHERE id = 2");
  entry("2024-03-06T08:00:00.000Z", "", 3600, "", 1);
  sql("UPDATE time_entries SET task_id = 1 WHERE id = 3");
  EXPECT_EQ(app.call("upsert_timesheet_entry", cell(1, "1", "2024-03-06", 7200)), ok(std::to_string(older)));

  // The task must match exactly: a null task is its own cell.
  EXPECT_EQ(app.call("upsert_timesheet_entry", cell(1, "null", "2024-03-06", 0)), ok("4"));
  EXPECT_EQ(app.call("upsert_timesheet_entry", cell(1, "1", "2024-03-07", 86400)), ok("5"));
  // New cells are billable, without a description, from 09:00; an end past
  // midnight is written on the next date.
  EXPECT_EQ(
      rows("SELECT id, task_id, description, start_time, end_time, duration, billable FROM time_entries ORDER BY id"),
      "1,null,null,2024-03-05T09:00:00,2024-03-05T10:30:00,5400,1;"
      "2,1,kept,2024-03-06T14:00:00.000Z,2024-03-06T16:00:00.000Z,7200,1;"
      "3,1,null,2024-03-06T08:00:00.000Z,null,3600,1;"
      "4,null,null,2024-03-06T09:00:00,2024-03-06T09:00:00,0,1;"
      "5,1,null,2024-03-07T09:00:00,2024-03-08T09:00:00,86400,1");
  // The grid then shows the edited entry plus the other one of that cell.
  const Json grid = parse_json(app.ok_call("get_timesheet_data", R"({"weekStart":"2024-03-04"})"));
  EXPECT_EQ(grid[1].at("task_name"), "Design");
  EXPECT_EQ(grid[1].at("days")[2], 10800);

  const std::string before = rows(kAllEntries);
  for (int64_t seconds : {-1, 86401}) {
    EXPECT_EQ(app.call("upsert_timesheet_entry", cell(1, "null", "2024-03-05", seconds)),
              err("Duration must be between 0 and 86400 seconds"));
  }
  EXPECT_EQ(app.call("upsert_timesheet_entry", cell(9, "null", "2024-03-09", 60)),
            err("FOREIGN KEY constraint failed"));
  // A refused write answers its own text and leaves no transaction open.
  sql("CREATE TRIGGER held BEFORE UPDATE OF duration ON time_entries BEGIN SELECT RAISE(ABORT, 'held'); END");
  EXPECT_EQ(app.call("upsert_timesheet_entry", cell(1, "null", "2024-03-05", 60)), err("held"));
  EXPECT_FALSE(app.db().in_transaction());
  sql("DROP TRIGGER held");

  // A locked week refuses both the update of a cell and a new cell.
  app.ok_call("lock_timesheet_week", R"({"weekStart":"2024-03-04"})");
  EXPECT_EQ(app.call("upsert_timesheet_entry", cell(1, "null", "2024-03-05", 60)), err(kLocked));
  EXPECT_EQ(app.call("upsert_timesheet_entry", cell(2, "null", "2024-03-10", 60)), err(kLocked));
  EXPECT_EQ(rows(kAllEntries), before);
}

// The edited entry keeps its start, so its end is that start plus the new
// duration, in the start's own form; the entry stays whole and is still found
// as an overlap. Days are local, so the cell that holds an entry depends on
// the zone.
TEST_F(TimesheetTest, CellEditEndsTheEntryAtItsOwnStartPlusTheDuration) {
  const struct {
    const char* zone;
    const char* start;
    const char* date;  // the cell that holds the entry in that zone
    int64_t seconds;
    const char* end;
  } cases[] = {
      {"UTC", "2026-12-14T23:39:25.000Z", "2026-12-14", 4500, "2026-12-15T00:54:25.000Z"},
      {"Pacific/Auckland", "2026-12-14T23:39:25.000Z", "2026-12-15", 4500, "2026-12-15T00:54:25.000Z"},
      {"America/Los_Angeles", "2026-12-15T05:00:00.000Z", "2026-12-14", 86400, "2026-12-16T05:00:00.000Z"},
      {"Pacific/Auckland", "2026-12-14T23:59:59Z", "2026-12-15", 1, "2026-12-15T00:00:00.000Z"},
      {"Asia/Kolkata", "2024-02-28T22:00:00.5+05:30", "2024-02-28", 7200, "2024-02-29T00:00:00.500+05:30"},
      {"America/Los_Angeles", "2024-12-31T20:00:00.123456-08:00", "2024-12-31", 14400,
       "2025-01-01T00:00:00.123456-08:00"},
      {"Pacific/Auckland", "2024-03-05T22:30:00", "2024-03-05", 5400, "2024-03-06T00:00:00"},
      {"UTC", "2024-03-05 22:30", "2024-03-05", 0, "2024-03-05 22:30:00"},
      {"Pacific/Auckland", "2024-03-05T08:15:00.25", "2024-03-05", 60, "2024-03-05T08:16:00.250"},
      {"UTC", "2024-03-05", "2024-03-05", 3600, "2024-03-05T01:00:00"},
      // Without a zone, across a change of daylight saving time, the end is the
      // local clock time of the instant three hours on: Los Angeles goes
      // forward at 02:00 on 2024-03-10 and back on 2024-11-03; Auckland back
      // on 2024-04-07 and forward on 2024-09-29. A zone keeps its offset.
      {"America/Los_Angeles", "2024-03-10T00:30:00", "2024-03-10", 10800, "2024-03-10T04:30:00"},
      {"America/Los_Angeles", "2024-11-03T00:30:00", "2024-11-03", 10800, "2024-11-03T02:30:00"},
      {"America/Los_Angeles", "2024-03-10", "2024-03-10", 10800, "2024-03-10T04:00:00"},
      {"America/Los_Angeles", "2024-11-03T00:30:00.5", "2024-11-03", 86400, "2024-11-03T23:30:00.500"},  // a day of 25 hours
      {"America/Los_Angeles", "2024-11-03T07:30:00.000Z", "2024-11-03", 10800, "2024-11-03T10:30:00.000Z"},
      {"America/Los_Angeles", "2024-11-03T00:30:00-07:00", "2024-11-03", 10800, "2024-11-03T03:30:00.000-07:00"},
      {"Pacific/Auckland", "2024-04-07T00:30:00", "2024-04-07", 10800, "2024-04-07T02:30:00"},
      {"Pacific/Auckland", "2024-09-29T00:30:00", "2024-09-29", 10800, "2024-09-29T04:30:00"},
      {"UTC", "2024-11-03T00:30:00", "2024-11-03", 10800, "2024-11-03T03:30:00"},
  };
  for (const auto& c : cases) {
    test::App fresh;
    test::ScopedTimeZone zone(c.zone);
    fresh.ok_call("create_project", R"({"project":{"name":"P","hourly_rate":0,"color":"#000000","archived":false}})");
    fresh.ok_call("create_time_entry", std::string(R"({"entry":{"project_id":1,"start_time":")") + c.start +
                                           R"(","end_time":null,"duration":4,"billable":1}})");
    const std::string what = std::string(c.zone) + " " + c.start + " + " + std::to_string(c.seconds);
    EXPECT_EQ(fresh.call("upsert_timesheet_entry", cell(1, "null", c.date, c.seconds)), ok("1")) << what;
    EXPECT_EQ(test::rows(fresh.db(), "SELECT COUNT(*), start_time, end_time, duration FROM time_entries"),
              std::string("1,") + c.start + "," + c.end + "," + std::to_string(c.seconds))
        << what;
    if (c.seconds > 0) {
      const Json overlap = parse_json(fresh.ok_call(
          "check_entry_overlap", std::string(R"({"startTime":")") + c.start + R"(","endTime":")" + c.end + R"("})"));
      EXPECT_EQ(overlap.size(), 1u) << what;
    }
  }
  // A time alone falls on 2000-01-01 but gives no end: the edit is refused and changes nothing.
  sql("INSERT INTO time_entries (project_id, start_time, end_time, duration) VALUES (2, '10:00', '10:01', 60)");
  EXPECT_EQ(app.call("upsert_timesheet_entry", cell(2, "null", "2000-01-01", 120)),
            err("The start time 10:00 cannot be read as a time"));
  EXPECT_EQ(rows("SELECT start_time, end_time, duration FROM time_entries"), "10:00,10:01,60");
}

TEST_F(TimesheetTest, LayoutsAreReplacedWholeOrNotAtAll) {
  const std::string week = R"("weekStart":"2024-03-04")";
  EXPECT_EQ(app.call("save_timesheet_rows",
                     "{" + week + R"(,"rows":[{"project_id":2,"sort_order":9},{"project_id":1,"task_id":1}]})"),
            ok("null"));
  const std::string saved = R"([{"id":1,"project_id":2,"sort_order":0,"task_id":null,"week_start":"2024-03-04"},)"
                            R"({"id":2,"project_id":1,"sort_order":1,"task_id":1,"week_start":"2024-03-04"}])";
  EXPECT_EQ(app.call("get_timesheet_rows", "{" + week + "}"), ok(saved));

  // A failing row leaves the layout as it was.
  for (const char* bad : {R"([{"project_id":1},{"project_id":99}])", R"([{"project_id":1},{"task_id":1}])",
                          R"([{"project_id":1},{"project_id":1.0}])", R"([{"project_id":1},"row"])",
                          R"([{"project_id":1,"task_id":42}])"}) {
    EXPECT_EQ(app.call("save_timesheet_rows", "{" + week + R"(,"rows":)" + bad + "}"),
              err("FOREIGN KEY constraint failed"))
        << bad;
    EXPECT_EQ(app.call("get_timesheet_rows", "{" + week + "}"), ok(saved)) << bad;
    EXPECT_FALSE(app.db().in_transaction());
  }
  sql("CREATE TRIGGER fail BEFORE INSERT ON timesheet_rows WHEN NEW.sort_order = 1 "
      "BEGIN SELECT RAISE(ABORT, 'forced'); END");
  EXPECT_EQ(app.call("save_timesheet_rows", "{" + week + R"(,"rows":[{"project_id":1},{"project_id":2}]})"),
            err("forced"));
  EXPECT_EQ(app.call("get_timesheet_rows", "{" + week + "}"), ok(saved));
  sql("DROP TRIGGER fail");

  // A locked week's layout can still be saved; an empty list clears it.
  app.ok_call("lock_timesheet_week", "{" + week + "}");
  EXPECT_EQ(app.call("save_timesheet_rows", "{" + week + R"(,"rows":[]})"), ok("null"));
  EXPECT_EQ(app.call("get_timesheet_rows", "{" + week + "}"), ok("[]"));
}

TEST_F(TimesheetTest, PreviousWeekStructureReadsACalendarDate) {
  sql("INSERT INTO timesheet_rows (week_start, project_id, sort_order) VALUES "
      "('2024-02-26', 1, 0), ('2024-02-23', 2, 0), ('2023-12-28', 1, 0), ('0000-12-27', 2, 0), ('-0001-12-29', 1, 0)");
  const std::pair<std::string, std::string> found[] = {
      {"2024-03-04", "2024-02-26"}, {"2024-03-01", "2024-02-23"},  // any date, not moved to a Monday
      {"2024-3-4", "2024-02-26"},   {"2024-01-04", "2023-12-28"},
      {"0001-01-03", "0000-12-27"}, {"+0000-01-05", "-0001-12-29"},
  };
  for (const auto& [date, week] : found) {
    const Json layout =
        parse_json(app.ok_call("get_previous_week_structure", R"({"currentWeekStart":")" + date + "\"}"));
    ASSERT_EQ(layout.size(), 1u) << date;
    EXPECT_EQ(layout[0].at("week_start"), week) << date;
  }
  EXPECT_EQ(app.call("get_previous_week_structure", R"({"currentWeekStart":"2025-01-01"})"), ok("[]"));

  const std::pair<std::string, std::string> refused[] = {
      {"2024-3-4x", "trailing input"},
      {"2024-03-04T00:00:00", "trailing input"},
      {"20240-03-04", "input contains invalid characters"},
      {"2024/03/04", "input contains invalid characters"},
      {"March 4", "input contains invalid characters"},
      {"", "premature end of input"},
      {"2024-03", "premature end of input"},
      {"2024-03-", "premature end of input"},
      {"2024-13-01", "input is out of range"},
      {"2023-02-29", "input is out of range"},
      {"2024-03-00", "input is out of range"},
      {"+99999999999-01-01", "input is out of range"},
  };
  for (const auto& [date, text] : refused) {
    EXPECT_EQ(app.call("get_previous_week_structure", R"({"currentWeekStart":")" + date + "\"}"), err(text)) << date;
  }
}

TEST_F(TimesheetTest, WeekLocks) {
  EXPECT_EQ(app.call("lock_timesheet_week", R"({"weekStart":"2024-03-04"})"), ok("1"));
  EXPECT_EQ(app.call("lock_timesheet_week", R"({"weekStart":"2024-02-26"})"), ok("2"));
  // Locking a locked week answers that lock's id and adds nothing.
  EXPECT_EQ(app.call("lock_timesheet_week", R"({"weekStart":"2024-03-04"})"), ok("1"));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM timesheet_locks"), "2");
  EXPECT_EQ(app.call("is_week_locked", R"({"weekStart":"2024-03-04"})"), ok("true"));
  EXPECT_EQ(app.call("is_week_locked", R"({"weekStart":"2024-03-05"})"), ok("false"));

  // The latest week first, fields in record order.
  const std::string locks = app.ok_call("get_timesheet_locks");
  EXPECT_EQ(locks.rfind(R"([{"id":1,"week_start":"2024-03-04","status":"locked","locked_at":")", 0), 0u) << locks;
  EXPECT_NE(locks.find(R"(},{"id":2,"week_start":"2024-02-26","status":"locked","locked_at":")"), std::string::npos);

  EXPECT_EQ(app.call("unlock_timesheet_week", R"({"weekStart":"2024-03-04"})"), ok("null"));
  EXPECT_EQ(app.call("unlock_timesheet_week", R"({"weekStart":"1999-01-04"})"), ok("null"));
  EXPECT_EQ(app.call("is_week_locked", R"({"weekStart":"2024-03-04"})"), ok("false"));
}

}  // namespace
}  // namespace hw
