// The recurring invoices' check through the real dispatcher, on a data
// directory on disk (under the system's temporary directory, or TMPDIR): a
// weekly schedule of three lines that is 1, 400 and 1,096 periods behind, each
// run from the same starting state (the invoices of the run before deleted and
// the schedule put back, outside the timing). The counter `invoices` is the
// number one check made.
//
//   build/recurring_bench [--benchmark_filter=REGEX] [other Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/no_windows.h"
#include "core/dispatch.h"
#include "core/startup.h"

namespace {

using namespace hw;

constexpr const char* kFirstDue = "2019-01-07";

struct App {
  App() : dir(std::filesystem::temp_directory_path() / "hourwick-recurring-bench") {
    std::filesystem::remove_all(dir);
    state = open_app_state(dir / "data");
    core = std::make_unique<Core>(Core{*state, windows});
    call("create_client", R"({"client":{"name":"Acme"}})");
    call("create_recurring_invoice",
         std::string(R"({"invoice":{"client_id":1,"tax_rate":19,"discount":10,"notes":"Weekly retainer",)") +
             R"("recurrence_rule":"weekly","next_due_date":")" + kFirstDue + R"(","line_items_json":")" +
             R"([{\"description\":\"Support\",\"quantity\":4,\"unit_price\":87.5},)" +
             R"({\"description\":\"Hosting\",\"quantity\":1,\"unit_price\":25},)" +
             R"({\"description\":\"Reviews\",\"quantity\":1.5,\"unit_price\":95}]"}})");
  }
  ~App() {
    core.reset();
    state.reset();
    std::filesystem::remove_all(dir);
  }
  std::string call(const std::string& name, const std::string& args) {
    const DispatchAnswer answer = dispatch_command(*core, name, args);
    if (answer.kind != DispatchAnswer::Kind::Ok) throw std::runtime_error(name + ": " + answer.text);
    return answer.text;
  }
  std::filesystem::path dir;
  std::unique_ptr<AppState> state;
  bench::NoWindows windows;
  std::unique_ptr<Core> core;
};

App& app() {
  static App instance;
  return instance;
}

// The day `periods` weeks after the first due date, less six days: the check
// on it makes `periods` invoices.
std::string today_after(int64_t periods) {
  using namespace std::chrono;
  const sys_days first = sys_days{year{2019} / January / 7};
  const year_month_day today{first + days{7 * (periods - 1)}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(today.year()),
                static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
  return text;
}

void BM_CheckRecurringCatchUp(benchmark::State& state) {
  App& a = app();
  const int64_t periods = state.range(0);
  const std::string args = R"({"today":")" + today_after(periods) + "\"}";
  int64_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    a.state->db.exec("DELETE FROM invoice_items; DELETE FROM invoices");
    a.state->db.execute("UPDATE recurring_invoices SET next_due_date = ?1", std::string(kFirstDue));
    state.ResumeTiming();
    const std::string answer = a.call("check_recurring_invoices", args);
    benchmark::DoNotOptimize(answer);
    state.PauseTiming();
    made = a.state->db.query_value<int64_t>("SELECT COUNT(*) FROM invoices");
    state.ResumeTiming();
  }
  if (made != periods) state.SkipWithError("the check made another number of invoices");
  state.counters["invoices"] = static_cast<double>(made);
}

BENCHMARK(BM_CheckRecurringCatchUp)->Arg(1)->Arg(400)->Arg(1096)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
