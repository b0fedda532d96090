// The scan of the user's running applications in the process table, with
// their icons from the desktop entries.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <unordered_set>

#include "capture/os_detection_linux.h"
#include "capture/os_detection_parts.h"
#include "text/utf8.h"

namespace hw {
namespace {

using namespace detection;

constexpr std::array<std::string_view, 34> kHiddenCommands = {
    "systemd", "dbus-daemon", "dbus-broker", "pipewire", "pipewire-pulse", "wireplumber", "pulseaudio",
    "xdg-desktop-portal", "xdg-document-portal", "xdg-permission-store", "gvfsd", "gvfs-udisks2-volume-monitor",
    "at-spi-bus-launcher", "at-spi2-registryd", "gnome-keyring-daemon", "ssh-agent", "gpg-agent", "polkitd",
    "evolution-data-server", "evolution-calendar-factory", "evolution-addressbook-factory", "tracker-miner-fs",
    "tracker-extract", "ibus-daemon", "ibus-x11", "ibus-portal", "ibus-extension-gtk3", "fcitx5", "goa-daemon",
    "goa-identity-service", "xdg-desktop-portal-gnome", "xdg-desktop-portal-gtk", "xdg-desktop-portal-kde",
    "xdg-desktop-portal-wlr"};

constexpr std::array<std::string_view, 42> kToolNames = {
    "bash", "sh",   "zsh",    "fish", "dash", "csh",   "tcsh",  "cat",     "ls",         "grep",     "find",
    "sed",  "awk",  "sort",   "cut",  "curl", "wget",  "ssh",   "scp",     "rsync",      "git",      "make",
    "cmake", "cargo", "npm",  "node", "python", "python3", "ruby", "perl", "java",     "javac",      "top",
    "htop", "btop", "tmux",   "screen", "sudo", "su",  "pkexec", "journalctl", "systemctl"};

template <size_t N>
bool one_of(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The user's home folder, read anew at every scan; nothing when HOME is not set.
std::optional<std::string> home_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::nullopt;
  return std::string(home);
}

// The first field after "Uid:" of a status line, when it reads as a number.
std::optional<uint32_t> uid_of_line(std::string_view line) {
  if (!line.starts_with("Uid:")) return std::nullopt;
  const std::vector<std::string_view> fields = split_white_space(line.substr(4));
  if (fields.empty()) return std::nullopt;
  return parse_u32(fields.front());
}

uint32_t own_uid() {
  const std::optional<std::string> status = read_proc_file("/proc/self/status");
  if (!status || utf8_error(*status)) return UINT32_MAX;
  for (std::string_view line : lines_of(*status))
    if (const std::optional<uint32_t> uid = uid_of_line(line)) return *uid;
  return UINT32_MAX;
}

// The running application of one process, or nothing when the process is skipped.
std::optional<RunningApp> app_of_process(std::string_view pid, uint32_t uid, std::unordered_set<std::string>& taken) {
  const std::string dir = "/proc/" + std::string(pid) + "/";
  const std::optional<std::string> status = read_proc_file(dir + "status");
  if (!status || utf8_error(*status)) return std::nullopt;
  bool same_user = false;
  uint32_t parent = 1;
  for (std::string_view line : lines_of(*status)) {
    if (const std::optional<uint32_t> line_uid = uid_of_line(line)) same_user = *line_uid == uid;
    if (line.starts_with("PPid:"))
      if (const std::optional<uint32_t> ppid = parse_u32(trim(line.substr(5)))) parent = *ppid;
  }
  if (!same_user || parent == 0 || parent == 2) return std::nullopt;

  // Kernel threads have an empty command line; one that cannot be read is no reason to skip.
  if (const int fd = ::open((dir + "cmdline").c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    char first = 0;
    ssize_t n;
    while ((n = ::read(fd, &first, 1)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    if (n == 0) return std::nullopt;
  }

  std::string target(4096, '\0');
  const ssize_t length = ::readlink((dir + "exe").c_str(), target.data(), target.size());
  if (length < 0) return std::nullopt;
  target.resize(static_cast<size_t>(length));
  std::string exe_path = valid_utf8(target);
  if (exe_path.find(" (deleted)") != std::string::npos) return std::nullopt;
  // Taken before the filters below: a later process of a dropped executable stays dropped.
  if (!taken.insert(exe_path).second) return std::nullopt;

  std::string command;
  if (const std::optional<std::string> comm = read_proc_file(dir + "comm"); comm && !utf8_error(*comm))
    command = std::string(trim(*comm));
  if (one_of(kHiddenCommands, command) || starts_with_any(command, {"gsd-", "gvfs", "xdg-desktop-portal"}))
    return std::nullopt;
  if (starts_with_any(exe_path, {"/usr/libexec/", "/usr/lib/systemd/", "/usr/lib/polkit"})) return std::nullopt;

  RunningApp app;
  const std::optional<std::string_view> name = last_component(exe_path);
  app.exe_name = name ? std::string(*name) : command;
  app.exe_path = std::move(exe_path);
  app.display_name = display_name_from_exe(app.exe_name);
  return app;
}

struct Scan {
  std::vector<RunningApp> apps;
  std::unordered_set<std::string> launched;
};

Scan scan() {
  Scan result;
  const uint32_t uid = own_uid();
  std::unordered_set<std::string> taken;
  const bool listed = for_each_name("/proc", [&](std::string_view name) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return;
    if (std::optional<RunningApp> app = app_of_process(name, uid, taken)) result.apps.push_back(std::move(*app));
  });
  if (!listed) return result;

  const std::optional<std::string> home = home_dir();
  DesktopEntries entries = read_desktop_entries(home);
  if (!entries.icons.empty()) {
    std::vector<std::string> bases = {"/usr/share/icons/hicolor", "/usr/share/pixmaps"};
    if (home) bases.push_back(*home + "/.local/share/icons/hicolor");
    for (RunningApp& app : result.apps) {
      const auto found = entries.icons.find(app.exe_name);
      if (found == entries.icons.end()) continue;
      const std::string& value = found->second;
      app.icon = value.starts_with("/") ? icon_data_url(value) : theme_icon(value, bases);
    }
  }

  // Ascending by the lower-cased display name, byte by byte; equal keys keep the scan's order.
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(result.apps.size());
  for (size_t i = 0; i < result.apps.size(); ++i) keys.emplace_back(change_case(result.apps[i].display_name, false), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<RunningApp> sorted;
  sorted.reserve(keys.size());
  for (const auto& key : keys) sorted.push_back(std::move(result.apps[key.second]));
  result.apps = std::move(sorted);
  result.launched = std::move(entries.launched);
  return result;
}

}  // namespace

// ---- Running applications ----

std::string display_name_from_exe(std::string_view exe_name) {
  if (exe_name.ends_with("-bin") || exe_name.ends_with(".bin")) exe_name.remove_suffix(4);
  std::string out;
  size_t start = 0;
  while (start <= exe_name.size()) {
    size_t end = exe_name.find_first_of("-_", start);
    if (end == std::string_view::npos) end = exe_name.size();
    const std::string_view part = exe_name.substr(start, end - start);
    if (!part.empty()) {
      if (!out.empty()) out += ' ';
      size_t first = 0;
      code_point_at(part, 0, &first);
      out += change_case(part.substr(0, first), true);
      out += part.substr(first);
    }
    start = end + 1;
  }
  return out;
}

std::vector<RunningApp> scan_running_apps() { return scan().apps; }

std::vector<RunningApp> visible_windows() {
  Scan found = scan();
  std::vector<RunningApp> visible;
  for (RunningApp& app : found.apps) {
    const std::string_view path = app.exe_path;
    const bool admitted = starts_with_any(path, {"/usr/bin/", "/usr/local/bin/", "/opt/", "/snap/", "/flatpak/"}) ||
                          path.find("/AppRun") != std::string_view::npos ||
                          path.find(".AppImage") != std::string_view::npos ||
                          path.find("/.local/") != std::string_view::npos ||
                          path.find("/home/") != std::string_view::npos || found.launched.count(app.exe_name) != 0;
    if (admitted && !one_of(kToolNames, app.exe_name)) visible.push_back(std::move(app));
  }
  return visible;
}

}  // namespace hw
