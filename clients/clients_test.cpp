// Clients and tasks through the real dispatcher.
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

TEST(Clients, WrittenBackWithEveryKeyInNameOrder) {
  test::App app;
  EXPECT_EQ(app.call("create_client", R"({"client":{"name":"beta"}})"), ok("1"));
  EXPECT_EQ(app.call("create_client",
                     R"({"client":{"id":99,"name":"Zed","email":"z@z.z","address":"1 Road","company":"Zed Ltd",)"
                     R"("phone":"+1","tax_id":"T-1","payment_terms":"Net 30","notes":"n","currency":"EUR"}})"),
            ok("2"));
  // Byte order: the upper-case initial first; the record's own id is not used.
  EXPECT_EQ(app.call("get_clients"),
            ok(R"([{"id":2,"name":"Zed","email":"z@z.z","address":"1 Road","company":"Zed Ltd","phone":"+1",)"
               R"("tax_id":"T-1","payment_terms":"Net 30","notes":"n","currency":"EUR"},)"
               R"({"id":1,"name":"beta","email":null,"address":null,"company":null,"phone":null,"tax_id":null,)"
               R"("payment_terms":null,"notes":null,"currency":null}])"));

  // Update sets all nine columns, absent ones to NULL; without a matching id nothing changes.
  EXPECT_EQ(app.call("update_client", R"({"client":{"id":2,"name":"Zed","currency":"USD"}})"), ok("null"));
  EXPECT_EQ(app.call("update_client", R"({"client":{"name":"nobody"}})"), ok("null"));
  EXPECT_EQ(app.call("update_client", R"({"client":{"id":7,"name":"nobody"}})"), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT id, name, email, company, currency FROM clients ORDER BY id"),
            "1,beta,null,null,null;2,Zed,null,null,USD");
}

TEST(Clients, DependentsCountedByClientKeysInByteOrder) {
  test::App app;
  World w(app.db());
  EXPECT_EQ(app.call("get_client_dependents", "{\"clientId\":" + n(w.client_a) + "}"),
            ok(R"({"expenses":2,"invoices":1,"projects":2})"));
  EXPECT_EQ(app.call("get_client_dependents", "{\"clientId\":" + n(w.client_b) + "}"),
            ok(R"({"expenses":2,"invoices":1,"projects":1})"));
  EXPECT_EQ(app.call("get_client_dependents", R"({"clientId":404})"), ok(R"({"expenses":0,"invoices":0,"projects":0})"));
  app.db().exec("DROP TABLE expenses");
  EXPECT_EQ(app.call("get_client_dependents", R"({"clientId":1})"), err("no such table: expenses"));
}

