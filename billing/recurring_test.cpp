// Invoice schedules and the generator through the real dispatcher.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "core/dispatch.h"
#include "core/startup.h"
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

class Recurring : public ::testing::Test {
 protected:
  void SetUp() override { client = std::stoll(app.ok_call("create_client", R"({"client":{"name":"Acme"}})")); }

  // A schedule of `client` with no lines, tax or discount; `fields` (each after a
  // comma) are added to the record, a repeated key replacing the default.
  int64_t schedule(const std::string& rule, const std::string& due, const std::string& fields = "") {
    return std::stoll(app.ok_call(
        "create_recurring_invoice", R"({"invoice":{"client_id":)" + n(client) +
                                        R"(,"line_items_json":"[]","tax_rate":0,"discount":0,"recurrence_rule":")" +
                                        rule + R"(","next_due_date":")" + due + "\"" + fields + "}}"));
  }
  test::Reply check(const std::string& today) { return app.call("check_recurring_invoices", R"({"today":")" + today + "\"}"); }
  std::string due_date(int64_t id) { return rows(app.db(), "SELECT next_due_date FROM recurring_invoices WHERE id = " + n(id)); }

  test::App app;
  int64_t client = 0;
};

TEST_F(Recurring, SchedulesAreKeptWithEveryColumn) {
  EXPECT_EQ(schedule("monthly", "2025-03-01", R"(,"id":77,"template_id":"bold","notes":"n","tax_rate":20)"), 1);
  EXPECT_EQ(schedule("weekly", "2025-02-01", R"(,"enabled":0)"), 2);
  EXPECT_EQ(app.call("get_recurring_invoices"),
            ok(R"([{"id":2,"client_id":1,"template_id":null,"line_items_json":"[]","tax_rate":0.0,"discount":0.0,)"
               R"("notes":null,"recurrence_rule":"weekly","next_due_date":"2025-02-01","enabled":0},)"
               R"({"id":1,"client_id":1,"template_id":"bold","line_items_json":"[]","tax_rate":20.0,"discount":0.0,)"
               R"("notes":"n","recurrence_rule":"monthly","next_due_date":"2025-03-01","enabled":1}])"));

  // An update without `enabled` stores 1, as a create does; one without an id or with an unknown
  // one changes nothing.
  const std::string record = R"("line_items_json":"[{}]","tax_rate":5,"discount":2.5,"recurrence_rule":"yearly",)"
                             R"("next_due_date":"2026-01-01")";
  EXPECT_EQ(app.call("update_recurring_invoice", R"({"invoice":{"id":1,"client_id":1,)" + record + "}}"), ok("null"));
  EXPECT_EQ(app.call("update_recurring_invoice", R"({"invoice":{"client_id":1,"enabled":1,)" + record + "}}"),
            ok("null"));
  EXPECT_EQ(app.call("update_recurring_invoice", R"({"invoice":{"id":9,"client_id":1,"enabled":1,)" + record + "}}"),
            ok("null"));
  const char* columns = "SELECT id, client_id, template_id, line_items_json, tax_rate, discount, notes, "
                        "recurrence_rule, next_due_date, enabled FROM recurring_invoices ORDER BY id";
  EXPECT_EQ(rows(app.db(), columns),
            "1,1,null,[{}],5.0,2.5,null,yearly,2026-01-01,1;2,1,null,[],0.0,0.0,null,weekly,2025-02-01,0");

  EXPECT_EQ(app.call("create_recurring_invoice", R"({"invoice":{"client_id":404,)" + record + "}}"),
            err("FOREIGN KEY constraint failed"));
  EXPECT_EQ(app.call("update_recurring_invoice", R"({"invoice":{"id":2,"client_id":404,)" + record + "}}"),
            err("FOREIGN KEY constraint failed"));

  EXPECT_EQ(app.call("delete_recurring_invoice", R"({"id":1})"), ok("null"));
  EXPECT_EQ(app.call("delete_recurring_invoice", R"({"id":1})"), ok("null"));
  EXPECT_EQ(rows(app.db(), "SELECT id FROM recurring_invoices"), "2");
}

