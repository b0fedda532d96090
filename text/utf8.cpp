#include "text/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace hw {
namespace {

// The first invalid sequence in `bytes` from `from` on: where it starts, how many
// of its bytes belong to it (the longest start of a valid sequence, at least 1),
// and whether the text ended inside it.
struct Fault {
  size_t index;
  size_t length;
  bool incomplete;
};

std::optional<Fault> first_fault(std::string_view bytes, size_t from) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = from;
  while (i < n) {
    // Eight bytes of ASCII at a time.
    while (i + sizeof(uint64_t) <= n) {
      uint64_t word = 0;
      std::memcpy(&word, s + i, sizeof word);
      if ((word & 0x8080808080808080ULL) != 0) break;
      i += sizeof word;
    }
    if (i >= n) break;
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    const auto [width, lo, hi] = utf8_lead(c);  // lo..hi: the second byte's range
    if (width == 0) return Fault{i, 1, false};
    // Count how many bytes of the sequence are valid before it breaks or ends.
    size_t good = 1;
    for (size_t k = 1; k < width; ++k) {
      if (i + k >= n) return Fault{i, n - i, true};
      const unsigned char b = s[i + k];
      const bool ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
      if (!ok) return Fault{i, good, false};
      ++good;
    }
    i += width;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> utf8_error(std::string_view bytes) {
  const std::optional<Fault> fault = first_fault(bytes, 0);
  if (!fault) return std::nullopt;
  if (fault->incomplete) return "incomplete utf-8 byte sequence from index " + std::to_string(fault->index);
  return "invalid utf-8 sequence of " + std::to_string(fault->length) + " bytes from index " +
         std::to_string(fault->index);
}

std::string valid_utf8(std::string_view bytes) {
  std::string out;
  size_t done = 0;
  while (const std::optional<Fault> fault = first_fault(bytes, done)) {
    out.append(bytes.substr(done, fault->index - done));
    out += "\xEF\xBF\xBD";
    done = fault->index + fault->length;
  }
  if (done == 0) return std::string(bytes);
  out.append(bytes.substr(done));
  return out;
}

std::size_t whole_characters(std::string_view bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (byte < 0x80) break;
    if (byte < 0xC0) continue;
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    return length > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

std::optional<TextFault> text_fault(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  const std::optional<Fault> bad = first_fault(bytes.substr(0, nul), 0);
  if (bad) return TextFault{bad->index, false};
  if (nul != std::string_view::npos) return TextFault{nul, true};
  return std::nullopt;
}

std::string not_text_refusal(std::size_t line, const TextFault& fault) {
  return "This file is not text: line " + std::to_string(line) + " holds " +
         (fault.nul ? "a NUL byte" : "bytes that are not UTF-8");
}

std::optional<std::string> TextCheck::next(std::string_view part, bool last) {
  if (!last) part = part.substr(0, whole_characters(part));
  // Line ends up to `end`: a line feed, a carriage return and line feed, or a
  // carriage return alone (a pair may be split between two parts).
  bool after_cr = after_cr_;
  const auto line_ends = [&](std::size_t end) {
    std::size_t ends = 0;
    for (const char c : part.substr(0, end)) {
      if (c == '\r' || (c == '\n' && !after_cr)) ++ends;
      after_cr = c == '\r';
    }
    return ends;
  };
  if (const std::optional<TextFault> fault = text_fault(part)) {
    return not_text_refusal(line_ + line_ends(fault->at), *fault);
  }
  line_ += line_ends(part.size());
  after_cr_ = after_cr;
  checked_ += part.size();
  return std::nullopt;
}

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string clipped_text(std::string_view text, std::size_t most) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (++characters > most) return std::string(text.substr(0, i)) + "\u2026";
  }
  return std::string(text);
}

std::string quoted_part(std::string_view text) {
  std::string quoted = clipped_text(text, kQuotedCharacters);
  // A refusal travels as a C string, which would end at the NUL.
  for (size_t at = quoted.find('\0'); at != std::string::npos; at = quoted.find('\0', at)) quoted.replace(at, 1, "\u2400");
  return quoted;
}

size_t space_at(std::string_view s, size_t at) {
  const auto byte = [&](size_t i) { return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0; };
  const unsigned char a = byte(0);
  if ((a >= 0x09 && a <= 0x0D) || a == 0x20) return 1;
  if (a == 0xC2) return byte(1) == 0xA0 ? 2 : 0;
  const unsigned char b = byte(1), c = byte(2);
  if (a == 0xE1) return b == 0x9A && c == 0x80 ? 3 : 0;
  if (a == 0xE2 && b == 0x80) return (c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF ? 3 : 0;
  if (a == 0xE2 && b == 0x81) return c == 0x9F ? 3 : 0;
  if (a == 0xE3) return b == 0x80 && c == 0x80 ? 3 : 0;
  if (a == 0xEF) return b == 0xBB && c == 0xBF ? 3 : 0;
  return 0;
}

namespace {

// The length of the white space that ends just before `end`; 0 for none.
size_t space_before(std::string_view s, size_t end) {
  for (size_t length = 1; length <= 3 && length <= end; ++length) {
    if (space_at(s, end - length) == length) return length;
  }
  return 0;
}

}  // namespace

std::string_view trim_text(std::string_view text) {
  size_t begin = 0, end = text.size();
  for (size_t n; begin < end && (n = space_at(text, begin)) > 0;) begin += n;
  for (size_t n; end > begin && (n = space_before(text, end)) > 0;) end -= n;
  return text.substr(begin, end - begin);
}

}  // namespace hw
