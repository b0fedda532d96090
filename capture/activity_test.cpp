// Tracked applications and timeline events through the real dispatcher.
#include <string>

#include <gtest/gtest.h>

#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::ok;

// Two projects (ids 1 and 2) in a fresh data directory.
class Activity : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Website", "Mobile"})
      test::insert(app.db(), "INSERT INTO projects (name, color) VALUES (?1, '#000000')", std::string(name));
  }
  std::string rows(const std::string& query) { return test::rows(app.db(), query); }
  test::App app;
};

TEST_F(Activity, TrackedAppsAreStoredAsSentWithoutIcons) {
  const std::string code =
      R"({"app":{"project_id":1,"exe_name":"code","exe_path":"/usr/bin/code","display_name":"Code","icon":"data:image/png;base64,AA=="}})";
  EXPECT_EQ(app.call("add_tracked_app", code), ok("1"));
  EXPECT_EQ(app.call("add_tracked_app", code), ok("2"));  // the same application twice: two rows
  EXPECT_EQ(app.call("add_tracked_app", R"({"app":{"project_id":1,"exe_name":"blender"}})"), ok("3"));
  EXPECT_EQ(app.call("add_tracked_app", R"({"app":{"project_id":1,"exe_name":"zed","display_name":"alpha"}})"), ok("4"));
  EXPECT_EQ(app.call("add_tracked_app", R"({"app":{"project_id":2,"exe_name":"gimp","display_name":"GIMP"}})"), ok("5"));

  // NULL display names first, then byte order (upper case before lower case); no icon key.
  EXPECT_EQ(app.call("get_tracked_apps", R"({"projectId":1})"),
            ok(R"([{"id":3,"project_id":1,"exe_name":"blender","exe_path":null,"display_name":null},)"
               R"({"id":1,"project_id":1,"exe_name":"code","exe_path":"/usr/bin/code","display_name":"Code"},)"
               R"({"id":2,"project_id":1,"exe_name":"code","exe_path":"/usr/bin/code","display_name":"Code"},)"
               R"({"id":4,"project_id":1,"exe_name":"zed","exe_path":null,"display_name":"alpha"}])"));

  EXPECT_EQ(app.call("remove_tracked_app", R"({"id":1})"), ok("null"));
  EXPECT_EQ(app.call("remove_tracked_app", R"({"id":99})"), ok("null"));
  EXPECT_EQ(app.call("get_tracked_apps", R"({"projectId":2})"),
            ok(R"([{"id":5,"project_id":2,"exe_name":"gimp","exe_path":null,"display_name":"GIMP"}])"));
  EXPECT_EQ(app.call("get_tracked_apps", R"({"projectId":3})"), ok("[]"));
  EXPECT_EQ(rows("SELECT count(*) FROM tracked_apps"), "4");
}

TEST_F(Activity, RowsForAProjectThatDoesNotExistAreRefused) {
  EXPECT_EQ(app.call("add_tracked_app", R"({"app":{"project_id":9999,"exe_name":"code"}})"),
            err("FOREIGN KEY constraint failed"));
  EXPECT_EQ(app.call("create_timeline_event", R"({"event":{"project_id":9999,"started_at":"2024-03-10T10:00:00.000Z"}})"),
            err("FOREIGN KEY constraint failed"));
  EXPECT_EQ(app.call("add_tracked_app", R"({"app":{"project_id":1}})"),
            err("invalid args `app` for command `add_tracked_app`: missing field `exe_name`"));
  EXPECT_EQ(rows("SELECT count(*) FROM tracked_apps"), "0");
  EXPECT_EQ(rows("SELECT count(*) FROM timeline_events"), "0");
}

