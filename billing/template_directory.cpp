// Listing the invoice designs of the template directory.
#include "billing/template_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "billing/template_files.h"
#include "text/utf8.h"

namespace hw {
namespace fs = std::filesystem;

namespace {

// The whole file when it is a regular file of at most `limit` bytes; nullopt when
// it cannot be opened or read, is anything else (a directory, a pipe, a device)
// or is larger. Opened without blocking, so a pipe named like a template cannot
// stall the listing.
std::optional<std::string> read_small_regular_file(const fs::path& path, size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= limit) {
    std::string bytes(limit + 1, '\0');
    size_t length = 0;
    bool failed = false;
    while (length < bytes.size()) {
      const ssize_t got = ::read(fd, bytes.data() + length, bytes.size() - length);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failed = true;
      if (got <= 0) break;
      length += static_cast<size_t>(got);
    }
    if (!failed && length <= limit) {
      bytes.resize(length);
      text = std::move(bytes);
    }
  }
  ::close(fd);
  return text;
}

bool is_hex_colour(const std::string& text) {
  return text.size() == 7 && text[0] == '#' &&
         std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// A colour that is not "#" and six hexadecimal digits takes the "clean" design's
// colour of the same slot, so no renderer is handed a value it cannot draw.
void replace_unusable_colours(InvoiceTemplateColors& colors) {
  const InvoiceTemplateColors& clean = default_invoice_templates().front().colors;
  std::apply(
      [&](const auto&... field) {
        ((is_hex_colour(colors.*(field.member)) ? void() : void(colors.*(field.member) = clean.*(field.member))), ...);
      },
      RecordInfo<InvoiceTemplateColors>::fields);
}

int category_rank(const std::string& category) {
  static const char* const kRanked[] = {"essential", "creative", "warm", "premium"};
  for (int rank = 0; rank < 4; ++rank) {
    if (category == kRanked[rank]) return rank;
  }
  return 4;
}

}  // namespace

std::vector<InvoiceTemplate> read_template_directory(const fs::path& dir) {
  std::vector<InvoiceTemplate> templates;
  std::error_code error;
  fs::directory_iterator it(dir, error);
  if (error) return templates;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const fs::path path = it->path();
    if (!is_template_file_name(path.filename().string())) continue;
    std::optional<std::string> text = read_small_regular_file(path, kMaxTemplateFileBytes);
    if (!text || utf8_error(*text)) continue;
    Decoded<InvoiceTemplate> parsed = parse_invoice_template(*text);
    if (auto* failure = std::get_if<std::string>(&parsed)) {
      std::fprintf(stderr, "Failed to parse template %s: %s\n", path.c_str(), failure->c_str());
      std::fflush(stderr);
      continue;
    }
    templates.push_back(std::move(std::get<InvoiceTemplate>(parsed)));
    replace_unusable_colours(templates.back().colors);
  }
  // Category rank first, then the name byte by byte; equal ones keep the listing's order.
  std::stable_sort(templates.begin(), templates.end(), [](const InvoiceTemplate& a, const InvoiceTemplate& b) {
    const int ra = category_rank(a.category), rb = category_rank(b.category);
    if (ra != rb) return ra < rb;
    return a.name < b.name;
  });
  return templates;
}

Answer billing::get_invoice_templates(CommandContext& ctx) {
  return Answer::of(read_template_directory(ctx.data_dir() / "templates"));
}

}  // namespace hw
