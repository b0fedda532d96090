// A start that names no day is never stored, whichever command or restore
// would store it, and an entry that holds one (an older version's, or one
// written by hand) is deleted like any other: it belongs to no week, so no
// lock keeps it. Through the real dispatcher over a real file, the restore
// from a chosen backup file included.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::ok;

// A value as a refusal quotes it: a NUL shown as ␀.
std::string quoted(std::string text) {
  if (const size_t nul = text.find('\0'); nul != std::string::npos) text.replace(nul, 1, "\u2400");
  return text;
}

class EntryStarts : public ::testing::Test {
 protected:
  void SetUp() override {
    app.ok_call("create_project", R"({"project":{"name":"P","hourly_rate":0,"color":"#000000","archived":false}})");
    kept = entry_id(app.ok_call("create_time_entry", entry("2024-03-05T09:00:00")));
    // Every week that SQLite's own date() would give the starts below, and today's.
    for (const std::string& week :
         {db_text("SELECT date(local_date('now'), 'weekday 0', '-6 days')"), std::string("2024-02-26"),
          std::string("2023-02-27"), std::string("2024-04-29"), std::string("2024-03-04"), std::string("2024-03-11"),
          std::string("1999-12-27")}) {
      app.ok_call("lock_timesheet_week", R"({"weekStart":")" + week + "\"}");
    }
    app.windows.chosen_to_read = {backup.string()};
  }

  static int64_t entry_id(const std::string& answer) { return std::stoll(answer); }
  static std::string entry(const std::string& start, int64_t id = 0) {
    std::string fields = R"({"project_id":1,"start_time":)" + to_json_text(Json(start)) + R"(,"duration":60)";
    if (id != 0) fields += ",\"id\":" + std::to_string(id);
    return R"({"entry":)" + fields + "}}";
  }
  std::string db_text(const std::string& query) { return test::rows(app.db(), query); }

  // What both restores answer for a document holding a project and one entry of that start.
  std::vector<test::Reply> restores(const std::string& start) {
    const std::string document = R"({"projects":[{"id":1,"name":"R"}],"time_entries":[{"id":7,"project_id":1,"start_time":)" +
                                 to_json_text(Json(start)) + "}]}";
    std::ofstream(backup, std::ios::trunc) << document;
    return {app.call("import_json_data", R"({"data":)" + document + "}"),
            app.call("restore_backup_file", R"({"path":)" + to_json_text(Json(backup.string())) +
                                                R"(,"keys":["projects","time_entries"]})")};
  }

  test::App app;
  test::TempDir dir;
  std::filesystem::path backup = dir / "backup.json";
  int64_t kept = 0;
};

// Each start: a text SQLite's date() reads in its own way ("now" is today, a
// number a Julian day, a time alone 2000-01-01, 30 February 1 March) or not at
// all. No writer stores it, and one stored by hand is deleted, one at a time
// or in bulk, though date() would put it in a locked week.
TEST_F(EntryStarts, AStartThatNamesNoDayIsRefusedByEveryWriterAndDeletedWhereStored) {
  const std::string starts[] = {"now",
                                "10:00",
                                "2024-02-30T10:00:00",
                                "2023-02-29T10:00:00",
                                "2024-04-31T10:00:00.000Z",
                                "2024-13-13T10:00:00",
                                "2024-03-05T25:00:00",
                                "2460380.5",
                                "1710115200",
                                "not a date",
                                // SQLite reads a text to its first NUL: the rest would be stored unread.
                                std::string("2024-01-05T10:00:00\0more", 24)};
  for (const std::string& start : starts) {
    SCOPED_TRACE(start);
    const std::string before = test::snapshot(app.db());
    const test::Reply refused = err("The start time " + quoted(start) + " cannot be read as a time");
    EXPECT_EQ(app.call("create_time_entry", entry(start)), refused);
    EXPECT_EQ(app.call("update_time_entry", entry(start, kept)), refused);
    const test::Reply restore_refused = err("The start time " + quoted(start) + " of time entry 7 cannot be read as a time");
    for (const test::Reply& restored : restores(start)) EXPECT_EQ(restored, restore_refused);
    EXPECT_EQ(test::snapshot(app.db()), before);

    const auto stored = [&] {
      return test::insert(app.db(), "INSERT INTO time_entries (project_id, start_time, duration) VALUES (1, ?1, 60)",
                          start);
    };
    EXPECT_EQ(app.call("delete_time_entry", R"({"id":)" + std::to_string(stored()) + "}"), ok("null"));
    EXPECT_EQ(app.call("bulk_delete_entries", R"({"ids":[)" + std::to_string(stored()) + "]}"), ok("null"));
    EXPECT_EQ(db_text("SELECT id FROM time_entries"), std::to_string(kept));
  }

  // The kept entry's week is locked: the rule still holds for a start that names a day.
  EXPECT_EQ(app.call("delete_time_entry", R"({"id":)" + std::to_string(kept) + "}"),
            err("Cannot modify entries in a locked week"));
}

// An empty start is no start either: the commands refuse it by name, and the
// restores leave its row out, as they leave out every row without a value it
// needs.
TEST_F(EntryStarts, AnEmptyStartIsRefusedOrLeftOut) {
  EXPECT_EQ(app.call("create_time_entry", entry("")), err("Start time is required"));
  for (const test::Reply& restored : restores("")) {
    EXPECT_EQ(restored, ok(R"({"clients":0,"entries":0,"left_out":1,"projects":1,"stored":1,"tags":0,"tasks":0})"));
  }
  EXPECT_EQ(db_text("SELECT COUNT(*) FROM time_entries"), "1");
}

// The cell's date and the grid's week start are calendar dates: any other
// text is refused by name, and nothing is read or written. SQLite's date()
// would read "now" as today and 2024-02-30 as 1 March.
TEST_F(EntryStarts, TheCellOfADateThatIsNoDateIsRefusedByName) {
  const std::string before = test::snapshot(app.db());
  const std::string dates[] = {"now",   "",          "2024-02-30", "2024-13-13", "2024-3-5", "2024-03-05T10:00:00", "2024-03-05 ",
                               "10:00", "2460380.5", "someday",    std::string("2024-03-04\0x", 12)};
  for (const std::string& date : dates) {
    const test::Reply refused = err("The date " + quoted(date) + " cannot be read as a date");
    EXPECT_EQ(app.call("upsert_timesheet_entry",
                       R"({"projectId":1,"taskId":null,"date":)" + to_json_text(Json(date)) + R"(,"durationSeconds":600})"),
              refused)
        << date;
    EXPECT_EQ(app.call("get_timesheet_data", R"({"weekStart":)" + to_json_text(Json(date)) + "}"), refused) << date;
  }
  EXPECT_EQ(test::snapshot(app.db()), before);
  EXPECT_EQ(app.call("get_timesheet_data", R"({"weekStart":"2024-03-04"})"),
            ok(R"([{"color":"#000000","days":[0,60,0,0,0,0,0],"project_id":1,"project_name":"P","task_id":null,"task_name":null}])"));
  EXPECT_EQ(app.call("upsert_timesheet_entry", R"({"projectId":1,"taskId":null,"date":"2028-02-29","durationSeconds":600})"),
            ok("2"));
}

}  // namespace
}  // namespace hw