TEST_F(Recurring, DueSchedulesNumberedInOneCallThenNothingMore) {
  const int64_t retainer =
      schedule("monthly", "2025-05-10",
               R"(,"template_id":"dark","notes":"Retainer for May","tax_rate":10,"discount":50,)"
               R"("line_items_json":"[{\"description\":\"Retainer\",\"quantity\":2,\"unit_price\":500}]")");
  const int64_t weekly = schedule("weekly", "2025-05-04");
  schedule("weekly", "2025-05-11");  // not due yet
  EXPECT_EQ(check("2025-05-03"), ok("[]"));
  EXPECT_EQ(check("2025-05-10"), ok("[1,2]"));
  EXPECT_EQ(check("2025-05-10"), ok("[]"));
  EXPECT_EQ(rows(app.db(), "SELECT id, client_id, invoice_number, date, due_date, subtotal, tax_rate, tax_amount, "
                           "discount, total, notes, status, template_id FROM invoices ORDER BY id"),
            "1,1,INV-0001,2025-05-10,2025-05-10,1000.0,10.0,100.0,50.0,1050.0,Retainer for May,draft,dark;"
            "2,1,INV-0002,2025-05-04,2025-05-04,0.0,0.0,0.0,0.0,0.0,null,draft,null");
  EXPECT_EQ(rows(app.db(), "SELECT invoice_id, description, quantity, rate, amount, time_entry_id FROM invoice_items"),
            "1,Retainer,2.0,500.0,1000.0,null");
  EXPECT_EQ(due_date(retainer), "2025-06-10");
  EXPECT_EQ(due_date(weekly), "2025-05-11");
}

// One check makes every invoice a schedule has missed up to today, each dated
// its own due date. Month steps keep the chosen day, or fall on a shorter
// month's last day; the rule is compared exactly.
TEST_F(Recurring, MissedInvoicesAreMadeInOneCheckOnTheirOwnDueDates) {
  struct Case {
    const char* rule;
    const char* from;
    const char* today;
    const char* dates;  // the invoices' dates, oldest first
    const char* next;
  };
  const Case cases[] = {
      {"monthly", "2025-01-28", "2025-12-31",
       "2025-01-28;2025-02-28;2025-03-28;2025-04-28;2025-05-28;2025-06-28;2025-07-28;2025-08-28;2025-09-28;"
       "2025-10-28;2025-11-28;2025-12-28", "2026-01-28"},
      {"monthly", "2025-01-29", "2025-12-31",
       "2025-01-29;2025-02-28;2025-03-29;2025-04-29;2025-05-29;2025-06-29;2025-07-29;2025-08-29;2025-09-29;"
       "2025-10-29;2025-11-29;2025-12-29", "2026-01-29"},
      {"monthly", "2025-01-30", "2025-12-31",
       "2025-01-30;2025-02-28;2025-03-30;2025-04-30;2025-05-30;2025-06-30;2025-07-30;2025-08-30;2025-09-30;"
       "2025-10-30;2025-11-30;2025-12-30", "2026-01-30"},
      {"monthly", "2025-01-31", "2025-12-31",
       "2025-01-31;2025-02-28;2025-03-31;2025-04-30;2025-05-31;2025-06-30;2025-07-31;2025-08-31;2025-09-30;"
       "2025-10-31;2025-11-30;2025-12-31", "2026-01-31"},
      {"monthly", "2024-01-31", "2024-03-30", "2024-01-31;2024-02-29", "2024-03-31"},
      {"monthly", "2025-10-31", "2025-12-01", "2025-10-31;2025-11-30", "2025-12-31"},
      {"Monthly", "2025-04-15", "2025-05-15", "2025-04-15;2025-05-15", "2025-06-15"},
      {"daily", "2025-04-15", "2025-04-15", "2025-04-15", "2025-05-15"},
      {"quarterly", "2025-11-30", "2026-06-01", "2025-11-30;2026-02-28;2026-05-30", "2026-08-30"},
      {"yearly", "2024-02-29", "2028-03-01", "2024-02-29;2025-02-28;2026-02-28;2027-02-28;2028-02-29", "2029-02-28"},
      {"weekly", "2025-12-29", "2026-01-04", "2025-12-29", "2026-01-05"},
      {"biweekly", "2025-12-29", "2026-01-12", "2025-12-29;2026-01-12", "2026-01-26"},
      // Ten weeks behind: eleven invoices in one check.
      {"weekly", "2025-03-01", "2025-05-10",
       "2025-03-01;2025-03-08;2025-03-15;2025-03-22;2025-03-29;2025-04-05;2025-04-12;2025-04-19;2025-04-26;"
       "2025-05-03;2025-05-10", "2025-05-17"},
      // The first invoice keeps the stored text; the time part goes from the next date.
      {"weekly", "2025-05-10 23:30:00", "2025-05-10", "2025-05-10 23:30:00", "2025-05-17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " " + c.from);
    app.db().exec("DELETE FROM invoice_items; DELETE FROM invoices; DELETE FROM recurring_invoices");
    const int64_t id = schedule(c.rule, c.from);
    const test::Reply made = check(c.today);
    ASSERT_TRUE(made.ok) << made.text;
    EXPECT_EQ(check(c.today), ok("[]"));
    EXPECT_EQ(made.text, "[" + rows(app.db(), "SELECT group_concat(id, ',') FROM (SELECT id FROM invoices ORDER BY id)") + "]");
    EXPECT_EQ(rows(app.db(), "SELECT date FROM invoices WHERE due_date = date ORDER BY id"), c.dates);
    EXPECT_EQ(due_date(id), c.next);
  }
}

// The chosen day is the day of the date the schedule was given: kept while an
// edit leaves the date as it stands, taken anew from a changed date, and
// carried by the backup.
TEST_F(Recurring, TheChosenDayOutlivesEditsAndBackups) {
  const int64_t id = schedule("monthly", "2025-01-31");
  ASSERT_TRUE(check("2025-02-28").ok);
  ASSERT_EQ(due_date(id), "2025-03-31");
  const auto edit = [&](const std::string& due, const std::string& notes) {
    app.ok_call("update_recurring_invoice", R"({"invoice":{"id":)" + n(id) + R"(,"client_id":)" + n(client) +
                                                R"(,"line_items_json":"[]","tax_rate":0,"discount":0,"recurrence_rule":"monthly","next_due_date":")" +
                                                due + R"(","notes":")" + notes + R"("}})");
  };
  app.db().exec("UPDATE recurring_invoices SET next_due_date = '2025-04-30'");  // as after the April invoice
  edit("2025-04-30", "only the notes changed");
  ASSERT_TRUE(check("2025-04-30").ok);
  EXPECT_EQ(due_date(id), "2025-05-31");

  test::App restored;
  restored.ok_call("import_json_data", R"({"data":)" + app.ok_call("export_data") + "}");
  ASSERT_TRUE(restored.call("check_recurring_invoices", R"({"today":"2025-06-30"})").ok);
  EXPECT_EQ(rows(restored.db(), "SELECT next_due_date FROM recurring_invoices"), "2025-07-31");

  edit("2025-06-15", "a new date");
  ASSERT_TRUE(check("2025-07-01").ok);
  EXPECT_EQ(due_date(id), "2025-07-15");
}

