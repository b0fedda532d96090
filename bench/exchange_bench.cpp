// The export and the backup file over large data sets, through the real
// dispatcher, beside the sqlite3 shell's JSON output of the same columns; and
// the other way in: the restore of those documents into an empty database,
// the import of 100,000 converted rows, clearing the 1,000,000-entry set, and
// the Data tab's export of that set read back by the restore wizard (its
// first step and its restore of the file) beside import_json_data of the
// same text, with the file's size (document_MiB); and the same two calls on
// files they refuse: the export broken on its third line and lengthened past
// 400 MB, the export whose last row names a project it does not hold, and
// files of one value (a number, a nesting, a string never closed) of 256 MiB
// to 1 GiB, removed when the process ends.
//
// Two databases, of 100,000 and 1,000,000 time entries, from the shared
// generator (bench/entry_data.h), with every other table given rows in
// proportion (tags on a quarter of the entries, an invoice line on every
// hundredth, a timeline event on every tenth, ...), kept under the system's
// temporary directory (hourwick-bench-exchange-v1-<entries>/).
//
// Counters of each benchmark: output_bytes (the answer or the file), and the
// process's resident memory before the call and at its peak during the call
// (VmRSS and VmHWM of /proc/self/status, the peak reset before each call) and
// the largest growth from one to the other in a call, in MiB; for the sqlite3
// shell, the child's peak (ru_maxrss). Run one benchmark per process
// (--benchmark_filter) for memory figures that no earlier benchmark's freed
// heap blurs.
//
//   build/exchange_bench [--benchmark_filter=REGEX] [other Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/entry_data.h"
#include "core/dispatch.h"
#include "core/startup.h"
#include "exchange/backup_document.h"
#include "model/json.h"

extern char** environ;

namespace {

using namespace hw;

// Every table besides the generated clients, projects, tasks, entries and locks.
void fill_other_tables(Database& db, int64_t count) {
  Transaction tx(db);
  const std::string invoices = std::to_string(std::max<int64_t>(1, count / 1000));
  db.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
      "INSERT INTO tags (name, color) SELECT 'tag ' || i, '#6B7280' FROM n;"
      "INSERT INTO entry_tags (entry_id, tag_id) SELECT id, 1 + id % 20 FROM time_entries WHERE id % 4 = 0;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      invoices +
      ") INSERT INTO invoices (client_id, invoice_number, date, due_date, subtotal, tax_rate, tax_amount, discount, "
      "total, notes, status, template_id) SELECT 1 + i % 10, printf('INV-%04d', i), date('2021-01-01', '+' || (i % "
      "1400) || ' days'), date('2021-01-31', '+' || (i % 1400) || ' days'), 1000.0, 19.0, 190.0, 0.0, 1190.0, "
      "'Thank you', 'sent', 'clean' FROM n;"
      "INSERT INTO invoice_items (invoice_id, description, quantity, rate, amount, time_entry_id) "
      "SELECT 1 + id % " +
      invoices +
      ", 'Work on ' || id, duration / 3600.0, 50.0, duration / 72.0, id FROM time_entries WHERE id % 100 = 0;"
      "INSERT INTO invoice_payments (invoice_id, amount, date, method, notes, created_at) "
      "SELECT id, 595.0, due_date, 'bank', NULL, due_date || ' 10:00:00' FROM invoices;"
      "INSERT INTO recurring_invoices (client_id, template_id, line_items_json, tax_rate, discount, notes, "
      "recurrence_rule, next_due_date, enabled) SELECT id, 'clean', "
      "'[{\"description\":\"Retainer\",\"quantity\":1,\"unit_price\":500}]', 19.0, 0.0, NULL, 'monthly', "
      "'2025-01-01', 1 FROM clients;"
      "INSERT INTO tracked_apps (project_id, exe_name, exe_path, display_name) "
      "SELECT id, 'app' || id, '/usr/bin/app' || id, 'App ' || id FROM projects;"
      "INSERT INTO favorites (project_id, task_id, description, sort_order) "
      "SELECT id, (id - 1) * 3 + 1, 'Favorite ' || id, id FROM projects;"
      "INSERT INTO recurring_entries (project_id, description, duration, recurrence_rule, time_of_day, mode) "
      "SELECT id, 'Standup', 900, 'weekdays', '09:00', 'prompt' FROM projects WHERE id <= 10;"
      "INSERT INTO expenses (project_id, client_id, category, description, amount, date, invoiced) "
      "SELECT project_id, NULL, 'travel', 'Expense ' || id, 12.5, substr(start_time, 1, 10), 0 "
      "FROM time_entries WHERE id % 100 = 0;"
      "INSERT INTO timeline_events (project_id, exe_name, exe_path, window_title, started_at, ended_at, duration) "
      "SELECT project_id, 'code', '/usr/bin/code', 'main.cpp - editor', start_time, end_time, duration "
      "FROM time_entries WHERE id % 10 = 0;"
      "INSERT INTO calendar_sources (name, type, url, sync_interval, enabled) VALUES "
      "('Work', 'ics', 'https://calendar.example.com/work.ics', 30, 1), ('Home', 'file', NULL, 60, 1);"
      "INSERT INTO calendar_events (source_id, uid, summary, start_time, end_time, duration, location) "
      "SELECT 1 + id % 2, 'uid-' || id, 'Meeting ' || id, start_time, end_time, 1800, 'Room 1' "
      "FROM time_entries WHERE id % 50 = 0;"
      "INSERT INTO entry_templates (name, project_id, description, duration, billable) "
      "SELECT 'Template ' || id, id, 'Template work', 3600, 1 FROM projects WHERE id <= 20;"
      "INSERT INTO timesheet_rows (week_start, project_id, sort_order) "
      "SELECT week_start, 1 + id % 50, 0 FROM timesheet_locks;");
  tx.commit();
}

