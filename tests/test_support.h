// Helpers shared by the native tests: temporary directories, a data directory
// with the real dispatcher in process, the headless runner as a process, tables
// read back as text, a small world of clients with everything that can hang on
// them, and a fixture with two projects for the time-tracking tests.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "core/dispatch.h"
#include "core/window_host.h"
#include "sqlite/database.h"

namespace hw::test {

// A fresh empty directory under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The process runs in another time zone while the object lives (TZ, tzset()
// and local_date()'s periods); the zone it had comes back afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

// Reads a whole file; writes a whole file.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);

// What one call answered: "ok" with the result's JSON text, or "err" with the
// error text. Printed by tests as {"ok":...} / {"err":"..."}.
struct Reply {
  bool ok;
  std::string text;
  bool operator==(const Reply&) const = default;
};
Reply ok(std::string json);
Reply err(std::string text);
void PrintTo(const Reply& reply, std::ostream* os);

// Windows that record what the commands asked of them: "main" and
// "mini-timer" exist and "main" is visible until a test says otherwise.
class FakeWindows : public WindowHost {
 public:
  bool has_window(std::string_view label) override;
  std::optional<std::string> show(std::string_view label) override;
  std::optional<std::string> hide(std::string_view label) override;
  std::optional<std::string> focus(std::string_view label) override;
  void exit(int code) override;
  // Refuses every path but those in `chosen_to_write` (as if picked in a save dialog).
  std::optional<std::string> check_write_path(const std::string& path) override;
  // Refuses every path but those in `chosen_to_read` (as if picked in an open dialog).
  std::optional<std::string> check_read_path(const std::string& path) override;

  std::set<std::string> windows{"main", "mini-timer"};
  std::set<std::string> visible{"main"};
  std::map<std::string, std::string> fail;  // "show:mini-timer" -> the error that call answers
  std::vector<std::string> calls;           // "show:mini-timer", "focus:mini-timer", "exit", ... in call order
  std::optional<int> exit_code;
  std::set<std::string> chosen_to_write;
  std::set<std::string> chosen_to_read;

 private:
  std::optional<std::string> act(const std::string& what, std::string_view label, std::optional<bool> shown);
};

// A fresh data directory opened by the program's own start-up, and the real
// dispatcher over it in this process.
class App {
 public:
  App();
  Reply call(const std::string& name, const std::string& args_json = "{}");
  // A call whose arguments came as a raw byte body.
  Reply call_bytes(const std::string& name);
  // The result of a call that must succeed (fails the test otherwise).
  std::string ok_call(const std::string& name, const std::string& args_json = "{}");
  Database& db() { return state_->db; }
  const std::filesystem::path& data_dir() const { return dir_.path(); }
  FakeWindows windows;

 private:
  TempDir dir_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<Core> core_;
};

// The headless runner as a child process over a fresh data directory (or a given one):
// one line per call on its standard input, one answer per line back.
class Runner {
 public:
  Runner();
  explicit Runner(const std::filesystem::path& data_dir);
  ~Runner();
  Runner(const Runner&) = delete;
  // `request` is the whole line: ["name", {args}].
  Reply line(const std::string& request);
  // The answer line exactly as the runner wrote it, without its newline.
  std::string raw_line(const std::string& request);
  Reply call(const std::string& name, const std::string& args_json = "{}");
  // Sends the line without waiting for its answer.
  void send(const std::string& request);
  // Ends the runner at once (SIGKILL), wherever it is, and reaps it.
  void kill();
  const std::filesystem::path& data_dir() const { return data_dir_; }

  // The runner's path, from HOURWICK_INVOKE (set by CTest) or beside the test binary.
  static std::string program();

 private:
  void start();
  std::unique_ptr<TempDir> own_dir_;
  std::filesystem::path data_dir_;
  pid_t pid_ = -1;
  FILE* to_child_ = nullptr;
  FILE* from_child_ = nullptr;
};

// Runs one insert and answers the new row id.
template <typename... Values>
int64_t insert(Database& db, std::string_view sql, const Values&... values) {
  db.execute(sql, values...);
  return db.last_insert_rowid();
}

// A query's rows as text: columns joined by ",", rows by ";", NULL as "null".
std::string rows(Database& db, std::string_view sql);

// Every row of every table, to show that a failed command changed nothing.
std::string snapshot(Database& db);

// Client A ("Acme") with projects PA (task TA, two entries, everything else that
// can name a project) and PA2 (empty); client B ("Beta") with project PB (task TB,
// one entry). Invoice IA of A bills A's entry EA2; invoice IB of B bills A's entry
// EA1 and B's entry EB. PB has a favorite that names A's task TA and an expense
// that names client A.
struct World {
  int64_t client_a, client_b;
  int64_t pa, pa2, pb;
  int64_t ta, tb;
  int64_t tag1, tag2;
  int64_t ea1, ea2, eb;
  int64_t invoice_a, invoice_b;
  int64_t item_a_ea2, item_a_manual, item_b_ea1, item_b_eb, item_b_manual;

  explicit World(Database& db);
};

inline std::string n(int64_t id) { return std::to_string(id); }

// A step that makes a cascade fail: SQL run on the world before the call (with
// {ta}, {eb} and {pb} standing for those rows' ids) and the error it causes.
struct Breakage {
  std::string sql;
  std::string error;
};

// For each breakage, on a fresh world: `command` on the row `target` answers the
// breakage's error, and leaves every table as it was, outside any transaction.
void expect_rolled_back_whole(const std::string& command, int64_t World::*target, const std::vector<Breakage>& breakages);

// A data directory with the real dispatcher, for the time-tracking tests.
class TrackingTest : public ::testing::Test {
 protected:
  // Project 1 "Alpha" (#111111) with task 1 "Design"; project 2 "Beta" (#222222).
  void SetUp() override;

  void sql(const std::string& text) { app.db().exec(text); }
  std::string rows(const std::string& query) { return test::rows(app.db(), query); }

  // Adds an entry directly (no week-lock rule); answers its id.
  int64_t entry(const std::string& start, const std::string& end = "", int64_t duration = 3600,
                const std::string& description = "", int64_t project = 1);

  App app;
};

}  // namespace hw::test
