// An invoice's status and its payments through the real dispatcher.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

const char* const kRefusal = R"(. Must be one of: ["draft", "sent", "paid", "overdue"])";

class Payments : public ::testing::Test {
 protected:
  void SetUp() override { insert(app.db(), "INSERT INTO clients (name) VALUES ('Acme')"); }

  // An invoice of client 1; answers its id.
  int64_t invoice(double total, const std::string& status = "draft", const char* due_date = nullptr) {
    return insert(app.db(),
                  "INSERT INTO invoices (client_id, invoice_number, date, due_date, total, status) "
                  "VALUES (1, 'N', '2025-04-01', ?1, ?2, ?3)",
                  due_date ? std::optional<std::string>(due_date) : std::nullopt, total, status);
  }

  // Adds a payment; answers its id, or -1 when refused.
  int64_t pay(int64_t invoice_id, const std::string& amount, const std::string& date = "2025-04-02") {
    const test::Reply reply = app.call("add_invoice_payment", R"({"payment":{"invoice_id":)" + n(invoice_id) +
                                                                  R"(,"amount":)" + amount + R"(,"date":")" + date + "\"}}");
    EXPECT_TRUE(reply.ok) << reply.text;
    return reply.ok ? std::stoll(reply.text) : -1;
  }

  test::Reply unpay(int64_t payment, int64_t invoice_id) {
    return app.call("delete_invoice_payment", "{\"id\":" + n(payment) + ",\"invoiceId\":" + n(invoice_id) + "}");
  }

  std::string status(int64_t invoice_id) {
    return rows(app.db(), "SELECT status FROM invoices WHERE id = " + n(invoice_id));
  }

  test::App app;
};

TEST_F(Payments, OnlyTheFourChosenStatusesAreAccepted) {
  const int64_t id = invoice(100);
  const std::string before = snapshot(app.db());
  for (const char* refused : {"Paid", "partial", "", "draft "}) {
    EXPECT_EQ(app.call("update_invoice_status", "{\"id\":" + n(id) + R"(,"status":")" + refused + "\"}"),
              err(std::string("Invalid status: ") + refused + kRefusal));
  }
  EXPECT_EQ(snapshot(app.db()), before);
  // "overdue" is taken as given, due or not; an unknown invoice changes nothing.
  EXPECT_EQ(app.call("update_invoice_status", "{\"id\":" + n(id) + R"(,"status":"overdue"})"), ok("null"));
  EXPECT_EQ(app.call("update_invoice_status", R"({"id":404,"status":"sent"})"), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT id, status FROM invoices"), n(id) + ",overdue");
}

TEST_F(Payments, OverdueOnlySentInvoicesPastTheirDueDate) {
  const int64_t late = invoice(100, "sent", "2025-05-09");
  const int64_t due_today = invoice(100, "sent", "2025-05-10");
  const int64_t no_due_date = invoice(100, "sent");
  const int64_t partial = invoice(100, "partial", "2025-05-01");
  const int64_t draft = invoice(100, "draft", "2025-05-01");
  EXPECT_EQ(app.call("check_overdue_invoices", R"({"today":"2025-05-10"})"), ok("1"));
  EXPECT_EQ(rows(app.db(), "SELECT id, status FROM invoices ORDER BY id"),
            n(late) + ",overdue;" + n(due_today) + ",sent;" + n(no_due_date) + ",sent;" + n(partial) + ",partial;" +
                n(draft) + ",draft");
  EXPECT_EQ(app.call("check_overdue_invoices", R"({"today":"2025-05-10"})"), ok("0"));
}

TEST_F(Payments, StatusFollowsThePaymentsBothWays) {
  const int64_t id = invoice(100, "draft");
  const int64_t forty = pay(id, "40", "2025-02-01");
  EXPECT_EQ(status(id), "partial");
  const int64_t sixty = pay(id, "60", "2025-01-05");
  EXPECT_EQ(status(id), "paid");
  // Listed by date, whatever the order of entry.
  EXPECT_EQ(app.call("get_invoice_payments", "{\"invoiceId\":" + n(id) + "}"),
            ok(R"([{"id":)" + n(sixty) + R"(,"invoice_id":)" + n(id) +
               R"(,"amount":60.0,"date":"2025-01-05","method":null,"notes":null},{"id":)" + n(forty) +
               R"(,"invoice_id":)" + n(id) + R"(,"amount":40.0,"date":"2025-02-01","method":null,"notes":null}])"));
  EXPECT_EQ(unpay(sixty, id), ok("null"));
  EXPECT_EQ(status(id), "partial");
  EXPECT_EQ(unpay(forty, id), ok("null"));
  EXPECT_EQ(status(id), "sent");
  EXPECT_EQ(app.call("get_invoice_payments", "{\"invoiceId\":" + n(id) + "}"), ok("[]"));

  // Method and notes are kept; the record's own id is not used.
  EXPECT_EQ(app.call("add_invoice_payment", R"({"payment":{"id":0,"invoice_id":)" + n(id) +
                                                R"(,"amount":-5,"date":"2025-03-01","method":"cash","notes":"n"}})"),
            ok(n(sixty + 1)));
  EXPECT_EQ(rows(app.db(), "SELECT id, amount, method, notes FROM invoice_payments"), n(sixty + 1) + ",-5.0,cash,n");
  EXPECT_EQ(status(id), "partial");
}