void generate_all_tables(Database& db, int64_t count) {
  bench::generate_entries(db, count);
  fill_other_tables(db, count);
}

bench::DataSet& data(int64_t count) { return bench::cached_data_set("hourwick-bench-exchange-v1-", count, generate_all_tables); }

// The folder that holds the data set's "data" directory.
std::filesystem::path base_dir(bench::DataSet& d) { return d.state->data_dir.parent_path(); }

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
double status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1));
  }
  return 0;
}

// Starts the peak resident memory again from the current one.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

constexpr double kMiB = 1024.0;

// One command per iteration, with its output's size and the memory counters.
template <typename Size>
void measured_call(benchmark::State& state, const char* name, const std::string& args, Size output_size) {
  bench::DataSet& d = data(state.range(0));
  double before = 0, peak = 0, growth = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset_peak();
    const double rss = status_kib("VmRSS");
    before = std::max(before, rss);
    state.ResumeTiming();
    DispatchAnswer answer = dispatch_command(*d.core, name, args);
    if (answer.kind != DispatchAnswer::Kind::Ok) {
      state.SkipWithError(answer.text.c_str());
      break;
    }
    state.PauseTiming();
    const double hwm = status_kib("VmHWM");
    peak = std::max(peak, hwm);
    growth = std::max(growth, hwm - rss);
    bytes = output_size(d, answer.text);
    answer = {};
    state.ResumeTiming();
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
  state.counters["rss_before_MiB"] = before / kMiB;
  state.counters["peak_MiB"] = peak / kMiB;
  state.counters["growth_MiB"] = growth / kMiB;
}

void BM_ExportData(benchmark::State& state) {
  measured_call(state, "export_data", "{}", [](bench::DataSet&, const std::string& text) { return text.size(); });
}

void BM_AutoBackup(benchmark::State& state) {
  const auto folder = base_dir(data(state.range(0))) / "backups";
  std::filesystem::create_directories(folder);
  std::string args = R"({"backupDir":)";
  append_json_string(args, folder.string());
  args += "}";
  measured_call(state, "auto_backup", args, [](bench::DataSet&, const std::string& text) {
    return static_cast<size_t>(std::filesystem::file_size(parse_json(text).get<std::string>()));
  });
}

