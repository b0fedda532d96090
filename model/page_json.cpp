#include "model/page_json.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "model/json.h"
#include "text/json_reader.h"
#include "text/utf8.h"

namespace hw {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_space(std::string_view t, std::size_t& i) {
  while (i < t.size() && is_space(t[i])) ++i;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<unsigned> hex4(std::string_view t, std::size_t at) {
  if (at + 4 > t.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const int digit = hex_value(t[at + k]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

// A string from its opening quote at t[i]; `i` ends past the closing quote.
// `escaped` tells whether it holds a backslash.
bool scan_string(std::string_view t, std::size_t& i, bool* escaped = nullptr) {
  ++i;
  while (i < t.size()) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c == '"') {
      ++i;
      return true;
    }
    if (c < 0x20) return false;
    if (c == '\\') {
      if (escaped != nullptr) *escaped = true;
      if (++i >= t.size()) return false;
      const char e = t[i];
      if (e == 'u') {
        if (!hex4(t, i + 1)) return false;
        i += 4;
      } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't') {
        return false;
      }
    }
    ++i;
  }
  return false;
}

// The form of a number as JSON writes it, from t[i]; `i` ends past it.
bool scan_number_form(std::string_view t, std::size_t& i) {
  if (t[i] == '-') ++i;
  if (i >= t.size() || !is_digit(t[i])) return false;
  if (t[i] == '0') {
    ++i;
  } else {
    while (i < t.size() && is_digit(t[i])) ++i;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (i >= t.size() || !is_digit(t[i])) return false;
    while (i < t.size() && is_digit(t[i])) ++i;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (i >= t.size() || !is_digit(t[i])) return false;
    while (i < t.size() && is_digit(t[i])) ++i;
  }
  return true;
}

// A number as JSON writes it, from t[i]; `i` ends past it. One longer than
// kMaxNumberLength is refused at the character that makes it too long.
bool scan_number(std::string_view t, std::size_t& i) {
  const std::size_t start = i;
  const bool read = scan_number_form(t, i);
  if (i - start <= kMaxNumberLength) return read;
  i = start + kMaxNumberLength;
  return false;
}

bool scan_word(std::string_view t, std::size_t& i) {
  for (std::string_view word : {"true", "false", "null"}) {
    if (t.substr(i, word.size()) == word) {
      i += word.size();
      return true;
    }
  }
  return false;
}

// One value from t[i] (white space before it skipped), containers to their
// end, without recursion; counts the elements when it is an array. `depth`
// objects and arrays stand around it: one that would stand past kMaxJsonDepth
// is refused. On a fault `i` stands at the character refused, or at the end
// of `t`.
bool scan_value(std::string_view t, std::size_t& i, std::size_t* elements, int depth) {
  std::vector<char> open;
  for (;;) {
    skip_space(t, i);
    if (i >= t.size()) return false;
    const char c = t[i];
    bool closed_at_once = false;
    if (c == '{' || c == '[') {
      if (depth + static_cast<int>(open.size()) >= kMaxJsonDepth) return false;
      open.push_back(c);
      ++i;
      skip_space(t, i);
      if (i < t.size() && t[i] == (c == '{' ? '}' : ']')) {
        ++i;
        open.pop_back();
        closed_at_once = true;
      } else {
        if (c == '[' && elements != nullptr && open.size() == 1) ++*elements;
        if (c == '{') {
          if (i >= t.size() || t[i] != '"' || !scan_string(t, i)) return false;
          skip_space(t, i);
          if (i >= t.size() || t[i] != ':') return false;
          ++i;
        }
        continue;
      }
    }
    if (!closed_at_once) {
      if (c == '"') {
        if (!scan_string(t, i)) return false;
      } else if (c == '-' || is_digit(c)) {
        if (!scan_number(t, i)) return false;
      } else if (!scan_word(t, i)) {
        return false;
      }
    }
    // After a value: close what ends here, then a comma before the next one.
    for (;;) {
      if (open.empty()) return true;
      skip_space(t, i);
      if (i >= t.size()) return false;
      if (t[i] == (open.back() == '{' ? '}' : ']')) {
        ++i;
        open.pop_back();
        continue;
      }
      if (t[i] != ',') return false;
      ++i;
      if (open.back() == '{') {
        skip_space(t, i);
        if (i >= t.size() || t[i] != '"' || !scan_string(t, i)) return false;
        skip_space(t, i);
        if (i >= t.size() || t[i] != ':') return false;
        ++i;
      } else if (elements != nullptr && open.size() == 1) {
        ++*elements;
      }
      break;
    }
  }
}

// The string whose quotes stand at `quoted`'s ends, its escapes read, as a
// key (a lone surrogate as U+FFFD).
void read_key_string(std::string& out, std::string_view quoted) {
  const std::string_view t = quoted.substr(1, quoted.size() - 2);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    const char e = t[++i];
    uint32_t cp = 0;
    switch (e) {
      case 'b': cp = '\b'; break;
      case 'f': cp = '\f'; break;
      case 'n': cp = '\n'; break;
      case 'r': cp = '\r'; break;
      case 't': cp = '\t'; break;
      case 'u': {
        const unsigned unit = hex4(t, i + 1).value_or(0);
        i += 4;
        cp = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 2 < t.size() && t[i + 1] == '\\' && t[i + 2] == 'u') {
          if (auto low = hex4(t, i + 3); low && *low >= 0xDC00 && *low <= 0xDFFF) {
            cp = 0x10000 + ((unit - 0xD800) << 10) + (*low - 0xDC00);
            i += 6;
          }
        }
        break;
      }
      default: cp = static_cast<unsigned char>(e); break;  // " \ /
    }
    append_utf8(out, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);
  }
}