TEST_F(Recurring, OnlyEnabledSchedulesWithAReadableDateComeDue) {
  const int64_t on = schedule("weekly", "2025-05-10");
  const int64_t off = schedule("weekly", "2000-01-01", R"(,"enabled":0)");
  // A paused schedule updated without `enabled` is on again, as a new one is.
  const int64_t resumed = schedule("weekly", "2000-01-01", R"(,"enabled":0)");
  app.ok_call("update_recurring_invoice",
              R"({"invoice":{"id":)" + n(resumed) + R"(,"client_id":1,"line_items_json":"[]","tax_rate":0,"discount":0,)"
                                                   R"("recurrence_rule":"weekly","next_due_date":"2025-05-10"}})");
  // A NULL that an earlier version stored does not generate.
  const int64_t unset = schedule("weekly", "2000-01-01");
  app.db().execute("UPDATE recurring_invoices SET enabled = NULL WHERE id = ?1", unset);
  const int64_t two = schedule("weekly", "2000-01-01", R"(,"enabled":2)");
  const int64_t bad_date = schedule("weekly", "soon");
  EXPECT_EQ(check("2025-05-09"), ok("[]"));
  EXPECT_EQ(check("not a date"), ok("[]"));
  EXPECT_EQ(check("2025-05-10"), ok("[1,2]"));
  for (int64_t id : {off, unset, two}) EXPECT_EQ(due_date(id), "2000-01-01");
  EXPECT_EQ(due_date(bad_date), "soon");
  EXPECT_EQ(due_date(on), "2025-05-17");
  EXPECT_EQ(due_date(resumed), "2025-05-17");
}

