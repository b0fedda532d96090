#include "capture/os_detection_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <unicode/ucasemap.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/spawn.h"
#include "sqlite/utf8.h"

namespace hw {
namespace {

using Clock = std::chrono::steady_clock;

// ---- Text ----

// The code point that starts at `i` of valid UTF-8 text, and its length in bytes.
char32_t code_point_at(std::string_view text, size_t i, size_t* length) {
  const auto c = static_cast<unsigned char>(text[i]);
  size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (i + len > text.size()) len = text.size() - i;
  char32_t cp = len == 1 ? c : c & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  *length = len;
  return cp;
}

// Unicode's White_Space property.
bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// The text without white space at either end.
std::string_view trim(std::string_view text) {
  size_t begin = 0, length = 0;
  while (begin < text.size() && is_white_space(code_point_at(text, begin, &length))) begin += length;
  size_t end = text.size();
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (!is_white_space(code_point_at(text, start, &length))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

// The runs of text between white space.
std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t i = 0, start = std::string_view::npos, length = 0;
  while (i < text.size()) {
    const bool space = is_white_space(code_point_at(text, i, &length));
    if (space && start != std::string_view::npos) {
      tokens.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = i;
    }
    i += length;
  }
  if (start != std::string_view::npos) tokens.push_back(text.substr(start));
  return tokens;
}

// The lines of a text: split at "\n", a "\r" before it dropped, no empty last line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Full Unicode case mapping, independent of the user's locale.
std::string change_case(std::string_view text, bool upper) {
  static UCaseMap* const map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* opened = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
    return U_FAILURE(status) ? nullptr : opened;
  }();
  if (map == nullptr || text.empty()) return std::string(text);
  std::string out(text.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const auto convert = upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
    const int32_t written = convert(map, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                    static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(written), '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<size_t>(written));
    return out;
  }
  return std::string(text);
}

// An unsigned 32-bit decimal with an optional leading "+".
std::optional<uint32_t> parse_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// ---- Paths ----

// The last component of a path: trailing "/" and "." components left aside;
// nothing for "/", "" or a path that ends in "..".
std::optional<std::string_view> last_component(std::string_view path) {
  for (;;) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "." && slash != std::string_view::npos) {
      path = path.substr(0, slash);
      continue;
    }
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
  }
}

// The extension of a path's last component: after its last ".", unless that dot
// starts the name.
std::optional<std::string_view> extension_of(std::string_view path) {
  const std::optional<std::string_view> name = last_component(path);
  if (!name) return std::nullopt;
  const size_t dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return text.starts_with(p); });
}

// ---- Files ----

// Reads a file of the process table (never blocks, bounded by the kernel).
std::optional<std::string> read_proc_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    content.append(buffer, static_cast<size_t>(n));
    if (content.size() > (size_t{1} << 20)) break;
  }
  ::close(fd);
  return content;
}

// Reads a whole desktop entry or icon file: only a regular file (links followed)
// of at most kMaxDesktopFileBytes. A pipe, a device or anything larger gives nothing.
std::optional<std::string> read_bounded_file(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<uint64_t>(info.st_size) > kMaxDesktopFileBytes) return std::nullopt;
  // Non-blocking, so that a file swapped for a pipe since the check cannot hold us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<uint64_t>(info.st_size) > kMaxDesktopFileBytes) {
    ::close(fd);
    return std::nullopt;
  }
  std::string content(static_cast<size_t>(info.st_size) + 1, '\0');
  size_t done = 0;
  for (;;) {
    if (done == content.size()) {
      // The file grew past what it said: allow up to the bound.
      if (content.size() > kMaxDesktopFileBytes) {
        ::close(fd);
        return std::nullopt;
      }
      content.resize(std::min(content.size() * 2, kMaxDesktopFileBytes + 1));
    }
    const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  content.resize(done);
  return content;
}

