// Reading JSON text with nlohmann-json, for every layer that reads it (the
// window layer and the records alike): the library's document, except that an
// integer literal stays an integer even when a signal set errno meanwhile.
//
// The library converts an integer literal with strtoull/strtoll after setting
// errno to 0, and trusts the result only when errno is still 0; otherwise it
// hands the literal over as a floating point number. A signal handled on the
// reading thread in between may leave errno set (the web engine suspends the
// program's main thread for its garbage collector with a signal whose handler
// ends in sigsuspend, which leaves EINTR), so 800 would arrive as 800.0.
#pragma once

#include <charconv>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

namespace hw {

// The longest number a reader takes: longer than any column's value is ever
// written (a double's longest exact form runs to about 770 digits), and short
// enough that a number is refused long before it costs anything.
inline constexpr std::size_t kMaxNumberLength = 1100;

// Watches a JSON text go by a character at a time, to stop the reader at the
// first character that makes a number longer than kMaxNumberLength: the reader
// gathers a number whole before it hands it over. It keeps the number's first
// characters for the refusal to quote.
class NumberLength {
 public:
  static constexpr std::size_t kKept = 64;

  // False for the character that makes a number too long (and from then on).
  bool take(char c) {
    if (too_long_) return false;
    if (in_string_) {
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        in_string_ = false;
      }
      return true;
    }
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E') {
      if (run_ < kKept) start_[run_] = c;
      if (++run_ <= kMaxNumberLength) return true;
      too_long_ = true;
      return false;
    }
    run_ = 0;
    in_string_ = c == '"';
    return true;
  }

  bool too_long() const { return too_long_; }
  // The first characters of the number that was too long.
  std::string_view start() const { return {start_, kKept}; }

 private:
  bool in_string_ = false, escaped_ = false, too_long_ = false;
  std::size_t run_ = 0;
  char start_[kKept] = {};
};

// The characters a source hands the library's reader one at a time, as the
// input iterator the reader takes: the source answers current(), advance()
// and done(). The iterator made without a source is the end.
template <typename Source>
class CharsOf {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CharsOf() = default;  // the end
  explicit CharsOf(Source& source) : source_(&source) {}

  const char& operator*() const { return source_->current(); }
  CharsOf& operator++() {
    source_->advance();
    return *this;
  }
  bool operator==(const CharsOf& other) const { return done() == other.done(); }

 private:
  bool done() const { return source_ == nullptr || source_->done(); }
  Source* source_ = nullptr;
};

// A text's characters as the library's reader takes them (through CharsOf):
// the text ends early at the character that makes a number too long (see
// NumberLength).
class NumberBoundText {
 public:
  NumberBoundText(std::string_view text, NumberLength& watch)
      : at_(text.data()), end_(text.data() + text.size()), watch_(&watch) {
    check();
  }

  const char& current() const { return *at_; }
  void advance() {
    ++at_;
    check();
  }
  bool done() const { return at_ == end_; }

 private:
  void check() {
    if (at_ != end_ && !watch_->take(*at_)) at_ = end_;
  }

  const char* at_ = nullptr;
  const char* end_ = nullptr;
  NumberLength* watch_ = nullptr;
};

// The library's document builder, with every integer literal that it hands
// over as a floating point number read again here, without errno.
class JsonDomReader : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
 public:
  using json_sax_dom_parser::json_sax_dom_parser;

  bool number_float(number_float_t value, const string_t& literal) {
    if (is_integer_literal(literal)) {
      if (const std::optional<bool> added = integer(literal)) return *added;
    }
    return json_sax_dom_parser::number_float(value, literal);
  }

 protected:
  // Whether a number literal is written without a fraction and without an exponent.
  static bool is_integer_literal(const string_t& literal) { return literal.find_first_of(".eE") == std::string::npos; }

  // Adds the integer that an integer literal spells, and answers what the
  // builder answered; nullopt when it does not fit 64 bits (nothing is added).
  std::optional<bool> integer(const string_t& literal) {
    const char* first = literal.data();
    const char* last = first + literal.size();
    if (literal.starts_with('-')) {
      number_integer_t value = 0;
      if (const auto [end, error] = std::from_chars(first, last, value); error == std::errc() && end == last) {
        return json_sax_dom_parser::number_integer(value);
      }
    } else {
      number_unsigned_t value = 0;
      if (const auto [end, error] = std::from_chars(first, last, value); error == std::errc() && end == last) {
        return json_sax_dom_parser::number_unsigned(value);
      }
    }
    return std::nullopt;
  }
};

// One JSON text read as nlohmann::json::parse(text, nullptr, false) reads it
// (a discarded value when it is not JSON), integers kept as integers; a
// number longer than kMaxNumberLength makes it no JSON text.
inline nlohmann::json read_json(std::string_view text) {
  nlohmann::json result;
  JsonDomReader reader(result, false);
  NumberLength watch;
  NumberBoundText chars(text, watch);
  if (!nlohmann::json::sax_parse(CharsOf(chars), CharsOf<NumberBoundText>(), &reader) || watch.too_long()) {
    result = nlohmann::json::value_t::discarded;
  }
  return result;
}

}  // namespace hw
