// Totals by project, profitability and task actuals.
#include <optional>
#include <string>

#include "model/json.h"
#include "model/record.h"
#include "reports/figures.h"
#include "reports/reports.h"
#include "reports/rows.h"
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
  const auto projects = query_records<ProjectSeconds>(db, sql::kRangeByProject, start_date, end_date);
  JsonWriter w;
  SortedObject report(w);
  report.key("byProject");
  w.begin_array();
  for (const ProjectSeconds& p : projects) {
    SortedObject(w)
        .field("color", p.color)
        .field("name", p.name)
        .field("project_id", p.project_id)
        .field("total_seconds", p.total_seconds)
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
  const auto projects = query_records<ProjectFigures>(db, sql::kProfitability, start_date, end_date);
  JsonWriter w;
  w.begin_array();
  for (const ProjectFigures& p : projects) {
    const double total_hours = static_cast<double>(p.total_seconds) / 3600.0;
    const double revenue = total_hours * p.hourly_rate;
    const double expenses = project_expenses(db, p.project_id, start_date, end_date);
    SortedObject(w)
        .field("budget_amount", p.budget_amount)
        .field("budget_hours", p.budget_hours)
        .field("budget_used_pct", percent_of(total_hours, p.budget_hours))
        .field("client_name", p.client_name)
        .field("color", p.color)
        .field("expenses", expenses)
        .field("hourly_rate", p.hourly_rate)
        .field("net_profit", revenue - expenses)
        .field("percent_amount", percent_of(revenue, p.budget_amount))
        .field("project_id", p.project_id)
        .field("project_name", p.project_name)
        .field("revenue", revenue)
        .field("total_hours", total_hours)
        .field("total_seconds", p.total_seconds)
        .end();
  }
  w.end_array();
  return Answer::json(w.take());
}

// An entry counts for the task it names, whatever project the entry is on.
Answer get_task_actuals(CommandContext& ctx, int64_t project_id) {
  const auto tasks = query_records<TaskSeconds>(ctx.db(), sql::kTaskActuals, project_id);
  JsonWriter w;
  w.begin_array();
  for (const TaskSeconds& t : tasks) {
    const double actual_hours = static_cast<double>(t.actual_seconds) / 3600.0;
    OptNumber variance;
    if (t.estimated_hours) variance = actual_hours - *t.estimated_hours;
    SortedObject(w)
        .field("actual_hours", actual_hours)
        .field("actual_seconds", t.actual_seconds)
        .field("estimated_hours", t.estimated_hours)
        .field("hourly_rate", t.hourly_rate)
        .field("progress", percent_of(actual_hours, t.estimated_hours))
        .field("task_id", t.task_id)
        .field("task_name", t.task_name)
        .field("variance", variance)
        .end();
  }
  w.end_array();
  return Answer::json(w.take());
}

}  // namespace hw::reports
