// Favorites, entry templates and recurring entries through the dispatcher.
#include <gtest/gtest.h>

#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::ok;

using SavedTest = test::TrackingTest;

TEST_F(SavedTest, FavoritesKeepTheirOrder) {
  EXPECT_EQ(app.call("create_favorite", R"({"fav":{"project_id":1,"task_id":1,"description":"A","sort_order":0}})"),
            ok("1"));
  EXPECT_EQ(app.call("create_favorite", R"({"fav":{"project_id":2,"sort_order":1}})"), ok("2"));
  EXPECT_EQ(app.call("create_favorite", R"({"fav":{"project_id":1,"description":"C","sort_order":2}})"), ok("3"));
  EXPECT_EQ(app.call("create_favorite", R"({"fav":{"project_id":9,"sort_order":3}})"),
            err("FOREIGN KEY constraint failed"));

  EXPECT_EQ(app.call("reorder_favorites", R"({"ids":[3,1,2,42]})"), ok("null"));
  EXPECT_EQ(app.call("get_favorites"),
            ok(R"([{"id":3,"project_id":1,"task_id":null,"description":"C","sort_order":0},)"
               R"({"id":1,"project_id":1,"task_id":1,"description":"A","sort_order":1},)"
               R"({"id":2,"project_id":2,"task_id":null,"description":null,"sort_order":2}])"));

  // A reorder that fails part-way changes nothing.
  sql("CREATE TRIGGER fail BEFORE UPDATE ON favorites WHEN OLD.id = 2 BEGIN SELECT RAISE(ABORT, 'forced'); END");
  EXPECT_EQ(app.call("reorder_favorites", R"({"ids":[1,2,3]})"), err("forced"));
  EXPECT_EQ(rows("SELECT id FROM favorites ORDER BY sort_order"), "3;1;2");
  EXPECT_FALSE(app.db().in_transaction());

  EXPECT_EQ(app.call("delete_favorite", R"({"id":3})"), ok("null"));
  EXPECT_EQ(rows("SELECT id FROM favorites ORDER BY sort_order"), "1;2");
}

TEST_F(SavedTest, TemplatesPickTheirFieldsWithDefaults) {
  const std::pair<std::string, std::string> created[] = {
      {R"({"project_id":1})", "Untitled,1,null,null,0,1"},
      {R"({"project_id":1,"name":"","task_id":1,"description":"d","duration":60,"billable":0})", ",1,1,d,60,0"},
      // Values of the wrong kind fall back to the defaults.
      {R"({"project_id":2,"name":5,"task_id":"1","description":7,"duration":5400.5,"billable":true,"id":3})",
       "Untitled,2,null,null,0,1"},
  };
  for (const auto& [value, stored] : created) {
    const std::string id = app.ok_call("create_entry_template", R"({"template":)" + value + "}");
    EXPECT_EQ(rows("SELECT name, project_id, task_id, description, duration, billable FROM entry_templates "
                   "WHERE id = " +
                   id),
              stored)
        << value;
  }

  const std::pair<std::string, std::string> refused[] = {
      {"create_entry_template", R"({"name":"x"})"},
      {"create_entry_template", R"({"project_id":1.0})"},
      {"create_entry_template", R"({"project_id":9223372036854775808})"},
      {"create_entry_template", R"([1])"},
      {"create_entry_template", "null"},
      {"update_entry_template", R"({"id":1})"},
  };
  for (const auto& [name, value] : refused) {
    EXPECT_EQ(app.call(name, R"({"template":)" + value + "}"), err("project_id required")) << value;
  }
  // The update checks the id first.
  EXPECT_EQ(app.call("update_entry_template", R"({"template":{"project_id":1}})"), err("id required"));
  EXPECT_EQ(app.call("update_entry_template", R"({"template":{"id":"1"}})"), err("id required"));
  EXPECT_EQ(app.call("create_entry_template", R"({"template":{"project_id":9}})"),
            err("FOREIGN KEY constraint failed"));

  EXPECT_EQ(app.call("update_entry_template", R"({"template":{"id":1,"project_id":2,"name":"beta"}})"), ok("null"));
  EXPECT_EQ(app.call("update_entry_template", R"({"template":{"id":2,"project_id":1,"name":"alpha"}})"), ok("null"));
  EXPECT_EQ(app.call("update_entry_template", R"({"template":{"id":3,"project_id":1,"name":"Alpha"}})"), ok("null"));
  EXPECT_EQ(app.call("update_entry_template", R"({"template":{"id":99,"project_id":1}})"), ok("null"));

  // By name in byte order, keys in byte order.
  const std::string list = app.ok_call("get_entry_templates");
  const Json templates = parse_json(list);
  ASSERT_EQ(templates.size(), 3u);
  EXPECT_EQ(templates[0].at("name"), "Alpha");
  EXPECT_EQ(templates[1].at("name"), "alpha");
  EXPECT_EQ(templates[2].at("name"), "beta");
  EXPECT_EQ(list.rfind(R"([{"billable":1,"created_at":")", 0), 0u) << list;
  EXPECT_NE(list.find(R"(","description":null,"duration":0,"id":3,"name":"Alpha","project_id":1,"task_id":null},)"),
            std::string::npos)
      << list;

  EXPECT_EQ(app.call("delete_entry_template", R"({"id":2})"), ok("null"));
  EXPECT_EQ(rows("SELECT id FROM entry_templates ORDER BY id"), "1;3");
}

