// An invoice's figures by the one rule of its money (model/money.h): every
// amount in the smallest unit its currency is shown in, so that what is stored
// is what every screen and every design prints, and the parts printed add up
// to the totals printed. The page reckons them by the same rule.
#pragma once

#include <vector>

#include "model/line_items.h"
#include "model/money.h"

namespace hw::billing {

using hw::currency_digits;
using hw::round_decimal;
using hw::settings_currency_digits;

// An invoice's figures, each in the currency's unit: every line's amount, the
// subtotal their sum, the tax the subtotal times the rate over 100, and the
// total the subtotal plus the tax less the discount.
struct InvoiceFigures {
  std::vector<double> amounts;
  double subtotal = 0, tax_amount = 0, discount = 0, total = 0;
};

double line_amount(double quantity, double unit_price, int digits);

InvoiceFigures invoice_figures(const std::vector<LineInput>& lines, double tax_rate, double discount, int digits);

}  // namespace hw::billing
