// How many of 1,000 invoices, made as a freelancer bills (hours to two
// decimals, rates such as 87.50, taxes of 7-21 %, now and then a discount),
// print figures that do not add up under de-DE: lines that do not make the
// subtotal printed, or parts that do not make the total printed. The figures
// are the Create form's own (web/billing/invoiceForm.js), printed as every
// screen and design prints them. Deterministic: a fixed seed.
//   node bench/invoice_sums.mjs [count] [seed]
import { invoiceTotals, lineAmount } from '../web/billing/invoiceForm.js'

const count = Number(process.argv[2]) || 1000
let state = Number(process.argv[3]) || 20261215

// mulberry32: a small seeded generator, the same numbers on every machine.
function random() {
  state = (state + 0x6d2b79f5) | 0
  let t = Math.imul(state ^ (state >>> 15), 1 | state)
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296
}
const pick = (list) => list[Math.floor(random() * list.length)]

const RATES = [45, 50, 60, 65, 72.5, 75, 80, 85, 87.5, 90, 95, 97.5, 110, 120, 125, 135, 150, 1234.5]
const TAXES = [7, 7.5, 8, 8.1, 9, 10, 12, 13, 14, 15, 16, 17, 19, 20, 21]

const printed = new Intl.NumberFormat('de-DE', { style: 'currency', currency: 'EUR' })
// A printed amount read back in cents.
const cents = (amount) => {
  const text = printed.format(amount).replace(/[^\d,-]/g, '').replace(',', '')
  return Number(text.replace('−', '-'))
}

let mismatched = 0
for (let n = 0; n < count; n += 1) {
  const lines = Array.from({ length: 1 + Math.floor(random() * 6) }, () => ({
    description: 'Work',
    quantity: Math.round(1 + random() * 1199) / 100,
    unit_price: pick(RATES),
  }))
  const taxRate = pick(TAXES)
  const discount = random() < 0.3 ? Math.round(random() * 5000) / 100 : 0
  const totals = invoiceTotals(lines, taxRate, discount)
  const off = totals.discount ?? discount
  const linesPrinted = lines.reduce((sum, line) => sum + cents(lineAmount(line)), 0)
  const partsPrinted = cents(totals.subtotal) + cents(totals.tax) - cents(off)
  if (linesPrinted !== cents(totals.subtotal) || partsPrinted !== cents(totals.total)) mismatched += 1
}
console.log(`${mismatched} of ${count} invoices print figures that do not add up (${((mismatched / count) * 100).toFixed(1)} %)`)
