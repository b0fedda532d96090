// What the Linux desktop queries share between their files: text and path
// helpers, bounded file reads, the desktop entries' icons and the process scan.
// Private to capture/.
#pragma once

#include <dirent.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "text/base64.h"

namespace hw::detection {

// ---- Text (valid UTF-8) ----

// The code point that starts at `i` of valid UTF-8 text, and its length in bytes.
char32_t code_point_at(std::string_view text, size_t i, size_t* length);
// The text without white space at either end.
std::string_view trim(std::string_view text);
// The pieces between runs of white space.
std::vector<std::string_view> split_white_space(std::string_view text);
// The lines, without their line breaks.
std::vector<std::string_view> lines_of(std::string_view text);
// Upper or lower case by Unicode's full rules, whatever the locale.
std::string change_case(std::string_view text, bool upper);
// A decimal number of at most 32 bits, nothing else.
std::optional<uint32_t> parse_u32(std::string_view text);

// ---- Paths ----

// The last component of a path, when it has one.
std::optional<std::string_view> last_component(std::string_view path);
// The extension of a path's last component, when it has one.
std::optional<std::string_view> extension_of(std::string_view path);
bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes);

// ---- Files ----

// Reads a file of the process table (never blocks, bounded by the kernel).
std::optional<std::string> read_proc_file(const std::string& path);
// Reads a whole desktop entry or icon file: only a regular file (links followed)
// of at most kMaxDesktopFileBytes. A pipe, a device or anything larger gives nothing.
std::optional<std::string> read_bounded_file(const std::string& path);
using ::hw::base64;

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

// ---- Desktop entries and icons ----

// What the desktop entries tell: the icon value of each executable they launch
// (the first entry wins) and the file names of every program they launch.
struct DesktopEntries {
  std::unordered_map<std::string, std::string> icons;
  std::unordered_set<std::string> launched;
};

// The entries of the system's and the user's application folders.
DesktopEntries read_desktop_entries(const std::optional<std::string>& home);

// The icon of a theme icon name: the hicolor theme by size, the pixmaps, the user's hicolor theme.
std::optional<std::string> theme_icon(const std::string& name, const std::vector<std::string>& bases);

}  // namespace hw::detection
