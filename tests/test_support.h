// Helpers shared by the native tests: temporary directories, a data directory
// with the real dispatcher in process, and the headless runner as a process.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "core/app_state.h"
#include "sqlite/database.h"
#include "core/dispatch.h"
#include "core/window_host.h"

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

// Windows that record what the commands asked of them.
class FakeWindows : public WindowHost {
 public:
  bool has_window(std::string_view label) override;
  std::optional<std::string> show(std::string_view label) override;
  std::optional<std::string> hide(std::string_view label) override;
  std::optional<std::string> focus(std::string_view label) override;
  void exit(int code) override;
  // Refuses every path but those in `chosen_to_write` (as if picked in a save dialog).
  std::optional<std::string> check_write_path(const std::string& path) override;

  std::set<std::string> chosen_to_write;
  std::string log;                  // "show main;focus main;..." in call order
  bool main_exists = true, mini_exists = true;
  std::optional<std::string> fail;  // when set, show and hide answer this error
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

}  // namespace hw::test
