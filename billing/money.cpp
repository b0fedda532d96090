#include "billing/money.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sqlite/database.h"

namespace hw::billing {

int currency_digits(std::string_view code) {
  static constexpr std::array<std::string_view, 17> kWhole = {"BIF", "CLP", "DJF", "GNF", "ISK", "JPY",
                                                              "KMF", "KRW", "PYG", "RWF", "UGX", "UYI",
                                                              "VND", "VUV", "XAF", "XOF", "XPF"};
  static constexpr std::array<std::string_view, 7> kThousandths = {"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};
  static constexpr std::array<std::string_view, 2> kTenThousandths = {"CLF", "UYW"};
  for (std::string_view c : kWhole) {
    if (c == code) return 0;
  }
  for (std::string_view c : kThousandths) {
    if (c == code) return 3;
  }
  for (std::string_view c : kTenThousandths) {
    if (c == code) return 4;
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

double line_amount(double quantity, double unit_price, int digits) {
  return round_decimal(quantity * unit_price, digits);
}

InvoiceFigures invoice_figures(const std::vector<LineInput>& lines, double tax_rate, double discount, int digits) {
  InvoiceFigures figures;
  figures.amounts.reserve(lines.size());
  double sum = 0;
  for (const LineInput& line : lines) {
    figures.amounts.push_back(line_amount(line.quantity, line.unit_price, digits));
    sum += figures.amounts.back();
  }
  figures.subtotal = round_decimal(sum, digits);
  figures.tax_amount = round_decimal(figures.subtotal * tax_rate / 100, digits);
  figures.discount = round_decimal(discount, digits);
  figures.total = round_decimal(figures.subtotal + figures.tax_amount - figures.discount, digits);
  return figures;
}

}  // namespace hw::billing