// The sqlite3 shell writing the same columns of the same tables as JSON into a
// file (one array per table), as a child process.
void BM_Compare_Sqlite3Json(benchmark::State& state) {
  bench::DataSet& d = data(state.range(0));
  std::string sql;
  for (const exchange::Table& table : exchange::backup_tables()) {
    sql += "SELECT ";
    for (size_t i = 0; i < table.columns.size(); ++i) sql += (i > 0 ? ", " : "") + std::string(table.columns[i].name);
    sql += " FROM " + std::string(table.name) + ";";
  }
  const std::string db_path = (d.state->data_dir / "timetracker.db").string();
  const std::string out_path = (base_dir(d) / "sqlite3.json").string();
  double peak = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* argv[] = {"sqlite3", "-readonly", "-json", db_path.c_str(), sql.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sqlite3", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      state.SkipWithError("sqlite3 could not be started");
      break;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("sqlite3 failed");
      break;
    }
    peak = std::max(peak, static_cast<double>(usage.ru_maxrss));
    bytes = static_cast<size_t>(std::filesystem::file_size(out_path));
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
  state.counters["peak_MiB"] = peak / kMiB;
}

// ---- Bringing data in: each iteration on a fresh data directory ----

// A new data directory with the real dispatcher, removed with the object.
struct FreshApp {
  explicit FreshApp(const std::filesystem::path& dir) : dir(dir) {
    std::filesystem::remove_all(dir);
    state = open_app_state(dir / "data");
    core = std::make_unique<Core>(Core{*state, windows});
  }
  ~FreshApp() {
    core.reset();
    state.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<AppState> state;
  bench::NoWindows windows;
  std::unique_ptr<Core> core;
};

// A call expected to be refused is measured alike; its refusal is the label.
enum class Expect { Answer, Refusal };

// Runs `name` once per iteration on the app that `make` gives, with the memory counters.
template <typename Make>
void measured_fresh_call(benchmark::State& state, const char* name, const std::string& args, Make make,
                         const std::function<void(benchmark::State&, const std::string&)>& answered = {},
                         Expect expect = Expect::Answer) {
  double before = 0, peak = 0, growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto app = make();
    reset_peak();
    const double rss = status_kib("VmRSS");
    before = std::max(before, rss);
    state.ResumeTiming();
    DispatchAnswer answer = dispatch_command(*app->core, name, args);
    state.PauseTiming();
    const double hwm = status_kib("VmHWM");
    peak = std::max(peak, hwm);
    growth = std::max(growth, hwm - rss);
    if ((answer.kind == DispatchAnswer::Kind::Ok) != (expect == Expect::Answer)) {
      state.SkipWithError(("unexpected answer: " + answer.text.substr(0, 200)).c_str());
      break;
    }
    if (expect == Expect::Refusal) state.SetLabel(answer.text.substr(0, 100));
    if (answered) answered(state, answer.text);
    app.reset();
    state.ResumeTiming();
  }
  state.counters["input_bytes"] = static_cast<double>(args.size());
  state.counters["rss_before_MiB"] = before / kMiB;
  state.counters["peak_MiB"] = peak / kMiB;
  state.counters["growth_MiB"] = growth / kMiB;
}

std::filesystem::path scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("hourwick-bench-exchange-" + name);
}

// The exported document of the data set, restored into an empty database: the
// time includes reading the argument's JSON text, as the dispatcher does.
void BM_RestoreIntoEmpty(benchmark::State& state) {
  std::string args = R"({"data":)";
  args += dispatch_command(*data(state.range(0)).core, "export_data", "{}").text;
  args += "}";
  measured_fresh_call(state, "import_json_data", args,
                      [] { return std::make_unique<FreshApp>(scratch("restore")); });
}

// ---- The Data tab's export read back ----

