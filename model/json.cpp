#include "model/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/json_reading.h"
#include "text/json_reader.h"
#include "text/utf8.h"

namespace hw {
namespace {

// Subtype of the binary value that carries an oversized integer literal.
constexpr std::uint64_t kBigIntegerSubtype = 0x49;

// Builds the document as every reader of JSON text does (integers stay
// integers while a signal sets errno), except that an integer literal beyond
// 64 bits is kept as its digits instead of being rounded to a double, and that
// it stops at the first object or array past kMaxJsonDepth.
class Reader : public JsonDomReader {
 public:
  using JsonDomReader::JsonDomReader;

  bool start_object(std::size_t size) { return depth_.deeper() && JsonDomReader::start_object(size); }
  bool start_array(std::size_t size) { return depth_.deeper() && JsonDomReader::start_array(size); }
  bool end_object() {
    depth_.closed();
    return JsonDomReader::end_object();
  }
  bool end_array() {
    depth_.closed();
    return JsonDomReader::end_array();
  }
  bool too_deep() const { return depth_.too_deep(); }

  bool number_float(Json::number_float_t value, const Json::string_t& literal) {
    if (!is_integer_literal(literal)) return JsonDomReader::number_float(value, literal);
    if (const std::optional<bool> added = integer(literal)) return *added;
    Json::binary_t digits(std::vector<std::uint8_t>(literal.begin(), literal.end()), kBigIntegerSubtype);
    return binary(digits);
  }

  // The reader's refusal, its quote of the text shortened.
  template <class Exception>
  bool parse_error(std::size_t, const std::string& last_token, const Exception& error) {
    message_ = reader_message(error.what(), last_token);
    return false;
  }
  const std::optional<std::string>& message() const { return message_; }

