// The page files built by Vite (web/dist), embedded into the program at build
// time by an assembler file that CMake generates (see embed_web_files.cmake).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace hw::platform {

struct WebFile {
  std::string_view path;  // absolute, as requested: "/index.html", "/assets/..."
  std::span<const std::uint8_t> data;
};

// Every embedded file, in byte order of their paths.
std::span<const WebFile> web_files();

// The file stored under exactly `path`, or nothing.
std::optional<std::span<const std::uint8_t>> find_web_file(std::string_view path);

// The same over any table (for tests).
std::optional<std::span<const std::uint8_t>> find_file(std::span<const WebFile> files, std::string_view path);

}  // namespace hw::platform
