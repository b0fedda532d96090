// Invoice money in the unit of its currency, through the recurring generator
// and the item writer, and the rounding rule itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "billing/money.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::n;
using test::rows;

TEST(Money, RoundsHalvesAwayFromZeroWhateverTheFloatHolds) {
  const struct {
    double value;
    int digits;
    double rounded;
  } cases[] = {
      {151.14499999999998, 2, 151.15},  // 140.60 + 10.545 as the float adds it
      {1.48 * 95 * 7.5 / 100, 2, 10.55},
      {0.25 * 87.50, 2, 21.88},
      {0.25 * 1234.50, 2, 308.63},
      {-21.875, 2, -21.88},
      {1.005, 2, 1.01},
      {2.675, 2, 2.68},
      {0.015, 2, 0.02},
      {0.0049, 2, 0},
      {-0.004, 2, 0},
      {999.5, 0, 1000},
      {-0.5, 0, -1},
      {18.5175, 3, 18.518},
      {10.00025, 3, 10.0},
      {352.39000000000004, 2, 352.39},
      {1e20, 2, 1e20},
      {123456789012.345, 2, 123456789012.35},
  };
  for (const auto& c : cases) {
    const double got = billing::round_decimal(c.value, c.digits);
    EXPECT_EQ(got, c.rounded) << c.value << " to " << c.digits;
    EXPECT_FALSE(std::signbit(got) && got == 0) << c.value;
  }
  EXPECT_EQ(billing::currency_digits("JPY"), 0);
  EXPECT_EQ(billing::currency_digits("KWD"), 3);
  EXPECT_EQ(billing::currency_digits("EUR"), 2);
  EXPECT_EQ(billing::currency_digits("XYZ"), 2);
  EXPECT_EQ(billing::currency_digits("jpy"), 0);
  EXPECT_EQ(billing::currency_digits("Kwd"), 3);
}

// One invoice's lines and terms, and every figure stored for it.
struct Case {
  const char* currency;
  const char* lines;  // LineItemInput objects
  double tax_rate, discount;
  const char* amounts;  // the lines' stored amounts
  const char* invoice;  // subtotal, tax_amount, discount, total as stored
};

const Case kCases[] = {
    {"EUR",
     R"({"description":"A","quantity":0.25,"unit_price":87.5},{"description":"B","quantity":0.25,"unit_price":1234.5},)"
     R"({"description":"C","quantity":0.25,"unit_price":87.5})",
     7.5, 10.5, "21.88;308.63;21.88", "352.39,26.43,10.5,368.32"},
    {"USD", R"({"description":"A","quantity":1.48,"unit_price":95})", 7.5, 0, "140.6", "140.6,10.55,0.0,151.15"},
    {"JPY", R"({"description":"A","quantity":2.5,"unit_price":1234},{"description":"B","quantity":0.5,"unit_price":1999})",
     8, 85.4, "3085.0;1000.0", "4085.0,327.0,85.0,4327.0"},
    {"KWD",
     R"({"description":"A","quantity":1.5,"unit_price":12.345},{"description":"B","quantity":0.25,"unit_price":40.001})",
     5, 0.5, "18.518;10.0", "28.518,1.426,0.5,29.444"},
    // The tax is reckoned on the subtotal, not line by line (1.01 + 1.01).
    {"EUR", R"({"description":"A","quantity":1,"unit_price":10.05},{"description":"B","quantity":1,"unit_price":10.05})",
     10, 0, "10.05;10.05", "20.1,2.01,0.0,22.11"},
    // A code in lower case is the same currency.
    {"jpy", R"({"description":"A","quantity":2.5,"unit_price":1234.5})", 0, 0, "3086.0", "3086.0,0.0,0.0,3086.0"},
    // A credit line rounds away from zero too.
    {"EUR", R"({"description":"A","quantity":1,"unit_price":100},{"description":"B","quantity":-0.25,"unit_price":87.5})",
     19, 0, "100.0;-21.88", "78.12,14.84,0.0,92.96"},
};

class MoneyOfInvoices : public ::testing::Test {
 protected:
  void SetUp() override { app.ok_call("create_client", R"({"client":{"name":"Acme"}})"); }
  void currency(const char* code) {
    app.ok_call("update_settings", std::string(R"({"key":"currency","value":")") + code + "\"}");
  }
  std::string amounts(int64_t invoice) {
    return rows(app.db(), "SELECT amount FROM invoice_items WHERE invoice_id = " + n(invoice) + " ORDER BY id");
  }
  test::App app;
};

TEST_F(MoneyOfInvoices, GeneratorAndItemWriterStoreWhatIsPrinted) {
  int written_count = 0;
  for (const Case& c : kCases) {
    currency(c.currency);
    const std::string lines = std::string("[") + c.lines + "]";
    app.ok_call("create_recurring_invoice",
                R"({"invoice":{"client_id":1,"line_items_json":)" + Json(lines).dump() +
                    ",\"tax_rate\":" + Json(c.tax_rate).dump() + ",\"discount\":" + Json(c.discount).dump() +
                    R"(,"recurrence_rule":"monthly","next_due_date":"2025-03-01"}})");
    const std::string made = app.ok_call("check_recurring_invoices", R"({"today":"2025-03-01"})");
    const int64_t generated = Json::parse(made).at(0).get<int64_t>();
    app.db().exec("DELETE FROM recurring_invoices");
    EXPECT_EQ(rows(app.db(), "SELECT subtotal, tax_amount, discount, total FROM invoices WHERE id = " + n(generated)),
              c.invoice)
        << c.currency << " " << c.lines;
    EXPECT_EQ(amounts(generated), c.amounts) << c.currency << " " << c.lines;

    // The item writer stores the same amounts for the same lines.
    Json written_invoice = Json::parse(
        R"({"client_id":1,"date":"2025-03-01","subtotal":0,"tax_rate":0,"tax_amount":0,"discount":0,"total":0,)"
        R"("status":"draft"})");
    written_invoice["invoice_number"] = "W-" + std::to_string(++written_count);
    const int64_t written =
        std::stoll(app.ok_call("create_invoice", Json{{"invoice", written_invoice}}.dump()));
    app.ok_call("save_invoice_items_batch", R"({"invoiceId":)" + n(written) + ",\"items\":" + lines + "}");
    EXPECT_EQ(amounts(written), c.amounts) << c.currency << " " << c.lines;
  }
}

// Payments reach a total in the unit it is shown in: whole yen.
TEST_F(MoneyOfInvoices, PaymentsAreComparedInTheCurrencysUnit) {
  currency("JPY");
  const struct {
    const char* amount;
    const char* status;
  } cases[] = {{"4326.5", "paid"}, {"4326.4", "partial"}};
  for (const auto& c : cases) {
    Json invoice = Json::parse(R"({"client_id":1,"date":"2025-03-01","subtotal":4327,"tax_rate":0,"tax_amount":0,)"
                               R"("discount":0,"total":4327,"status":"sent"})");
    invoice["invoice_number"] = std::string("Y-") + c.amount;
    const std::string id = app.ok_call("create_invoice", Json{{"invoice", invoice}}.dump());
    app.ok_call("add_invoice_payment",
                R"({"payment":{"id":0,"invoice_id":)" + id + R"(,"amount":)" + c.amount + R"(,"date":"2025-03-02"}})");
    EXPECT_EQ(rows(app.db(), "SELECT status FROM invoices WHERE id = " + id), c.status) << c.amount;
  }
}

}  // namespace
}  // namespace hw