// Sums are compared with the total in whole cents, as both are shown: each
// rounded to two decimals, halves away from zero.
TEST_F(Payments, SumComparedInCents) {
  const struct {
    double total;
    std::vector<const char*> amounts;
    const char* after_paying;
    const char* after_deleting_last;  // the last payment deleted, the others kept
  } cases[] = {
      // 1 x 1,234.56 with 13 % tax, shown $1,395.05: paid by the shown total.
      {1395.0528, {"1395.05"}, "paid", "sent"},
      {1395.0528, {"1395.04"}, "partial", "sent"},
      {1395.0528, {"1000", "395.05"}, "paid", "partial"},
      // 500 + 64.07 adds up to 564.0699999999999, which shows as $564.07.
      {564.07, {"500", "64.07"}, "paid", "partial"},
      {100, {"50", "49.999"}, "paid", "partial"},
      {100, {"50", "49.994"}, "partial", "partial"},
      {100, {"100.0000001"}, "paid", "sent"},
      // 0.015 shows as $0.02, however the float lies.
      {0.02, {"0.015"}, "paid", "sent"},
      // Under half a cent is nothing paid.
      {100, {"0"}, "partial", "sent"},
      {100, {"0.004"}, "partial", "sent"},
      {0, {"0"}, "paid", "paid"},
      {0, {"25"}, "paid", "paid"},
      {0.004, {"0"}, "paid", "paid"},
      {-10, {"-10.001"}, "paid", "paid"},
  };
  for (const auto& c : cases) {
    const int64_t id = invoice(c.total, "overdue");
    std::vector<int64_t> payments;
    for (const char* amount : c.amounts) payments.push_back(pay(id, amount));
    EXPECT_EQ(status(id), c.after_paying) << c.total << " " << c.amounts.back();
    EXPECT_EQ(unpay(payments.back(), id), ok("null"));
    EXPECT_EQ(status(id), c.after_deleting_last) << c.total << " " << c.amounts.back();
  }
  // The stored figures stay as written.
  EXPECT_EQ(rows(app.db(), "SELECT total FROM invoices WHERE id = 1"), "1395.0528");
  EXPECT_EQ(rows(app.db(), "SELECT amount FROM invoice_payments WHERE invoice_id = 3 ORDER BY id"), "1000.0");
}

TEST_F(Payments, RefusedPaymentsChangeNothing) {
  const int64_t a = invoice(100, "draft");
  const int64_t b = invoice(100, "sent");
  const int64_t paid_on_b = pay(b, "30");
  const std::string before = snapshot(app.db());

  EXPECT_EQ(app.call("add_invoice_payment", R"({"payment":{"invoice_id":404,"amount":1,"date":"2025-04-02"}})"),
            err("FOREIGN KEY constraint failed"));
  // A payment is deleted only through its own invoice, and when none was
  // deleted no status is recomputed: B keeps its payment and its status, A
  // stays a draft, and an invoice that does not exist changes nothing.
  for (int64_t other : {a, int64_t{404}}) EXPECT_EQ(unpay(paid_on_b, other), ok("null"));
  EXPECT_EQ(snapshot(app.db()), before);
  EXPECT_EQ(status(a), "draft");
  EXPECT_FALSE(app.db().in_transaction());
}

// A step of a payment command that fails leaves the invoice, its lines, its
// payments and its status as they were, and no transaction open.
TEST(PaymentFailures, RolledBackWhole) {
  const struct {
    const char* command;
    const char* args;  // {a}: invoice A; {p}: A's payment
    const char* sql;
    const char* error;
  } cases[] = {
      {"add_invoice_payment", R"({"payment":{"invoice_id":{a},"amount":140,"date":"2025-01-01"}})",
       "CREATE TRIGGER hold BEFORE UPDATE OF status ON invoices BEGIN SELECT RAISE(ABORT, 'status is held'); END",
       "status is held"},
      {"add_invoice_payment", R"({"payment":{"invoice_id":{a},"amount":140,"date":"2025-01-01"}})",
       "UPDATE invoices SET total = NULL", "Invalid column type Null at index: 0, name: total"},
      {"delete_invoice_payment", R"({"id":{p},"invoiceId":{a}})",
       "CREATE TRIGGER hold BEFORE UPDATE OF status ON invoices BEGIN SELECT RAISE(ABORT, 'status is held'); END",
       "status is held"},
      {"delete_invoice_payment", R"({"id":{p},"invoiceId":{a}})", "UPDATE invoices SET total = 'x'",
       "Invalid column type Text at index: 0, name: total"},
  };
  for (const auto& c : cases) {
    test::App app;
    World w(app.db());
    app.db().exec("UPDATE invoices SET status = 'overdue'");
    app.db().exec(c.sql);
    std::string args = c.args;
    const std::pair<std::string, int64_t> ids[] = {
        {"{a}", w.invoice_a},
        {"{p}", app.db().query_value<int64_t>("SELECT id FROM invoice_payments WHERE invoice_id = ?1", w.invoice_a)}};
    for (const auto& [name, id] : ids) {
      if (auto at = args.find(name); at != std::string::npos) args.replace(at, name.size(), n(id));
    }
    const std::string before = snapshot(app.db());
    EXPECT_EQ(app.call(c.command, args), err(c.error)) << c.command << " " << c.sql;
    EXPECT_EQ(snapshot(app.db()), before) << c.command << " " << c.sql;
    EXPECT_FALSE(app.db().in_transaction()) << c.command << " " << c.sql;
  }
}

}  // namespace
}  // namespace hw
