// The time-tracking commands over large data sets, through the real dispatcher.
//
// Two databases, of 100,000 and 1,000,000 time entries across 50 projects and
// four years (2021 to 2024), are generated once (bench/entry_data.h) and kept
// under the system's temporary directory (hourwick-bench-v1-<entries>/), so
// later runs start at once.
// Before measuring, the program prints how SQLite plans each statement. The
// Compare_ lines set the commands' statements beside the plain forms they stand
// for, and beside a scan that reads one column of every row (the floor); run
// under a zone with daylight saving time (TZ=America/Los_Angeles) as well, for
// the cost of local_date().
//
//   build/tracking_bench [--benchmark_filter=REGEX] [other Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "bench/entry_data.h"
#include "core/dispatch.h"
#include "model/json.h"
#include "tracking/statements.h"

namespace {

using namespace hw;

constexpr const char* kWeek = "2023-06-05";                         // a Monday inside the data
constexpr const char* kOpenWeekStart = "2024-12-31T10:00:00.000Z";  // no lock there

// The data set of `count` entries, generated on first use.
bench::DataSet& data(int64_t count) { return bench::cached_data_set("hourwick-bench-v1-", count, bench::generate_entries); }

void call(benchmark::State& state, const char* name, const std::string& args) {
  bench::DataSet& d = data(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    DispatchAnswer answer = dispatch_command(*d.core, name, args);
    if (answer.kind != DispatchAnswer::Kind::Ok) {
      state.SkipWithError(answer.text.c_str());
      break;
    }
    bytes = answer.text.size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}

void BM_GetTimeEntriesWeek(benchmark::State& state) {
  call(state, "get_time_entries", R"({"startDate":"2023-06-05","endDate":"2023-06-11"})");
}

void BM_GetTimeEntriesLatest(benchmark::State& state) { call(state, "get_time_entries", "{}"); }

void BM_PaginatedFirstPage(benchmark::State& state) { call(state, "get_time_entries_paginated", "{}"); }

void BM_PaginatedMiddlePage(benchmark::State& state) {
  call(state, "get_time_entries_paginated", R"({"offset":)" + std::to_string(state.range(0) / 2) + "}");
}

void BM_PaginatedDeepPage(benchmark::State& state) {
  call(state, "get_time_entries_paginated", R"({"offset":)" + std::to_string(state.range(0) - 50) + "}");
}

void BM_PaginatedWeekFirstPage(benchmark::State& state) {
  call(state, "get_time_entries_paginated", R"({"startDate":"2023-06-05","endDate":"2023-06-11"})");
}

void BM_SearchEntries(benchmark::State& state) { call(state, "search_entries", R"({"query":"review","limit":5})"); }

void BM_SearchEntriesNoMatch(benchmark::State& state) {
  call(state, "search_entries", R"({"query":"no such words","limit":5})");
}

void BM_GetRecentDescriptions(benchmark::State& state) { call(state, "get_recent_descriptions", "{}"); }

void BM_CheckEntryOverlap(benchmark::State& state) {
  call(state, "check_entry_overlap",
       R"({"startTime":"2023-06-07T10:00:00.000Z","endTime":"2023-06-07T11:00:00.000Z","excludeId":1})");
}

void BM_GetTimesheetData(benchmark::State& state) {
  call(state, "get_timesheet_data", std::string(R"({"weekStart":")") + kWeek + "\"}");
}

// Each iteration adds one entry (lock test, insert, commit to disk); the
// entries are removed again afterwards, outside the measurement.
void BM_CreateTimeEntry(benchmark::State& state) {
  bench::DataSet& d = data(state.range(0));
  const int64_t before = d.state->db.query_value<int64_t>("SELECT MAX(id) FROM time_entries");
  const std::string args = std::string(R"({"entry":{"project_id":7,"task_id":19,"description":"Benchmark",)") +
                           R"("start_time":")" + kOpenWeekStart +
                           R"(","end_time":"2024-12-31T11:00:00.000Z","duration":3600,"billable":1}})";
  for (auto _ : state) {
    DispatchAnswer answer = dispatch_command(*d.core, "create_time_entry", args);
    if (answer.kind != DispatchAnswer::Kind::Ok) {
      state.SkipWithError(answer.text.c_str());
      break;
    }
  }
  d.state->db.execute("DELETE FROM time_entries WHERE id > ?1", before);
}

// ---- Comparisons (not commands): other ways to write the same statements ----

