// Checking a JSON text as parse_json reads it, building nothing: the text is
// handed to the library's reader a character at a time, except the middle of a
// long string, which is checked here. The reader gathers a string whole before
// it hands it over (twice: as read and as written), so a text of one long
// string would otherwise cost twice its length to check.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "model/json.h"
#include "model/json_reading.h"
#include "text/json_reader.h"
#include "text/utf8.h"

namespace hw {
namespace {

// How much of a string the reader is handed before its middle is checked
// here: enough for the reader's quote of it (kQuotedCharacters characters of up
// to four bytes each).
constexpr size_t kHandedOver = 4 * kQuotedCharacters + 4;

bool is_hex(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The text as the reader takes it. A string's middle that the reader would
// take without a fault is left out; from the first character that it might
// refuse (a control character, an escape or a byte sequence this check does
// not take), the string is handed over as it stands, so the reader says what
// it says of the whole. A number longer than kMaxNumberLength ends the text at
// the character that makes it too long.
class CheckedText {
 public:
  CheckedText(std::string_view text, const std::function<bool(std::string&)>* next) : piece_(text), next_(next) {}

  // The next character for the reader, or -1 at the end.
  int get() {
    for (;;) {
      const int b = next_byte();
      if (b < 0) return -1;
      if (!in_string_) {
        if (b == '"') {
          in_string_ = true;
          content_ = hex_left_ = 0;
          escaped_ = gave_up_ = after_high_ = false;
        }
        return emit(b);
      }
      // Left out only from a character's start, never inside an escape or
      // between the halves of a surrogate pair.
      if (!eliding_ && !gave_up_ && content_ >= kHandedOver && !escaped_ && hex_left_ == 0 && !after_high_ &&
          (b < 0x80 || b >= 0xC0)) {
        eliding_ = true;
      }
      if (eliding_) {
        if (b == '"') {
          eliding_ = in_string_ = false;
          return emit(b);
        }
        if (b >= 0x20 && b < 0x80 && b != '\\') {
          ++left_out_;
          continue;
        }
        held_.clear();
        held_ += static_cast<char>(b);
        const bool whole = b == '\\' ? escape() : b >= 0x80 && sequence(b);
        if (whole) {
          left_out_ += held_.size();
          continue;
        }
        // Handed over from here on, as it stands: the reader says what is wrong.
        eliding_ = false;
        gave_up_ = true;
        queued_ = held_;
        queued_at_ = 0;
        continue;
      }
      ++content_;
      after_high_ = false;
      if (hex_left_ > 0) {
        unit_ = unit_ * 16 + static_cast<unsigned>(b <= '9' ? b - '0' : (b | 0x20) - 'a' + 10);
        after_high_ = --hex_left_ == 0 && unit_ >= 0xD800 && unit_ <= 0xDBFF;
      } else if (escaped_) {
        escaped_ = false;
        if (b == 'u') {
          hex_left_ = 4;
          unit_ = 0;
        }
      } else if (b == '\\') {
        escaped_ = true;
      } else if (b == '"') {
        in_string_ = false;
      }
      return emit(b);
    }
  }

  bool number_too_long() const { return number_.too_long(); }
  std::string_view number_start() const { return number_.start(); }
  // The bytes of the reader's current line that it was not handed.
  size_t left_out_of_line() const { return left_out_; }

  // The characters for the reader, fetched when it asks for the next one.
  using Chars = CharsOf<CheckedText>;

 private:
  friend Chars;

  const char& current() {
    fetch();
    return current_;
  }
  void advance() { fetched_ = false; }
  bool done() {
    fetch();
    return ended_;
  }
  void fetch() {
    if (fetched_) return;
    fetched_ = true;
    const int c = get();
    ended_ = c < 0;
    current_ = static_cast<char>(c);
  }

  int emit(int b) {
    if (b == '\n') left_out_ = 0;
    return number_.take(static_cast<char>(b)) ? b : -1;
  }

  int next_byte() {
    if (queued_at_ < queued_.size()) return static_cast<unsigned char>(queued_[queued_at_++]);
    return raw_byte();
  }
  int raw_byte() {
    while (at_ == piece_.size()) {
      if (next_ == nullptr || !(*next_)(buffer_)) return -1;
      piece_ = buffer_;
      at_ = 0;
    }
    return static_cast<unsigned char>(piece_[at_++]);
  }
  // The next byte of a sequence being read, kept in held_; false at the end.
  bool hold(int& b) {
    b = raw_byte();
    if (b < 0) return false;
    held_ += static_cast<char>(b);
    return true;
  }
  bool hex4(unsigned& value) {
    value = 0;
    for (int k = 0; k < 4; ++k) {
      int b = 0;
      if (!hold(b) || !is_hex(b)) return false;
      value = value * 16 + static_cast<unsigned>(b <= '9' ? b - '0' : (b | 0x20) - 'a' + 10);
    }
    return true;
  }
  // An escape the reader takes, after its backslash.
  bool escape() {
    int b = 0;
    if (!hold(b)) return false;
    if (b != 'u') return b == '"' || b == '\\' || b == '/' || b == 'b' || b == 'f' || b == 'n' || b == 'r' || b == 't';
    unsigned unit = 0;
    if (!hex4(unit) || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    if (unit < 0xD800 || unit > 0xDBFF) return true;
    unsigned low = 0;
    return hold(b) && b == '\\' && hold(b) && b == 'u' && hex4(low) && low >= 0xDC00 && low <= 0xDFFF;
  }
  // A well-formed UTF-8 sequence from its lead byte `lead`.
  bool sequence(int lead) {
    const Utf8Lead form = utf8_lead(static_cast<unsigned char>(lead));
    if (form.width == 0) return false;
    int low = form.low, high = form.high;
    for (size_t k = 1; k < form.width; ++k) {
      int b = 0;
      if (!hold(b) || b < low || b > high) return false;
      low = 0x80;
      high = 0xBF;
    }
    return true;
  }

  std::string_view piece_;
  size_t at_ = 0;
  const std::function<bool(std::string&)>* next_;
  std::string buffer_;
  std::string held_, queued_;  // a sequence being read; bytes handed over before the text's next
  size_t queued_at_ = 0;
  bool in_string_ = false, escaped_ = false, eliding_ = false, gave_up_ = false, after_high_ = false;
  size_t content_ = 0, left_out_ = 0;
  int hex_left_ = 0;  // hex digits of a \u escape still to come
  unsigned unit_ = 0;
  NumberLength number_;
  bool fetched_ = false, ended_ = false;
  char current_ = 0;
};

// Reads as parse_json reads, building nothing.
class Checker : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return deeper(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return depth_.closed(), true; }
  bool start_array(std::size_t) override { return deeper(); }
  bool end_array() override { return depth_.closed(), true; }
  bool parse_error(std::size_t, const std::string& last_token, const nlohmann::detail::exception& error) override {
    message = reader_message(error.what(), last_token);
    return false;
  }

  std::optional<std::string> message;

 private:
  bool deeper() {
    if (depth_.deeper()) return true;
    message = kJsonTooDeep;
    return false;
  }
  JsonDepth depth_;
};

// The reader's "parse error at line L, column C: ..." with the bytes it was
// not handed on that line counted in C.
std::string with_column(std::string message, size_t left_out) {
  constexpr std::string_view kColumn = ", column ";
  if (left_out == 0 || !message.starts_with("parse error at line ")) return message;
  const size_t at = message.find(kColumn);
  if (at == std::string::npos) return message;
  const size_t digits = at + kColumn.size();
  size_t end = digits;
  while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
  const size_t column = std::stoull(message.substr(digits, end - digits)) + left_out;
  return message.replace(digits, end - digits, std::to_string(column));
}

std::optional<std::string> check(CheckedText& text) {
  Checker checker;
  Json::sax_parse(CheckedText::Chars(text), CheckedText::Chars(), &checker);
  if (text.number_too_long()) return number_too_long_text(text.number_start());
  if (!checker.message) return std::nullopt;
  return with_column(*checker.message, text.left_out_of_line());
}

}  // namespace

std::optional<std::string> json_text_error(const std::function<bool(std::string&)>& next) {
  CheckedText text({}, &next);
  return check(text);
}

std::optional<std::string> json_text_error(std::string_view whole) {
  CheckedText text(whole, nullptr);
  return check(text);
}

bool json_bound_refusal(std::string_view message) {
  return message == kJsonTooDeep || message.starts_with("number longer than ");
}

}  // namespace hw