// Whether a key is an array index (0 to 2^32 - 2, no leading zero), which a
// JavaScript object lists before its other keys, ascending.
std::optional<uint32_t> array_index(std::string_view key) {
  if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  for (char c : key) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value >= 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace

namespace {

// The text of page_document_spans, read by windows.
class Windows {
 public:
  Windows(const TextWindows& from, std::size_t size) : from_(from), size_(size) {}

  std::size_t skip_space(std::size_t at) const {
    for (;;) {
      const std::string_view t = from_(at, kStep);
      std::size_t i = 0;
      hw::skip_space(t, i);
      at += i;
      if (i < t.size() || t.empty()) return at;
    }
  }

  // The character at `at`, '\0' past the end.
  char char_at(std::size_t at) const {
    const std::string_view t = from_(at, 1);
    return t.empty() ? '\0' : t[0];
  }

  // Past the string whose opening quote stands at `at`, read a window at a
  // time; nullopt when the page would refuse it.
  std::optional<std::size_t> string_end(std::size_t at) const {
    constexpr std::size_t kLongestEscape = 6;
    std::size_t next = at + 1;
    for (;;) {
      const std::string_view t = from_(next, kStep);
      if (t.empty()) return std::nullopt;
      const bool last = next + t.size() >= size_;
      std::size_t i = 0;
      while (i < t.size()) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c == '"') return next + i + 1;
        if (c < 0x20) return std::nullopt;
        if (c != '\\') {
          ++i;
          continue;
        }
        if (!last && i + kLongestEscape > t.size()) break;  // read it whole from the next window
        const char e = i + 1 < t.size() ? t[i + 1] : '\0';
        if (e == 'u') {
          if (!hex4(t, i + 2)) return std::nullopt;
          i += kLongestEscape;
        } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
          i += 2;
        } else {
          return std::nullopt;
        }
      }
      next += i;
    }
  }

  // Where the value that `scan(window, i)` reads from `at` ends: the window
  // grows until the value ends inside it (or the text ends). nullopt when the
  // page would refuse it, as soon as a window holds the fault: a scan stops
  // at the character it refuses, and one that stops short of the window's
  // last few characters (the longest word or escape) did not stop for want of
  // text.
  template <typename Scan>
  std::optional<std::size_t> end_of(std::size_t at, Scan scan) const {
    constexpr std::size_t kLongestToken = 8;
    for (std::size_t least = kStep;; least *= 2) {
      const std::string_view t = from_(at, least);
      std::size_t i = 0;
      const bool read = scan(t, i);
      const bool whole = at + t.size() >= size_;
      if (read && (i < t.size() || whole)) return at + i;
      if (whole || (!read && i + kLongestToken <= t.size())) return std::nullopt;
    }
  }

  std::string_view span(std::size_t at, std::size_t end) const { return from_(at, end - at).substr(0, end - at); }

  // Where the value at `at` ends, `depth` objects and arrays standing around
  // it. A string is read on a window at a time, never held whole: a long one
  // costs no more than a window.
  std::optional<std::size_t> value_end(std::size_t at, int depth) const {
    if (char_at(at) == '"') return string_end(at);
    return end_of(at, [depth](std::string_view t, std::size_t& i) { return scan_value(t, i, nullptr, depth); });
  }

  // An array's elements from its "[" at `at`, one at a time, `depth` objects
  // and arrays standing around it: where it ends and how many elements it
  // holds.
  std::optional<std::pair<std::size_t, std::size_t>> array_at(std::size_t at, int depth) const {
    std::size_t count = 0;
    at = skip_space(at + 1);
    if (char_at(at) == ']') return std::pair{at + 1, count};
    for (;;) {
      const auto end =
          end_of(at, [depth](std::string_view t, std::size_t& i) { return scan_value(t, i, nullptr, depth + 1); });
      if (!end) return std::nullopt;
      ++count;
      at = skip_space(*end);
      const char c = char_at(at);
      if (c == ']') return std::pair{at + 1, count};
      if (c != ',') return std::nullopt;
      ++at;
    }
  }

  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kStep = std::size_t{1} << 16;
  const TextWindows& from_;
  std::size_t size_;
};

}  // namespace

