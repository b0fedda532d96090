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
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

namespace hw {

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
// (a discarded value when it is not JSON), integers kept as integers.
inline nlohmann::json read_json(std::string_view text) {
  nlohmann::json result;
  JsonDomReader reader(result, false);
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader)) result = nlohmann::json::value_t::discarded;
  return result;
}

}  // namespace hw