// Runs one statement to its end per iteration.
template <typename... Values>
void statement(benchmark::State& state, const std::string& text, const Values&... values) {
  bench::DataSet& d = data(state.range(0));
  for (auto _ : state) {
    Statement stmt = d.state->db.prepare(text);
    stmt.bind_all(values...);
    int64_t rows = 0;
    while (stmt.step()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
}

// The floor under every statement that visits each row: a scan that reads one column.
void BM_Compare_FullScanFloor(benchmark::State& state) {
  statement(state, "SELECT COUNT(*) FROM time_entries WHERE start_time < '0'");
}

// A week counted with date() of every row (the UTC day)...
void BM_Compare_CountWeekByDate(benchmark::State& state) {
  statement(state,
            "SELECT COUNT(*) FROM time_entries WHERE date(start_time) >= date(?1) AND date(start_time) <= date(?2)",
            "2023-06-05", "2023-06-11");
}

// ...with local_date() of every row, as the commands filter (the local day)...
void BM_Compare_CountWeekByLocalDate(benchmark::State& state) {
  statement(state, tracking::sql::kCountInRange, "2023-06-05", "2023-06-11");
}

// ...and by comparing the stored text with two bounds (the same rows for UTC texts).
void BM_Compare_CountWeekByText(benchmark::State& state) {
  statement(state, "SELECT COUNT(*) FROM time_entries WHERE start_time >= ?1 AND start_time < ?2", "2023-06-05",
            "2023-06-12");
}

// The overlap as plain comparisons of the stored texts (right only where every
// time is written alike), and as the instants of every row without the dates
// that narrow the command's scan first.
void BM_Compare_OverlapByText(benchmark::State& state) {
  statement(state,
            "SELECT te.id, te.description, te.start_time, te.end_time, p.name as project_name "
            "FROM time_entries te JOIN projects p ON te.project_id = p.id "
            "WHERE te.end_time IS NOT NULL AND te.id != ?3 AND te.start_time < ?2 AND te.end_time > ?1 "
            "ORDER BY te.start_time",
            "2023-06-07T10:00:00.000Z", "2023-06-07T11:00:00.000Z", int64_t{1});
}

// The command's own statement, with the bounds it computes for that window.
void BM_Compare_OverlapAsCommanded(benchmark::State& state) {
  statement(state, tracking::sql::kOverlapExcluding, "2023-05-31", "2023-06-14", int64_t{1686132000000},
            int64_t{1686135600000}, int64_t{1});
}

void BM_Compare_OverlapEveryInstant(benchmark::State& state) {
  statement(state,
            "SELECT te.id, te.description, te.start_time, te.end_time, p.name as project_name "
            "FROM time_entries te JOIN projects p ON te.project_id = p.id "
            "WHERE te.end_time IS NOT NULL AND te.id != ?3 AND instant_of(te.start_time) < ?2 "
            "AND instant_of(te.end_time) > ?1 ORDER BY te.start_time",
            int64_t{1686132000000}, int64_t{1686135600000}, int64_t{1});
}

// The recent descriptions grouped by SQLite (a sort of every description),
// which the command's one pass stands for.
void BM_Compare_RecentDescriptionsGrouped(benchmark::State& state) {
  statement(state, tracking::sql::kRecentDescriptions);
}

// The page sorting whole rows, first page and deepest page...
void BM_Compare_PageWholeRows(benchmark::State& state) {
  statement(state,
            "SELECT id, project_id, task_id, description, start_time, end_time, duration, billable FROM time_entries "
            "ORDER BY start_time DESC LIMIT ?1 OFFSET ?2",
            int64_t{50}, state.range(1) ? state.range(0) - 50 : int64_t{0});
}

// ...sorting only the ids before reading the 50 rows (ties in no set order)...
void BM_Compare_PageIdsFirst(benchmark::State& state) {
  statement(state,
            "SELECT id, project_id, task_id, description, start_time, end_time, duration, billable FROM time_entries "
            "WHERE id IN (SELECT id FROM time_entries ORDER BY start_time DESC LIMIT ?1 OFFSET ?2) "
            "ORDER BY start_time DESC",
            int64_t{50}, state.range(1) ? state.range(0) - 50 : int64_t{0});
}

// ...and the command's statements: ids first with ties in ascending id, the
// deepest page taken as the first from the oldest end.
void BM_Compare_PageAsCommanded(benchmark::State& state) {
  if (state.range(1)) statement(state, tracking::sql::kPageFromOldest, int64_t{50}, int64_t{0});
  else statement(state, tracking::sql::kPage, int64_t{50}, int64_t{0});
}

// The latest 100, sorting whole rows.
void BM_Compare_LatestWholeRows(benchmark::State& state) {
  statement(state,
            "SELECT id, project_id, task_id, description, start_time, end_time, duration, billable FROM time_entries "
            "ORDER BY start_time DESC LIMIT 100");
}

// The search as the command runs it, and without the clause that makes "%",
// "_" and "\" in the query match literally.
void BM_Compare_Search(benchmark::State& state) { statement(state, tracking::sql::kSearch, "%review%", int64_t{5}); }

void BM_Compare_SearchWholeRows(benchmark::State& state) {
  statement(state,
            "SELECT te.id, te.project_id, te.description, te.start_time, te.duration, "
            "p.name as project_name, p.color as project_color "
            "FROM time_entries te LEFT JOIN projects p ON te.project_id = p.id "
            "WHERE te.description LIKE ?1 ESCAPE '\\' ORDER BY te.start_time DESC LIMIT ?2",
            "%review%", int64_t{5});
}

void BM_Compare_SearchWithoutEscape(benchmark::State& state) {
  statement(state,
            "SELECT te.id, te.project_id, te.description, te.start_time, te.duration, "
            "p.name as project_name, p.color as project_color "
            "FROM time_entries te LEFT JOIN projects p ON te.project_id = p.id "
            "WHERE te.description LIKE ?1 ORDER BY te.start_time DESC LIMIT ?2",
            "%review%", int64_t{5});
}

#define HW_BENCH(fn) BENCHMARK(fn)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
HW_BENCH(BM_GetTimeEntriesWeek);
HW_BENCH(BM_GetTimeEntriesLatest);
HW_BENCH(BM_PaginatedFirstPage);
HW_BENCH(BM_PaginatedMiddlePage);
HW_BENCH(BM_PaginatedDeepPage);
HW_BENCH(BM_PaginatedWeekFirstPage);
HW_BENCH(BM_SearchEntries);
HW_BENCH(BM_SearchEntriesNoMatch);
HW_BENCH(BM_GetRecentDescriptions);
HW_BENCH(BM_CheckEntryOverlap);
HW_BENCH(BM_GetTimesheetData);
HW_BENCH(BM_CreateTimeEntry);
HW_BENCH(BM_Compare_FullScanFloor);
HW_BENCH(BM_Compare_CountWeekByDate);
HW_BENCH(BM_Compare_CountWeekByLocalDate);
HW_BENCH(BM_Compare_CountWeekByText);
HW_BENCH(BM_Compare_RecentDescriptionsGrouped);
HW_BENCH(BM_Compare_OverlapByText);
HW_BENCH(BM_Compare_OverlapAsCommanded);
HW_BENCH(BM_Compare_OverlapEveryInstant);
BENCHMARK(BM_Compare_PageWholeRows)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare_PageIdsFirst)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare_PageAsCommanded)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
HW_BENCH(BM_Compare_LatestWholeRows);
HW_BENCH(BM_Compare_Search);
HW_BENCH(BM_Compare_SearchWholeRows);
HW_BENCH(BM_Compare_SearchWithoutEscape);