// Lines are read leniently; amounts, sums and the tax are in cents, the tax
// multiplied before it is divided (0.1 + 0.2 is 0.30, its 15 % tax 0.045 is 0.05).
TEST_F(Recurring, LinesReadLenientlyAndSummedInCents) {
  struct Case {
    const char* line_items_json;  // as the content of a JSON string
    const char* tax_and_discount;
    const char* totals;           // subtotal, tax_amount, total
    const char* lines;
  };
  const Case cases[] = {
      {"[]", R"("tax_rate":20,"discount":10)", "0.0 0.0 -10.0", ""},
      {" [] ", R"("tax_rate":20,"discount":0)", "0.0 0.0 0.0", ""},
      {R"( [{\"description\":\"Hosting\",\"quantity\":1,\"unit_price\":0.1},{\"quantity\":1,\"unit_price\":0.2}] )",
       R"("tax_rate":15,"discount":0)", "0.3 0.05 0.35",
       "Hosting,1.0,0.1,0.1,null;,1.0,0.2,0.2,null"},
      {R"([{\"description\":7,\"unit_price\":3,\"time_entry_id\":1},{\"description\":null},{\"quantity\":\"2\",\"unit_price\":1}])",
       R"("tax_rate":0,"discount":0)", "0.0 0.0 0.0", ",0.0,3.0,0.0,null;,0.0,0.0,0.0,null;,0.0,1.0,0.0,null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line_items_json);
    app.db().exec("DELETE FROM invoice_items; DELETE FROM invoices; DELETE FROM recurring_invoices");
    app.ok_call("create_recurring_invoice", R"({"invoice":{"client_id":1,"recurrence_rule":"weekly",)"
                                            R"("next_due_date":"2025-01-01","line_items_json":")" +
                                                std::string(c.line_items_json) + "\"," + c.tax_and_discount + "}}");
    ASSERT_TRUE(check("2025-01-01").ok);
    Statement totals = app.db().prepare("SELECT subtotal, tax_amount, total FROM invoices");
    ASSERT_TRUE(totals.step());
    EXPECT_EQ(format_float(totals.get_f64(0)) + " " + format_float(totals.get_f64(1)) + " " +
                  format_float(totals.get_f64(2)),
              c.totals);
    EXPECT_EQ(rows(app.db(), "SELECT description, quantity, rate, amount, time_entry_id FROM invoice_items ORDER BY id"),
              c.lines);
  }
}

// A generated number that an invoice already carries, blanks around it or not,
// is passed over for the next free one.
TEST_F(Recurring, NumbersInUseAreSkipped) {
  for (const char* number : {"A-1", "B-2", "INV-0004 "}) {
    app.db().execute("INSERT INTO invoices (client_id, invoice_number, date) VALUES (1, ?1, '2025-01-01')",
                     std::string(number));
  }
  schedule("weekly", "2025-05-10");
  schedule("weekly", "2025-05-10");
  ASSERT_TRUE(check("2025-05-10").ok);
  EXPECT_EQ(rows(app.db(), "SELECT invoice_number FROM invoices WHERE id > 3 ORDER BY id"), "INV-0005;INV-0006");
}

// A schedule that can make no invoice is not stored: lines that are no list of
// lines (which would make an invoice of nothing), or figures beyond a float's
// range (an infinite total, a tax that reads back as NULL).
TEST_F(Recurring, SchedulesThatCanMakeNoInvoiceAreRefused) {
  const std::string no_list = "Refused to store line_items_json: it is not a list of invoice lines";
  const struct {
    const char* lines;  // as the content of a JSON string
    const char* tax_rate;
    const char* discount;
    std::string refusal;
  } cases[] = {
      {"not json", "0", "0", no_list},
      {"", "0", "0", no_list},
      {R"({\"quantity\":1})", "0", "0", no_list},
      {"[] []", "0", "0", no_list},
      {"[1]", "0", "0", no_list},
      {R"([{\"quantity\":1},\"x\"])", "0", "0", no_list},
      {R"([{\"quantity\":1e308,\"unit_price\":10}])", "0", "0",
       "Refused to store line_items_json: it adds up to more than a number can hold"},
      {R"([{\"quantity\":1e308,\"unit_price\":1},{\"quantity\":1e308,\"unit_price\":1}])", "0", "0",
       "Refused to store line_items_json: it adds up to more than a number can hold"},
      {R"([{\"quantity\":1e308,\"unit_price\":1}])", "20", "0",
       "Refused to store tax_rate: it makes a tax of more than a number can hold"},
      {R"([{\"quantity\":1,\"unit_price\":10}])", "1e308", "0",
       "Refused to store tax_rate: it makes a tax of more than a number can hold"},
      {R"([{\"quantity\":1e308,\"unit_price\":1}])", "0", "-1e308",
       "Refused to store discount: it makes a total of more than a number can hold"},
  };
  const int64_t kept = schedule("weekly", "2025-05-01");
  const std::string before = snapshot(app.db());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::string fields = std::string(R"("client_id":1,"recurrence_rule":"weekly","next_due_date":"2025-05-01",)") +
                               R"("line_items_json":")" + c.lines + R"(","tax_rate":)" + c.tax_rate +
                               R"(,"discount":)" + c.discount;
    EXPECT_EQ(app.call("create_recurring_invoice", "{\"invoice\":{" + fields + "}}"), err(c.refusal));
    EXPECT_EQ(app.call("update_recurring_invoice", "{\"invoice\":{\"id\":" + n(kept) + "," + fields + "}}"),
              err(c.refusal));
    EXPECT_EQ(snapshot(app.db()), before);
  }
}

