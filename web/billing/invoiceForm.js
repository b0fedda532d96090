// The figures of the Invoices screen's Create view: the invoice number from
// its pattern, the totals, the tracked-hours line of a project and the lines
// of imported expenses, each tied to its expense.
import { localDate } from '../kit/dates.js'
import { formatNumber, roundAmount, roundDecimal } from '../kit/format/index.js'

export const DEFAULT_NUMBER_PATTERN = 'INV-{YYYY}-{###}'

const pad = (n, width) => String(n).padStart(width, '0')

// The pattern with its date tokens replaced from the local date of `now` and
// {###} / {##} by `sequence`, zero-filled to three / two digits.
function resolveWith(pattern, sequence, now) {
  const [year, month, day] = localDate(now).split('-')
  return String(pattern ?? '')
    .replaceAll('{YYYY}', year)
    .replaceAll('{YY}', year.slice(-2))
    .replaceAll('{MM}', month)
    .replaceAll('{DD}', day)
    .replaceAll('{###}', pad(sequence, 3))
    .replaceAll('{##}', pad(sequence, 2))
}

// An invoice number as numbers are compared and stored: without the blanks around it.
export const invoiceNumberKey = (number) => String(number ?? '').trim()

// The number of a new invoice: the listed invoices plus one in place of the
// counter; when that number is held by a listed invoice, the counter goes on
// to the next free one. A pattern without a counter is used as it resolves.
export function resolveInvoiceNumber(pattern, invoices = [], now = new Date()) {
  const text = String(pattern ?? '')
  let sequence = invoices.length + 1
  if (!text.includes('{###}') && !text.includes('{##}')) return resolveWith(text, sequence, now)
  const taken = new Set(invoices.map((i) => invoiceNumberKey(i.invoice_number)))
  while (taken.has(resolveWith(text, sequence, now))) sequence += 1
  return resolveWith(text, sequence, now)
}

// The values the token note shows for today.
export function tokenValues(invoices = [], now = new Date()) {
  const [year, month, day] = localDate(now).split('-')
  return { YYYY: year, YY: year.slice(-2), MM: month, DD: day, next: invoices.length + 1 }
}

// A line's amount: quantity times rate in the currency's unit.
const lineAmount = (line) => roundAmount((Number(line.quantity) || 0) * (Number(line.unit_price) || 0))

// Subtotal, tax, discount and total in the currency's unit: the subtotal the
// sum of the lines' amounts, the tax the subtotal times the rate over 100, the
// total the subtotal plus the tax less the discount. What is stored and shown.
export function invoiceTotals(lines, taxRate, discount) {
  const subtotal = roundAmount(lines.reduce((sum, line) => sum + lineAmount(line), 0))
  const tax = roundAmount((subtotal * (Number(taxRate) || 0)) / 100)
  const off = roundAmount(Number(discount) || 0)
  return { subtotal, tax, discount: off, total: roundAmount(subtotal + tax - off) }
}
export { lineAmount }

// Hours as a line's quantity: two decimals.
const hoursQuantity = (hours) => roundDecimal(hours, 2)

// A project's billable entries of a range as counted for it ({ count, seconds }
// of those whose `billable` is 1 or unset), with their hours and the amount of
// the line they import.
export function trackedHours(billable, project) {
  const hours = (Number(billable?.seconds) || 0) / 3600
  const rate = Number(project?.hourly_rate) || 0
  const amount = lineAmount({ quantity: hoursQuantity(hours), unit_price: rate })
  return { count: Number(billable?.count) || 0, hours, rate, amount }
}

// The one line that imports a project's tracked hours, or null when there are none.
export function trackedHoursLine(project, hours) {
  if (!(hours > 0)) return null
  return {
    description: `${project.name} - ${formatNumber(hours, 1)}h tracked`,
    quantity: hoursQuantity(hours),
    unit_price: Number(project.hourly_rate) || 0,
  }
}

// The lines for the expenses answered, each tied to its expense; an expense
// whose line is already on the form is skipped.
export function expenseLines(expenses, lines) {
  const onForm = new Set(lines.map((l) => l.expense_id).filter((id) => id != null))
  return expenses
    .filter((e) => !onForm.has(e.id))
    .map((e) => ({
      description: e.description ? `[${e.category}] ${e.description}` : `[${e.category}]`,
      quantity: 1,
      unit_price: Number(e.amount) || 0,
      expense_id: e.id,
    }))
}

// The expenses billed by the lines: those tied to a line on the form.
export const billedExpenseIds = (lines) => lines.map((l) => l.expense_id).filter((id) => id != null)