// EXPLAIN QUERY PLAN of every statement measured above.
void print_plans(Database& db) {
  namespace sql = tracking::sql;
  const bench::LabelledStatement statements[] = {
      {"get_time_entries (range)", sql::kEntriesInRange},
      {"get_time_entries (latest 100)", sql::kLatestEntries},
      {"get_time_entries_paginated (count, range)", sql::kCountInRange},
      {"get_time_entries_paginated (count)", sql::kCountAll},
      {"get_time_entries_paginated (page, range)", sql::kPageInRange},
      {"get_time_entries_paginated (page)", sql::kPage},
      {"get_time_entries_paginated (deep page, range)", sql::kPageInRangeFromOldest},
      {"get_time_entries_paginated (deep page)", sql::kPageFromOldest},
      {"search_entries", sql::kSearch},
      {"get_recent_descriptions", sql::kEveryDescription},
      {"check_entry_overlap", sql::kOverlapExcluding},
      {"get_timesheet_data", sql::kTimesheetGrid},
      {"week key", sql::kWeekKey},
      {"week locked", sql::kWeekLocked},
      {"entry's start", sql::kEntryStart},
      {"create_time_entry (insert)", sql::kInsertEntry},
  };
  bench::print_query_plans(db, statements);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  print_plans(data(100000).state->db);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
