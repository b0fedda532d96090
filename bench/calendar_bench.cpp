// The iCalendar import through the real dispatcher, on a fresh data directory
// under the system's temporary directory:
// - a calendar of 10,000 events (about 3 MB) imported into an empty source,
//   and again over itself (every event replaces its earlier copy by UID);
// - the two hostile texts of 10 MB: one line, and a value folded over a
//   million continuation lines.
//
//   build/calendar_bench [--benchmark_filter=REGEX] [other Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/no_windows.h"
#include "core/dispatch.h"
#include "core/startup.h"
#include "model/json.h"

namespace {

using namespace hw;

using bench::NoWindows;

struct App {
  App() : dir(std::filesystem::temp_directory_path() / "hourwick-capture-bench") {
    std::filesystem::remove_all(dir);
    state = open_app_state(dir / "data");
    core = std::make_unique<Core>(Core{*state, windows});
  }
  ~App() {
    core.reset();
    state.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<AppState> state;
  NoWindows windows;
  std::unique_ptr<Core> core;
};

App& app() {
  static App instance;
  return instance;
}

// A calendar as a busy subscription sends it: events of about 300 bytes with a
// UID, a summary, zoned start and end, a location and a folded description.
std::string calendar_of(int events) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example Corp//Calendar 1.0//EN\r\n";
  for (int i = 0; i < events; ++i) {
    const int day = 1 + i % 28, month = 1 + (i / 28) % 12, hour = 8 + i % 9;
    char start[32], end[32];
    std::snprintf(start, sizeof start, "2024%02d%02dT%02d0000", month, day, hour);
    std::snprintf(end, sizeof end, "2024%02d%02dT%02d4500", month, day, hour);
    const std::string n = std::to_string(i);
    text += "BEGIN:VEVENT\r\nUID:" + n + "-2f9c7e41@calendar.example.com\r\nDTSTAMP:20240101T000000Z\r\n";
    text += "SUMMARY:Project sync " + n + "\r\n";
    text += "DTSTART;TZID=Europe/Berlin:" + std::string(start) + "\r\nDTEND;TZID=Europe/Berlin:" + end + "\r\n";
    text += "LOCATION:Room " + std::to_string(i % 40) + "\\, second floor\r\n";
    text += "DESCRIPTION:Review the open points\\, then plan the\r\n  next steps.\r\nEND:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

std::string import_args(int64_t source, const std::string& content) {
  std::string args = "{\"sourceId\":" + std::to_string(source) + ",\"content\":";
  append_json_string(args, content);
  return args + "}";
}

int64_t new_source() {
  const auto answer = dispatch_command(*app().core, "create_calendar_source",
                                       R"({"source":{"name":"bench","source_type":"url","url":"https://a/b.ics"}})");
  return std::stoll(answer.text);
}

void import(benchmark::State& state, const std::string& args) {
  const auto answer = dispatch_command(*app().core, "import_ics_file", args);
  if (answer.kind != DispatchAnswer::Kind::Ok) state.SkipWithError(answer.text.c_str());
  benchmark::DoNotOptimize(answer);
}

void BM_ImportIntoEmptySource(benchmark::State& state) {
  const std::string content = calendar_of(10'000);
  int64_t source = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // An empty table: the last round's source goes with its events.
    dispatch_command(*app().core, "delete_calendar_source", "{\"id\":" + std::to_string(source) + "}");
    source = new_source();
    const std::string args = import_args(source, content);
    state.ResumeTiming();
    import(state, args);
  }
  state.counters["text_bytes"] = static_cast<double>(content.size());
}

void BM_ImportOverItself(benchmark::State& state) {
  const std::string content = calendar_of(10'000);
  const std::string args = import_args(new_source(), content);
  import(state, args);
  for (auto _ : state) import(state, args);
  state.counters["text_bytes"] = static_cast<double>(content.size());
}

void BM_ImportOneLineOf10MB(benchmark::State& state) {
  const std::string text = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:big\nSUMMARY:" + std::string(10'000'000, 'x');
  const std::string args = import_args(new_source(), text + "\nEND:VEVENT\nEND:VCALENDAR\n");
  for (auto _ : state) import(state, args);
}

void BM_Import10MBOfContinuationLines(benchmark::State& state) {
  std::string content = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:folded\nDESCRIPTION:";
  for (int i = 0; i < 1'000'000; ++i) content += "\n\tabcdefgh";
  const std::string args = import_args(new_source(), content + "\nEND:VEVENT\nEND:VCALENDAR\n");
  for (auto _ : state) import(state, args);
}

BENCHMARK(BM_ImportIntoEmptySource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOverItself)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOneLineOf10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import10MBOfContinuationLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
