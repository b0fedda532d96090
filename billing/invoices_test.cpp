// Invoices and their lines through the real dispatcher, and a save of lines cut
// short by a killed runner.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::insert;
using test::n;
using test::ok;
using test::rows;
using test::snapshot;
using test::World;

const char* const kLines = "SELECT id, description, quantity, rate, amount, time_entry_id FROM invoice_items "
                           "WHERE invoice_id = 1 ORDER BY id";

// Client 1 with invoice 1, and time entry 17 of a project of that client.
class Invoices : public ::testing::Test {
 protected:
  void SetUp() override {
    app.ok_call("create_client", R"({"client":{"name":"Acme"}})");
    app.ok_call("create_invoice", invoice(R"("id":77,"invoice_number":"A-1","date":"2025-03-01","status":"partial")"));
    const int64_t project = insert(app.db(), "INSERT INTO projects (client_id, name) VALUES (1, 'P')");
    app.db().execute("INSERT INTO time_entries (id, project_id, start_time) VALUES (17, ?1, '2025-03-01T09:00:00Z')",
                     project);
  }

  // An `invoice` argument of client 1 with a total of 100; `fields` give the rest.
  static std::string invoice(const std::string& fields, const std::string& client = "1") {
    return R"({"invoice":{"client_id":)" + client +
           R"(,"subtotal":100,"tax_rate":0,"tax_amount":0,"discount":0,"total":100,)" + fields + "}}";
  }

  test::Reply save(const std::string& items, int64_t invoice_id = 1) {
    return app.call("save_invoice_items_batch", "{\"invoiceId\":" + n(invoice_id) + ",\"items\":" + items + "}");
  }

  test::App app;
};

