// The invoice layouts without a band: minimal, elegant, creative, compact,
// statement, and the painted dark and natural. Each differs from "clean" as
// told beside it; the rest is the shared steps.
import { sideBySideTop } from './layoutsBanded.js'
import {
  box,
  centre,
  columns,
  dateLine,
  dueLine,
  finish,
  font,
  keepOnPage,
  labelAndAmount,
  money,
  notes,
  numberDateDue,
  parties,
  present,
  right,
  rule,
  spaced,
  spacedRight,
  stack,
  standardTable,
  table,
  text,
  totalLines,
  totals,
  totalsBlock,
} from './steps.js'

const businessLines = (sheet) => [sheet.business.address, sheet.business.email, sheet.business.phone]

function minimal(sheet) {
  font(sheet, 'bold', 28, 'primary')
  centre(sheet, 'INVOICE', 105, 28)
  font(sheet, 'bold', 14, 'headerText')
  centre(sheet, sheet.business.name, 105, 34)
  rule(sheet, 40, 39, 170, 39, 0.3, 'tableBorder')
  font(sheet, 'normal', 10, 'bodyText')
  let y = stack(sheet, businessLines(sheet), 105, 45, 5, 'center') + 2
  const line = numberDateDue(sheet, 'Invoice # ')
  centre(sheet, line, 105, y)
  centre(sheet, line, 105, y + 4)
  y = parties(sheet, y + 12)
  y = table(sheet, y, columns(20, 170), { headerColor: 'primary' })
  y = totalsBlock(sheet, y + 10, 7, 3, (label, amount, at, isTotal) => {
    if (isTotal) {
      font(sheet, 'bold', 18, 'primary')
      centre(sheet, amount, 105, at)
    } else {
      font(sheet, label === 'Subtotal' ? 'bold' : 'normal', 10, 'bodyText')
      centre(sheet, `${label}: ${amount}`, 105, at)
    }
  })
  notes(sheet, 20, y + 12, 170, 'bodyText')
}

// Two `primary` bars 0.4 high, 1.5 apart.
function doubleRule(sheet, y) {
  box(sheet, 20, y, 170, 0.4, 'primary')
  box(sheet, 20, y + 1.5, 170, 0.4, 'primary')
}

function elegant(sheet) {
  doubleRule(sheet, 15)
  font(sheet, 'bold', 28, 'headerText')
  centre(sheet, 'INVOICE', 105, 26)
  font(sheet, 'bold', 14, 'headerText')
  centre(sheet, sheet.business.name, 105, 33)
  font(sheet, 'normal', 10, 'bodyText')
  let y = stack(sheet, businessLines(sheet), 105, 38, 5, 'center') + 2
  doubleRule(sheet, y)
  y += 8
  text(sheet, `Invoice: ${sheet.invoice.invoice_number}`, 20, y)
  text(sheet, dateLine(sheet), 20, y + 6)
  let left = y + 12
  if (present(sheet.invoice.due_date)) {
    font(sheet, 'bold', 12, 'primary')
    text(sheet, dueLine(sheet), 20, left)
    left += 6
  }
  font(sheet, 'bold', 11, 'primary')
  spacedRight(sheet, 'BILL TO', 190, y)
  font(sheet, 'normal', 10, 'bodyText')
  const client = sheet.client
  const billTo = stack(sheet, [client.name, client.email, client.address], 190, y + 6, 5, 'right')
  y = table(sheet, Math.max(left, billTo) + 8, columns(20, 170), {
    headerColor: 'headerText',
    header: (at, draw) => {
      doubleRule(sheet, at)
      draw(at + 3)
      doubleRule(sheet, at + 12)
      return at + 15
    },
    after: (at) => box(sheet, 20, at + 9, 170, 0.25, 'primary'),
    gap: 1,
  })
  finish(sheet, y, { totalColor: 'primary', gap: 8 })
}

function creative(sheet) {
  sheet.paint = () => box(sheet, 0, 0, 6, 297, 'primary')
  sheet.paint()
  font(sheet, 'bold', 28, 'primary')
  text(sheet, 'INVOICE', 14, 28)
  font(sheet, 'normal', 10, 'bodyText')
  text(sheet, numberDateDue(sheet, '# '), 14, 36)
  font(sheet, 'bold', 14, 'headerText')
  right(sheet, sheet.business.name, 190, 22)
  font(sheet, 'normal', 10, 'bodyText')
  let y = Math.max(44, stack(sheet, businessLines(sheet), 190, 28, 5, 'right')) + 4
  y = parties(sheet, y, { fromX: 14, width: 65 })
  y = table(sheet, y, columns(14, 176), {
    rowHeight: 10,
    before: (at) => box(sheet, 14, at + 1, 176, 8, 'tableRowAlt'),
  })
  y = totals(sheet, 190, y + 10, 'bodyText', 'totalHighlight', 18)
  notes(sheet, 14, y + 12, 176, 'bodyText')
}

