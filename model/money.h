// The unit money is reckoned in: the smallest unit a currency is shown in
// (cents; whole yen; thousandths of a dinar), halves away from zero. Invoices
// and the reports' money figures round by it; the page has the same rule and
// the same table of units.
#pragma once

#include <string_view>

namespace hw {

class Database;

// The fraction digits a currency is shown with: 0 for the yen and its kind,
// 3 for the dinars, 4 for the two units of account, else 2; the code is read
// whatever its case.
int currency_digits(std::string_view code);

// The fraction digits of the currency of the settings ("USD" when unset).
int settings_currency_digits(Database& db);

// `value` rounded to `digits` fraction digits, halves away from zero. The
// value is first read to its 15 significant digits, so that the float's error
// never moves a half (1.48 x 95 x 7.5 / 100 is 10.545, not 10.544999...).
// A value of 10^15 units or more, and one not finite, comes back as it is;
// one that rounds to nothing is 0.
double round_decimal(double value, int digits);

}  // namespace hw