// A stored schedule that can make no invoice (written before such schedules
// were refused) is skipped, stays due and is named, whether it comes before or
// after the good ones; the good ones are made all the same.
TEST_F(Recurring, StoredSchedulesThatCanMakeNoInvoiceAreSkippedAndNamed) {
  const auto stored = [&](const char* lines, const char* due) {
    return insert(app.db(),
                  "INSERT INTO recurring_invoices (client_id, line_items_json, recurrence_rule, next_due_date) "
                  "VALUES (1, ?1, 'weekly', ?2)",
                  std::string(lines), std::string(due));
  };
  const int64_t too_large = stored(R"([{"quantity":1e308,"unit_price":10}])", "2025-04-01");
  const int64_t good = schedule("weekly", "2025-04-24");
  const int64_t no_list = stored("not json", "2025-05-01");
  const std::string skipped = "Recurring invoice " + n(too_large) +
                              " (Acme, due 2025-04-01) skipped: its line_items_json adds up to more than a number "
                              "can hold; Recurring invoice " + n(no_list) +
                              " (Acme, due 2025-05-01) skipped: its line_items_json is not a list of invoice lines";
  EXPECT_EQ(check("2025-05-01"), err(skipped + "; 2 other recurring invoice(s) created"));
  EXPECT_FALSE(app.db().in_transaction());
  EXPECT_EQ(rows(app.db(), "SELECT id, date, total FROM invoices"), "1,2025-04-24,0.0;2,2025-05-01,0.0");
  EXPECT_EQ(due_date(good), "2025-05-08");
  EXPECT_EQ(due_date(too_large), "2025-04-01");
  EXPECT_EQ(due_date(no_list), "2025-05-01");
  // The good one is made up to today; the bad ones are still named at every call.
  EXPECT_EQ(check("2025-05-01"), err(skipped));
  EXPECT_EQ(rows(app.db(), "SELECT count(*) FROM invoices"), "2");
  // Deleted, they are named no more.
  for (int64_t id : {too_large, no_list}) app.ok_call("delete_recurring_invoice", "{\"id\":" + n(id) + "}");
  EXPECT_EQ(check("2025-05-01"), ok("[]"));
}

