#include "platform/web_files.h"

#include <string>
#include <vector>

// The table written by the generated assembler file: one entry per file, its
// size computed by the assembler from the labels around the included bytes.
extern "C" {
struct hourwick_web_file_entry {
  const char* path;
  const unsigned char* data;
  unsigned long long size;
};
extern const hourwick_web_file_entry hourwick_web_files[];
extern const unsigned long long hourwick_web_file_count;
}

namespace hw::platform {

std::span<const WebFile> web_files() {
  static const std::vector<WebFile> files = [] {
    std::vector<WebFile> out;
    out.reserve(hourwick_web_file_count);
    for (unsigned long long i = 0; i < hourwick_web_file_count; ++i) {
      const auto& e = hourwick_web_files[i];
      out.push_back(WebFile{e.path, {reinterpret_cast<const std::uint8_t*>(e.data), static_cast<std::size_t>(e.size)}});
    }
    return out;
  }();
  return files;
}

std::optional<std::span<const std::uint8_t>> find_file(std::span<const WebFile> files, std::string_view path) {
  for (const WebFile& f : files) {
    if (f.path == path) return f.data;
  }
  return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> find_web_file(std::string_view path) {
  return find_file(web_files(), path);
}

}  // namespace hw::platform