// The data set's file as the Data tab's export writes it (export_data_file:
// two-space JSON, numbers as the page writes them), written once per process.
const std::filesystem::path& exported_file(int64_t count) {
  static std::map<int64_t, std::filesystem::path> files;
  auto& file = files[count];
  if (file.empty()) {
    bench::DataSet& d = data(count);
    file = base_dir(d) / "data-tab-export.json";
    bench::AnyPathChosen windows;
    Core core{*d.state, windows};
    std::string args = R"({"path":)";
    append_json_string(args, file.string());
    args += "}";
    const DispatchAnswer answer = dispatch_command(core, "export_data_file", args);
    if (answer.kind != DispatchAnswer::Kind::Ok) throw std::runtime_error(answer.text);
  }
  return file;
}

// A fresh data directory whose every path counts as chosen in an open dialog.
struct FreshChooser : FreshApp {
  explicit FreshChooser(const std::filesystem::path& dir) : FreshApp(dir) {
    core = std::make_unique<Core>(Core{*state, chooser});
  }
  bench::AnyPathChosen chooser;
};

// The counters of a call that reads the export's file: its size.
void file_counters(benchmark::State& state, const std::filesystem::path& file) {
  state.counters["document_MiB"] = static_cast<double>(std::filesystem::file_size(file)) / kMiB / kMiB;
}

// A restore's answer beside the data set it came from: every row stored
// ("stored" equal to "rows"), none left out.
void restored_whole(benchmark::State& state, const std::string& answer) {
  Database& db = data(state.range(0)).db();
  int64_t rows = 0;
  for (const exchange::Table& table : exchange::backup_tables()) {
    rows += db.query_value<int64_t>("SELECT COUNT(*) FROM " + std::string(table.name));
  }
  const Json counts = parse_json(answer);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["stored"] = counts.at("stored").get<double>();
  state.counters["left_out"] = counts.at("left_out").get<double>();
  if (counts.at("stored").get<int64_t>() != rows || counts.at("left_out").get<int64_t>() != 0) {
    state.SkipWithError("the restore did not store every row");
  }
}

std::string path_args(const std::filesystem::path& file, const std::string& more = "") {
  std::string args = R"({"path":)";
  append_json_string(args, file.string());
  return args + more + "}";
}

// The restore wizard's first step on the export's file: the kinds it holds.
void BM_ReadBackupKinds(benchmark::State& state) {
  const auto& file = exported_file(state.range(0));
  measured_fresh_call(state, "read_backup_kinds", path_args(file),
                      [] { return std::make_unique<FreshChooser>(scratch("kinds")); });
  file_counters(state, file);
}

// The wizard's restore of every kind of the export's file into an empty database.
void BM_RestoreBackupFile(benchmark::State& state) {
  const auto& file = exported_file(state.range(0));
  std::string keys = R"(,"keys":[)";
  for (const exchange::Table& table : exchange::backup_tables()) {
    if (keys.back() != '[') keys += ',';
    append_json_string(keys, table.name);
  }
  keys += "]";
  measured_fresh_call(
      state, "restore_backup_file", path_args(file, keys),
      [] { return std::make_unique<FreshChooser>(scratch("restore-file")); }, restored_whole);
  file_counters(state, file);
}