// The client goes with its projects and all that hangs on them, its invoices
// (items and payments) and recurring invoices. An expense of another client's
// project that names it stays, naming its project's client. Another client's
// invoice keeps every line, the one made from this client's entry unlinked.
TEST(Clients, DeleteRemovesExactlyTheClientsRows) {
  test::App app;
  World w(app.db());
  EXPECT_EQ(app.call("delete_client", "{\"id\":" + n(w.client_a) + "}"), ok("null"));

  const std::pair<std::string, std::string> expected[] = {
      {"SELECT name FROM clients", "Beta"},
      {"SELECT name FROM projects", "PB"},
      {"SELECT name FROM tasks", "TB"},
      {"SELECT id FROM time_entries", n(w.eb)},
      {"SELECT entry_id, tag_id FROM entry_tags", n(w.eb) + "," + n(w.tag1)},
      {"SELECT name FROM tags ORDER BY id", "one;two"},
      {"SELECT invoice_number, subtotal, total FROM invoices", "INV-B,250.0,250.0"},
      {"SELECT id, invoice_id, description, amount, time_entry_id FROM invoice_items ORDER BY id",
       n(w.item_b_ea1) + "," + n(w.invoice_b) + ",EA1 work,100.0,null;" + n(w.item_b_eb) + "," + n(w.invoice_b) +
           ",EB work,100.0," + n(w.eb) + ";" + n(w.item_b_manual) + "," + n(w.invoice_b) + ",B extra,50.0,null"},
      {"SELECT invoice_id FROM invoice_payments", n(w.invoice_b)},
      {"SELECT client_id FROM recurring_invoices", n(w.client_b)},
      {"SELECT project_id FROM timeline_events", n(w.pb)},
      {"SELECT project_id FROM tracked_apps", n(w.pb)},
      {"SELECT description, task_id FROM favorites ORDER BY id", "fav PB naming TA,null;fav PB,null"},
      {"SELECT description, client_id FROM expenses ORDER BY id", "PB client A," + n(w.client_b) + ";PB client B," + n(w.client_b)},
      {"SELECT project_id FROM recurring_entries", n(w.pb)},
      {"SELECT project_id FROM entry_templates", n(w.pb)},
      {"SELECT project_id FROM timesheet_rows", n(w.pb)},
  };
  for (const auto& [sql, rows_left] : expected) EXPECT_EQ(rows(app.db(), sql), rows_left) << sql;

  // A client without anything, and an id that no client has.
  EXPECT_EQ(app.call("delete_client", "{\"id\":" + n(w.client_b) + "}"), ok("null"));
  EXPECT_EQ(app.call("delete_client", R"({"id":404})"), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT (SELECT COUNT(*) FROM clients) + (SELECT COUNT(*) FROM invoice_items)"), "0");
}

// A project moved to another client (or to none) takes its expenses along: the
// former client's delete keeps them and its dependents do not count them.
TEST(Clients, AProjectMovedAwayKeepsItsExpensesWhenItsFormerClientGoes) {
  struct Case {
    const char* moved_to;    // the project's client after the move, as JSON
    const char* dependents;  // of the former client, before its delete
    const char* kept;        // the expenses after it: description, client_id
  };
  const Case cases[] = {
      {"1", R"({"expenses":2,"invoices":0,"projects":1})", ""},
      {"2", R"({"expenses":0,"invoices":0,"projects":0})", "Train,2;Taxi,2"},
      {"null", R"({"expenses":0,"invoices":0,"projects":0})", "Train,null;Taxi,null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moved_to);
    test::App app;
    app.ok_call("create_client", R"({"client":{"name":"Former"}})");
    app.ok_call("create_client", R"({"client":{"name":"Other"}})");
    app.ok_call("create_project", R"({"project":{"client_id":1,"name":"Site","hourly_rate":0,"color":"#000000","archived":false}})");
    for (const char* what : {"Train", "Taxi"}) {
      app.ok_call("create_expense", R"({"expense":{"project_id":1,"client_id":1,"category":"travel","description":")" +
                                        std::string(what) + R"(","amount":40,"date":"2025-03-01"}})");
    }
    const std::string moved = c.moved_to;
    app.ok_call("update_project", R"({"project":{"id":1,"client_id":)" + moved +
                                      R"(,"name":"Site","hourly_rate":0,"color":"#000000","archived":false}})");
    EXPECT_EQ(app.call("get_client_dependents", R"({"clientId":1})"), ok(c.dependents));
    EXPECT_EQ(app.call("delete_client", R"({"id":1})"), ok("null"));
    EXPECT_EQ(rows(app.db(), "SELECT description, client_id FROM expenses ORDER BY id"), c.kept);
    if (moved == "2") {
      EXPECT_EQ(app.call("get_client_dependents", R"({"clientId":2})"), ok(R"({"expenses":2,"invoices":0,"projects":1})"));
    }
  }
}

// When one step is refused, every table is left as it was and the connection is
// outside any transaction afterwards.
TEST(Clients, DeleteRolledBackWholeWhenAStepFails) {
  test::expect_rolled_back_whole("delete_client", &World::client_a, {
      // Rows of another client's project that name a task of one of this client's projects.
      {"UPDATE time_entries SET task_id = {ta} WHERE id = {eb}", "FOREIGN KEY constraint failed"},
      {"UPDATE recurring_entries SET task_id = {ta} WHERE project_id = {pb}", "FOREIGN KEY constraint failed"},
      {"UPDATE entry_templates SET task_id = {ta} WHERE project_id = {pb}", "FOREIGN KEY constraint failed"},
      {"UPDATE timesheet_rows SET task_id = {ta} WHERE project_id = {pb}", "FOREIGN KEY constraint failed"},
      // The very last step.
      {"CREATE TRIGGER hold BEFORE DELETE ON clients BEGIN SELECT RAISE(ABORT, 'client is held'); END",
       "client is held"},
  });
}

TEST(Tasks, CreateUpdateAndList) {
  test::App app;
  app.ok_call("create_project", R"({"project":{"name":"P","hourly_rate":1,"color":"#000","archived":false}})");
  app.ok_call("create_project", R"({"project":{"name":"Q","hourly_rate":1,"color":"#000","archived":false}})");
  EXPECT_EQ(app.call("create_task", R"({"task":{"id":50,"project_id":1,"name":"design","hourly_rate":75}})"), ok("1"));
  EXPECT_EQ(app.call("create_task", R"({"task":{"project_id":1,"name":"Build","estimated_hours":2.5}})"), ok("2"));
  EXPECT_EQ(app.call("create_task", R"({"task":{"project_id":404,"name":"x"}})"), err("FOREIGN KEY constraint failed"));

  // A task keeps its project whatever the record names.
  EXPECT_EQ(app.call("update_task", R"({"task":{"id":1,"project_id":2,"name":"Design","estimated_hours":4}})"),
            ok("null"));
  EXPECT_EQ(app.call("update_task", R"({"task":{"project_id":1,"name":"nothing"}})"), ok("null"));
  EXPECT_EQ(app.call("get_tasks", R"({"projectId":1})"),
            ok(R"([{"id":2,"project_id":1,"name":"Build","estimated_hours":2.5,"hourly_rate":null},)"
               R"({"id":1,"project_id":1,"name":"Design","estimated_hours":4.0,"hourly_rate":null}])"));
  EXPECT_EQ(app.call("get_tasks", R"({"projectId":2})"), ok("[]"));
}

// A task that a time entry names is refused, and its templates, timesheet rows
// and recurring entries stay with it; a free task goes with them, and its
// favorites stay without a task.
TEST(Tasks, DeleteIsAllOrNothing) {
  test::App app;
  World w(app.db());
  const std::string before = snapshot(app.db());
  EXPECT_EQ(app.call("delete_task", "{\"id\":" + n(w.ta) + "}"), err("FOREIGN KEY constraint failed"));
  EXPECT_EQ(snapshot(app.db()), before);
  EXPECT_FALSE(app.db().in_transaction());

  app.db().execute("UPDATE time_entries SET task_id = NULL WHERE task_id = ?1", w.ta);
  EXPECT_EQ(app.call("delete_task", "{\"id\":" + n(w.ta) + "}"), ok("null"));
  const std::pair<std::string, std::string> expected[] = {
      {"SELECT name FROM tasks", "TB"},
      {"SELECT task_id FROM recurring_entries ORDER BY id", n(w.tb)},
      {"SELECT project_id, task_id FROM entry_templates ORDER BY id", n(w.pb) + ",null"},
      {"SELECT project_id, task_id FROM timesheet_rows ORDER BY id", n(w.pb) + ",null"},
      {"SELECT description, task_id FROM favorites ORDER BY id", "fav PA,null;fav PB naming TA,null;fav PB,null"},
      {"SELECT COUNT(*) FROM time_entries", "3"},
  };
  for (const auto& [sql, rows_left] : expected) EXPECT_EQ(rows(app.db(), sql), rows_left) << sql;
}

// The rows reach the runner process too.
TEST(Clients, ThroughTheRunner) {
  test::Runner runner;
  EXPECT_EQ(runner.call("create_client", R"({"client":{"name":"Acme"}})"), ok("1"));
  EXPECT_EQ(runner.call("get_client_dependents", R"({"clientId":1})"), ok(R"({"expenses":0,"invoices":0,"projects":0})"));
  EXPECT_EQ(runner.call("delete_client", R"({"id":1})"), ok("null"));
  EXPECT_EQ(runner.call("get_clients"), ok("[]"));
}

}  // namespace
}  // namespace hw
