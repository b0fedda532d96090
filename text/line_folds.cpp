#include "text/line_folds.h"

#include "text/utf8.h"

namespace hw {
namespace {

// The length of the line fold at `at` (a line break, then one blank or tab), or 0.
std::size_t fold_at(std::string_view s, std::size_t at) {
  std::size_t n = at < s.size() && s[at] == '\r' ? 1 : 0;
  if (at + n >= s.size() || s[at + n] != '\n') return 0;
  ++n;
  if (at + n >= s.size() || (s[at + n] != ' ' && s[at + n] != '\t')) return 0;
  return n + 1;
}

}  // namespace

std::string rejoin_folded_characters(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const Utf8Lead lead = utf8_lead(static_cast<unsigned char>(bytes[at]));
    if (lead.width < 2) {
      out += bytes[at++];
      continue;
    }
    // The character's bytes and the folds between them.
    std::size_t got = 1, next = at + 1;
    std::string character(1, bytes[at]), folds;
    while (got < lead.width) {
      if (const std::size_t fold = fold_at(bytes, next)) {
        folds.append(bytes.substr(next, fold));
        next += fold;
        continue;
      }
      if (next >= bytes.size()) break;
      const int c = static_cast<unsigned char>(bytes[next]);
      if (c < (got == 1 ? lead.low : 0x80) || c > (got == 1 ? lead.high : 0xBF)) break;
      character += bytes[next++];
      ++got;
    }
    if (got == lead.width && !folds.empty()) {
      out += character;
      out += folds;
      at = next;
    } else {
      out += bytes[at++];
    }
  }
  return out;
}

}  // namespace hw