// The same file's text sent as the document of import_json_data, as a page
// would send it: the time includes reading the argument's JSON text.
void BM_ImportJsonDataOfTheExportFile(benchmark::State& state) {
  const auto& file = exported_file(state.range(0));
  std::string args = R"({"data":)";
  {
    std::ifstream in(file, std::ios::binary);
    args.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  args += "}";
  measured_fresh_call(
      state, "import_json_data", args, [] { return std::make_unique<FreshApp>(scratch("restore-text")); }, restored_whole);
  file_counters(state, file);
}

// ---- Files the restore refuses ----

// The export's file with its third line broken ("{" in place of a key), then
// lengthened past 400 MB with the export's text again: a file that is no JSON
// from near its start.
const std::filesystem::path& broken_file(int64_t count) {
  static std::map<int64_t, std::filesystem::path> files;
  auto& file = files[count];
  if (file.empty()) {
    const auto& source = exported_file(count);
    file = source.parent_path() / "broken-on-line-3.json";
    std::ifstream in(source, std::ios::binary);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string line;
    for (int n = 1; n <= 3 && std::getline(in, line); ++n) out << (n == 3 ? "    {" + line : line) << '\n';
    out << in.rdbuf();
    constexpr std::streamoff kSize = 400'000'000;
    std::ifstream again(source, std::ios::binary);
    std::vector<char> chunk(size_t{1} << 20);
    while (out.tellp() < kSize && again.read(chunk.data(), static_cast<std::streamsize>(chunk.size())).gcount() > 0) {
      out.write(chunk.data(), again.gcount());
    }
  }
  return file;
}

// The export's file whose last row that names a project names one the file
// does not hold: refused once the rows before it are stored.
const std::filesystem::path& refused_file(int64_t count) {
  static std::map<int64_t, std::filesystem::path> files;
  auto& file = files[count];
  if (file.empty()) {
    const auto& source = exported_file(count);
    file = source.parent_path() / "refused-at-its-last-row.json";
    std::string text;
    {
      std::ifstream in(source, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string key = "\"project_id\": ";
    const size_t at = text.rfind(key) + key.size();
    text.replace(at, text.find_first_not_of("0123456789", at) - at, "999999999");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }
  return file;
}

std::string every_table_keys() {
  std::string keys = R"(,"keys":[)";
  for (const exchange::Table& table : exchange::backup_tables()) {
    if (keys.back() != '[') keys += ',';
    append_json_string(keys, table.name);
  }
  return keys + "]";
}

// The wizard's first step on the broken file.
void BM_ReadBackupKindsOfABrokenFile(benchmark::State& state) {
  const auto& file = broken_file(state.range(0));
  measured_fresh_call(
      state, "read_backup_kinds", path_args(file), [] { return std::make_unique<FreshChooser>(scratch("kinds")); }, {},
      Expect::Refusal);
  file_counters(state, file);
}

// The wizard's restore of every kind of the broken file.
void BM_RestoreBackupFileOfABrokenFile(benchmark::State& state) {
  const auto& file = broken_file(state.range(0));
  measured_fresh_call(
      state, "restore_backup_file", path_args(file, every_table_keys()),
      [] { return std::make_unique<FreshChooser>(scratch("restore-file")); }, {}, Expect::Refusal);
  file_counters(state, file);
}

// The wizard's restore of every kind of the file refused at that row, beside
// BM_RestoreBackupFile of the same file whole.
void BM_RestoreBackupFileRefusedAtItsLastRow(benchmark::State& state) {
  const auto& file = refused_file(state.range(0));
  measured_fresh_call(
      state, "restore_backup_file", path_args(file, every_table_keys()),
      [] { return std::make_unique<FreshChooser>(scratch("restore-file")); }, {}, Expect::Refusal);
  file_counters(state, file);
}

// ---- Files of one value ----

// A file of one value of about `mib` MiB, written once per process: one
// number of that many digits, one nesting of that many arrays ("[[[..."), or
// one string never closed ("\"sss...").
enum OneValue : int64_t { kNumber, kNesting, kNeverClosed };

// The files of one value this process wrote, removed when it ends: they are large.
struct OneValueFiles {
  std::map<std::pair<int64_t, int64_t>, std::filesystem::path> paths;
  ~OneValueFiles() {
    for (const auto& [key, path] : paths) std::filesystem::remove(path);
  }
} one_value_files;

const std::filesystem::path& one_value_file(int64_t kind, int64_t mib) {
  auto& file = one_value_files.paths[{kind, mib}];
  if (file.empty()) {
    static const char* const kNames[] = {"number", "nesting", "never-closed"};
    file = std::filesystem::temp_directory_path() /
           ("hourwick-bench-exchange-one-" + std::string(kNames[kind]) + "-" + std::to_string(mib) + ".json");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const char fill = kind == kNumber ? '5' : kind == kNesting ? '[' : 's';
    std::string chunk(size_t{1} << 20, fill);
    if (kind == kNeverClosed) chunk[0] = '"';
    for (int64_t i = 0; i < mib; ++i) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk[0] = fill;
    }
  }
  return file;
}

// The wizard's first step on a file of one value (range 0: its kind, range 1:
// its MiB).
void BM_ReadBackupKindsOfOneValue(benchmark::State& state) {
  const auto& file = one_value_file(state.range(0), state.range(1));
  measured_fresh_call(
      state, "read_backup_kinds", path_args(file), [] { return std::make_unique<FreshChooser>(scratch("kinds")); }, {},
      Expect::Refusal);
  file_counters(state, file);
}

// The wizard's restore of every kind of a file of one value.
void BM_RestoreBackupFileOfOneValue(benchmark::State& state) {
  const auto& file = one_value_file(state.range(0), state.range(1));
  measured_fresh_call(
      state, "restore_backup_file", path_args(file, every_table_keys()),
      [] { return std::make_unique<FreshChooser>(scratch("restore-file")); }, {}, Expect::Refusal);
  file_counters(state, file);
}

// 100,000 import rows as the page converts a CSV file, over 50 projects that
// the import creates.
void BM_ImportEntries(benchmark::State& state) {
  bench::Random random;
  std::string args = R"({"entries":[)";
  for (int64_t i = 0; i < state.range(0); ++i) {
    if (i > 0) args += ",";
    args += R"({"project":"Project )" + std::to_string(1 + random.below(bench::kProjects)) +
            R"(","description":"Imported work )" + std::to_string(i) + R"(","start_time":")" +
            bench::iso_utc(1609459200 + i * 600).substr(0, 19) + R"(","duration":)" +
            std::to_string(300 + random.below(3 * 3600)) + "}";
  }
  args += "]}";
  measured_fresh_call(state, "import_entries", args, [] { return std::make_unique<FreshApp>(scratch("import")); });
}

