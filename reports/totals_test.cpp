// Totals by project, profitability and task actuals through the real dispatcher.
//
// Entries start at times without a zone, which are on the date they are
// written in every time zone; the zone tests are in progress_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "model/json.h"
#include "reports/rows.h"
#include "reports/statements.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::insert;
using test::ok;

std::string range(const std::string& start, const std::string& end) {
  return R"({"startDate":")" + start + R"(","endDate":")" + end + "\"}";
}

class Totals : public ::testing::Test {
 protected:
  int64_t client(const std::string& name) { return insert(app.db(), "INSERT INTO clients (name) VALUES (?1)", name); }

  int64_t project(const std::string& name, const std::string& color, double rate,
                  std::optional<int64_t> client = std::nullopt, std::optional<double> budget_hours = std::nullopt,
                  std::optional<double> budget_amount = std::nullopt) {
    return insert(app.db(),
                  "INSERT INTO projects (client_id, name, color, hourly_rate, budget_hours, budget_amount) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                  client, name, color, rate, budget_hours, budget_amount);
  }

  int64_t task(int64_t project, const std::string& name, std::optional<double> estimate = std::nullopt,
               std::optional<double> rate = std::nullopt) {
    return insert(app.db(), "INSERT INTO tasks (project_id, name, estimated_hours, hourly_rate) VALUES (?1, ?2, ?3, ?4)",
                  project, name, estimate, rate);
  }

  void entry(int64_t project, const std::string& start, int64_t seconds, std::optional<int64_t> task = std::nullopt,
             int64_t billable = 1) {
    app.db().execute(
        "INSERT INTO time_entries (project_id, task_id, start_time, duration, billable) VALUES (?1, ?2, ?3, ?4, ?5)",
        project, task, start, seconds, billable);
  }

  void expense(int64_t project, const std::string& date, double amount) {
    app.db().execute("INSERT INTO expenses (project_id, amount, date) VALUES (?1, ?2, ?3)", project, amount, date);
  }

  test::App app;
};

TEST_F(Totals, ReportsSumTheRangeByProject) {
  EXPECT_EQ(app.call("get_reports", range("2024-03-01", "2024-03-31")), ok(R"({"byProject":[],"totalSeconds":0})"));

  const int64_t a = project("Alpha", "#111111", 50);
  const int64_t b = project("Beta", "#222222", 50);
  const int64_t idle = project("Idle", "#333333", 50);
  app.db().execute("UPDATE projects SET archived = 1 WHERE id = ?1", b);
  // Both ends count, whole durations on the start date (even past midnight),
  // billable or not.
  entry(a, "2024-03-01T00:00:00", 100);
  entry(a, "2024-03-31T23:30:00", 7200, std::nullopt, 0);
  entry(b, "2024-03-15T12:00:00", 9000);
  entry(idle, "2024-02-29T23:59:59", 50);
  entry(idle, "2024-04-01T00:00:00", 50);
  // An entry whose project is gone counts in the total only.
  app.db().exec("PRAGMA foreign_keys = OFF");
  entry(999, "2024-03-10T10:00:00", 1);
  app.db().exec("PRAGMA foreign_keys = ON");

  EXPECT_EQ(app.call("get_reports", range("2024-03-01", "2024-03-31")),
            ok(R"({"byProject":[{"color":"#222222","name":"Beta","project_id":2,"total_seconds":9000},)"
               R"({"color":"#111111","name":"Alpha","project_id":1,"total_seconds":7300}],"totalSeconds":16301})"));
  // Bounds are read as dates; one day; a range the wrong way round, and
  // dates that are no dates, hold nothing.
  EXPECT_EQ(app.call("get_reports", range("2024-03-31T08:00:00", "2024-03-31")),
            ok(R"({"byProject":[{"color":"#111111","name":"Alpha","project_id":1,"total_seconds":7200}],"totalSeconds":7200})"));
  for (const auto& [start, end] : {std::pair{"2024-03-31", "2024-03-01"}, {"x", "2024-03-31"}, {"2024-03-01", ""},
                                   {"2024-02-30x", "2024-03-31"}}) {
    EXPECT_EQ(app.call("get_reports", range(start, end)), ok(R"({"byProject":[],"totalSeconds":0})")) << start << " " << end;
  }
}

TEST_F(Totals, ProfitabilityOfEveryProject) {
  const int64_t acme = client("Acme");
  const int64_t paid = project("Paid", "#111111", 80, acme, std::nullopt, 400);
  const int64_t spent = project("Spent", "#222222", 60, std::nullopt, 0);
  // A client that is gone gives no client name.
  app.db().exec("PRAGMA foreign_keys = OFF");
  project("Orphan", "#333333", 10, 77, 10);
  app.db().exec("PRAGMA foreign_keys = ON");
  entry(paid, "2024-03-05T09:00:00", 5400);
  entry(paid, "2024-03-06T09:00:00", 3600, std::nullopt, 0);
  entry(paid, "2024-04-01T09:00:00", 3600);
  // Expense dates are compared as texts: a date with a time after it is past
  // the end's text, one before the range is out.
  expense(spent, "2024-03-31", 25);
  expense(spent, "2024-03-31T10:00", 1000);
  expense(spent, "2024-02-28", 1000);
  expense(paid, "2024-03-01", 20);

  const std::string paid_row =
      R"({"budget_amount":400.0,"budget_hours":null,"budget_used_pct":null,"client_name":"Acme","color":"#111111",)"
      R"("expenses":20.0,"hourly_rate":80.0,"net_profit":180.0,"percent_amount":50.0,"project_id":1,)"
      R"("project_name":"Paid","revenue":200.0,"total_hours":2.5,"total_seconds":9000})";
  const std::string spent_row =
      R"({"budget_amount":null,"budget_hours":0.0,"budget_used_pct":0.0,"client_name":null,"color":"#222222",)"
      R"("expenses":25.0,"hourly_rate":60.0,"net_profit":-25.0,"percent_amount":null,"project_id":2,)"
      R"("project_name":"Spent","revenue":0.0,"total_hours":0.0,"total_seconds":0})";
  const std::string orphan_row =
      R"({"budget_amount":null,"budget_hours":10.0,"budget_used_pct":0.0,"client_name":null,"color":"#333333",)"
      R"("expenses":0.0,"hourly_rate":10.0,"net_profit":0.0,"percent_amount":null,"project_id":3,)"
      R"("project_name":"Orphan","revenue":0.0,"total_hours":0.0,"total_seconds":0})";
  const test::Reply march = app.call("get_profitability_report", range("2024-03-01", "2024-03-31"));
  ASSERT_TRUE(march.ok) << march.text;
  // The largest total first; the two without hours in either order.
  EXPECT_TRUE(march.text == "[" + paid_row + "," + spent_row + "," + orphan_row + "]" ||
              march.text == "[" + paid_row + "," + orphan_row + "," + spent_row + "]")
      << march.text;

  // Dates that are no dates hold no hours (and, compared as texts, no expenses).
  const test::Reply unreadable = app.call("get_profitability_report", range("x", "2024-03-31"));
  ASSERT_TRUE(unreadable.ok) << unreadable.text;
  ASSERT_EQ(parse_json(unreadable.text).size(), 3u);
  for (const Json& row : parse_json(unreadable.text)) {
    EXPECT_EQ(row.at("total_seconds"), 0) << row;
    EXPECT_EQ(row.at("expenses"), 0.0) << row;
  }

  // A figure that is not finite is written as null; an expense query that
  // fails counts as no expenses.
  app.db().execute("UPDATE projects SET hourly_rate = 1e308 WHERE id = ?1", paid);
  app.db().exec("ALTER TABLE expenses RENAME TO expenses_elsewhere");
  const test::Reply broken = app.call("get_profitability_report", range("2024-03-01", "2024-03-31"));
  ASSERT_TRUE(broken.ok) << broken.text;
  EXPECT_EQ(broken.text.substr(0, broken.text.find("},")),
            R"([{"budget_amount":400.0,"budget_hours":null,"budget_used_pct":null,"client_name":"Acme","color":"#111111",)"
            R"("expenses":0.0,"hourly_rate":1e+308,"net_profit":null,"percent_amount":null,"project_id":1,)"
            R"("project_name":"Paid","revenue":null,"total_hours":2.5,"total_seconds":9000)");
}

// A project's net profit is its revenue less its expenses as both are shown,
// in the unit of the settings' currency (read whatever its case), never the
// unrounded difference rounded afterwards.
TEST_F(Totals, NetProfitIsTheRevenueLessTheExpensesAsShown) {
  const struct {
    const char* currency;
    int64_t seconds;
    double rate, expenses, net;
  } cases[] = {
      {"EUR", 900, 87.5, 30, -8.12},      // 21.875 shown 21.88; -8.125 would show -8.13
      {"USD", 900, 87.5, 0.005, 21.87},   // 21.88 - 0.01
      {"jpy", 5400, 1999, 0.5, 2998},     // 2998.5 shown 2999, 0.5 shown 1
      {"KWD", 900, 12.345, 1.0005, 2.085},  // 3.08625 shown 3.086, 1.0005 shown 1.001
  };
  for (const auto& c : cases) {
    app.db().exec("DELETE FROM expenses; DELETE FROM time_entries; DELETE FROM projects");
    app.ok_call("update_settings", std::string(R"({"key":"currency","value":")") + c.currency + "\"}");
    const int64_t p = project("P", "#111111", c.rate);
    entry(p, "2024-03-05T09:00:00", c.seconds);
    expense(p, "2024-03-05", c.expenses);
    const test::Reply report = app.call("get_profitability_report", range("2024-03-01", "2024-03-31"));
    ASSERT_TRUE(report.ok) << report.text;
    EXPECT_EQ(parse_json(report.text).at(0).at("net_profit").get<double>(), c.net) << c.currency;
  }
}

TEST_F(Totals, TaskActualsAgainstEstimates) {
  const int64_t mine = project("Mine", "#111111", 50);
  const int64_t other = project("Other", "#222222", 50);
  const int64_t over = task(mine, "b over", 10, 90);
  const int64_t open = task(mine, "a open");
  const int64_t zero = task(mine, "c zero", 0);
  const int64_t theirs = task(other, "theirs", 1);
  entry(mine, "2021-01-01T09:00:00", 36000, over);
  // Any date counts, and an entry of another project that names the task.
  entry(other, "2030-06-01T09:00:00", 9000, over);
  entry(mine, "2024-03-01T09:00:00", 1800, zero);
  entry(mine, "2024-03-01T10:00:00", 5000);
  entry(other, "2024-03-01T09:00:00", 3600, theirs);
  (void)open;

  EXPECT_EQ(app.call("get_task_actuals", R"({"projectId":1})"),
            ok(R"([{"actual_hours":0.0,"actual_seconds":0,"estimated_hours":null,"hourly_rate":null,"progress":null,)"
               R"("task_id":2,"task_name":"a open","variance":null},)"
               R"({"actual_hours":12.5,"actual_seconds":45000,"estimated_hours":10.0,"hourly_rate":90.0,"progress":125.0,)"
               R"("task_id":1,"task_name":"b over","variance":2.5},)"
               R"({"actual_hours":0.5,"actual_seconds":1800,"estimated_hours":0.0,"hourly_rate":null,"progress":0.0,)"
               R"("task_id":3,"task_name":"c zero","variance":0.5}])"));
  EXPECT_EQ(app.call("get_task_actuals", R"({"projectId":9999})"), ok("[]"));
}

// Each report row is read by its columns' names: the real statements fit their
// records, and a statement whose columns trade places is refused with the
// names of the column found and the one expected, never read into the wrong figure.
TEST(ReportRows, AStatementWhoseColumnsMoveIsRefusedByName) {
  test::App app;
  Database& db = app.db();
  auto moved = [](std::string sql, const std::string& a, const std::string& b) {
    const size_t at = sql.find(a + ", " + b);
    EXPECT_NE(at, std::string::npos) << a << ", " << b;
    return sql.replace(at, a.size() + 2 + b.size(), b + ", " + a);
  };
  auto check = [&](auto row, const char* sql, const std::string& a, const std::string& b, auto... values) {
    using Row = decltype(row);
    EXPECT_NO_THROW(query_records<Row>(db, sql, values...)) << sql;
    try {
      query_records<Row>(db, moved(sql, a, b), values...);
      ADD_FAILURE() << "read with " << b << " before " << a;
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find("is `" + b.substr(b.find('.') + 1) + "`"), std::string::npos)
          << error.what();
    }
  };
  const std::string day = "2024-03-04";
  check(reports::ProjectSeconds{}, reports::sql::kRangeByProject, "p.name", "p.color", day, day);
  check(reports::ProjectFigures{}, reports::sql::kProfitability, "p.hourly_rate", "p.budget_hours", day, day);
  check(reports::ProjectFigures{}, reports::sql::kProfitability, "p.budget_hours", "p.budget_amount", day, day);
  check(reports::TaskSeconds{}, reports::sql::kTaskActuals, "t.estimated_hours", "t.hourly_rate", int64_t{1});
  check(reports::ProjectBudget{}, reports::sql::kProjectBudget, "budget_hours", "budget_amount", int64_t{1});
}

}  // namespace
}  // namespace hw
