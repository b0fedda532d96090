#include "model/record.h"

#include <cstdlib>
#include <limits>

#include "text/utf8.h"

namespace hw {
namespace {

std::string invalid_type(const Json& json, std::string_view expected) {
  return "invalid type: " + describe_value(json) + ", expected " + std::string(expected);
}

template <typename I>
std::optional<std::string> decode_integer(const Json& json, I& out, std::string_view word) {
  const auto out_of_range = [&](const std::string& digits) {
    return "invalid value: integer `" + quoted_part(digits) + "`, expected " + std::string(word);
  };
  if (json.is_number_unsigned()) {
    const uint64_t value = json.get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<I>::max())) return out_of_range(std::to_string(value));
    out = static_cast<I>(value);
    return std::nullopt;
  }
  if (json.is_number_integer()) {
    const int64_t value = json.get<int64_t>();
    if (value < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
        (value > 0 && static_cast<uint64_t>(value) > static_cast<uint64_t>(std::numeric_limits<I>::max()))) {
      return out_of_range(std::to_string(value));
    }
    out = static_cast<I>(value);
    return std::nullopt;
  }
  if (auto digits = big_integer_digits(json)) return out_of_range(*digits);
  return invalid_type(json, word);
}

}  // namespace

std::string stored_range_text(std::string_view key, int64_t value, int64_t lowest, int64_t highest) {
  return stored_range_text(key, std::to_string(value), lowest, highest);
}

std::string stored_range_text(std::string_view key, std::string_view value, int64_t lowest, int64_t highest) {
  return "Refused to store " + std::string(key) + ": " + quoted_part(value) + " is not between " +
         std::to_string(lowest) + " and " + std::to_string(highest);
}

bool is_blank_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

void require_text(std::string_view text, std::string_view label) {
  if (is_blank_text(text)) throw DbError(std::string(label) + " is required");
}

std::optional<std::string> decode_value(const Json& json, int64_t& out) { return decode_integer(json, out, "i64"); }
std::optional<std::string> decode_value(const Json& json, int32_t& out) { return decode_integer(json, out, "i32"); }
std::optional<std::string> decode_value(const Json& json, uint32_t& out) { return decode_integer(json, out, "u32"); }
std::optional<std::string> decode_value(const Json& json, uint8_t& out) { return decode_integer(json, out, "u8"); }

std::optional<std::string> decode_value(const Json& json, Json& out) {
  out = json;
  return std::nullopt;
}

std::optional<std::string> decode_value(const Json& json, double& out) {
  if (json.is_number()) {
    out = json.get<double>();
    return std::nullopt;
  }
  if (auto digits = big_integer_digits(json)) {
    out = std::strtod(digits->c_str(), nullptr);
    return std::nullopt;
  }
  return invalid_type(json, "f64");
}

std::optional<std::string> decode_value(const Json& json, bool& out) {
  if (!json.is_boolean()) return invalid_type(json, "a boolean");
  out = json.get<bool>();
  return std::nullopt;
}

std::optional<std::string> decode_value(const Json& json, std::string& out) {
  if (!json.is_string()) return invalid_type(json, "a string");
  out = json.get<std::string>();
  return std::nullopt;
}

}  // namespace hw