TEST_F(Invoices, StoredAsGivenAndListedNewestFirst) {
  // Invoice 1 (made with the id 77, which is not used): any status is stored, and
  // an absent design reads back as null, not the column's default.
  EXPECT_EQ(app.call("get_invoices"),
            ok(R"([{"id":1,"client_id":1,"invoice_number":"A-1","date":"2025-03-01","due_date":null,"subtotal":100.0,)"
               R"("tax_rate":0.0,"tax_amount":0.0,"discount":0.0,"total":100.0,"notes":null,"status":"partial",)"
               R"("template_id":null}])"));
  EXPECT_EQ(app.call("create_invoice", invoice(R"("invoice_number":"B-1","date":"2025-02-28","due_date":"2025-03-30",)"
                                               R"("notes":"n","status":"whatever","template_id":"bold")")),
            ok("2"));
  EXPECT_EQ(app.call("create_invoice", invoice(R"("invoice_number":"A-2","date":"2025-03-02","status":"draft")")),
            ok("3"));
  EXPECT_EQ(app.call("get_invoices"),
            ok(R"([{"id":3,"client_id":1,"invoice_number":"A-2","date":"2025-03-02","due_date":null,"subtotal":100.0,)"
               R"("tax_rate":0.0,"tax_amount":0.0,"discount":0.0,"total":100.0,"notes":null,"status":"draft",)"
               R"("template_id":null},)"
               R"({"id":1,"client_id":1,"invoice_number":"A-1","date":"2025-03-01","due_date":null,"subtotal":100.0,)"
               R"("tax_rate":0.0,"tax_amount":0.0,"discount":0.0,"total":100.0,"notes":null,"status":"partial",)"
               R"("template_id":null},)"
               R"({"id":2,"client_id":1,"invoice_number":"B-1","date":"2025-02-28","due_date":"2025-03-30",)"
               R"("subtotal":100.0,"tax_rate":0.0,"tax_amount":0.0,"discount":0.0,"total":100.0,"notes":"n",)"
               R"("status":"whatever","template_id":"bold"}])"));

  // An update rewrites all twelve columns; without an id or with an unknown one nothing changes.
  EXPECT_EQ(app.call("update_invoice", invoice(R"("id":2,"invoice_number":"B-2","date":"2025-02-27","status":"sent")")),
            ok("null"));
  EXPECT_EQ(app.call("update_invoice", invoice(R"("invoice_number":"X","date":"d","status":"s")")), ok("null"));
  EXPECT_EQ(app.call("update_invoice", invoice(R"("id":404,"invoice_number":"X","date":"d","status":"s")")), ok("null"));
  EXPECT_EQ(app.call("update_invoice_template", R"({"id":3,"templateId":"any text"})"), ok("null"));
  EXPECT_EQ(app.call("update_invoice_template", R"({"id":404,"templateId":"dark"})"), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT id, invoice_number, date, due_date, notes, status, template_id FROM invoices ORDER BY id"),
            "1,A-1,2025-03-01,null,null,partial,null;2,B-2,2025-02-27,null,null,sent,null;"
            "3,A-2,2025-03-02,null,null,draft,any text");

  // A client that does not exist is refused.
  const std::string before = snapshot(app.db());
  EXPECT_EQ(app.call("create_invoice", invoice(R"("invoice_number":"X","date":"d","status":"s")", "404")),
            err("FOREIGN KEY constraint failed"));
  EXPECT_EQ(app.call("update_invoice", invoice(R"("id":1,"invoice_number":"X","date":"d","status":"s")", "404")),
            err("FOREIGN KEY constraint failed"));
  EXPECT_EQ(snapshot(app.db()), before);

  // A NULL amount reads as null and the list still comes; a row that does not
  // fit its record otherwise fails the whole list.
  app.db().exec("UPDATE invoices SET tax_amount = NULL, total = NULL WHERE id = 2");
  const Json listed = parse_json(app.ok_call("get_invoices"));
  EXPECT_EQ(listed[2], parse_json(R"({"id":2,"client_id":1,"invoice_number":"B-2","date":"2025-02-27","due_date":null,"subtotal":100.0,)"
            R"("tax_rate":0.0,"tax_amount":null,"discount":0.0,"total":null,"notes":null,"status":"sent",)"
            R"("template_id":null})"));
  app.ok_call("create_invoice_item", R"({"item":{"invoice_id":2,"description":"x","quantity":1,"rate":1,"amount":1}})");
  app.db().exec("UPDATE invoice_items SET quantity = NULL, amount = NULL");
  EXPECT_EQ(app.call("get_invoice_items", R"({"invoiceId":2})"),
            ok(R"([{"id":1,"invoice_id":2,"description":"x","quantity":null,"rate":1.0,"amount":null,"time_entry_id":null}])"));
  // Decoding still asks for every amount.
  EXPECT_EQ(app.call("create_invoice", R"({"invoice":{"client_id":1,"invoice_number":"C","date":"d","status":"s",)"
                                       R"("subtotal":1,"tax_rate":0,"tax_amount":null,"discount":0,"total":1}})"),
            err("invalid args `invoice` for command `create_invoice`: invalid type: null, expected f64"));
  app.db().exec("UPDATE invoices SET status = NULL WHERE id = 2");
  EXPECT_EQ(app.call("get_invoices"), err("Invalid column type Null at index: 11, name: status"));
}

