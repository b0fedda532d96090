// The texts an invoice shows wherever it is drawn (the PDF layouts and the
// HTML preview alike): amounts and dates as the settings write them, the
// quantity as its plain number, and the lines of the totals block.
import { formatCurrency, formatDate } from '../kit/format/index.js'

export const money = (amount) => formatCurrency(Number(amount) || 0)
export const day = (text) => formatDate(text)
export const present = (value) => value != null && String(value).trim() !== ''
// A quantity as its plain decimal text (40, 1.5).
export const quantityText = (value) => String(Number(value) || 0)

// The lines of the totals block: [label, amount] for subtotal, tax, discount.
export function totalLines(invoice) {
  const lines = [['Subtotal', money(invoice.subtotal)]]
  if (Number(invoice.tax_rate) > 0) lines.push([`Tax (${Number(invoice.tax_rate)}%)`, money(invoice.tax_amount)])
  if (Number(invoice.discount) > 0) lines.push(['Discount', `-${money(invoice.discount)}`])
  return lines
}