// The names in a directory, in the order the file system gives them.
template <typename Visit>
bool for_each_name(const std::string& dir, Visit visit) {
  DIR* handle = ::opendir(dir.c_str());
  if (handle == nullptr) return false;
  while (const dirent* entry = ::readdir(handle)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    visit(name);
  }
  ::closedir(handle);
  return true;
}

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  size_t i = 0, o = 0;
  for (; i + 2 < bytes.size(); i += 3, o += 4) {
    const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    out[o] = kAlphabet[v >> 18];
    out[o + 1] = kAlphabet[(v >> 12) & 63];
    out[o + 2] = kAlphabet[(v >> 6) & 63];
    out[o + 3] = kAlphabet[v & 63];
  }
  if (i < bytes.size()) {  // one or two bytes left: "=" pads the rest
    const bool two = i + 1 < bytes.size();
    const uint32_t v = (uint32_t{in[i]} << 16) | (two ? uint32_t{in[i + 1]} << 8 : 0);
    out[o] = kAlphabet[v >> 18];
    out[o + 1] = kAlphabet[(v >> 12) & 63];
    if (two) out[o + 2] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

// ---- The scan ----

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

// What the desktop entries tell: the icon value of each executable they launch
// (the first entry wins) and the file names of every program they launch.
struct DesktopEntries {
  std::unordered_map<std::string, std::string> icons;
  std::unordered_set<std::string> launched;
};

// The program token of an Exec command: after "env " the first token without "=".
std::optional<size_t> program_token(const std::vector<std::string_view>& tokens, std::string_view command) {
  if (command.size() >= 4 && command.starts_with("env ")) {
    for (size_t k = 1; k < tokens.size(); ++k)
      if (tokens[k].find('=') == std::string_view::npos) return k;
    return std::nullopt;
  }
  if (tokens.empty()) return std::nullopt;
  return 0;
}

// The program that `flatpak run [options] --command=NAME APP-ID` starts: NAME.
std::optional<std::string_view> flatpak_command(const std::vector<std::string_view>& tokens, size_t program) {
  if (last_component(tokens[program]) != std::optional<std::string_view>("flatpak")) return std::nullopt;
  if (program + 1 >= tokens.size() || tokens[program + 1] != "run") return std::nullopt;
  for (size_t k = program + 2; k < tokens.size() && tokens[k].starts_with("-"); ++k)
    if (tokens[k].starts_with("--command=")) return last_component(tokens[k].substr(10));
  return std::nullopt;
}

void read_desktop_entry(std::string_view text, DesktopEntries& entries) {
  bool counting = false;
  std::string_view icon, exe, launched;
  for (std::string_view raw : lines_of(text)) {
    const std::string_view line = trim(raw);
    if (line.empty()) continue;
    if (line.front() == '[') {
      counting = line == "[Desktop Entry]";
      continue;
    }
    if (!counting) continue;
    if (line.starts_with("Icon=")) {
      icon = trim(line.substr(5));
    } else if (line.starts_with("Exec=")) {
      const std::string_view command = trim(line.substr(5));
      const std::vector<std::string_view> tokens = split_white_space(command);
      const std::optional<size_t> program = program_token(tokens, command);
      if (!program) continue;
      if (const std::optional<std::string_view> name = last_component(tokens[*program])) {
        exe = *name;
        launched = flatpak_command(tokens, *program).value_or(*name);
      }
    }
  }
  if (!launched.empty()) entries.launched.emplace(launched);
  if (!exe.empty() && !icon.empty()) entries.icons.emplace(exe, icon);
}

DesktopEntries read_desktop_entries(const std::optional<std::string>& home) {
  DesktopEntries entries;
  std::vector<std::string> dirs = {"/usr/share/applications", "/usr/local/share/applications",
                                   "/var/lib/flatpak/exports/share/applications",
                                   "/var/lib/snapd/desktop/applications"};
  if (home) dirs.push_back(*home + "/.local/share/applications");
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    for_each_name(dir, [&](std::string_view name) {
      if (extension_of(name) != std::optional<std::string_view>("desktop")) return;
      const std::optional<std::string> text = read_bounded_file(dir + "/" + std::string(name));
      if (text && !utf8_error(*text)) read_desktop_entry(*text, entries);
    });
  }
  return entries;
}

constexpr std::array<std::string_view, 7> kIconSizes = {"32x32", "48x48", "24x24", "64x64",
                                                        "scalable", "128x128", "256x256"};

// The icon of a theme icon name: the hicolor theme by size, the pixmaps, the user's hicolor theme.
std::optional<std::string> theme_icon(const std::string& name, const std::vector<std::string>& bases) {
  for (const std::string& base : bases) {
    if (base.ends_with("pixmaps")) {
      for (const char* ext : {"png", "svg", "xpm"})
        if (auto url = icon_data_url(std::string(base).append("/").append(name).append(".").append(ext))) return url;
      continue;
    }
    for (std::string_view size : kIconSizes)
      for (const char* ext : {"png", "svg"})
        if (auto url = icon_data_url(std::string(base).append("/").append(size).append("/apps/").append(name).append(".").append(ext))) {
          return url;
        }
  }
  return std::nullopt;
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

// ---- Idle time ----

std::optional<uint64_t> parse_gdbus_number(std::string_view output) {
  const std::string decoded = valid_utf8(output);
  const std::string_view text = trim(decoded);
  size_t at = text.find("uint64 ");
  if (at == std::string_view::npos) at = text.find("uint32 ");
  if (at == std::string_view::npos) return std::nullopt;
  at += 7;
  size_t end = at;
  uint64_t value = 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
    const auto digit = static_cast<uint64_t>(text[end] - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
    ++end;
  }
  if (end == at) return std::nullopt;
  return value;
}

BusNumber gdbus_query_u64(std::string_view destination, std::string_view object_path, std::string_view interface,
                          std::string_view method, Clock::time_point deadline) {
  const std::vector<std::string> args = {"gdbus", "call", "--session", "--dest", std::string(destination),
                                         "--object-path", std::string(object_path), "--method",
                                         std::string(interface) + "." + std::string(method)};
  const ChildOutput child = run_child(args, deadline);
  BusNumber result;
  if (child.end == ChildOutput::End::TimedOut) {
    result.timed_out = true;
    return result;
  }
  if (child.end != ChildOutput::End::Exited || !WIFEXITED(child.status) || WEXITSTATUS(child.status) != 0 ||
      child.out_too_long)
    return result;
  result.value = parse_gdbus_number(child.out);
  return result;
}

uint64_t idle_seconds() {
  const Clock::time_point deadline = Clock::now() + kIdleQueryBudget;
  const BusNumber mutter = gdbus_query_u64("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                                           "org.gnome.Mutter.IdleMonitor", "GetIdletime", deadline);
  if (mutter.timed_out) return 0;
  if (mutter.value) return *mutter.value / 1000;  // milliseconds
  const BusNumber saver = gdbus_query_u64("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                          "org.freedesktop.ScreenSaver", "GetSessionIdleTime", deadline);
  if (saver.timed_out) return 0;
  return saver.value.value_or(0);  // seconds already
}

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

std::optional<std::string> icon_data_url(const std::string& path) {
  const std::optional<std::string_view> ext = extension_of(path);
  if (!ext || (*ext != "png" && *ext != "svg")) return std::nullopt;
  const std::optional<std::string> bytes = read_bounded_file(path);
  if (!bytes || bytes->empty()) return std::nullopt;
  return std::string(*ext == "png" ? "data:image/png;base64," : "data:image/svg+xml;base64,") + base64(*bytes);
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
