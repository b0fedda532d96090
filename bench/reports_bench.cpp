// The report, budget and goal queries over large data sets, through the real
// dispatcher.
//
// The data sets are those of the time-tracking benchmark (bench/entry_data.h:
// 100,000 and 1,000,000 entries over 50 projects, 2021 to 2024) with hour and
// money budgets on the projects, estimates on the tasks and 5,000 expenses,
// and without the entries of 2023-12-31 (UTC), so that a streak counted back
// from 2024-12-30 is 365 days long where the program runs in UTC. They are kept
// in folders of their own (hourwick-reports-bench-v1-<entries>/ under the
// temporary directory), so the tracking figures stay comparable.
//
// Before measuring, the program prints how SQLite plans each statement. The
// rows "PeakMemory" after each size give the process's peak resident memory
// (VmHWM), which is reset once the data sets are open: the sums are SQLite's,
// so the peak after the 1,000,000-entry queries stays near the one after the
// 100,000-entry ones.
//
//   build/reports_bench [--benchmark_filter=REGEX] [other Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <string>
#include <utility>

#include "bench/entry_data.h"
#include "core/dispatch.h"
#include "model/json.h"
#include "reports/statements.h"

namespace {

using namespace hw;

constexpr int64_t kSizes[] = {100000, 1000000};
constexpr int kExpenses = 5000;
constexpr const char* kStreakToday = "2024-12-30";

// Budgets on most projects, estimates on most tasks, expenses, and a day without entries.
void generate(Database& db, int64_t count) {
  bench::generate_entries(db, count);
  Transaction tx(db);
  db.exec(
      "UPDATE projects SET budget_hours = 400 + id * 20 WHERE id % 5 != 0;"
      "UPDATE projects SET budget_amount = (40 + id) * 1000 WHERE id % 2 = 0;"
      "UPDATE tasks SET estimated_hours = 100 + id WHERE id % 3 != 0;"
      "DELETE FROM time_entries WHERE start_time >= '2023-12-31' AND start_time < '2024-01-01'");
  bench::Random random;
  Statement expense = db.prepare(
      "INSERT INTO expenses (project_id, category, description, amount, date) VALUES (?1, 'travel', 'Train', ?2, ?3)");
  constexpr int64_t kFirstDay = 18628;  // 2021-01-01 in days since 1970
  for (int i = 0; i < kExpenses; ++i) {
    const std::string date = bench::iso_utc((kFirstDay + random.below(4 * 365 + 1)) * 86400).substr(0, 10);
    expense.execute(1 + random.below(bench::kProjects), static_cast<double>(5 + random.below(50000)) / 100.0, date);
  }
  tx.commit();
}

bench::DataSet& data(int64_t count) { return bench::cached_data_set("hourwick-reports-bench-v1-", count, generate); }

// One command per iteration; the answer's size, and its field `counter` when given.
void call(benchmark::State& state, int64_t count, const char* name, const std::string& args,
          const char* counter = nullptr) {
  bench::DataSet& d = data(count);
  std::string text;
  for (auto _ : state) {
    DispatchAnswer answer = dispatch_command(*d.core, name, args);
    if (answer.kind != DispatchAnswer::Kind::Ok) {
      state.SkipWithError(answer.text.c_str());
      return;
    }
    text = std::move(answer.text);
    benchmark::DoNotOptimize(text);
  }
  state.counters["answer_bytes"] = static_cast<double>(text.size());
  if (counter != nullptr) state.counters[counter] = parse_json(text).at(counter).get<double>();
}

std::string range(const char* start, const char* end) {
  return std::string(R"({"startDate":")") + start + R"(","endDate":")" + end + "\"}";
}

// A statement run to its end per iteration.
void statement(benchmark::State& state, int64_t count, const char* text) {
  bench::DataSet& d = data(count);
  for (auto _ : state) {
    Statement stmt = d.db().prepare(text);
    int64_t rows = 0;
    while (stmt.step()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
}

// The streak counted as two statements per day, day by day back from `today`.
void streak_day_by_day(benchmark::State& state, int64_t count) {
  bench::DataSet& d = data(count);
  int64_t streak = 0;
  for (auto _ : state) {
    streak = 0;
    std::string day = kStreakToday;
    while (d.db().query_value<int64_t>("SELECT COUNT(*) FROM time_entries WHERE local_date(start_time) = date(?1)",
                                       day) > 0) {
      ++streak;
      day = d.db().query_value<std::string>("SELECT date(?1, '-1 day')", day);
    }
  }
  state.counters["streak_days"] = static_cast<double>(streak);
}

// VmHWM and VmRSS of this process, in MiB.
std::pair<double, double> resident_memory() {
  std::ifstream status("/proc/self/status");
  double peak = 0, now = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) peak = std::stod(line.substr(6)) / 1024.0;
    if (line.starts_with("VmRSS:")) now = std::stod(line.substr(6)) / 1024.0;
  }
  return {peak, now};
}

void peak_memory(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
  const auto [peak, now] = resident_memory();
  state.counters["VmHWM_MiB"] = peak;
  state.counters["VmRSS_MiB"] = now;
}

void register_all() {
  using benchmark::RegisterBenchmark;
  for (const int64_t n : kSizes) {
    const std::string size = "/" + std::to_string(n);
    auto reg = [&](const std::string& name, auto fn) {
      RegisterBenchmark((name + size).c_str(), [=](benchmark::State& s) { fn(s, n); })->Unit(benchmark::kMillisecond);
    };
    reg("BM_Compare_FullScanFloor", [](benchmark::State& s, int64_t c) {
      statement(s, c, "SELECT COUNT(*) FROM time_entries WHERE start_time < '0'");
    });
    reg("BM_GetReportsMonth",
        [](benchmark::State& s, int64_t c) { call(s, c, "get_reports", range("2023-06-01", "2023-06-30")); });
    reg("BM_GetReportsYear",
        [](benchmark::State& s, int64_t c) { call(s, c, "get_reports", range("2023-01-01", "2023-12-31")); });
    reg("BM_ProfitabilityMonth", [](benchmark::State& s, int64_t c) {
      call(s, c, "get_profitability_report", range("2023-06-01", "2023-06-30"));
    });
    reg("BM_ProfitabilityYear", [](benchmark::State& s, int64_t c) {
      call(s, c, "get_profitability_report", range("2023-01-01", "2023-12-31"));
    });
    reg("BM_TaskActuals", [](benchmark::State& s, int64_t c) { call(s, c, "get_task_actuals", R"({"projectId":7})"); });
    reg("BM_BudgetStatus", [](benchmark::State& s, int64_t c) {
      call(s, c, "get_project_budget_status", std::string(R"({"projectId":7,"today":")") + kStreakToday + "\"}",
           "percent_hours");
    });
    reg("BM_GoalProgressStreak365", [](benchmark::State& s, int64_t c) {
      call(s, c, "get_goal_progress", std::string(R"({"today":")") + kStreakToday + "\"}", "streak_days");
    });
    RegisterBenchmark(("PeakMemory" + size).c_str(), peak_memory)->Iterations(1);
  }
  // The streak as two statements per day, for scale (the smaller set only: a
  // full scan per day).
  RegisterBenchmark("BM_Compare_StreakDayByDay/100000", [](benchmark::State& s) { streak_day_by_day(s, 100000); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

// EXPLAIN QUERY PLAN of every statement of the commands.
void print_plans(Database& db) {
  namespace sql = reports::sql;
  const bench::LabelledStatement statements[] = {
      {"get_reports (total)", sql::kRangeTotal},
      {"get_reports (by project)", sql::kRangeByProject},
      {"get_profitability_report", sql::kProfitability},
      {"get_profitability_report (expenses of a project)", sql::kProjectExpenses},
      {"get_task_actuals", sql::kTaskActuals},
      {"get_project_budget_status (total)", sql::kProjectTotal},
      {"get_project_budget_status (project)", sql::kProjectBudget},
      {"get_project_budget_status (recent)", sql::kProjectRecent},
      {"get_goal_progress (day)", sql::kDayTotal},
      {"get_goal_progress (week)", sql::kWeekTotal},
      {"get_goal_progress (streak)", sql::kStreakDays},
  };
  bench::print_query_plans(db, statements);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const int64_t n : kSizes) data(n);
  print_plans(data(kSizes[0]).db());
  // From here on the peak resident memory is that of the queries alone.
  std::ofstream("/proc/self/clear_refs") << "5";
  const auto [peak, now] = resident_memory();
  std::cout << "Resident memory with the data sets open: VmHWM " << peak << " MiB, VmRSS " << now << " MiB\n";
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
