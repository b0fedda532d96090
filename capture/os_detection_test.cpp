// The desktop queries through the headless runner, with the environment they
// read: a fake gdbus first on PATH, a temporary HOME with desktop entries, and
// copies of a small system program running from a temporary folder.
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/json.h"
#include "tests/test_support.h"

extern char** environ;

namespace hw {
namespace {

namespace fs = std::filesystem;
using test::Reply;
using test::Runner;
using test::TempDir;
using test::write_file;

// Sets (or unsets, with nullopt) an environment variable while the object lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The state letter of a process ('Z' for a zombie), or nothing when it is gone.
std::optional<char> process_state(pid_t pid) {
  const std::string stat = test::read_file("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  if (paren == std::string::npos || paren + 2 >= stat.size()) return std::nullopt;
  return stat[paren + 2];
}

// The state of a process that was sent SIGKILL: it dies once the kernel schedules
// it, which on a loaded machine can be a moment after the kill returned.
std::optional<char> state_after_kill(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::optional<char> state = process_state(pid);
  while (state && *state != 'Z' && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state = process_state(pid);
  }
  return state;
}

// The processes whose parent is `parent`.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string status = test::read_file(entry.path() / "status");
    const size_t at = status.find("\nPPid:");
    if (at != std::string::npos && std::atoi(status.c_str() + at + 6) == parent) children.push_back(std::stoi(name));
  }
  return children;
}

// The headless runner started by this test process (waiting until it has started).
pid_t runner_pid() {
  const fs::path program = fs::canonical(Runner::program());
  for (int attempt = 0; attempt < 500; ++attempt) {
    for (pid_t pid : children_of(getpid())) {
      std::error_code error;
      if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == program) return pid;
    }
    usleep(10'000);
  }
  return -1;
}

// A call that must answer within `limit`; a runner stuck longer is killed and the test fails.
Reply call_within(Runner& runner, const std::string& name, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const pid_t pid = runner_pid();
  auto answer = std::async(std::launch::async, [&] { return runner.call(name); });
  if (answer.wait_for(limit) == std::future_status::timeout) {
    ADD_FAILURE() << name << " did not answer within " << limit.count() << " s";
    kill(pid, SIGKILL);
  }
  try {
    return answer.get();
  } catch (const std::exception& e) {
    return test::err(e.what());
  }
}

// ---- Idle time ----

// A gdbus stand-in: logs its arguments and answers per --dest from files in its folder
// with the shell's own commands only, since a busy machine starts each further program
// slowly and the two queries share a budget of two seconds
// (DEST.out printed with exit code DEST.rc; no DEST.out: exit 1;
// DEST.hang: never answers, and writes its own and its child's process ids).
class FakeGdbus {
 public:
  FakeGdbus() {
    const std::string d = dir_.path().string();
    write_file(dir_ / "gdbus",
               "#!/bin/sh\n"
               "d='" + d + "'\n"
               "for a in \"$@\"; do printf '%s\\037' \"$a\"; done >> \"$d/log\"\n"
               "printf '\\n' >> \"$d/log\"\n"
               "dest=; prev=\n"
               "for a in \"$@\"; do [ \"$prev\" = --dest ] && dest=$a; prev=$a; done\n"
               "if [ -f \"$d/$dest.hang\" ]; then\n"
               "  echo $$ > \"$d/$dest.pid\"; sleep 60 & echo $! > \"$d/$dest.child\"; wait; fi\n"
               "[ -f \"$d/$dest.out\" ] || { echo \"Error: no such service\" >&2; exit 1; }\n"
               "while IFS= read -r line; do printf '%s\\n' \"$line\"; done < \"$d/$dest.out\"\n"
               "printf '%s' \"$line\"\n"
               "rc=0; [ -f \"$d/$dest.rc\" ] && read -r rc < \"$d/$dest.rc\"\n"
               "exit \"$rc\"\n");
    fs::permissions(dir_ / "gdbus", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  void answer(const std::string& dest, const std::string& output, int code = 0) {
    write_file(dir_ / (dest + ".out"), output);
    write_file(dir_ / (dest + ".rc"), std::to_string(code));
  }
  void hang(const std::string& dest) { write_file(dir_ / (dest + ".hang"), ""); }
  pid_t pid_file(const std::string& name) { return std::atoi(test::read_file(dir_ / name).c_str()); }
  // Each call's arguments.
  std::vector<std::vector<std::string>> calls() {
    std::vector<std::vector<std::string>> result;
    const std::string log = test::read_file(dir_ / "log");
    size_t start = 0;
    while (start < log.size()) {
      const size_t end = log.find('\n', start);
      std::vector<std::string> args;
      for (size_t a = start; a < end;) {
        const size_t sep = log.find('\037', a);
        args.push_back(log.substr(a, sep - a));
        a = sep + 1;
      }
      result.push_back(args);
      start = end + 1;
    }
    return result;
  }
  std::string path_value() const { return dir_.path().string() + ":/usr/bin:/bin"; }

 private:
  TempDir dir_;
};

const std::string kMutter = "org.gnome.Mutter.IdleMonitor";
const std::string kSaver = "org.freedesktop.ScreenSaver";
const std::vector<std::string> kMutterCall = {
    "call", "--session", "--dest", kMutter, "--object-path", "/org/gnome/Mutter/IdleMonitor/Core",
    "--method", "org.gnome.Mutter.IdleMonitor.GetIdletime"};
const std::vector<std::string> kSaverCall = {
    "call", "--session", "--dest", kSaver, "--object-path", "/org/freedesktop/ScreenSaver",
    "--method", "org.freedesktop.ScreenSaver.GetSessionIdleTime"};

TEST(IdleSeconds, ReadsTheIdleMonitorThenTheScreenSaver) {
  struct Case {
    const char* what;
    std::optional<std::string> mutter;
    int mutter_code;
    std::optional<std::string> saver;
    const char* answer;
    size_t calls;
  };
  const std::vector<Case> cases = {
      {"milliseconds become seconds", "(uint64 61000,)\n", 0, "(uint32 5,)", "61", 1},
      {"under a second is 0, and the screen saver is not asked", "(uint64 999,)\n", 0, "(uint32 5,)", "0", 1},
      {"a failing idle monitor: the screen saver's seconds", "(uint64 61000,)", 1, "(uint32 42,)\n", "42", 2},
      {"no idle monitor service", std::nullopt, 0, "(uint32 42,)\n", "42", 2},
      {"uint64 is read before uint32", "uint32 5 uint64 7000", 0, "(uint32 3,)", "7", 1},
      {"twenty nines are no number", "(uint64 99999999999999999999,)", 0, "(uint32 3,)", "3", 2},
      {"a comma after the marker is no number", "(uint64 ,5)", 0, "(uint32 3,)", "3", 2},
      {"a marker without its blank is no number", "(uint64\t61000,)", 0, "(uint32 3,)", "3", 2},
      {"the largest 64-bit value", "(uint64 18446744073709551615,)", 0, std::nullopt, "18446744073709551", 1},
      {"neither service", std::nullopt, 0, std::nullopt, "0", 2},
      {"a screen saver without a number", std::nullopt, 0, "()", "0", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeGdbus gdbus;
    if (c.mutter) gdbus.answer(kMutter, *c.mutter, c.mutter_code);
    if (c.saver) gdbus.answer(kSaver, *c.saver);
    ScopedEnv path("PATH", gdbus.path_value());
    Runner runner;
    EXPECT_EQ(runner.call("get_idle_seconds"), test::ok(c.answer));
    const auto calls = gdbus.calls();
    ASSERT_EQ(calls.size(), c.calls);
    EXPECT_EQ(calls[0], kMutterCall);
    if (c.calls == 2) {
      EXPECT_EQ(calls[1], kSaverCall);
    }
  }
}

TEST(IdleSeconds, WithoutGdbusIsZero) {
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  Runner runner;
  EXPECT_EQ(runner.call("get_idle_seconds"), test::ok("0"));
}

TEST(IdleSeconds, AGdbusThatNeverAnswersIsKilledAfterTwoSeconds) {
  struct Case {
    const char* what;
    bool mutter_hangs;
    double max_seconds;
  };
  // The two queries share one budget. The failing first query answers at once, so that
  // the second is asked however slowly a busy machine starts the stand-in.
  for (const Case& c : {Case{"the idle monitor hangs", true, 6.0}, Case{"the screen saver hangs", false, 6.0}}) {
    SCOPED_TRACE(c.what);
    FakeGdbus gdbus;
    if (c.mutter_hangs) {
      gdbus.hang(kMutter);
      gdbus.answer(kSaver, "(uint32 42,)");
    } else {
      gdbus.answer(kMutter, "", 1);
      gdbus.hang(kSaver);
    }
    ScopedEnv path("PATH", gdbus.path_value());
    Runner runner;
    const pid_t runner_process = runner_pid();
    ASSERT_GT(runner_process, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call_within(runner, "get_idle_seconds"), test::ok("0"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, c.max_seconds);
    EXPECT_EQ(gdbus.calls().size(), c.mutter_hangs ? 1u : 2u);
    // The stuck child was reaped, and what it started was ended with it.
    EXPECT_EQ(children_of(runner_process), std::vector<pid_t>{});
    const std::string& dest = c.mutter_hangs ? kMutter : kSaver;
    for (const char* file : {".pid", ".child"}) {
      const pid_t pid = gdbus.pid_file(dest + file);
      ASSERT_GT(pid, 0);
      const std::optional<char> state = state_after_kill(pid);
      EXPECT_TRUE(!state || *state == 'Z') << file << " still running, state " << *state;
    }
  }
}

// ---- Running applications ----

// Copies of a small system program, started from a temporary folder (outside the
// admitted application locations) and ended with the object.
class Programs {
 public:
  Programs() {
    const std::string path = dir_.path().string();
    for (const char* admitted : {"/usr/bin/", "/opt/", "/snap/", "/flatpak/", "/home/", "/.local/", "/AppRun", ".AppImage"})
      if (path.find(admitted) != std::string::npos) throw std::runtime_error("temporary folder " + path + " is admitted");
  }
  ~Programs() {
    for (pid_t pid : pids_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  const fs::path& dir() const { return dir_.path(); }
  // Copies the program to `relative` inside the folder and starts it `count` times.
  fs::path start(const std::string& relative, int count = 1) {
    const fs::path target = dir_ / relative;
    fs::create_directories(target.parent_path());
    fs::copy_file("/bin/sleep", target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (int i = 0; i < count; ++i) {
      const std::string program = target.string();
      char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("600"), nullptr};
      pid_t pid = 0;
      if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        throw std::runtime_error("cannot start " + program);
      pids_.push_back(pid);
    }
    return target;
  }

 private:
  TempDir dir_;
  std::vector<pid_t> pids_;
};

// The items of a RunningApp list whose executables lie in `dir`, in answer order.
std::vector<Json> items_in(const Reply& reply, const fs::path& dir) {
  EXPECT_TRUE(reply.ok) << reply.text;
  std::vector<Json> items;
  if (!reply.ok) return items;
  const std::string prefix = dir.string() + "/";
  for (const Json& item : parse_json(reply.text))
    if (item.at("exe_path").get<std::string>().starts_with(prefix)) items.push_back(item);
  return items;
}

std::map<std::string, Json> icons_by_name(const std::vector<Json>& items) {
  std::map<std::string, Json> icons;
  for (const Json& item : items) icons[item.at("exe_name").get<std::string>()] = item.at("icon");
  return icons;
}

// A temporary HOME with its desktop-entry folder.
struct Home {
  TempDir dir;
  fs::path apps() const {
    fs::path path = dir / ".local/share/applications";
    fs::create_directories(path);
    return path;
  }
};

const std::string kRedPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x00\x05\x00\x01\xff"
    "\x89\x99\x3d\x1d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);
const std::string kRedPngUrl =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";
const std::string kBluePng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0e\x49\x44\x41\x54\x78\x9c\x63\x60\x60\xf8\xff\x1f\x84\x01\x0d\xfb\x03"
    "\xfd\x87\x5e\xd5\x87\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    71);
const std::string kBluePngUrl =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGNgYPj/H4QBDfsD/Yde1YcAAAAASUVORK5CYII=";

TEST(RunningProcesses, OneItemPerExecutableWithItsNames) {
  Programs programs;
  Home home;
  const fs::path foo = programs.start("foo-bin", 3);
  programs.start("Code");
  for (const char* name : {"my_cool-app", "VirtualBox", "gnome-text-editor", "blender", "\xC3\xA9lan-\xC3\x9Ftudio"})
    programs.start(name);
  programs.start("gone");
  fs::remove(programs.dir() / "gone");  // its executable deleted while it runs
  ScopedEnv env("HOME", home.dir.path().string());
  Runner runner;
  const Reply reply = runner.call("get_running_processes");

  // Exactly one item for the three processes of foo-bin, written in full.
  const std::string item = R"({"exe_name":"foo-bin","exe_path":")" + foo.string() +
                           R"(","title":"","display_name":"Foo","icon":null})";
  EXPECT_NE(reply.text.find(item), std::string::npos) << reply.text;
  EXPECT_EQ(reply.text.find(item), reply.text.rfind(item));

  std::vector<std::string> names;
  for (const Json& app : items_in(reply, programs.dir())) names.push_back(app.at("display_name").get<std::string>());
  // Sorted without regard to case, byte by byte after lower-casing; the deleted executable is gone.
  EXPECT_EQ(names, (std::vector<std::string>{"Blender", "Code", "Foo", "Gnome Text Editor", "My Cool App", "VirtualBox",
                                             "\xC3\x89lan SStudio"}));
}

TEST(RunningProcesses, WithoutHomeStillAnswersAList) {
  Programs programs;
  programs.start("foo-bin");
  ScopedEnv env("HOME", std::nullopt);
  Runner runner;
  for (const char* command : {"get_running_processes", "get_visible_windows"}) {
    const Reply reply = runner.call(command);
    ASSERT_TRUE(reply.ok) << reply.text;
    EXPECT_TRUE(parse_json(reply.text).is_array());
  }
  EXPECT_EQ(items_in(runner.call("get_running_processes"), programs.dir()).size(), 1u);
}

TEST(RunningProcesses, IconsFromDesktopEntries) {
  Programs programs;
  Home home;
  const fs::path apps = home.apps();
  const std::string h = home.dir.path().string();
  write_file(home.dir / "red.png", kRedPng);
  write_file(home.dir / "empty.png", "");
  write_file(home.dir / "red.xpm", "/* XPM */");
  write_file(home.dir / "red.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)");
  // A theme name found in the user's hicolor theme, at the first size tried that has it.
  for (const auto& [size, png] : {std::pair{"48x48", kRedPng}, std::pair{"32x32", kBluePng}}) {
    fs::create_directories(home.dir / ".local/share/icons/hicolor" / size / "apps");
    write_file(home.dir / ".local/share/icons/hicolor" / size / "apps/hourwick-test-theme.png", png);
  }

  struct Case {
    const char* name;
    std::string entry;  // the desktop entry's lines; <app> stands for the program's path
    Json icon;
  };
  const std::vector<Case> cases = {
      {"my_cool-app", "[Desktop Entry]\nExec=env A=1 B=2 <app> %U\nIcon=" + h + "/red.png\n", kRedPngUrl},
      {"svg-icon", "[Desktop Entry]\nIcon=" + h + "/red.svg\nExec=<app>\n",
       "data:image/svg+xml;base64,PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciLz4="},
      {"theme-icon", "[Desktop Entry]\nExec=<app> --new\nIcon=hourwick-test-theme\n", kBluePngUrl},
      {"missing-icon", "[Desktop Entry]\nExec=<app>\nIcon=" + h + "/none.png\n", nullptr},
      {"xpm-icon", "[Desktop Entry]\nExec=<app>\nIcon=" + h + "/red.xpm\n", nullptr},
      {"empty-icon", "[Desktop Entry]\nExec=<app>\nIcon=" + h + "/empty.png\n", nullptr},
      {"theme-name-with-extension", "[Desktop Entry]\nExec=<app>\nIcon=hourwick-test-theme.png\n", nullptr},
      {"other-section",
       "[Desktop Entry]\nName=Other\n[Desktop Action new]\nExec=<app>\nIcon=" + h + "/red.png\n", nullptr},
      {"no-section", "Exec=<app>\nIcon=" + h + "/red.png\n[Desktop Entry]\nName=None\n", nullptr},
      {"env-only", "[Desktop Entry]\nExec=env A=1 B=2\nIcon=" + h + "/red.png\n", nullptr},
      {"later-lines-win", "[Desktop Entry]\nExec=/usr/bin/elsewhere\nIcon=" + h + "/empty.png\n  Exec=<app>  \nIcon=" +
                              h + "/red.png\n", kRedPngUrl},
  };
  for (const Case& c : cases) {
    const fs::path program = programs.start(c.name);
    std::string entry = c.entry;
    if (const size_t at = entry.find("<app>"); at != std::string::npos) entry.replace(at, 5, program.string());
    write_file(apps / (std::string(c.name) + ".desktop"), entry);
  }
  // A file without the extension is not read as an entry.
  programs.start("no-extension");
  write_file(apps / "no-extension.desktop~", "[Desktop Entry]\nExec=no-extension\nIcon=" + h + "/red.png\n");

  ScopedEnv env("HOME", h);
  Runner runner;
  const std::map<std::string, Json> icons = icons_by_name(items_in(runner.call("get_running_processes"), programs.dir()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(icons.count(c.name));
    EXPECT_EQ(icons.at(c.name), c.icon);
  }
  EXPECT_EQ(icons.at("no-extension"), Json(nullptr));
}

TEST(RunningProcesses, UnreadableEntriesAndIconsDropOutAlone) {
  Programs programs;
  Home home;
  const fs::path apps = home.apps();
  const std::string h = home.dir.path().string();
  write_file(home.dir / "red.png", kRedPng);
  fs::create_symlink("/dev/zero", home.dir / "zero.png");
  auto entry = [&](const std::string& name, const std::string& icon, const std::string& extra = "") {
    return "[Desktop Entry]\n" + extra + "Exec=" + programs.start(name).string() + "\nIcon=" + icon + "\n";
  };

  ASSERT_EQ(mkfifo((apps / "x.desktop").c_str(), 0644), 0);
  write_file(apps / "big.desktop", entry("big-entry", h + "/red.png") + "X-Padding=" + std::string(10 << 20, 'a'));
  write_file(apps / "latin1.desktop", entry("latin1-entry", h + "/red.png", "Name=Caf\xE9\n"));
  write_file(apps / "zero.desktop", entry("zero-icon", h + "/zero.png"));
  write_file(apps / "good.desktop", entry("good-entry", h + "/red.png"));
  // Entries reached through a link, as the Flatpak exports are, are read.
  write_file(home.dir / "linked.desktop", entry("linked-entry", h + "/red.png"));
  fs::create_symlink(home.dir / "linked.desktop", apps / "linked.desktop");

  ScopedEnv env("HOME", h);
  Runner runner;
  for (const char* command : {"get_running_processes", "get_visible_windows"}) {
    SCOPED_TRACE(command);
    const Reply reply = call_within(runner, command, std::chrono::seconds(20));
    const std::map<std::string, Json> icons = icons_by_name(items_in(reply, programs.dir()));
    if (std::string(command) == "get_visible_windows") {
      // Only the entries that were read launch something.
      EXPECT_EQ(icons.size(), 3u);
      EXPECT_TRUE(icons.count("zero-icon") && icons.count("good-entry") && icons.count("linked-entry"));
      continue;
    }
    EXPECT_EQ(icons.at("big-entry"), Json(nullptr));
    EXPECT_EQ(icons.at("latin1-entry"), Json(nullptr));
    EXPECT_EQ(icons.at("zero-icon"), Json(nullptr));
    EXPECT_EQ(icons.at("good-entry"), kRedPngUrl);
    EXPECT_EQ(icons.at("linked-entry"), kRedPngUrl);
  }
}

TEST(VisibleWindows, AdmitsApplicationLocationsAndWhatDesktopEntriesLaunch) {
  Programs programs;
  Home home;
  struct Case {
    const char* path;   // inside the programs' folder
    const char* exec;   // the desktop entry's Exec line, or none; <app> is the program's path
    bool visible;
  };
  const std::vector<Case> cases = {
      {"plain-app", nullptr, false},
      {"own-path", "<app> %U", true},
      {"other-path", "/usr/bin/other-path --new-window %U", true},
      {"by-name", "by-name", true},
      {"env-launched", "env GDK_BACKEND=x11 MOZ=1 /usr/lib/env-launched/env-launched %F", true},
      {"flatpak-app",
       "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=flatpak-app --file-forwarding org.example.App @@u %U @@",
       true},
      {"flatpak-path", "/usr/bin/flatpak run --command=/app/bin/flatpak-path org.example.Path", true},
      {"flatpak-id", "/usr/bin/flatpak run --command=something-else org.example.flatpak-id", false},
      {"after-app-id", "/usr/bin/flatpak run org.example.Id --command=after-app-id", false},
      {"python3", "<app> %F", false},
      {"bash", "bash -c true", false},
      {"x/home/in-home", nullptr, true},
      {"x/.local/bin/in-local", nullptr, true},
      {"Tool.AppImage", nullptr, true},
      {"squash/AppRun", nullptr, true},
      {"y/home/sh", nullptr, false},
  };
  for (const Case& c : cases) programs.start(c.path);
  ScopedEnv env("HOME", home.dir.path().string());
  Runner runner;

  auto names = [&](const char* command) {
    std::set<std::string> found;
    for (const Json& item : items_in(runner.call(command), programs.dir()))
      found.insert(item.at("exe_name").get<std::string>());
    return found;
  };
  auto expected = [&](bool with_entries) {
    std::set<std::string> visible;
    for (const Case& c : cases)
      if (c.visible && (c.exec == nullptr || with_entries)) visible.insert(fs::path(c.path).filename().string());
    return visible;
  };
  std::set<std::string> all;
  for (const Case& c : cases) all.insert(fs::path(c.path).filename().string());

  EXPECT_EQ(names("get_running_processes"), all);
  EXPECT_EQ(names("get_visible_windows"), expected(false));

  for (const Case& c : cases) {
    if (c.exec == nullptr) continue;
    std::string exec = c.exec;
    if (const size_t at = exec.find("<app>"); at != std::string::npos) exec.replace(at, 5, (programs.dir() / c.path).string());
    write_file(home.apps() / (fs::path(c.path).filename().string() + ".desktop"),
               "[Desktop Entry]\nType=Application\nExec=" + exec + "\n");
  }
  EXPECT_EQ(names("get_running_processes"), all);
  EXPECT_EQ(names("get_visible_windows"), expected(true));
}

}  // namespace
}  // namespace hw
