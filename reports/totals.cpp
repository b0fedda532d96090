// Totals by project, profitability and task actuals.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The range's total and each project's sum, written as get_reports writes them.
struct ProjectRow {
  int64_t id;
  std::string name, color;
  int64_t seconds;
};

std::string report_json(const std::vector<ProjectRow>& rows, int64_t total) {
  JsonWriter w;
  SortedObject report(w);
  report.key("byProject");
  w.begin_array();
  for (const ProjectRow& row : rows) {
    SortedObject(w)
        .field("color", row.color)
        .field("name", row.name)
        .field("project_id", row.id)
        .field("total_seconds", row.seconds)
        .end();
  }
  w.end_array();
  report.field("totalSeconds", total).end();
  return w.take();
}

// The report from one reading of the range's entries, summed here: the total
// in the order of the table, as its statement sums it, and each project's
// seconds, ordered as the grouped statement orders them (most first, equal
// ones the latest id first). Nothing where the statements may answer
// otherwise: a project or duration that is no integer (or NULL throughout a
// project), a sum that overflows, or one that could in another order.
std::optional<std::string> report_in_one_pass(Database& db, const std::string& start, const std::string& end) {
  SecondsSum total;
  std::map<int64_t, SecondsSum> by_project;
  try {
    Statement entries = db.prepare(sql::kRangeEntries);
    entries.bind_all(start, end);
    while (entries.step()) {
      const int64_t project = entries.get_i64(0);
      SecondsSum& sum = by_project[project];
      if (entries.is_null(1)) continue;
      const int64_t seconds = entries.get_i64(1);
      total.add(seconds);
      sum.add(seconds);
    }
  } catch (const DbError&) {
    return std::nullopt;
  }
  if (!total.exact()) return std::nullopt;
  std::vector<std::pair<int64_t, int64_t>> order;  // (seconds, id)
  for (const auto& [id, sum] : by_project) {
    if (!sum.any() || !sum.settled()) return std::nullopt;
    order.emplace_back(sum.value(), id);
  }
  std::sort(order.begin(), order.end(), std::greater<>());
  std::vector<ProjectRow> rows;
  Statement project = db.prepare(sql::kProjectShown);
  for (const auto& [seconds, id] : order) {
    project.reset();
    project.bind_all(id);
    if (!project.step()) continue;  // entries of a project that is gone count in the total alone
    rows.push_back({project.get_i64(0), project.get_text(1), project.get_text(2), seconds});
  }
  return report_json(rows, total.any() ? total.value() : 0);
}

}  // namespace

// Projects without entries in the range are left out; the total counts every
// entry in it, whatever its project.
Answer get_reports(CommandContext& ctx, const std::string& start_date, const std::string& end_date) {
  Database& db = ctx.db();
  if (auto report = report_in_one_pass(db, start_date, end_date)) return Answer::json(std::move(*report));
  const auto total = db.query_value<int64_t>(sql::kRangeTotal, start_date, end_date);
  Statement stmt = db.prepare(sql::kRangeByProject);
  stmt.bind_all(start_date, end_date);
  std::vector<ProjectRow> rows;
  while (stmt.step()) rows.push_back({stmt.get_i64(0), stmt.get_text(1), stmt.get_text(2), stmt.get_i64(3)});
  return Answer::json(report_json(rows, total));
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
