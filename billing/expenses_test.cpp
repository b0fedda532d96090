// Expenses through the real dispatcher.
#include <gtest/gtest.h>

#include "tests/test_support.h"
#include "model/json.h"
#include "billing/expenses.h"

namespace hw {
namespace {

using test::err;
using test::insert;
using test::n;
using test::ok;
using test::rows;

// Client A owns project PA, client B project PB; PN has no client.
class Expenses : public ::testing::Test {
 protected:
  void SetUp() override {
    client_a = insert(app.db(), "INSERT INTO clients (name) VALUES ('A')");
    client_b = insert(app.db(), "INSERT INTO clients (name) VALUES ('B')");
    const char* project = "INSERT INTO projects (client_id, name) VALUES (?1, ?2)";
    pa = insert(app.db(), project, client_a, "PA");
    pb = insert(app.db(), project, client_b, "PB");
    pn = insert(app.db(), project, std::nullopt, "PN");
  }

  // An expense on `project` dated `date`; `fields` (each after a comma) are added to the record.
  int64_t expense(int64_t project, const std::string& date, const std::string& fields = "") {
    return std::stoll(app.ok_call("create_expense", R"({"expense":{"project_id":)" + n(project) +
                                                        R"(,"category":"travel","amount":10,"date":")" + date + "\"" +
                                                        fields + "}}"));
  }

  // The ids of a list answer, in its order.
  std::string ids(const std::string& command, const std::string& args) {
    test::Reply reply = app.call(command, args);
    if (!reply.ok) return reply.text;
    std::string text;
    for (const Json& e : parse_json(reply.text)) text += (text.empty() ? "" : ",") + std::to_string(e.at("id").get<int64_t>());
    return text;
  }

  test::App app;
  int64_t client_a = 0, client_b = 0, pa = 0, pb = 0, pn = 0;
};

TEST_F(Expenses, KeptWithEveryKey) {
  app.windows.chosen_to_read = {"/r/taxi.png"};
  EXPECT_EQ(expense(pa, "2025-03-02"), 1);
  EXPECT_EQ(expense(pb, "2025-03-05",
                    R"(,"id":99,"client_id":2,"description":"Taxi","amount":12.5,"receipt_path":"/r/taxi.png","invoiced":1)"),
            2);
  EXPECT_EQ(app.call("get_expenses"),
            ok(R"([{"id":2,"project_id":2,"client_id":2,"category":"travel","description":"Taxi","amount":12.5,)"
               R"("date":"2025-03-05","receipt_path":"/r/taxi.png","invoiced":1},)"
               R"({"id":1,"project_id":1,"client_id":null,"category":"travel","description":null,"amount":10.0,)"
               R"("date":"2025-03-02","receipt_path":null,"invoiced":0}])"));

  // An update overwrites all eight columns, absent ones with NULL, an absent `invoiced` with 0
  // (still to be billed, as on creation); an update without an id or with an unknown one, and a
  // delete of an unknown id, change nothing.
  const std::string record = R"("project_id":1,"category":"meals","amount":3,"date":"2025-03-03")";
  EXPECT_EQ(app.call("update_expense", R"({"expense":{"id":2,)" + record + "}}"), ok("null"));
  EXPECT_EQ(app.call("update_expense", R"({"expense":{)" + record + "}}"), ok("null"));
  EXPECT_EQ(app.call("update_expense", R"({"expense":{"id":7,)" + record + "}}"), ok("null"));
  EXPECT_EQ(app.call("delete_expense", R"({"id":7})"), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT id, project_id, client_id, category, description, amount, date, receipt_path, "
                           "invoiced FROM expenses ORDER BY id"),
            "1,1,null,travel,null,10.0,2025-03-02,null,0;2,1,null,meals,null,3.0,2025-03-03,null,0");
  EXPECT_EQ(app.call("get_uninvoiced_expenses"), ok(R"([{"id":2,"project_id":1,"client_id":null,"category":"meals",)"
                                                    R"("description":null,"amount":3.0,"date":"2025-03-03",)"
                                                    R"("receipt_path":null,"invoiced":0},)"
                                                    R"({"id":1,"project_id":1,"client_id":null,"category":"travel",)"
                                                    R"("description":null,"amount":10.0,"date":"2025-03-02",)"
                                                    R"("receipt_path":null,"invoiced":0}])"));