// A number another invoice holds is refused, naming it, and nothing is stored;
// an invoice written back with its own number is kept as it is.
TEST_F(Invoices, ANumberInUseIsRefused) {
  app.ok_call("create_invoice", invoice(R"("invoice_number":"INV-9","date":"2025-03-02","status":"draft")"));
  const std::string before = snapshot(app.db());
  const struct {
    const char* command;
    const char* fields;
    const char* number;
  } refused[] = {
      {"create_invoice", R"("invoice_number":"INV-9","date":"2025-03-03","status":"draft")", "INV-9"},
      {"create_invoice", R"("invoice_number":"A-1","date":"2025-03-03","status":"draft")", "A-1"},
      {"update_invoice", R"("id":1,"invoice_number":"INV-9","date":"2025-03-01","status":"partial")", "INV-9"},
      // The blanks around a number are not part of it.
      {"create_invoice", R"("invoice_number":"INV-9 ","date":"2025-03-03","status":"draft")", "INV-9"},
      {"create_invoice", R"("invoice_number":" INV-9","date":"2025-03-03","status":"draft")", "INV-9"},
      {"create_invoice", R"("invoice_number":"\tINV-9\u00a0\n","date":"2025-03-03","status":"draft")", "INV-9"},
      {"update_invoice", R"("id":1,"invoice_number":" INV-9 ","date":"2025-03-01","status":"partial")", "INV-9"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.fields);
    EXPECT_EQ(app.call(c.command, invoice(c.fields)), err(std::string("Invoice number ") + c.number + " is already in use"));
    EXPECT_EQ(snapshot(app.db()), before);
  }
  EXPECT_EQ(app.call("update_invoice", invoice(R"("id":2,"invoice_number":"INV-9","date":"2025-03-04","status":"sent")")),
            ok("null"));
  // Numbers an earlier version stored twice stay writable as they are.
  app.db().exec("UPDATE invoices SET invoice_number = 'INV-9' WHERE id = 1");
  EXPECT_EQ(app.call("update_invoice", invoice(R"("id":1,"invoice_number":"INV-9","date":"2025-03-05","status":"paid")")),
            ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT id, invoice_number, date, status FROM invoices ORDER BY id"),
            "1,INV-9,2025-03-05,paid;2,INV-9,2025-03-04,sent");
}