// A schedule whose invoice, line or date move is refused, at any invoice of its
// catch-up, leaves nothing of itself and answers the refusal; the schedule
// before it stays done. Once the cause is gone, the next call makes its
// invoices once.
TEST_F(Recurring, AFailingScheduleLeavesNothingOfItself) {
  const std::pair<const char*, const char*> failing_steps[] = {
      {"BEFORE INSERT ON invoices WHEN NEW.notes = 'second'", "invoice refused"},
      {"BEFORE INSERT ON invoices WHEN NEW.notes = 'second' AND NEW.date = '2025-05-15'", "third invoice refused"},
      {"BEFORE INSERT ON invoice_items WHEN NEW.description = 'second line'", "line refused"},
      {"BEFORE UPDATE ON recurring_invoices WHEN OLD.notes = 'second'", "date refused"},
  };
  const std::string lines = R"(,"line_items_json":"[{\"description\":\"second line\",\"quantity\":1,\"unit_price\":5}]")";
  for (const auto& [trigger, message] : failing_steps) {
    SCOPED_TRACE(trigger);
    app.db().exec("DELETE FROM invoice_items; DELETE FROM invoices; DELETE FROM recurring_invoices");
    const int64_t first = schedule("weekly", "2025-05-01", R"(,"notes":"first")");
    const int64_t second = schedule("weekly", "2025-05-01", R"(,"notes":"second")" + lines);
    app.db().exec(std::string("CREATE TRIGGER refuse ") + trigger + " BEGIN SELECT RAISE(ABORT, '" + message + "'); END");

    EXPECT_EQ(check("2025-05-15"), err(message));
    EXPECT_FALSE(app.db().in_transaction());
    EXPECT_EQ(rows(app.db(), "SELECT notes, date FROM invoices ORDER BY id"),
              "first,2025-05-01;first,2025-05-08;first,2025-05-15");
    EXPECT_EQ(rows(app.db(), "SELECT count(*) FROM invoice_items"), "0");
    EXPECT_EQ(due_date(first), "2025-05-22");
    EXPECT_EQ(due_date(second), "2025-05-01");
    const std::string before = snapshot(app.db());
    EXPECT_EQ(check("2025-05-15"), err(message));  // stays refused, changes nothing
    EXPECT_EQ(snapshot(app.db()), before);

    app.db().exec("DROP TRIGGER refuse");
    EXPECT_TRUE(check("2025-05-15").ok);
    EXPECT_EQ(check("2025-05-15"), ok("[]"));
    EXPECT_EQ(rows(app.db(), "SELECT group_concat(notes || ' ' || date || ' ' || invoice_number, '; ') FROM "
                             "(SELECT * FROM invoices ORDER BY id)"),
              "first 2025-05-01 INV-0001; first 2025-05-08 INV-0002; first 2025-05-15 INV-0003; "
              "second 2025-05-01 INV-0004; second 2025-05-08 INV-0005; second 2025-05-15 INV-0006");
    EXPECT_EQ(rows(app.db(), "SELECT count(*), min(description) FROM invoice_items"), "3,second line");
    EXPECT_EQ(due_date(second), "2025-05-22");
  }
}

// The invoices of a weekly schedule 400 weeks behind, as one check makes them
// on `today`: every due date once, every number its own.
class CatchUp : public Recurring {
 protected:
  static constexpr int kPeriods = 400;
  void SetUp() override {
    Recurring::SetUp();
    today = rows(app.db(), "SELECT date('2019-01-07', '+" + n(7 * (kPeriods - 1)) + " days')");
  }
  int64_t behind(const std::string& notes) {
    return schedule("weekly", "2019-01-07",
                    R"(,"notes":")" + notes + R"(","line_items_json":"[{\"description\":\"Support\",)"
                    R"(\"quantity\":2,\"unit_price\":87.5},{\"description\":\"Hosting\",\"quantity\":1,)"
                    R"(\"unit_price\":25}]")");
  }
  // What a check on `today` leaves of `schedules` behind: their invoices, each
  // due date and number once, two lines each, and their next dates.
  void expect_all_made(int schedules) {
    const int64_t total = int64_t{schedules} * kPeriods;
    EXPECT_EQ(rows(app.db(), "SELECT count(*), count(DISTINCT notes || date), count(DISTINCT invoice_number), "
                             "min(date), max(date), sum(total) FROM invoices"),
              n(total) + "," + n(total) + "," + n(total) + ",2019-01-07," + today + "," + n(200 * total) + ".0");
    EXPECT_EQ(rows(app.db(), "SELECT count(*) FROM invoice_items"), n(2 * total));
    EXPECT_EQ(rows(app.db(), "SELECT group_concat(DISTINCT next_due_date) FROM recurring_invoices"),
              rows(app.db(), "SELECT date('" + today + "', '+7 days')"));
  }
  std::string args() const { return R"({"today":")" + today + "\"}"; }
  // What a catch-up writes: the invoices and lines, the numbering's sequence and the schedules' dates.
  std::string stored() {
    return rows(app.db(), "SELECT (SELECT count(*) FROM invoices), (SELECT count(*) FROM invoice_items), "
                          "(SELECT group_concat(name || ' ' || seq) FROM sqlite_sequence WHERE name LIKE 'invoice%'), "
                          "(SELECT group_concat(next_due_date) FROM recurring_invoices)");
  }

  std::string today;
};

// Checks at once, each on a connection of its own to the one file (as two
// programs on one data folder): the write lock is taken before the due
// schedules are read, so each due date is made by one check only.
TEST_F(CatchUp, ChecksAtOnceMakeEachDueDateOnce) {
  const std::pair<int, int> cases[] = {{2, 1}, {4, 1}, {4, 3}};  // checks, schedules
  for (const auto& [checks, schedules] : cases) {
    SCOPED_TRACE(n(checks) + " checks, " + n(schedules) + " schedules");
    app.db().exec("DELETE FROM invoice_items; DELETE FROM invoices; DELETE FROM recurring_invoices");
    for (int s = 0; s < schedules; ++s) behind("schedule " + n(s));

    std::vector<std::unique_ptr<AppState>> states;
    std::vector<test::FakeWindows> windows(static_cast<size_t>(checks));
    std::vector<Core> cores;
    for (int i = 0; i < checks; ++i) {
      states.push_back(open_app_state(app.data_dir() / "data"));
      cores.push_back(Core{*states.back(), windows[static_cast<size_t>(i)]});
    }
    std::vector<DispatchAnswer> answers(static_cast<size_t>(checks));
    std::latch start(checks);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < cores.size(); ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        answers[i] = dispatch_command(cores[i], "check_recurring_invoices", args());
      });
    }
    for (std::thread& t : threads) t.join();

    size_t answered = 0;
    for (const DispatchAnswer& answer : answers) {
      ASSERT_EQ(answer.kind, DispatchAnswer::Kind::Ok) << answer.text;
      answered += parse_json(answer.text).size();
    }
    EXPECT_EQ(answered, size_t{static_cast<size_t>(schedules)} * kPeriods);  // each invoice answered once
    expect_all_made(schedules);
  }
}