  // A project or client that does not exist is refused.
  EXPECT_EQ(app.call("create_expense", R"({"expense":{"project_id":404,"category":"x","amount":1,"date":"d"}})"),
            err("FOREIGN KEY constraint failed"));
  EXPECT_EQ(app.call("update_expense", R"({"expense":{"id":1,"client_id":404,)" + record + "}}"),
            err("FOREIGN KEY constraint failed"));

  EXPECT_EQ(app.call("delete_expense", R"({"id":1})"), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT id FROM expenses"), "2");
}

// A project filter when given; a date range only when both dates are, inclusive, as texts.
TEST_F(Expenses, ListedByProjectAndByARangeOfBothDates) {
  const int64_t feb28 = expense(pa, "2025-02-28"), mar01 = expense(pb, "2025-03-01"), mar15 = expense(pa, "2025-03-15"),
                mar31 = expense(pa, "2025-03-31"), apr01 = expense(pb, "2025-04-01");
  auto list = [&](std::initializer_list<int64_t> expected) {
    std::string text;
    for (int64_t id : expected) text += (text.empty() ? "" : ",") + n(id);
    return text;
  };
  const std::pair<std::string, std::string> cases[] = {
      {"{}", list({apr01, mar31, mar15, mar01, feb28})},
      {R"({"projectId":1})", list({mar31, mar15, feb28})},
      {R"({"startDate":"2025-03-01","endDate":"2025-03-31"})", list({mar31, mar15, mar01})},
      {R"({"projectId":1,"startDate":"2025-03-01","endDate":"2025-03-31"})", list({mar31, mar15})},
      {R"({"startDate":"2025-03-01"})", list({apr01, mar31, mar15, mar01, feb28})},
      {R"({"projectId":2,"endDate":"2025-03-01"})", list({apr01, mar01})},
      {R"({"projectId":null,"startDate":null,"endDate":"2025-03-01"})", list({apr01, mar31, mar15, mar01, feb28})},
      {R"({"projectId":404})", ""},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(ids("get_expenses", args), expected) << args;
}

// An expense counts for the client that owns its project now, whatever client it names itself.
TEST_F(Expenses, UninvoicedByProjectOrByTheProjectsClient) {
  const std::string b = R"(,"client_id":)" + n(client_b);
  const int64_t pa_naming_b = expense(pa, "2025-03-01", b);
  const int64_t pb_naming_a = expense(pb, "2025-03-02", R"(,"client_id":)" + n(client_a));
  expense(pa, "2025-03-03", R"(,"invoiced":1)");
  // An update without `invoiced` stores 0, as a new expense has it: offered.
  const int64_t pa_updated = expense(pa, "2025-03-04", R"(,"invoiced":1)");
  app.ok_call("update_expense", R"({"expense":{"id":)" + n(pa_updated) + R"(,"project_id":)" + n(pa) +
                                    R"(,"category":"travel","amount":1,"date":"2025-03-04"}})");
  // A NULL that an earlier version stored is never offered.
  const int64_t pa_null = expense(pa, "2025-03-06");
  app.db().execute("UPDATE expenses SET invoiced = NULL WHERE id = ?1", pa_null);
  const int64_t no_client = expense(pn, "2025-03-05");

  const std::pair<std::string, std::string> cases[] = {
      {R"({"clientId":1})", n(pa_updated) + "," + n(pa_naming_b)},
      {R"({"clientId":2})", n(pb_naming_a)},
      {R"({"projectId":1,"clientId":2})", n(pa_updated) + "," + n(pa_naming_b)},
      {R"({"projectId":2})", n(pb_naming_a)},
      {"{}", n(no_client) + "," + n(pa_updated) + "," + n(pb_naming_a) + "," + n(pa_naming_b)},
      {R"({"clientId":404})", ""},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(ids("get_uninvoiced_expenses", args), expected) << args;

  app.db().execute("UPDATE projects SET client_id = ?1 WHERE id = ?2", client_b, pa);
  EXPECT_EQ(ids("get_uninvoiced_expenses", R"({"clientId":2})"),
            n(pa_updated) + "," + n(pb_naming_a) + "," + n(pa_naming_b));
  EXPECT_EQ(ids("get_uninvoiced_expenses", R"({"clientId":1})"), "");
}

TEST_F(Expenses, MarkedInvoicedAllOrNone) {
  const int64_t a = expense(pa, "2025-03-01"), b = expense(pa, "2025-03-02"), c = expense(pb, "2025-03-03");
  const char* invoiced = "SELECT invoiced FROM expenses ORDER BY id";

  EXPECT_EQ(app.call("mark_expenses_invoiced", R"({"ids":[]})"), ok("null"));
  EXPECT_EQ(rows(app.db(), invoiced), "0;0;0");

  // A failure on the third id leaves the first two unmarked.
  app.db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON expenses WHEN NEW.id = " + n(c) +
                " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_EQ(app.call("mark_expenses_invoiced", "{\"ids\":[" + n(a) + "," + n(b) + "," + n(c) + "]}"), err("refused"));
  EXPECT_EQ(rows(app.db(), invoiced), "0;0;0");
  EXPECT_FALSE(app.db().in_transaction());
  app.db().exec("DROP TRIGGER refuse");

  // An id that no expense has is passed over.
  EXPECT_EQ(app.call("mark_expenses_invoiced", "{\"ids\":[" + n(c) + ",404," + n(a) + "]}"), ok("null"));
  EXPECT_EQ(rows(app.db(), invoiced), "1;0;1");
  EXPECT_EQ(ids("get_uninvoiced_expenses", "{}"), n(b));
}

// An invoice bills only its own client's expenses; once it is deleted (alone,
// or with its client while the expense's project has moved to another
// client) what it billed can be billed again.
TEST_F(Expenses, BilledOnlyByTheirClientsInvoiceAndFreedWhenItGoes) {
  const auto invoice = [&](int64_t client, const std::string& number) {
    return std::stoll(app.ok_call("create_invoice", R"({"invoice":{"client_id":)" + n(client) + R"(,"invoice_number":")" +
                                                        number + R"(","date":"2025-03-10","subtotal":40,"tax_rate":0,)"
                                                        R"("tax_amount":0,"discount":0,"total":40,"status":"draft"}})"));
  };
  const auto mark = [&](int64_t expense_id, int64_t invoice_id) {
    return app.call("mark_expenses_invoiced", "{\"ids\":[" + n(expense_id) + "],\"invoiceId\":" + n(invoice_id) + "}");
  };
  const auto uninvoiced = [&](int64_t client) { return ids("get_uninvoiced_expenses", "{\"clientId\":" + n(client) + "}"); };

