// Projects, their dependents and cascade delete through the real dispatcher.
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::ok;
using test::rows;
using test::snapshot;
using test::World;

using test::n;

TEST(Projects, WrittenBackWithEveryKeyInNameOrder) {
  test::App app;
  app.ok_call("create_client", R"({"client":{"name":"Acme"}})");
  EXPECT_EQ(app.call("create_project", R"({"project":{"name":"site","hourly_rate":50,"color":"#F59E0B","archived":false}})"),
            ok("1"));
  EXPECT_EQ(app.call("create_project",
                     R"({"project":{"id":9,"client_id":1,"name":"Zoo","hourly_rate":80.5,"color":"#000000","archived":true,)"
                     R"("budget_hours":10,"budget_amount":1000,"rounding_override":15,"notes":"n","currency":"EUR",)"
                     R"("timeline_override":"on"}})"),
            ok("2"));
  EXPECT_EQ(app.call("get_projects"),
            ok(R"([{"id":2,"client_id":1,"name":"Zoo","hourly_rate":80.5,"color":"#000000","archived":true,)"
               R"("budget_hours":10.0,"budget_amount":1000.0,"rounding_override":15,"notes":"n","currency":"EUR"},)"
               R"({"id":1,"client_id":null,"name":"site","hourly_rate":50.0,"color":"#F59E0B","archived":false,)"
               R"("budget_hours":null,"budget_amount":null,"rounding_override":null,"notes":null,"currency":null}])"));
  EXPECT_EQ(rows(app.db(), "SELECT archived, timeline_override FROM projects ORDER BY id"), "0,null;1,null");

  // Update stores all ten columns; absent optional fields become NULL.
  EXPECT_EQ(app.call("update_project", R"({"project":{"id":2,"name":"Zoo","hourly_rate":0,"color":"#111","archived":false}})"),
            ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT client_id, hourly_rate, archived, budget_hours, currency FROM projects WHERE id = 2"),
            "null,0.0,0,null,null");
  // Without an id, or with one that no project has: nothing changes.
  const std::string before = snapshot(app.db());
  EXPECT_EQ(app.call("update_project", R"({"project":{"name":"x","hourly_rate":1,"color":"#1","archived":false}})"),
            ok("null"));
  EXPECT_EQ(app.call("update_project", R"({"project":{"id":404,"name":"x","hourly_rate":1,"color":"#1","archived":false}})"),
            ok("null"));
  EXPECT_EQ(snapshot(app.db()), before);

  // A client that does not exist.
  EXPECT_EQ(app.call("create_project", R"({"project":{"client_id":404,"name":"x","hourly_rate":1,"color":"#1","archived":false}})"),
            err("FOREIGN KEY constraint failed"));
  EXPECT_EQ(app.call("update_project", R"({"project":{"id":1,"client_id":404,"name":"x","hourly_rate":1,"color":"#1","archived":false}})"),
            err("FOREIGN KEY constraint failed"));

  // Rows written by other means: any non-zero archived is true; a NULL in a required column fails the list.
  app.db().exec("UPDATE projects SET archived = 5 WHERE id = 1");
  EXPECT_NE(app.call("get_projects").text.find(R"("name":"site","hourly_rate":50.0,"color":"#F59E0B","archived":true)"),
            std::string::npos);
  app.db().exec("UPDATE projects SET color = NULL WHERE id = 1");
  EXPECT_EQ(app.call("get_projects"), err("Invalid column type Null at index: 4, name: color"));
}

TEST(Projects, DependentsInTheirFixedOrder) {
  test::App app;
  World w(app.db());
  EXPECT_EQ(app.call("get_project_dependents", "{\"projectId\":" + n(w.pa) + "}"),
            ok(R"({"time_entries":2,"favorites":1,"expenses":2,"recurring_entries":1,"timeline_events":1,"tasks":1,"tracked_apps":1})"));
  EXPECT_EQ(app.call("get_project_dependents", R"({"projectId":404})"),
            ok(R"({"time_entries":0,"favorites":0,"expenses":0,"recurring_entries":0,"timeline_events":0,"tasks":0,"tracked_apps":0})"));
  // A count that cannot be taken is an error, never a zero.
  app.db().exec("DROP TABLE tracked_apps");
  EXPECT_EQ(app.call("get_project_dependents", "{\"projectId\":" + n(w.pa) + "}"), err("no such table: tracked_apps"));
}

// The project goes with everything that hangs on it. Invoices of any client keep
// all their lines and totals; the lines made from the project's entries lose
// only their link to the entry.
TEST(Projects, DeleteRemovesExactlyTheProjectsRows) {
  test::App app;
  World w(app.db());
  EXPECT_EQ(app.call("delete_project", "{\"id\":" + n(w.pa) + "}"), ok("null"));

  const std::pair<std::string, std::string> expected[] = {
      {"SELECT name FROM clients ORDER BY id", "Acme;Beta"},
      {"SELECT name FROM projects ORDER BY id", "PA2;PB"},
      {"SELECT name FROM tasks", "TB"},
      {"SELECT id FROM time_entries", n(w.eb)},
      {"SELECT entry_id, tag_id FROM entry_tags", n(w.eb) + "," + n(w.tag1)},
      {"SELECT name FROM tags ORDER BY id", "one;two"},
      {"SELECT invoice_number, subtotal, total FROM invoices ORDER BY id", "INV-A,150.0,150.0;INV-B,250.0,250.0"},
      {"SELECT id, description, amount, time_entry_id FROM invoice_items ORDER BY id",
       n(w.item_a_ea2) + ",EA2 work,100.0,null;" + n(w.item_a_manual) + ",A extra,50.0,null;" + n(w.item_b_ea1) +
           ",EA1 work,100.0,null;" + n(w.item_b_eb) + ",EB work,100.0," + n(w.eb) + ";" + n(w.item_b_manual) +
           ",B extra,50.0,null"},
      {"SELECT invoice_id FROM invoice_payments ORDER BY id", n(w.invoice_a) + ";" + n(w.invoice_b)},
      {"SELECT COUNT(*) FROM recurring_invoices", "2"},
      {"SELECT project_id FROM timeline_events", n(w.pb)},
      {"SELECT project_id FROM tracked_apps", n(w.pb)},
      {"SELECT description, task_id FROM favorites ORDER BY id", "fav PB naming TA,null;fav PB,null"},
      {"SELECT description FROM expenses ORDER BY id", "PB client A;PB client B"},
      {"SELECT project_id FROM recurring_entries", n(w.pb)},
      {"SELECT project_id FROM entry_templates", n(w.pb)},
      {"SELECT project_id FROM timesheet_rows", n(w.pb)},
  };
  for (const auto& [sql, rows_left] : expected) EXPECT_EQ(rows(app.db(), sql), rows_left) << sql;

  EXPECT_EQ(app.call("delete_project", R"({"id":404})"), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT COUNT(*) FROM projects"), "2");
}

TEST(Projects, DeleteRolledBackWholeWhenAStepFails) {
  test::expect_rolled_back_whole("delete_project", &World::pa, {
      // Rows of another project that name one of this project's tasks.
      {"UPDATE time_entries SET task_id = {ta} WHERE id = {eb}", "FOREIGN KEY constraint failed"},
      {"UPDATE recurring_entries SET task_id = {ta} WHERE project_id = {pb}", "FOREIGN KEY constraint failed"},
      {"UPDATE entry_templates SET task_id = {ta} WHERE project_id = {pb}", "FOREIGN KEY constraint failed"},
      {"UPDATE timesheet_rows SET task_id = {ta} WHERE project_id = {pb}", "FOREIGN KEY constraint failed"},
      // A step in the middle, and the very last one.
      {"CREATE TRIGGER hold BEFORE DELETE ON expenses BEGIN SELECT RAISE(ABORT, 'expense is held'); END",
       "expense is held"},
      {"CREATE TRIGGER hold BEFORE DELETE ON projects BEGIN SELECT RAISE(ABORT, 'project is held'); END",
       "project is held"},
  });
}

}  // namespace
}  // namespace hw
