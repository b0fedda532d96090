#include "model/money.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sqlite/database.h"

namespace hw {

int currency_digits(std::string_view code) {
  // A code is read whatever its case: "jpy" is the yen.
  std::string upper(code);
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  static constexpr std::array<std::string_view, 17> kWhole = {"BIF", "CLP", "DJF", "GNF", "ISK", "JPY",
                                                              "KMF", "KRW", "PYG", "RWF", "UGX", "UYI",
                                                              "VND", "VUV", "XAF", "XOF", "XPF"};
  static constexpr std::array<std::string_view, 7> kThousandths = {"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};
  static constexpr std::array<std::string_view, 2> kTenThousandths = {"CLF", "UYW"};
  for (std::string_view c : kWhole) {
    if (c == upper) return 0;
  }
  for (std::string_view c : kThousandths) {
    if (c == upper) return 3;
  }
  for (std::string_view c : kTenThousandths) {
    if (c == upper) return 4;
  }
  return 2;
}

int settings_currency_digits(Database& db) {
  return currency_digits(db.query_value<std::string>(
      "SELECT COALESCE((SELECT NULLIF(value, '') FROM settings WHERE key = 'currency'), 'USD')"));
}

double round_decimal(double value, int digits) {
  if (!std::isfinite(value) || value == 0) return value == 0 ? 0 : value;
  // d.dddddddddddddde+XX: the 15 significant digits and the power of ten of the first.
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.14e", std::fabs(value));
  const std::string_view written(text.data());
  const std::string mantissa = std::string(1, written[0]) + std::string(written.substr(2, 14));
  const int exponent = std::atoi(text.data() + written.find('e') + 1);
  // How many of the digits stand before the unit's point.
  const int kept = exponent + 1 + digits;
  if (kept >= 16) return value;
  if (kept < 0) return 0;
  double units = 0;
  for (int i = 0; i < kept && i < 15; ++i) units = units * 10 + (mantissa[static_cast<size_t>(i)] - '0');
  if (kept == 15) {
    // Exact as read; nothing to round.
  } else if (mantissa[static_cast<size_t>(kept)] >= '5') {
    units += 1;
  }
  if (units == 0) return 0;
  const double scaled = units / std::pow(10.0, digits);
  return std::signbit(value) ? -scaled : scaled;
}

}  // namespace hw