  const int64_t fare = expense(pa, "2025-03-01", R"(,"client_id":)" + n(client_a));
  const int64_t inv_b = invoice(client_b, "B-1");
  EXPECT_EQ(mark(fare, inv_b), err("Expense " + n(fare) + " is of another client than invoice " + n(inv_b) +
                                   "; nothing was marked invoiced"));
  EXPECT_EQ(mark(fare, 404), err("Invoice 404 not found"));
  EXPECT_EQ(uninvoiced(client_a), n(fare));

  // Billed on A's invoice, then freed by the invoice's delete, or by A's delete
  // after the project moved to B; each time it is offered again to its
  // project's client and billed again.
  struct Case {
    const char* command;
    bool project_moves;
  };
  const Case cases[] = {{"delete_invoice", false}, {"delete_client", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const int64_t billing = invoice(client_a, std::string("A-") + c.command);
    EXPECT_EQ(mark(fare, billing), ok("null"));
    EXPECT_EQ(uninvoiced(client_a), "");
    int64_t owner = client_a;
    if (c.project_moves) {
      app.db().execute("UPDATE projects SET client_id = ?1 WHERE id = ?2", client_b, pa);
      owner = client_b;
    }
    EXPECT_EQ(app.call(c.command, "{\"id\":" + n(c.project_moves ? client_a : billing) + "}"), ok("null"));
    EXPECT_EQ(rows(app.db(), "SELECT invoiced, invoice_id FROM expenses WHERE id = " + n(fare)), "0,null");
    EXPECT_EQ(uninvoiced(owner), n(fare));
    EXPECT_EQ(mark(fare, invoice(owner, std::string("again-") + c.command)), ok("null"));
    EXPECT_EQ(uninvoiced(owner), "");
    app.db().execute("UPDATE expenses SET invoiced = 0, invoice_id = NULL WHERE id = ?1", fare);
  }
}

// The receipt viewer shows only paths stored as a receipt, matched exactly.
TEST_F(Expenses, OnlyStoredReceiptsAreShown) {
  app.windows.chosen_to_read = {"/home/u/receipts/taxi.png"};
  expense(pa, "2025-03-01", R"(,"receipt_path":"/home/u/receipts/taxi.png")");
  expense(pa, "2025-03-02");
  for (const auto& [path, shown] : std::vector<std::pair<std::string, bool>>{
           {"/home/u/receipts/taxi.png", true},
           {"/home/u/receipts/taxi.PNG", false},
           {"/home/u/receipts/../receipts/taxi.png", false},
           {"/home/u/receipts/taxi.png/", false},
           {(app.data_dir() / "timetracker.db").string(), false},
           {"", false},
       }) {
    EXPECT_EQ(billing::is_stored_receipt(app.db(), path), shown) << path;
  }
}

// A receipt path is stored only when the user chose that file in an open
// dialog during this run, or when the expense keeps the path it holds; a
// refused write changes nothing.
TEST_F(Expenses, AReceiptIsAFileChosenInTheOpenDialogOrTheOneKept) {
  const std::string chosen = "/home/u/receipts/taxi.png";
  app.windows.chosen_to_read = {chosen};
  const int64_t with = expense(pa, "2025-03-01", R"(,"receipt_path":")" + chosen + "\"");
  const int64_t without = expense(pa, "2025-03-02");
  app.windows.chosen_to_read.clear();  // a later run: nothing chosen yet
  const auto record = [&](int64_t id, const std::string& receipt) {
    return R"({"expense":{)" + (id ? R"("id":)" + n(id) + "," : std::string()) +
           R"("project_id":)" + n(pa) + R"(,"category":"meals","amount":5,"date":"2025-03-04")" +
           (receipt.empty() ? "" : R"(,"receipt_path":")" + receipt + "\"") + "}}";
  };
  const auto refusal = [](const std::string& path) {
    return err("Not allowed to attach " + path + ": a receipt is a file chosen in the open dialog");
  };
  const struct {
    std::string what, command, args;
    test::Reply answer;
  } cases[] = {
      {"a new expense with a path never chosen", "create_expense", record(0, "/etc/passwd"), refusal("/etc/passwd")},
      {"a new expense naming another's receipt", "create_expense", record(0, chosen), refusal(chosen)},
      {"an edit to a path never chosen", "update_expense", record(with, "/etc/passwd"), refusal("/etc/passwd")},
      {"an edit giving another expense's receipt", "update_expense", record(without, chosen), refusal(chosen)},
      {"an edit of no stored expense", "update_expense", record(0, chosen), refusal(chosen)},
      {"an edit of an id no expense has", "update_expense", record(99, chosen), refusal(chosen)},
  };
  const std::string before = test::snapshot(app.db());
  for (const auto& c : cases) {
    EXPECT_EQ(app.call(c.command, c.args), c.answer) << c.what;
    EXPECT_EQ(test::snapshot(app.db()), before) << c.what;
  }

  // An edit that keeps the stored path is accepted, and so is one without a receipt.
  EXPECT_EQ(app.call("update_expense", record(with, chosen)), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT category, receipt_path FROM expenses WHERE id = " + n(with)), "meals," + chosen);
  EXPECT_EQ(app.call("update_expense", record(with, "")), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT receipt_path FROM expenses WHERE id = " + n(with)), "null");
  // Chosen in this run's open dialog, a file is a receipt of any expense.
  app.windows.chosen_to_read = {"/home/u/bill.pdf"};
  EXPECT_EQ(app.call("update_expense", record(without, "/home/u/bill.pdf")), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT receipt_path FROM expenses WHERE id = " + n(without)), "/home/u/bill.pdf");
}

}  // namespace
}  // namespace hw