// Clearing a copy of the full data set.
void BM_ClearAllData(benchmark::State& state) {
  const auto source = data(state.range(0)).state->data_dir / "timetracker.db";
  measured_fresh_call(state, "clear_all_data", "{}", [&] {
    auto app = std::make_unique<FreshApp>(scratch("clear"));
    app->core.reset();
    app->state.reset();
    std::filesystem::copy_file(source, app->dir / "data" / "timetracker.db",
                               std::filesystem::copy_options::overwrite_existing);
    app->state = open_app_state(app->dir / "data");
    app->core = std::make_unique<Core>(Core{*app->state, app->windows});
    return app;
  });
}

#define HW_BENCH(fn) BENCHMARK(fn)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)
HW_BENCH(BM_ExportData);
HW_BENCH(BM_AutoBackup);
HW_BENCH(BM_Compare_Sqlite3Json);
BENCHMARK(BM_RestoreIntoEmpty)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadBackupKinds)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RestoreBackupFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportJsonDataOfTheExportFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadBackupKindsOfABrokenFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RestoreBackupFileOfABrokenFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RestoreBackupFileRefusedAtItsLastRow)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
#define HW_ONE_VALUE(fn)                                                                                       \
  BENCHMARK(fn)                                                                                                \
      ->Args({kNumber, 256})                                                                                   \
      ->Args({kNumber, 1024})                                                                                  \
      ->Args({kNesting, 256})                                                                                  \
      ->Args({kNesting, 1024})                                                                                 \
      ->Args({kNeverClosed, 400})                                                                              \
      ->Unit(benchmark::kMillisecond)                                                                          \
      ->Iterations(1)
HW_ONE_VALUE(BM_ReadBackupKindsOfOneValue);
HW_ONE_VALUE(BM_RestoreBackupFileOfOneValue);
BENCHMARK(BM_ImportEntries)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClearAllData)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
