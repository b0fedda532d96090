// JSON text in and out.
//
// Reading uses nlohmann-json. An integer literal too large for 64 bits is kept
// with its digits as written (see big_integer_digits), so that refusals can
// quote it. Writing is our own: compact, records in declaration order, and
// numbers in the fixed layout that the pages rely on (format_float).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "text/utf8.h"

namespace hw {

using Json = nlohmann::json;

class JsonSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Objects and arrays nest at most this deep in any text that parse_json reads.
inline constexpr int kMaxJsonDepth = 512;
inline constexpr const char* kJsonTooDeep = "nested deeper than 512 levels";

// The refusal of a number longer than any reader takes (kMaxNumberLength of
// text/json_reader.h), quoting its first characters `start`.
std::string number_too_long_text(std::string_view start);

// Whether a reader's refusal is one of its bounds' (nesting, a number's
// length) rather than a fault of the text's form.
bool json_bound_refusal(std::string_view message);

// Parses one JSON text. Objects keep one value per key, held in byte order of
// the keys. Throws JsonSyntaxError with the reader's message, or with
// kJsonTooDeep at the first object or array past kMaxJsonDepth (the reader stops
// there: nothing deeper is built, and nothing recurses over the input), or with
// number_too_long_text at the first number longer than kMaxNumberLength (read
// no further). A quote of the text in the reader's message is shortened.
Json parse_json(std::string_view text);

// What parse_json would throw for the text that `next` hands out a piece at a
// time (each call replaces its argument with the next piece, false when there
// is none), or nullopt when it would read it; nothing of the text is built or
// kept, so a text of any length is checked in little memory: a long string's
// middle is checked here and not handed to the reader, which would gather it.
std::optional<std::string> json_text_error(const std::function<bool(std::string&)>& next);
std::optional<std::string> json_text_error(std::string_view text);

// The digits of an integer literal that did not fit 64 bits, or nullopt.
std::optional<std::string> big_integer_digits(const Json& value);

// A number in the written layout: shortest round-trip digits, always marked as
// floating (50 -> "50.0"), plain from 1e-5 up to 1e16, otherwise "1e+16" style;
// "-0.0" for negative zero. Not finite values have no layout (the writer writes null).
std::string format_float(double value);

// A finite number as a web page's JavaScript writes it (Number's toString,
// which JSON.stringify uses): the same shortest digits, without a fraction
// when whole (50 -> "50"), plain from 1e-6 up to below 1e21, otherwise "1e+21"
// or "1.5e-7" style; "0" for zero of either sign.
std::string format_script_number(double value);

// How a refusal describes a JSON value: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"text\"", "sequence" or "map".
std::string describe_value(const Json& value);

// A compact JSON writer. Commas are placed automatically.
class JsonWriter {
 public:
  JsonWriter& null();
  JsonWriter& boolean(bool value);
  JsonWriter& integer(int64_t value);
  JsonWriter& unsigned_integer(uint64_t value);
  JsonWriter& number(double value);  // null when not finite
  JsonWriter& string(std::string_view value);
  JsonWriter& begin_object();
  JsonWriter& key(std::string_view name);
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  // Any parsed value: objects with their keys in byte order.
  JsonWriter& value(const Json& value);

  template <typename T>
  JsonWriter& optional(const std::optional<T>& value, JsonWriter& (JsonWriter::*write)(T)) {
    return value ? (this->*write)(*value) : null();
  }

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  std::string out_;
  bool need_comma_ = false;
};

// Appends `value` as a JSON string literal with the written escapes.
void append_json_string(std::string& out, std::string_view value);

// A parsed value as compact JSON text.
std::string to_json_text(const Json& value);

}  // namespace hw
