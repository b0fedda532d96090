// The one rule every invoice's money follows: amounts are reckoned in the
// smallest unit their currency is shown in (cents; whole yen; thousandths of a
// dinar), halves away from zero, so that what is stored is what every screen
// and every design prints, and the parts printed add up to the totals printed.
// The page reckons with the same rule and the same table of units.
#pragma once

#include <string_view>
#include <vector>

#include "model/line_items.h"

namespace hw {
class Database;
}

namespace hw::billing {

// The fraction digits a currency is shown with: 0 for the yen and its kind,
// 3 for the dinars, 4 for the two units of account, else 2.
int currency_digits(std::string_view code);

// The fraction digits of the currency of the settings ("USD" when unset).
int settings_currency_digits(Database& db);

// `value` rounded to `digits` fraction digits, halves away from zero. The
// value is first read to its 15 significant digits, so that the float's error
// never moves a half (1.48 x 95 x 7.5 / 100 is 10.545, not 10.544999...).
// A value of 10^15 units or more, and one not finite, comes back as it is;
// one that rounds to nothing is 0.
double round_decimal(double value, int digits);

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
