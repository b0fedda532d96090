// The desktop entries of the application folders and the icons they name.
#include <array>

#include "capture/os_detection_linux.h"
#include "capture/os_detection_parts.h"
#include "text/utf8.h"

namespace hw {
namespace detection {
namespace {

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

}  // namespace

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

}  // namespace detection

using namespace detection;

std::optional<std::string> icon_data_url(const std::string& path) {
  const std::optional<std::string_view> ext = extension_of(path);
  if (!ext || (*ext != "png" && *ext != "svg")) return std::nullopt;
  const std::optional<std::string> bytes = read_bounded_file(path);
  if (!bytes || bytes->empty()) return std::nullopt;
  return std::string(*ext == "png" ? "data:image/png;base64," : "data:image/svg+xml;base64,") + base64(*bytes);
}

}  // namespace hw