TEST_F(Activity, TimelineEventsOpenCloseAndReadBack) {
  // Without duration and end: stored with 0 seconds and no end.
  EXPECT_EQ(app.call("create_timeline_event",
                     R"({"event":{"project_id":1,"exe_name":"code","exe_path":"/usr/bin/code","window_title":"",)"
                     R"("started_at":"2024-03-10T10:00:00.000Z","id":77}})"),
            ok("1"));
  EXPECT_EQ(app.call("create_timeline_event",
                     R"({"event":{"project_id":1,"started_at":"2024-03-10T09:00:00.000Z",)"
                     R"("ended_at":"2024-03-10T09:30:00.000Z","duration":1800}})"),
            ok("2"));
  EXPECT_EQ(app.call("get_timeline_events", R"({"projectId":1,"date":"2024-03-10"})"),
            ok(R"([{"id":2,"project_id":1,"exe_name":null,"exe_path":null,"window_title":null,)"
               R"("started_at":"2024-03-10T09:00:00.000Z","ended_at":"2024-03-10T09:30:00.000Z","duration":1800},)"
               R"({"id":1,"project_id":1,"exe_name":"code","exe_path":"/usr/bin/code","window_title":"",)"
               R"("started_at":"2024-03-10T10:00:00.000Z","ended_at":null,"duration":0}])"));

  // Closing, and closing an already closed event again, overwrite end and duration.
  EXPECT_EQ(app.call("update_timeline_event_ended", R"({"id":1,"endedAt":"2024-03-10T10:05:00.000Z","duration":300})"),
            ok("null"));
  EXPECT_EQ(app.call("update_timeline_event_ended", R"({"id":2,"endedAt":"2024-03-10T09:45:00.000Z","duration":2700})"),
            ok("null"));
  EXPECT_EQ(app.call("update_timeline_event_ended", R"({"id":42,"endedAt":"x","duration":1})"), ok("null"));
  EXPECT_EQ(rows("SELECT id, ended_at, duration FROM timeline_events ORDER BY id"),
            "1,2024-03-10T10:05:00.000Z,300;2,2024-03-10T09:45:00.000Z,2700");
}

// An event's day is its local day: 23:30 UTC is the next morning in Tokyo.
TEST_F(Activity, TimelineDaysAreLocalDays) {
  for (const char* event : {R"({"project_id":1,"started_at":"2024-03-10T12:00:00.000Z"})",
                            R"({"project_id":1,"started_at":"2024-03-10T23:30:00.000Z"})"})
    app.ok_call("create_timeline_event", std::string(R"({"event":)") + event + "}");
  const auto started = [&](const char* date) {
    std::string out;
    const std::string args = std::string(R"({"projectId":1,"date":")") + date + "\"}";
    const Json events = parse_json(app.ok_call("get_timeline_events", args));
    for (const Json& e : events) out += (out.empty() ? "" : ",") + e.at("started_at").get<std::string>().substr(11, 5);
    return out;
  };
  {
    test::ScopedTimeZone utc("UTC");
    EXPECT_EQ(started("2024-03-10"), "12:00,23:30");
    EXPECT_EQ(started("2024-03-11"), "");
  }
  test::ScopedTimeZone tokyo("Asia/Tokyo");
  EXPECT_EQ(started("2024-03-10"), "12:00");
  EXPECT_EQ(started("2024-03-11"), "23:30");
  EXPECT_EQ(app.call("delete_timeline_events", R"({"projectId":1,"date":"2024-03-11"})"), ok("null"));
  EXPECT_EQ(rows("SELECT started_at FROM timeline_events"), "2024-03-10T12:00:00.000Z");
}

TEST_F(Activity, DeletingADayLeavesOtherDaysAndProjects) {
  test::ScopedTimeZone utc("UTC");  // the days below are UTC days
  for (const char* event : {R"({"project_id":1,"started_at":"2024-03-10T12:00:00.000Z"})",
                            R"({"project_id":1,"started_at":"2024-03-10T13:00:00.000Z"})",
                            R"({"project_id":1,"started_at":"2024-03-12T12:00:00.000Z"})",
                            R"({"project_id":2,"started_at":"2024-03-10T12:00:00.000Z"})"})
    app.ok_call("create_timeline_event", std::string(R"({"event":)") + event + "}");
  EXPECT_EQ(app.call("delete_timeline_events", R"({"projectId":1,"date":"2024-03-10"})"), ok("null"));
  EXPECT_EQ(app.call("delete_timeline_events", R"({"projectId":1,"date":"2024-01-01"})"), ok("null"));
  EXPECT_EQ(rows("SELECT project_id, started_at FROM timeline_events ORDER BY id"),
            "1,2024-03-12T12:00:00.000Z;2,2024-03-10T12:00:00.000Z");
  EXPECT_EQ(app.call("clear_all_timeline_data"), ok("null"));
  EXPECT_EQ(rows("SELECT count(*) FROM timeline_events"), "0");
}

}  // namespace
}  // namespace hw