// A number is stored without the blanks around it, and one stored with them
// by an earlier version still holds its number.
TEST_F(Invoices, NumbersAreStoredWithoutTheirBlanks) {
  app.ok_call("create_invoice", invoice(R"("invoice_number":"  INV-10\t","date":"2025-03-02","status":"draft")"));
  app.ok_call("update_invoice", invoice(R"("id":1,"invoice_number":" A-2 ","date":"2025-03-01","status":"partial")"));
  EXPECT_EQ(rows(app.db(), "SELECT id, invoice_number FROM invoices ORDER BY id"), "1,A-2;2,INV-10");
  app.db().exec("UPDATE invoices SET invoice_number = 'INV-10 ' WHERE id = 2");
  EXPECT_EQ(app.call("create_invoice", invoice(R"("invoice_number":"INV-10","date":"2025-03-03","status":"draft")")),
            err("Invoice number INV-10 is already in use"));
  // Written back with its number as stored, it keeps it.
  EXPECT_EQ(app.call("update_invoice", invoice(R"("id":2,"invoice_number":"INV-10 ","date":"2025-03-04","status":"sent")")),
            ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT invoice_number || '|' FROM invoices WHERE id = 2"), "INV-10 |");
  // Every blank the page trims counts as one, an ideographic space too.
  app.db().exec("UPDATE invoices SET invoice_number = 'A-2\u3000' WHERE id = 1");
  EXPECT_EQ(app.call("create_invoice", invoice(R"("invoice_number":"A-2","date":"2025-03-03","status":"draft")")),
            err("Invoice number A-2 is already in use"));
}

TEST_F(Invoices, SingleLinesKeptAsGiven) {
  // The amount is stored as given, not recomputed.
  EXPECT_EQ(app.call("create_invoice_item", R"({"item":{"id":50,"invoice_id":1,"description":"Fixed","quantity":2,)"
                                            R"("rate":10,"amount":5,"time_entry_id":17}})"),
            ok("1"));
  EXPECT_EQ(app.call("create_invoice_item",
                     R"({"item":{"invoice_id":1,"description":"Extra","quantity":1,"rate":2.5,"amount":2.5}})"),
            ok("2"));
  EXPECT_EQ(app.call("get_invoice_items", R"({"invoiceId":1})"),
            ok(R"([{"id":1,"invoice_id":1,"description":"Fixed","quantity":2.0,"rate":10.0,"amount":5.0,"time_entry_id":17},)"
               R"({"id":2,"invoice_id":1,"description":"Extra","quantity":1.0,"rate":2.5,"amount":2.5,"time_entry_id":null}])"));
  EXPECT_EQ(app.call("get_invoice_items", R"({"invoiceId":404})"), ok("[]"));

  for (const char* item : {R"({"item":{"invoice_id":404,"description":"x","quantity":1,"rate":1,"amount":1}})",
                           R"({"item":{"invoice_id":1,"description":"x","quantity":1,"rate":1,"amount":1,"time_entry_id":404}})"}) {
    EXPECT_EQ(app.call("create_invoice_item", item), err("FOREIGN KEY constraint failed")) << item;
  }
  EXPECT_EQ(app.call("delete_invoice_items", R"({"invoiceId":1})"), ok("null"));
  EXPECT_EQ(app.call("get_invoice_items", R"({"invoiceId":1})"), ok("[]"));
}

// Every element is read leniently: only an object carries values, and only
// keys of the right kind count.
TEST_F(Invoices, SavedLinesReadLeniently) {
  const struct {
    const char* items;
    const char* stored;  // description, quantity, rate, amount, time_entry_id
  } cases[] = {
      {R"([{"description":"Design","quantity":2.5,"unit_price":40,"other":1}])", "Design,2.5,40.0,100.0,null"},
      {R"([{"description":7,"quantity":"2","unit_price":40}])", ",0.0,40.0,0.0,null"},
      {R"([{"description":"a","time_entry_id":17}])", "a,0.0,0.0,0.0,17"},
      {R"([{"description":"a","time_entry_id":17.0}])", "a,0.0,0.0,0.0,null"},
      {R"([{"description":"a","time_entry_id":"17"}])", "a,0.0,0.0,0.0,null"},
      {R"([{"description":"a","time_entry_id":null}])", "a,0.0,0.0,0.0,null"},
      {R"([5])", ",0.0,0.0,0.0,null"},
      {R"(["Design"])", ",0.0,0.0,0.0,null"},
      {R"([])", ""},
  };
  for (const auto& c : cases) {
    save(R"([{"description":"old"},{"description":"older"}])");
    const test::Reply reply = save(c.items);
    ASSERT_TRUE(reply.ok) << c.items << ": " << reply.text;
    const Json ids = parse_json(reply.text);
    EXPECT_EQ(ids.size(), std::string(c.stored).empty() ? 0u : 1u) << c.items;
    const std::string expected = ids.empty() ? "" : n(ids[0].get<int64_t>()) + "," + c.stored;
    EXPECT_EQ(rows(app.db(), kLines), expected) << c.items;
  }
}

TEST_F(Invoices, SaveReplacesAllLinesOrNone) {
  EXPECT_EQ(save(R"([{"description":"a","quantity":1,"unit_price":1},{"description":"b"},{"description":"c"}])"),
            ok("[1,2,3]"));
  // A second save answers only its own ids, in the order of the items.
  EXPECT_EQ(save(R"([{"description":"c"},{"description":"d","time_entry_id":17}])"), ok("[4,5]"));
  EXPECT_EQ(rows(app.db(), kLines), "4,c,0.0,0.0,0.0,null;5,d,0.0,0.0,0.0,17");

  // An unknown time entry fails the whole save: the previous lines stay under their ids.
  const std::string before = snapshot(app.db());
  EXPECT_EQ(save(R"([{"description":"e"},{"description":"f","time_entry_id":404}])"),
            err("FOREIGN KEY constraint failed"));
  EXPECT_EQ(snapshot(app.db()), before);
  EXPECT_FALSE(app.db().in_transaction());

  // An invoice that does not exist: nothing to replace, and no line can name it.
  EXPECT_EQ(save("[]", 404), ok("[]"));
  EXPECT_EQ(save(R"([{"description":"x"}])", 404), err("FOREIGN KEY constraint failed"));
  EXPECT_EQ(snapshot(app.db()), before);

  // A line whose amount overflows is refused: no infinity is stored.
  EXPECT_EQ(save(R"([{"description":"e"},{"description":"huge","quantity":1e308,"unit_price":10}])"),
            err("Refused to store amount: infinity is not a finite number"));
  EXPECT_EQ(snapshot(app.db()), before);

  // A failure at the last step undoes the delete and the inserts before it.
  app.db().exec(
      "CREATE TRIGGER hold AFTER INSERT ON invoice_items WHEN NEW.description = 'last' "
      "BEGIN SELECT RAISE(ABORT, 'line is held'); END");
  EXPECT_EQ(save(R"([{"description":"e"},{"description":"last"}])"), err("line is held"));
  app.db().exec("DROP TRIGGER hold");
  EXPECT_EQ(snapshot(app.db()), before);
}

// Its payments, its lines and itself go; another invoice keeps everything.
TEST(InvoiceDelete, RemovesTheInvoiceWithItsLinesAndPayments) {
  test::App app;
  World w(app.db());
  EXPECT_EQ(app.call("delete_invoice", "{\"id\":" + n(w.invoice_a) + "}"), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT id FROM invoices"), n(w.invoice_b));
  EXPECT_EQ(rows(app.db(), "SELECT DISTINCT invoice_id FROM invoice_items"), n(w.invoice_b));
  EXPECT_EQ(rows(app.db(), "SELECT invoice_id FROM invoice_payments"), n(w.invoice_b));
  // Expenses billed earlier stay billed; nothing links them to the invoice.
  app.db().exec("UPDATE expenses SET invoiced = 1");
  const std::string before = snapshot(app.db());
  EXPECT_EQ(app.call("delete_invoice", R"({"id":404})"), ok("null"));
  EXPECT_EQ(snapshot(app.db()), before);
}

TEST(InvoiceDelete, RolledBackWholeWhenAStepFails) {
  test::expect_rolled_back_whole("delete_invoice", &World::invoice_a, {
      {"CREATE TRIGGER hold BEFORE DELETE ON invoice_items BEGIN SELECT RAISE(ABORT, 'lines are held'); END",
       "lines are held"},
      {"CREATE TRIGGER hold BEFORE DELETE ON invoices BEGIN SELECT RAISE(ABORT, 'invoice is held'); END",
       "invoice is held"},
  });
}

// The runner killed while it replaces 3 lines with 200,000: the reopened file is
// sound and holds the old lines or all the new ones, never a part.
TEST(InvoiceSaveKilled, LeavesTheOldLinesOrAllTheNewOnes) {
  constexpr int kNewLines = 200000;
  test::Runner runner;
  ASSERT_EQ(runner.call("create_client", R"({"client":{"name":"Acme"}})"), ok("1"));
  ASSERT_EQ(runner.call("create_invoice", R"({"invoice":{"client_id":1,"invoice_number":"A-1","date":"2025-03-01",)"
                                          R"("subtotal":0,"tax_rate":0,"tax_amount":0,"discount":0,"total":0,"status":"draft"}})"),
            ok("1"));
  ASSERT_EQ(runner.call("save_invoice_items_batch",
                        R"({"invoiceId":1,"items":[{"description":"a"},{"description":"b"},{"description":"c"}]})"),
            ok("[1,2,3]"));

  std::string request = R"(["save_invoice_items_batch",{"invoiceId":1,"items":[)";
  for (int i = 0; i < kNewLines; ++i) {
    if (i > 0) request += ',';
    request += R"({"description":"line )" + std::to_string(i) + R"(","quantity":1.5,"unit_price":40})";
  }
  request += "]}]";

  const std::filesystem::path journal = runner.data_dir() / "timetracker.db-journal";
  ASSERT_FALSE(std::filesystem::exists(journal));
  runner.send(request);
  // The rollback journal appears with the first change of the save.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(journal) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(std::filesystem::exists(journal)) << "the save never began writing";
  runner.kill();

  Database db = Database::open((runner.data_dir() / "timetracker.db").string());
  EXPECT_EQ(db.query_value<std::string>("PRAGMA integrity_check"), "ok");
  const std::string lines = rows(db, "SELECT COUNT(*), MIN(id), MAX(id) FROM invoice_items WHERE invoice_id = 1");
  EXPECT_TRUE(lines == "3,1,3" || lines == n(kNewLines) + ",4," + n(kNewLines + 3)) << lines;
  EXPECT_FALSE(db.in_transaction());
}

}  // namespace
}  // namespace hw
