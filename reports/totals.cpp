// Totals by project, profitability and task actuals.
#include <optional>
#include <string>

#include "model/json.h"
#include "model/record.h"
#include "reports/figures.h"
#include "reports/reports.h"
#include "reports/statements.h"
#include "sqlite/database.h"

namespace hw::reports {

namespace {

using OptNumber = std::optional<double>;

// The sum of a project's expenses dated in [start, end] as texts; a query that
// fails counts as no expenses.
double project_expenses(Database& db, int64_t project_id, const std::string& start, const std::string& end) {
  try {
    return db.query_value<double>(sql::kProjectExpenses, project_id, start, end);
  } catch (const DbError&) {
    return 0.0;
  }
}

}  // namespace

// Projects without entries in the range are left out; the total counts every
// entry in it, whatever its project.
Answer get_reports(CommandContext& ctx, const std::string& start_date, const std::string& end_date) {
  Database& db = ctx.db();
  const auto total = db.query_value<int64_t>(sql::kRangeTotal, start_date, end_date);
  Statement stmt = db.prepare(sql::kRangeByProject);
  stmt.bind_all(start_date, end_date);
  JsonWriter w;
  SortedObject report(w);
  report.key("byProject");
  w.begin_array();
  while (stmt.step()) {
    const auto project_id = stmt.get_i64(0);
    const auto name = stmt.get_text(1);
    const auto color = stmt.get_text(2);
    const auto total_seconds = stmt.get_i64(3);
    SortedObject(w)
        .field("color", color)
        .field("name", name)
        .field("project_id", project_id)
        .field("total_seconds", total_seconds)
        .end();
  }
  w.end_array();
  report.field("totalSeconds", total).end();
  return Answer::json(w.take());
}

// Every project, with 0 seconds when it has no entry in the range. The rate
// applies to all hours, billable or not.
Answer get_profitability_report(CommandContext& ctx, const std::string& start_date, const std::string& end_date) {
  Database& db = ctx.db();
  Statement stmt = db.prepare(sql::kProfitability);
  stmt.bind_all(start_date, end_date);
  JsonWriter w;
  w.begin_array();
  while (stmt.step()) {
    const auto project_id = stmt.get_i64(0);
    const auto project_name = stmt.get_text(1);
    const auto color = stmt.get_text(2);
    const auto hourly_rate = stmt.get_f64(3);
    const auto budget_hours = stmt.get<OptNumber>(4);
    const auto budget_amount = stmt.get<OptNumber>(5);
    const auto client_name = stmt.get<std::optional<std::string>>(6);
    const auto total_seconds = stmt.get_i64(7);
    const double total_hours = static_cast<double>(total_seconds) / 3600.0;
    const double revenue = total_hours * hourly_rate;
    const double expenses = project_expenses(db, project_id, start_date, end_date);
    SortedObject(w)
        .field("budget_amount", budget_amount)
        .field("budget_hours", budget_hours)
        .field("budget_used_pct", percent_of(total_hours, budget_hours))
        .field("client_name", client_name)
        .field("color", color)
        .field("expenses", expenses)
        .field("hourly_rate", hourly_rate)
        .field("net_profit", revenue - expenses)
        .field("percent_amount", percent_of(revenue, budget_amount))
        .field("project_id", project_id)
        .field("project_name", project_name)
        .field("revenue", revenue)
        .field("total_hours", total_hours)
        .field("total_seconds", total_seconds)
        .end();
  }
  w.end_array();
  return Answer::json(w.take());
}

// An entry counts for the task it names, whatever project the entry is on.
Answer get_task_actuals(CommandContext& ctx, int64_t project_id) {
  Statement stmt = ctx.db().prepare(sql::kTaskActuals);
  stmt.bind_all(project_id);
  JsonWriter w;
  w.begin_array();
  while (stmt.step()) {
    const auto task_id = stmt.get_i64(0);
    const auto task_name = stmt.get_text(1);
    const auto estimated_hours = stmt.get<OptNumber>(2);
    const auto hourly_rate = stmt.get<OptNumber>(3);
    const auto actual_seconds = stmt.get_i64(4);
    const double actual_hours = static_cast<double>(actual_seconds) / 3600.0;
    OptNumber variance;
    if (estimated_hours) variance = actual_hours - *estimated_hours;
    SortedObject(w)
        .field("actual_hours", actual_hours)
        .field("actual_seconds", actual_seconds)
        .field("estimated_hours", estimated_hours)
        .field("hourly_rate", hourly_rate)
        .field("progress", percent_of(actual_hours, estimated_hours))
        .field("task_id", task_id)
        .field("task_name", task_name)
        .field("variance", variance)
        .end();
  }
  w.end_array();
  return Answer::json(w.take());
}

}  // namespace hw::reports