 private:
  JsonDepth depth_;
  std::optional<std::string> message_;
};

void append_hex2(std::string& out, unsigned value) {
  static const char* kHex = "0123456789abcdef";
  out += kHex[(value >> 4) & 0xf];
  out += kHex[value & 0xf];
}

// A text as a refusal quotes it: in double quotes, with quotes, backslashes and
// control characters escaped; a long one by its first characters.
std::string quoted_for_message(std::string_view whole) {
  const std::string text = quoted_part(whole);
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string reader_message(std::string_view what, std::string_view last_token) {
  std::string_view text(what);
  if (text.substr(0, 1) == "[") {
    const auto end = text.find("] ");
    if (end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  // The reader quotes the token it read last in single quotes.
  const std::string quote = std::string("'").append(last_token).append("'");
  const auto at = last_token.size() > kQuotedCharacters ? text.find(quote) : std::string_view::npos;
  if (at == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, at)) + "'" + quoted_part(last_token) + "'" +
         std::string(text.substr(at + quote.size()));
}

std::string number_too_long_text(std::string_view start) {
  return "number longer than " + std::to_string(kMaxNumberLength) + " characters: `" + quoted_part(start) + "\u2026`";
}

Json parse_json(std::string_view text) {
  Json result;
  Reader reader(result, true);
  NumberLength watch;
  NumberBoundText chars(text, watch);
  try {
    Json::sax_parse(CharsOf(chars), CharsOf<NumberBoundText>(), &reader);
  } catch (const Json::exception& error) {
    throw JsonSyntaxError(reader_message(error.what(), ""));
  }
  if (watch.too_long()) throw JsonSyntaxError(number_too_long_text(watch.start()));
  if (reader.too_deep()) throw JsonSyntaxError(kJsonTooDeep);
  if (const std::optional<std::string>& message = reader.message(); message.has_value()) {
    throw JsonSyntaxError(*message);
  }
  return result;
}

std::optional<std::string> big_integer_digits(const Json& value) {
  if (!value.is_binary()) return std::nullopt;
  const Json::binary_t& bytes = value.get_binary();
  if (!bytes.has_subtype() || bytes.subtype() != kBigIntegerSubtype) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

namespace {

// The shortest digits that read back as |value| (not zero), and the power of
// ten of the first one: |value| = d.ddd... x 10^exponent.
struct Digits {
  std::string digits;
  int exponent = 0;
};

Digits shortest_digits(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<size_t>(end - buf));
  const auto e = sci.find('e');
  Digits out;
  for (char c : sci.substr(0, e)) {
    if (c != '.') out.digits += c;
  }
  out.exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  return out;
}

// The digits with the decimal point after `point` of them (none, or zeros
// before or after, as needed); `whole` is appended to a number without a fraction.
std::string plain(const std::string& digits, int point, std::string_view whole) {
  const int n = static_cast<int>(digits.size());
  if (point <= 0) return "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  if (point >= n) return digits + std::string(static_cast<size_t>(point - n), '0') + std::string(whole);
  return digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
}

std::string with_exponent(const std::string& digits, int exponent) {
  std::string out = digits.substr(0, 1);
  if (digits.size() > 1) out.append(".").append(digits, 1);
  out += exponent < 0 ? "e-" : "e+";
  out += std::to_string(std::abs(exponent));
  return out;
}

}  // namespace

std::string format_float(double value) {
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  const Digits d = shortest_digits(value);
  const double magnitude = std::fabs(value);
  const std::string sign = value < 0 ? "-" : "";
  if (magnitude >= 1e-5 && magnitude < 1e16) return sign + plain(d.digits, d.exponent + 1, ".0");
  return sign + with_exponent(d.digits, d.exponent);
}

std::string format_script_number(double value) {
  if (value == 0) return "0";
  const Digits d = shortest_digits(value);
  const std::string sign = value < 0 ? "-" : "";
  const int point = d.exponent + 1;
  if (point > -6 && point <= 21) return sign + plain(d.digits, point, "");
  return sign + with_exponent(d.digits, d.exponent);
}

std::string describe_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + format_float(value.get<double>()) + "`";
    case Json::value_t::string: return "string " + quoted_for_message(value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary:
      if (auto digits = big_integer_digits(value)) return "integer `" + quoted_part(*digits) + "`";
      return "byte array";
    default: return "value";
  }
}

void append_json_string(std::string& out, std::string_view value) {
  out += '"';
  for (unsigned char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          append_hex2(out, c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void JsonWriter::before_value() {
  if (need_comma_) out_ += ',';
  need_comma_ = true;
}

JsonWriter& JsonWriter::null() {
  before_value();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::integer(int64_t value) {
  before_value();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::unsigned_integer(uint64_t value) {
  before_value();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::number(double value) {
  before_value();
  out_ += std::isfinite(value) ? format_float(value) : "null";
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view value) {
  before_value();
  append_json_string(out_, value);
  return *this;
}

JsonWriter& JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  if (need_comma_) out_ += ',';
  append_json_string(out_, name);
  out_ += ':';
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  out_ += '}';
  need_comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  out_ += ']';
  need_comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return null();
    case Json::value_t::boolean: return boolean(value.get<bool>());
    case Json::value_t::number_integer: return integer(value.get<int64_t>());
    case Json::value_t::number_unsigned: return unsigned_integer(value.get<uint64_t>());
    case Json::value_t::number_float: return number(value.get<double>());
    case Json::value_t::string: return string(value.get_ref<const std::string&>());
    case Json::value_t::array:
      begin_array();
      for (const Json& element : value) this->value(element);
      return end_array();
    case Json::value_t::object:
      begin_object();
      for (const auto& [name, element] : value.items()) {
        key(name);
        this->value(element);
      }
      return end_object();
    case Json::value_t::binary:
      if (auto digits = big_integer_digits(value)) {
        before_value();
        out_ += *digits;
        return *this;
      }
      return null();
    default: return null();
  }
}

std::string to_json_text(const Json& value) {
  JsonWriter writer;
  writer.value(value);
  return writer.take();
}

}  // namespace hw