TEST_F(SavedTest, RecurringEntries) {
  const std::string base = R"("project_id":1,"duration":1800,"recurrence_rule":"daily","time_of_day":"09:00",)"
                           R"("mode":"auto_create","last_triggered":"2024-01-01T00:00:00.000Z")";
  EXPECT_EQ(app.call("create_recurring_entry", R"({"entry":{)" + base + "}}"), ok("1"));
  EXPECT_EQ(app.call("create_recurring_entry", R"({"entry":{)" + base + R"(,"enabled":0,"task_id":1}})"), ok("2"));
  EXPECT_EQ(app.call("create_recurring_entry", R"({"entry":{"project_id":1,"duration":1,"recurrence_rule":"daily"}})"),
            err("invalid args `entry` for command `create_recurring_entry`: missing field `time_of_day`"));
  // Created without `enabled`: switched on; last_triggered is not stored by create or update.
  EXPECT_EQ(
      app.call("get_recurring_entries"),
      ok(R"([{"id":1,"project_id":1,"task_id":null,"description":null,"duration":1800,)"
         R"("recurrence_rule":"daily","time_of_day":"09:00","mode":"auto_create","enabled":1,"last_triggered":null},)"
         R"({"id":2,"project_id":1,"task_id":1,"description":null,"duration":1800,)"
         R"("recurrence_rule":"daily","time_of_day":"09:00","mode":"auto_create","enabled":0,"last_triggered":null}])"));

  EXPECT_EQ(app.call("update_recurring_last_triggered", R"({"id":2,"lastTriggered":"2024-03-05T09:00:00.000Z"})"),
            ok("null"));
  // An update without `enabled` switches it on, as a create does, and leaves last_triggered alone.
  EXPECT_EQ(app.call("update_recurring_entry",
                     R"({"entry":{"id":2,"project_id":2,"duration":60,"recurrence_rule":"weekly:mon,wed",)"
                     R"("time_of_day":"17:30","mode":"prompt","description":"Report"}})"),
            ok("null"));
  EXPECT_EQ(rows("SELECT project_id, task_id, description, duration, recurrence_rule, time_of_day, mode, enabled, "
                 "last_triggered FROM recurring_entries WHERE id = 2"),
            "2,null,Report,60,weekly:mon,wed,17:30,prompt,1,2024-03-05T09:00:00.000Z");
  EXPECT_EQ(app.call("update_recurring_entry", R"({"entry":{)" + base + "}}"), ok("null"));  // no id: nothing

  EXPECT_EQ(app.call("delete_recurring_entry", R"({"id":1})"), ok("null"));
  EXPECT_EQ(rows("SELECT id FROM recurring_entries"), "2");
}

}  // namespace
}  // namespace hw
