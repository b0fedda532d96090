#include "model/json_text.h"

#include <array>
#include <cstring>

#include "model/json.h"

namespace hw {
namespace {

constexpr size_t kNone = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skip_space(std::string_view t, size_t i) {
  while (i < t.size() && is_space(t[i])) ++i;
  return i;
}

// Past the closing quote of the string that opens at `i`, or kNone. A quote
// closes the string unless an odd number of backslashes stands before it.
size_t string_end(std::string_view t, size_t i) {
  for (size_t from = i + 1;;) {
    const void* found = std::memchr(t.data() + from, '"', t.size() - from);
    if (found == nullptr) return kNone;
    const size_t quote = static_cast<size_t>(static_cast<const char*>(found) - t.data());
    size_t slashes = 0;
    while (quote - slashes > i + 1 && t[quote - slashes - 1] == '\\') ++slashes;
    if (slashes % 2 == 0) return quote + 1;
    from = quote + 1;
  }
}

// The characters a bracket scan stops at.
constexpr std::array<bool, 256> kMarks = [] {
  std::array<bool, 256> marks{};
  for (unsigned char c : std::string_view("\"{}[]")) marks[c] = true;
  return marks;
}();

// Past the value that starts at `i`, or kNone. An object or array may hold at
// most `levels` of objects and arrays, itself counted; a word or number runs to
// the next comma, bracket or white space (what it says is read elsewhere).
size_t value_end(std::string_view t, size_t i, int levels) {
  if (i >= t.size()) return kNone;
  const char c = t[i];
  if (c == '"') return string_end(t, i);
  if (c != '{' && c != '[') {
    size_t end = i;
    while (end < t.size() && !is_space(t[end]) && t[end] != ',' && t[end] != '}' && t[end] != ']') ++end;
    return end > i ? end : kNone;
  }
  std::vector<char> open;
  for (size_t at = i; at < t.size();) {
    const auto byte = static_cast<unsigned char>(t[at]);
    if (!kMarks[byte]) {
      ++at;
      continue;
    }
    if (byte == '"') {
      at = string_end(t, at);
      if (at == kNone) return kNone;
      continue;
    }
    if (byte == '{' || byte == '[') {
      if (static_cast<int>(open.size()) == levels) return kNone;
      open.push_back(byte == '{' ? '}' : ']');
    } else {
      if (open.empty() || open.back() != static_cast<char>(byte)) return kNone;
      open.pop_back();
      if (open.empty()) return at + 1;
    }
    ++at;
  }
  return kNone;
}

// The levels a value inside a container at `depth` may still open.
int levels_below(int depth) { return kMaxJsonDepth - depth; }

// Reads the comma-separated items of the container that opens at the first
// character of `text` (`open`) and closes with `close`, calling `item(text, at)`
// for each, which answers the position after the item or kNone. False when
// anything is out of place, or anything but white space follows.
template <typename Item>
bool for_each_item(std::string_view text, char open, char close, Item item) {
  size_t i = skip_space(text, 0);
  if (i >= text.size() || text[i] != open) return false;
  i = skip_space(text, i + 1);
  if (i < text.size() && text[i] == close) return skip_space(text, i + 1) == text.size();
  for (;;) {
    i = item(i);
    if (i == kNone) return false;
    i = skip_space(text, i);
    if (i >= text.size()) return false;
    if (text[i] == close) return skip_space(text, i + 1) == text.size();
    if (text[i] != ',') return false;
    i = skip_space(text, i + 1);
  }
}

}  // namespace

char first_json_char(std::string_view text) {
  const size_t i = skip_space(text, 0);
  return i < text.size() ? text[i] : '\0';
}

std::optional<std::vector<std::pair<std::string, std::string_view>>> json_object_members(std::string_view text,
                                                                                         int depth) {
  std::vector<std::pair<std::string, std::string_view>> members;
  const bool whole = for_each_item(text, '{', '}', [&](size_t i) {
    if (text[i] != '"') return kNone;
    const size_t key_end = string_end(text, i);
    if (key_end == kNone) return kNone;
    std::string key;
    try {
      key = parse_json(text.substr(i, key_end - i)).get<std::string>();
    } catch (const JsonSyntaxError&) {
      return kNone;
    }
    size_t at = skip_space(text, key_end);
    if (at >= text.size() || text[at] != ':') return kNone;
    at = skip_space(text, at + 1);
    const size_t end = value_end(text, at, levels_below(depth));
    if (end == kNone) return kNone;
    members.emplace_back(std::move(key), text.substr(at, end - at));
    return end;
  });
  if (!whole) return std::nullopt;
  return members;
}

bool for_each_json_element(std::string_view text, int depth, const std::function<void(std::string_view)>& each) {
  return for_each_item(text, '[', ']', [&](size_t i) {
    const size_t end = value_end(text, i, levels_below(depth));
    if (end != kNone) each(text.substr(i, end - i));
    return end;
  });
}

std::optional<size_t> json_value_end(std::string_view text, size_t at, int depth) {
  const size_t end = value_end(text, at, levels_below(depth));
  if (end == kNone) return std::nullopt;
  return end;
}

bool json_value_ok(std::string_view text) { return !json_text_error(text); }

}  // namespace hw
