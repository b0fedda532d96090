#include "billing/line_items.h"

#include <cstdlib>
#include <limits>

namespace hw::billing {

namespace {

// Any JSON number as a 64-bit float, an integer beyond 64 bits included.
std::optional<double> number_of(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (auto digits = big_integer_digits(value)) return std::strtod(digits->c_str(), nullptr);
  return std::nullopt;
}

}  // namespace

LineInput read_line(const Json& element) {
  LineInput line;
  if (!element.is_object()) return line;
  if (auto it = element.find("description"); it != element.end() && it->is_string()) {
    line.description = it->get<std::string>();
  }
  if (auto it = element.find("quantity"); it != element.end()) line.quantity = number_of(*it).value_or(0);
  if (auto it = element.find("unit_price"); it != element.end()) line.unit_price = number_of(*it).value_or(0);
  if (auto it = element.find("time_entry_id"); it != element.end()) {
    if (it->is_number_unsigned()) {
      if (it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        line.time_entry_id = static_cast<int64_t>(it->get<uint64_t>());
      }
    } else if (it->is_number_integer()) {
      line.time_entry_id = it->get<int64_t>();
    }
  }
  return line;
}

std::optional<std::vector<LineInput>> read_line_list(std::string_view text) {
  Json list;
  try {
    list = parse_json(text);
  } catch (const JsonSyntaxError&) {
    return std::nullopt;
  }
  if (!list.is_array()) return std::nullopt;
  std::vector<LineInput> lines;
  lines.reserve(list.size());
  for (const Json& element : list) {
    if (!element.is_object()) return std::nullopt;
    lines.push_back(read_line(element));
  }
  return lines;
}

}  // namespace hw::billing