// A SQL function that tells the test through the pipe `fd` that the check got
// this far, then holds the process until it is killed.
void hold_here(sqlite3_context* context, int, sqlite3_value**) {
  const int fd = *static_cast<int*>(sqlite3_user_data(context));
  (void)!write(fd, "1", 1);
  for (;;) pause();
}

// A check killed (SIGKILL) in the middle of its catch-up, in another process
// whose small page cache writes part of the catch-up into the file before it
// ends: nothing of it is stored, the schedules keep their dates, and the next
// check makes every invoice once.
TEST_F(CatchUp, ACatchUpKilledMidwayLeavesNothing) {
  struct Case {
    int schedules;
    const char* hold;  // the trigger whose step holds the check until it is killed
  };
  const Case cases[] = {
      {1, "AFTER INSERT ON invoices WHEN NEW.id = 1"},
      {1, "AFTER INSERT ON invoice_items WHEN (SELECT count(*) FROM invoices) = 250"},
      {1, "BEFORE UPDATE ON recurring_invoices"},  // every invoice made, the date not yet moved
      {2, "AFTER INSERT ON invoices WHEN NEW.notes = 'schedule 1' AND NEW.date > '2020'"},
  };
  const std::string path = (app.data_dir() / "data").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hold);
    app.db().exec("DELETE FROM invoice_items; DELETE FROM invoices; DELETE FROM recurring_invoices");
    for (int s = 0; s < c.schedules; ++s) behind("schedule " + n(s));
    const std::string before = stored();
    app.db().exec(std::string("CREATE TRIGGER hold ") + c.hold + " BEGIN SELECT hold_here(); END");

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t checker = fork();
    if (checker == 0) {
      close(ready[0]);
      auto state = open_app_state(path);
      state->db.exec("PRAGMA cache_size = 8");
      sqlite3_create_function(state->db.handle(), "hold_here", 0, SQLITE_UTF8, &ready[1], hold_here, nullptr, nullptr);
      test::FakeWindows windows;
      Core core{*state, windows};
      dispatch_command(core, "check_recurring_invoices", args());
      _exit(0);  // not held: the parent sees the pipe closed without a byte
    }
    close(ready[1]);
    char held = 0;
    const ssize_t got = read(ready[0], &held, 1);
    close(ready[0]);
    kill(checker, SIGKILL);
    int status = 0;
    waitpid(checker, &status, 0);
    ASSERT_EQ(got, 1) << "the check did not reach the held step";
    EXPECT_TRUE(std::filesystem::exists(app.data_dir() / "data" / "timetracker.db-journal"));

    app.db().exec("DROP TRIGGER hold");
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(rows(app.db(), "PRAGMA integrity_check"), "ok");
    const test::Reply made = check(today);
    ASSERT_TRUE(made.ok) << made.text;
    expect_all_made(c.schedules);
  }
}

}  // namespace
}  // namespace hw
