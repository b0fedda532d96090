#include "model/line_items.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace hw {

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

std::variant<ScheduledInvoice, UnusableSchedule> scheduled_invoice(std::string_view line_items_json, double tax_rate,
                                                                   double discount) {
  std::optional<std::vector<LineInput>> lines = read_line_list(line_items_json);
  if (!lines) return UnusableSchedule{"line_items_json", "is not a list of invoice lines"};
  bool finite = true;
  double subtotal = 0;
  for (const LineInput& line : *lines) {
    const double amount = line.quantity * line.unit_price;
    finite = finite && std::isfinite(amount);
    subtotal += amount;
  }
  if (!finite || !std::isfinite(subtotal)) {
    return UnusableSchedule{"line_items_json", "adds up to more than a number can hold"};
  }
  const double tax_amount = tax_rate * subtotal / 100;
  if (!std::isfinite(tax_amount)) return UnusableSchedule{"tax_rate", "makes a tax of more than a number can hold"};
  if (!std::isfinite(tax_amount + subtotal - discount)) {
    return UnusableSchedule{"discount", "makes a total of more than a number can hold"};
  }
  return ScheduledInvoice{std::move(*lines)};
}

std::string unusable_schedule_text(const UnusableSchedule& fault, std::string_view of) {
  return "Refused to store " + std::string(fault.field) + std::string(of) + ": it " + std::string(fault.why);
}

}  // namespace hw
