#include "billing/money.h"

namespace hw::billing {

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