function compact(sheet) {
  const { business: b, client: c, invoice } = sheet
  font(sheet, 'bold', 12, 'headerText')
  text(sheet, b.name, 15, 18)
  right(sheet, `INVOICE #${invoice.invoice_number}`, 195, 18)
  font(sheet, 'normal', 9, 'bodyText')
  if (present(b.email)) text(sheet, b.email, 15, 23)
  right(sheet, [dateLine(sheet), dueLine(sheet)].filter(Boolean).join('  |  '), 195, 23)
  if (present(b.phone)) text(sheet, b.phone, 15, 28)
  font(sheet, 'bold', 9, 'primary')
  spaced(sheet, 'FROM', 15, 35)
  spaced(sheet, 'TO', 110, 35)
  font(sheet, 'normal', 9, 'bodyText')
  const from = stack(sheet, [b.name, b.address], 15, 40, 4)
  const to = stack(sheet, [c.name, c.email, c.address], 110, 40, 4)
  const cols = columns(15, 180)
  let y = table(sheet, Math.max(from, to) + 6, cols, {
    rowHeight: 7,
    inset: 3,
    top: 15,
    header: (at, draw) => {
      box(sheet, 15, at, 180, 7, 'tableHeaderBg')
      draw(at)
      return at + 7
    },
    headerOpts: { size: 8 },
    before: (at, index) => {
      if (index % 2 === 0) box(sheet, 15, at, 180, 7, 'tableRowAlt')
    },
    rowOpts: { size: 9, baseline: 0.62, fitWidth: cols[0].width - 6 },
  })
  y = totalsBlock(sheet, y + 6, 5, 2, (label, amount, at, isTotal) => {
    if (isTotal) font(sheet, 'bold', 14, 'totalHighlight')
    else font(sheet, 'normal', 9, 'bodyText')
    right(sheet, `${isTotal ? 'Total' : label}: ${amount}`, 195, at)
  })
  notes(sheet, 15, y + 10, 180, 'bodyText')
}

// The top and the painted pages of "dark" and "natural"; answers the end of
// the top's two columns.
function darkTop(sheet) {
  sheet.paint = () => box(sheet, 0, 0, 210, 297, 'background')
  sheet.paint()
  return sideBySideTop(sheet, 'primary', 'headerText')
}

function dark(sheet) {
  const { business: b, client: c } = sheet
  let y = darkTop(sheet) + 6
  font(sheet, 'bold', 11, 'primary')
  spaced(sheet, 'FROM', 20, y)
  spaced(sheet, 'TO', 110, y)
  font(sheet, 'normal', 10, 'bodyText')
  const from = stack(sheet, [b.name, b.address, b.email], 20, y + 6, 5)
  let to = y + 6
  if (present(c.name)) {
    font(sheet, 'normal', 10, 'headerText')
    text(sheet, c.name, 110, to)
    to += 5
  }
  font(sheet, 'normal', 10, 'bodyText')
  to = stack(sheet, [c.email, c.address], 110, to, 5)
  y = Math.max(from, to) + 10
  finish(sheet, standardTable(sheet, y, { striped: true }))
}

function natural(sheet) {
  const y = parties(sheet, darkTop(sheet) + 6)
  finish(sheet, standardTable(sheet, y, { striped: true }))
}

function statement(sheet) {
  const { business: b, invoice } = sheet
  font(sheet, 'normal', 16, 'primary')
  text(sheet, 'INVOICE', 20, 22)
  font(sheet, 'normal', 10, 'bodyText')
  text(sheet, `# ${invoice.invoice_number}`, 20, 28)
  text(sheet, dateLine(sheet), 20, 33)
  // Each line takes 5; the name stands 2 under the last one's slot.
  let left = 38
  if (present(invoice.due_date)) {
    text(sheet, dueLine(sheet), 20, left)
    left += 5
  }
  left += 2
  font(sheet, 'bold', 11, 'bodyText')
  text(sheet, b.name, 20, left)
  font(sheet, 'normal', 10, 'bodyText')
  left = stack(sheet, businessLines(sheet), 20, left + 5, 5)
  font(sheet, 'bold', 11, 'bodyText')
  right(sheet, 'TOTAL DUE', 190, 20)
  font(sheet, 'bold', 28, 'secondary')
  right(sheet, money(invoice.total), 190, 32)
  font(sheet, 'bold', 12, 'secondary')
  right(sheet, dueLine(sheet), 190, 40)
  let y = parties(sheet, Math.max(left, 50) + 4)
  y = table(sheet, y, columns(20, 170), {
    header: (at, draw) => {
      draw(at)
      rule(sheet, 20, at + 9, 190, at + 9, 0.3, 'tableBorder')
      return at + 9
    },
  })
  // The rule goes with the totals under it.
  y = keepOnPage(sheet, y + 8, 6 + 6 * totalLines(invoice).length + 2 + 3)
  rule(sheet, 130, y, 190, y, 0.3, 'tableBorder')
  y = totalsBlock(sheet, y + 6, 6, 2, (label, amount, at, isTotal) => {
    if (isTotal) font(sheet, 'bold', 18, 'secondary')
    else font(sheet, 'normal', 10, 'bodyText')
    labelAndAmount(sheet, label, amount, 140, 190, at)
  })
  notes(sheet, 20, y + 12, 170, 'bodyText')
}

export const OPEN_LAYOUTS = { minimal, elegant, creative, compact, dark, natural, statement }
