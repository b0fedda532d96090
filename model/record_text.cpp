#include "model/record_text.h"

#include <algorithm>

#include "text/utf8.h"

namespace hw {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<char> TextReader::peek_non_blank() {
  while (index_ < text_.size() && is_blank(text_[index_])) ++index_;
  if (index_ >= text_.size()) return std::nullopt;
  return text_[index_];
}

void TextReader::fail_here(std::string message) const { throw TextFailure{std::move(message), index_}; }

void TextReader::fail_at_peek(std::string message) const {
  throw TextFailure{std::move(message), std::min(text_.size(), index_ + 1)};
}

std::string TextReader::position_text(size_t at) const {
  const std::string_view before = text_.substr(0, at);
  const size_t line = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  const size_t last_newline = before.rfind('\n');
  const size_t column = last_newline == std::string_view::npos ? at : at - last_newline - 1;
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

void TextReader::open_nested() {
  if (depth_ >= kMaxTextDepth) fail_at_peek("recursion limit exceeded");
  ++depth_;
}

void TextReader::read_literal(std::string_view rest) {
  for (char expected : rest) {
    if (index_ >= text_.size()) fail_here("EOF while parsing a value");
    const char c = text_[index_++];
    if (c != expected) fail_here("expected ident");
  }
}

uint32_t TextReader::read_hex4() {
  uint32_t value = 0;
  for (int k = 0; k < 4; ++k) {
    if (index_ >= text_.size()) fail_here("EOF while parsing a string");
    const int digit = hex_value(text_[index_++]);
    if (digit < 0) fail_here("invalid escape");
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

std::string TextReader::read_string() {
  ++index_;  // the opening quote
  std::string out;
  for (;;) {
    // Copy the plain run up to the next quote, backslash or control character at once.
    const size_t start = index_;
    while (index_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[index_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++index_;
    }
    out.append(text_.substr(start, index_ - start));
    if (index_ >= text_.size()) fail_here("EOF while parsing a string");
    const char c = text_[index_++];
    if (c == '"') return out;
    if (c != '\\') fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    if (index_ >= text_.size()) fail_here("EOF while parsing a string");
    switch (text_[index_++]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        uint32_t cp = read_hex4();
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail_here("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          for (char expected : {'\\', 'u'}) {
            if (index_ >= text_.size()) fail_here("EOF while parsing a string");
            if (text_[index_++] != expected) fail_here("unexpected end of hex escape");
          }
          const uint32_t low = read_hex4();
          if (low < 0xDC00 || low > 0xDFFF) fail_here("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
        break;
      }
      default: fail_here("invalid escape");
    }
  }
}

std::string_view TextReader::scan_number() {
  const size_t start = index_;
  auto digit_here = [&] { return index_ < text_.size() && is_digit(text_[index_]); };
  // At least one digit must follow; a byte that is not one is read and refused.
  auto require_digit = [&] {
    if (index_ >= text_.size()) fail_here("EOF while parsing a value");
    if (!is_digit(text_[index_])) {
      ++index_;
      fail_here("invalid number");
    }
  };
  if (text_[index_] == '-') ++index_;
  require_digit();
  if (text_[index_++] == '0') {
    if (digit_here()) fail_at_peek("invalid number");  // no leading zeros
  } else {
    while (digit_here()) ++index_;
  }
  if (index_ < text_.size() && text_[index_] == '.') {
    ++index_;
    require_digit();
    while (digit_here()) ++index_;
  }
  if (index_ < text_.size() && (text_[index_] == 'e' || text_[index_] == 'E')) {
    ++index_;
    if (index_ < text_.size() && (text_[index_] == '+' || text_[index_] == '-')) ++index_;
    require_digit();
    while (digit_here()) ++index_;
  }
  return text_.substr(start, index_ - start);
}

Json TextReader::read_scalar() {
  const std::optional<char> c = peek_non_blank();
  if (!c) fail_at_peek("EOF while parsing a value");
  switch (*c) {
    case 'n': ++index_; read_literal("ull"); return Json(nullptr);
    case 't': ++index_; read_literal("rue"); return Json(true);
    case 'f': ++index_; read_literal("alse"); return Json(false);
    case '"': return Json(read_string());
    default: break;
  }
  if (*c != '-' && !is_digit(*c)) fail_at_peek("expected value");
  const std::string_view number = scan_number();
  try {
    return parse_json(number);
  } catch (const JsonSyntaxError&) {
    fail_here("number out of range");  // the only way a well-formed number fails
  }
}

void TextReader::read_key_and_colon() {
  const std::optional<char> c = peek_non_blank();
  if (!c) fail_at_peek("EOF while parsing a value");
  if (*c == '}') fail_at_peek("trailing comma");
  if (*c != '"') fail_at_peek("key must be a string");
  read_string();
  expect_colon();
}

void TextReader::skip_value() {
  std::string open;  // the brackets still open, innermost last
  for (;;) {
    // A value starts here.
    const std::optional<char> c = peek_non_blank();
    if (!c) fail_at_peek("EOF while parsing a value");
    if (*c == '[' || *c == '{') {
      open_nested();
      ++index_;
      open.push_back(*c);
      const bool list = *c == '[';
      const std::optional<char> next = peek_non_blank();
      if (!next) fail_at_peek(list ? "EOF while parsing a list" : "EOF while parsing an object");
      if (*next != (list ? ']' : '}')) {
        if (!list) read_key_and_colon();
        continue;  // the first element or member value
      }
      ++index_;
      close_nested();
      open.pop_back();
    } else {
      read_scalar();
    }
    // A value is complete: close what ends here, then go on with the next element.
    for (;;) {
      if (open.empty()) return;
      const bool list = open.back() == '[';
      const std::optional<char> next = peek_non_blank();
      if (!next) fail_at_peek(list ? "EOF while parsing a list" : "EOF while parsing an object");
      if (*next == (list ? ']' : '}')) {
        ++index_;
        close_nested();
        open.pop_back();
        continue;
      }
      if (*next != ',') fail_at_peek(list ? "expected `,` or `]`" : "expected `,` or `}`");
      ++index_;
      if (list) {
        if (peek_non_blank() == ']') fail_at_peek("trailing comma");
      } else {
        read_key_and_colon();
      }
      break;
    }
  }
}

std::optional<std::string> TextReader::next_key(bool& first) {
  std::optional<char> c = peek_non_blank();
  if (!c) fail_at_peek("EOF while parsing an object");
  if (*c == '}') return std::nullopt;
  if (!first) {
    if (*c != ',') fail_at_peek("expected `,` or `}`");
    ++index_;
    c = peek_non_blank();
    if (!c) fail_at_peek("EOF while parsing a value");
  }
  first = false;
  if (*c == '"') return read_string();
  if (*c == '}') fail_at_peek("trailing comma");
  fail_at_peek("key must be a string");
}

void TextReader::expect_colon() {
  const std::optional<char> c = peek_non_blank();
  if (!c) fail_at_peek("EOF while parsing an object");
  if (*c != ':') fail_at_peek("expected `:`");
  ++index_;
}

bool TextReader::next_element(bool& first) {
  std::optional<char> c = peek_non_blank();
  if (!c) fail_at_peek("EOF while parsing a list");
  if (*c == ']') return false;
  if (!first) {
    if (*c != ',') fail_at_peek("expected `,` or `]`");
    ++index_;
    c = peek_non_blank();
    if (!c) fail_at_peek("EOF while parsing a value");
    if (*c == ']') fail_at_peek("trailing comma");
  }
  first = false;
  return true;
}

void TextReader::end_object() {
  const std::optional<char> c = peek_non_blank();
  if (!c) fail_at_peek("EOF while parsing an object");
  if (*c == '}') {
    ++index_;
    return;
  }
  fail_at_peek(*c == ',' ? "trailing comma" : "trailing characters");
}

void TextReader::end_array() {
  std::optional<char> c = peek_non_blank();
  if (!c) fail_at_peek("EOF while parsing a list");
  if (*c == ']') {
    ++index_;
    return;
  }
  if (*c == ',') {
    ++index_;
    if (peek_non_blank() == ']') fail_at_peek("trailing comma");
  }
  fail_at_peek("trailing characters");
}

void TextReader::end_of_text() {
  if (peek_non_blank()) fail_at_peek("trailing characters");
}

}  // namespace hw
