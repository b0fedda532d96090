// get_visible_windows and get_running_processes through the real dispatcher, on a
// desktop like a Debian 12 GNOME session: about 300 processes of the user and 130
// desktop entries with translations, icons found through the hicolor theme.
//
// The processes are copies of /bin/sleep, started from a temporary folder under
// 45 application names (a browser with many content processes, an editor with its
// helpers, ...); the desktop entries and icons are written into a temporary HOME,
// whose entries and theme are read after the system's own, so every theme lookup
// first probes the system's hicolor theme and pixmaps. Everything is removed at the end.
//
//   build/capture_bench [--benchmark_filter=REGEX] [other Google Benchmark flags]
//
// Besides Google Benchmark's figures, each benchmark reports the median and the
// worst single call (median_ms, worst_ms).
#include <benchmark/benchmark.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/no_windows.h"
#include "core/dispatch.h"
#include "core/startup.h"

extern char** environ;

namespace {

using namespace hw;
namespace fs = std::filesystem;

using bench::NoWindows;

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The 78 locales a GNOME application's entry is usually translated into.
const std::vector<std::string>& locales() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> l;
    for (const char* base : {"af", "an", "ar", "as", "ast", "be", "bg", "bn", "bs", "ca", "ckb", "cs", "cy", "da",
                             "de", "el", "en_GB", "eo", "es", "et", "eu", "fa", "fi", "fr", "fur", "ga", "gd", "gl",
                             "gu", "he", "hi", "hr", "hu", "ia", "id", "is", "it", "ja", "ka", "kab", "kk", "km", "kn",
                             "ko", "lt", "lv", "mjw", "mk", "ml", "mr", "ms", "nb", "ne", "nl", "nn", "oc", "or", "pa",
                             "pl", "pt", "pt_BR", "ro", "ru", "si", "sk", "sl", "sr", "sr@latin", "sv", "ta", "te",
                             "tg", "th", "tr", "ug", "uk", "vi", "zh_CN"})
      l.emplace_back(base);
    return l;
  }();
  return list;
}

// A translated desktop entry of about 9 KB.
std::string desktop_entry(const std::string& name, const std::string& exec, const std::string& icon) {
  std::string text = "[Desktop Entry]\nName=" + name + "\n";
  for (const std::string& l : locales()) {
    text.append("Name[").append(l).append("]=").append(name).append(" \xC3\xA9\xC3\xA8\n");
  }
  text += "Comment=Work with " + name + "\n";
  for (const std::string& l : locales()) {
    text.append("Comment[").append(l).append("]=Travaillez avec ").append(name).append(" \xE2\x80\x94 ok\n");
  }
  text += "Keywords=" + name + ";tool;work;\n";
  for (const std::string& l : locales()) {
    text.append("Keywords[").append(l).append("]=outil;travail;").append(name).append(";\n");
  }
  text += "Exec=" + exec + "\nIcon=" + icon +
          "\nTerminal=false\nType=Application\nCategories=GNOME;GTK;Utility;\nStartupNotify=true\n"
          "Actions=new-window;\n\n[Desktop Action new-window]\nName=New Window\nExec=" + exec + " --new-window\n";
  return text;
}

struct Desktop {
  fs::path root;
  std::unique_ptr<AppState> state;
  std::unique_ptr<Core> core;
  NoWindows windows;
  std::vector<pid_t> pids;

  Desktop() {
    std::string pattern = (fs::temp_directory_path() / "hourwick-capture-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    const fs::path home = root / "home-dir";
    const fs::path apps = home / ".local/share/applications";
    const fs::path theme = home / ".local/share/icons/hicolor";
    const std::string png(3500, '\x42'), svg(24000, '<');

    // Running applications: name, processes, whether a desktop entry launches it.
    struct App {
      std::string name;
      int processes;
      bool entry;
    };
    std::vector<App> running = {{"firefox-esr", 48, true}, {"gnome-shell", 1, false}, {"nautilus", 3, true},
                                {"gnome-terminal-server", 1, true}, {"evolution", 6, true}, {"code", 35, true},
                                {"thunderbird", 12, true}, {"libreoffice", 4, true}, {"gimp-2.10", 3, true},
                                {"gnome-calculator", 1, true}, {"gnome-text-editor", 2, true}, {"eog", 1, true},
                                {"evince", 2, true}, {"totem", 2, true}, {"rhythmbox", 3, true},
                                {"gnome-software", 2, true}, {"gnome-control-center", 1, true},
                                {"seahorse", 1, true}, {"gnome-system-monitor", 1, true}, {"slack", 18, true},
                                {"chrome", 40, true}, {"signal-desktop", 14, true}, {"keepassxc", 2, true},
                                {"inkscape", 2, true}, {"blender", 3, true}, {"obs", 4, true}};
    for (int i = 0; i < 19; ++i) running.push_back({"helper-" + std::to_string(i), 5, false});
    const fs::path bin = root / "apps";
    int index = 0;
    for (const App& app : running) {
      const fs::path program = bin / app.name;
      fs::create_directories(bin);
      fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
      for (int p = 0; p < app.processes; ++p) start(program);
      if (!app.entry) continue;
      const std::string icon = "bench-icon-" + std::to_string(index++);
      write(apps / (app.name + ".desktop"), desktop_entry(app.name, program.string() + " %U", icon));
      // Half the icons are found at the first size tried, the others only as scalable SVG.
      if (index % 2 == 0) write(theme / "32x32/apps" / (icon + ".png"), png);
      else write(theme / "scalable/apps" / (icon + ".svg"), svg);
    }
    // The rest of a desktop's entries: settings panels, tools, applications not running.
    for (int i = 0; index + i < 130; ++i) {
      const std::string name = "org.example.Idle" + std::to_string(i);
      write(apps / (name + ".desktop"), desktop_entry(name, "/usr/bin/idle-" + std::to_string(i) + " %F", name));
      write(theme / "48x48/apps" / (name + ".png"), png);
    }
    setenv("HOME", home.c_str(), 1);
    state = open_app_state(root / "data");
    core = std::make_unique<Core>(Core{*state, windows});
    std::cerr << pids.size() << " processes started, " << std::distance(fs::directory_iterator(apps), {})
              << " desktop entries written\n";
  }

  ~Desktop() {
    for (pid_t pid : pids) kill(pid, SIGKILL);
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  void start(const fs::path& program) {
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("3600"), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
      throw std::runtime_error("cannot start " + path);
    pids.push_back(pid);
  }
};

Desktop& desktop() {
  static Desktop d;
  return d;
}

void run_command(benchmark::State& state, const char* name) {
  Desktop& d = desktop();
  std::vector<double> times;
  size_t items = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    DispatchAnswer answer = dispatch_command(*d.core, name, "{}");
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (answer.kind != DispatchAnswer::Kind::Ok) state.SkipWithError(answer.text.c_str());
    items = static_cast<size_t>(std::count(answer.text.begin(), answer.text.end(), '{'));
    benchmark::DoNotOptimize(answer);
  }
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["worst_ms"] = times.back();
  state.counters["apps"] = static_cast<double>(items);
}

void BM_GetVisibleWindows(benchmark::State& state) { run_command(state, "get_visible_windows"); }
void BM_GetRunningProcesses(benchmark::State& state) { run_command(state, "get_running_processes"); }

BENCHMARK(BM_GetVisibleWindows)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetRunningProcesses)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
