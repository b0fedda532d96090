// Text, path and file helpers of the desktop queries.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/ucasemap.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "capture/os_detection_linux.h"
#include "capture/os_detection_parts.h"

namespace hw::detection {
namespace {

// Unicode's White_Space property.
bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

}  // namespace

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

}  // namespace hw::detection