std::optional<std::vector<PageSpan>> page_document_spans(const TextWindows& from, std::size_t size) {
  const Windows text(from, size);
  std::vector<PageSpan> members;
  std::size_t i = text.skip_space(0);
  const char first = text.char_at(i);
  if (first == '{') {
    std::map<std::string, std::size_t, std::less<>> seen;
    i = text.skip_space(i + 1);
    bool more = text.char_at(i) != '}';
    while (more) {
      i = text.skip_space(i);
      if (text.char_at(i) != '"') return std::nullopt;
      const auto key_end = text.end_of(i, [](std::string_view t, std::size_t& k) { return scan_string(t, k); });
      if (!key_end) return std::nullopt;
      std::string key;
      read_key_string(key, valid_utf8(text.span(i, *key_end)));
      i = text.skip_space(*key_end);
      if (text.char_at(i) != ':') return std::nullopt;
      i = text.skip_space(i + 1);
      PageSpan member{std::move(key), i, 0, std::nullopt};
      if (text.char_at(i) == '[') {
        const auto array = text.array_at(i, 1);
        if (!array) return std::nullopt;
        i = array->first;
        member.elements = array->second;
      } else {
        const auto end = text.value_end(i, 1);
        if (!end) return std::nullopt;
        i = *end;
      }
      member.size = i - member.at;
      if (auto it = seen.find(member.key); it != seen.end()) {
        members[it->second] = std::move(member);
      } else {
        seen.emplace(member.key, members.size());
        members.push_back(std::move(member));
      }
      i = text.skip_space(i);
      const char c = text.char_at(i);
      if (c == ',') {
        ++i;
      } else if (c == '}') {
        more = false;
      } else {
        return std::nullopt;
      }
    }
    if (i >= size) return std::nullopt;
    ++i;
  } else if (first == '[') {
    const auto array = text.array_at(i, 0);
    if (!array) return std::nullopt;
    i = array->first;
  } else {
    const auto end = text.value_end(i, 0);
    if (!end) return std::nullopt;
    i = *end;
  }
  if (text.skip_space(i) != size) return std::nullopt;
  std::stable_sort(members.begin(), members.end(), [](const PageSpan& a, const PageSpan& b) {
    const auto x = array_index(a.key);
    const auto y = array_index(b.key);
    if (x && y) return *x < *y;
    return x.has_value() && !y.has_value();
  });
  return members;
}

std::optional<std::size_t> page_value_end(const TextWindows& text, std::size_t size, std::size_t at, int depth) {
  return Windows(text, size).end_of(at, [depth](std::string_view t, std::size_t& k) {
    return scan_value(t, k, nullptr, depth);
  });
}

std::optional<std::vector<PageMember>> page_document_members(std::string_view text) {
  const auto spans = page_document_spans(
      [text](std::size_t at, std::size_t) { return at < text.size() ? text.substr(at) : std::string_view(); }, text.size());
  if (!spans) return std::nullopt;
  std::vector<PageMember> members;
  members.reserve(spans->size());
  for (const PageSpan& span : *spans) members.push_back({span.key, text.substr(span.at, span.size), span.elements});
  return members;
}

}  // namespace hw
