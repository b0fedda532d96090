// Totals by project, profitability and task actuals.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/json.h"
#include "model/money.h"
#include "model/record.h"
#include "reports/figures.h"
#include "reports/reports.h"
#include "reports/rows.h"
#include "reports/statements.h"
#include "sqlite/database.h"
#include "sqlite/each_value.h"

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
std::string report_json(const std::vector<ProjectSeconds>& rows, int64_t total) {
  JsonWriter w;
  SortedObject report(w);
  report.key("byProject");
  w.begin_array();
  for (const ProjectSeconds& row : rows) {
    SortedObject(w)
        .field("color", row.color)
        .field("name", row.name)
        .field("project_id", row.project_id)
        .field("total_seconds", row.total_seconds)
        .end();
  }
  w.end_array();
  report.field("totalSeconds", total).end();
  return w.take();
}

// The report of the range's total and its projects' sums, as get_reports
// writes it: each project's seconds ordered as the grouped statement orders
// them (most first, equal ones the latest id first). Nothing where the
// statements may answer otherwise: a sum that overflows, or one that could
// in another order, or a project whose durations are NULL throughout.
std::optional<std::string> report_of_sums(Database& db, const SecondsSum& total,
                                          const std::map<int64_t, SecondsSum>& by_project) {
  if (!total.exact()) return std::nullopt;
  std::vector<std::pair<int64_t, int64_t>> order;  // (seconds, id)
  for (const auto& [id, sum] : by_project) {
    if (!sum.any() || !sum.settled()) return std::nullopt;
    order.emplace_back(sum.value(), id);
  }
  std::sort(order.begin(), order.end(), std::greater<>());
  std::vector<ProjectSeconds> rows;
  Statement project = db.prepare(sql::kProjectShown);
  check_columns<ProjectLabel>(project);
  for (const auto& [seconds, id] : order) {
    project.reset();
    project.bind_all(id);
    if (!project.step()) continue;  // entries of a project that is gone count in the total alone
    ProjectLabel label = read_row<ProjectLabel>(project);
    rows.push_back({label.project_id, std::move(label.name), std::move(label.color), seconds});
  }
  return report_json(rows, total.any() ? total.value() : 0);
}

// The report from one reading of the range's entries, summed here: the total
// in the order of the table, as its statement sums it, and each project's
// seconds (report_of_sums). Nothing where a project or duration is no integer.
std::optional<std::string> report_in_one_pass(Database& db, const std::string& start, const std::string& end) {
  SecondsSum total;
  std::map<int64_t, SecondsSum> by_project;
  try {
    Statement entries = db.prepare(sql::kRangeEntries);
    check_columns<EntrySeconds>(entries);
    entries.bind_all(start, end);
    while (entries.step()) {
      const auto [project, seconds] = read_row<EntrySeconds>(entries);
      SecondsSum& sum = by_project[project];
      if (!seconds) continue;
      total.add(*seconds);
      sum.add(*seconds);
    }
  } catch (const DbError&) {
    return std::nullopt;
  }
  return report_of_sums(db, total, by_project);
}

// A range of get_reports_for_ranges with its sums.
struct RangeSums {
  std::string start, end;
  std::optional<std::string> from, to;  // date(start), date(end): BETWEEN's bounds
  SecondsSum total;
  std::map<int64_t, SecondsSum> by_project;
  bool odd = false;  // an entry of the range whose project or duration is no integer
};

}  // namespace

// Projects without entries in the range are left out; the total counts every
// entry in it, whatever its project.
Answer get_reports(CommandContext& ctx, const std::string& start_date, const std::string& end_date) {
  Database& db = ctx.db();
  if (auto report = report_in_one_pass(db, start_date, end_date)) return Answer::json(std::move(*report));
  const auto total = db.query_value<int64_t>(sql::kRangeTotal, start_date, end_date);
  return Answer::json(report_json(query_records<ProjectSeconds>(db, sql::kRangeByProject, start_date, end_date), total));
}

// Several ranges' reports from one pass over the entries, every entry's day
// placed against each range's bounds as kRangeEntries places it; a range
// whose sums could differ from its statements' is answered by get_reports
// itself, and one whose report fails is null.
Answer get_reports_for_ranges(CommandContext& ctx, const std::vector<Json>& ranges) {
  Database& db = ctx.db();
  std::vector<RangeSums> wanted;
  for (const Json& range : ranges) {
    const auto text = [&](const char* key) -> const Json* {
      const auto found = range.is_object() ? range.find(key) : range.end();
      return range.is_object() && found != range.end() && found->is_string() ? &*found : nullptr;
    };
    const Json* start = text("startDate");
    const Json* end = text("endDate");
    if (start == nullptr || end == nullptr) return Answer::error("Each range needs a startDate and an endDate text");
    RangeSums sums;
    sums.start = start->get<std::string>();
    sums.end = end->get<std::string>();
    wanted.push_back(std::move(sums));
  }
  bool summed = false;
  try {
    Statement bounds = db.prepare(sql::kRangeBounds);
    for (RangeSums& range : wanted) {
      bounds.reset();
      bounds.bind_all(range.start, range.end);
      bounds.step();
      range.from = bounds.get<std::optional<std::string>>(0);
      range.to = bounds.get<std::optional<std::string>>(1);
    }
    each_value(db, sql::kEntryProjectSecondsDay, [&](const ValueRef& project, const ValueRef& seconds, const ValueRef& day) {
      if (day.type == ValueRef::Type::Null) return;  // in no range
      if (day.type != ValueRef::Type::Text) throw DbError("each_value() met a day that is no text");
      for (RangeSums& range : wanted) {
        if (!range.from || !range.to || day.bytes < *range.from || day.bytes > *range.to) continue;
        if (project.type != ValueRef::Type::Integer ||
            (seconds.type != ValueRef::Type::Integer && seconds.type != ValueRef::Type::Null)) {
          range.odd = true;
          continue;
        }
        SecondsSum& sum = range.by_project[project.integer];
        if (seconds.type == ValueRef::Type::Null) continue;
        range.total.add(seconds.integer);
        sum.add(seconds.integer);
      }
    });
    summed = true;
  } catch (const DbError&) {
  }
  std::string out = "[";
  for (const RangeSums& range : wanted) {
    std::optional<std::string> report;
    try {
      if (summed && !range.odd) report = report_of_sums(db, range.total, range.by_project);
      if (!report) {
        if (Answer one = get_reports(ctx, range.start, range.end); one.ok) report = std::move(one.text);
      }
    } catch (const DbError&) {
      // null, as its own command would have failed
    }
    if (out.size() > 1) out += ',';
    out += report ? *report : "null";
  }
  out += ']';
  return Answer::json(std::move(out));
}

// Every project, with 0 seconds when it has no entry in the range. The rate
// applies to all hours, billable or not. The net profit is the revenue less
// the expenses as they are shown, each in the unit of the settings' currency.
Answer get_profitability_report(CommandContext& ctx, const std::string& start_date, const std::string& end_date) {
  Database& db = ctx.db();
  const auto projects = query_records<ProjectFigures>(db, sql::kProfitability, start_date, end_date);
  const int digits = settings_currency_digits(db);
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
        .field("net_profit", round_decimal(round_decimal(revenue, digits) - round_decimal(expenses, digits), digits))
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
