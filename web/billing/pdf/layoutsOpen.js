// The invoice layouts without a band: minimal, elegant, creative, compact,
// statement, and the painted dark and natural. Each differs from "clean" as
// told beside it; the rest is the shared steps.
import { sideBySideTop } from './layoutsBanded.js'
import {
  box,
  businessEntries,
  centre,
  column,
  columns,
  dateLine,
  dueLine,
  finish,
  font,
  GUTTER,
  keepOnPage,
  labelAndAmount,
  LEFT_MOST,
  money,
  notes,
  numberDateDue,
  parties,
  right,
  rule,
  sideBySide,
  spaced,
  spacedRight,
  standardTable,
  table,
  totalLines,
  totals,
  totalsBlock,
} from './steps.js'

function minimal(sheet) {
  font(sheet, 'bold', 28, 'primary')
  centre(sheet, 'INVOICE', 105, 28)
  const ruleAt = column(sheet, [['bold', 14, 'headerText', sheet.business.name, 5, true]], 105, 34, 170, 'center')
  rule(sheet, 40, ruleAt, 170, ruleAt, 0.3, 'tableBorder')
  let y = column(sheet, businessEntries(sheet), 105, ruleAt + 6, 170, 'center') + 2
  // The line of number and dates twice, the second under the first.
  const line = ['normal', 10, 'bodyText', numberDateDue(sheet, 'Invoice # '), 4, true]
  y = parties(sheet, column(sheet, [line, line], 105, y, 170, 'center') + 4)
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
  let y = column(sheet, [['bold', 14, 'headerText', sheet.business.name, 5, true], ...businessEntries(sheet)], 105, 33, 170, 'center') + 2
  doubleRule(sheet, y)
  y += 8
  const left = [
    ['normal', 10, 'bodyText', `Invoice: ${sheet.invoice.invoice_number}`, 6, true],
    ['normal', 10, 'bodyText', dateLine(sheet), 6, true],
    ['bold', 12, 'primary', dueLine(sheet), 6],
  ]
  font(sheet, 'bold', 11, 'primary')
  spacedRight(sheet, 'BILL TO', 190, y)
  const client = [sheet.client.name, sheet.client.email, sheet.client.address].map((value) => ['normal', 10, 'bodyText', value, 5])
  const under = sideBySide(sheet, 170, LEFT_MOST, { entries: left, x: 20, y }, { entries: client, x: 190, y: y + 6, align: 'right' })
  y = table(sheet, under + 8, columns(20, 170), {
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
  const left = [
    ['bold', 28, 'primary', 'INVOICE', 8, true],
    ['normal', 10, 'bodyText', numberDateDue(sheet, '# '), 8, true],
  ]
  const right = [['bold', 14, 'headerText', sheet.business.name, 6, true], ...businessEntries(sheet)]
  let y = sideBySide(sheet, 176, 100, { entries: left, x: 14, y: 28 }, { entries: right, x: 190, y: 22, align: 'right' }) + 4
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
  const ends = [
    ['bold', 12, 'headerText', `INVOICE #${invoice.invoice_number}`, 5, true],
    ['normal', 9, 'bodyText', [dateLine(sheet), dueLine(sheet)].filter(Boolean).join('  |  '), 12, true],
  ]
  const left = [['bold', 12, 'headerText', b.name, 5, true], ['normal', 9, 'bodyText', b.email, 5, true], ['normal', 9, 'bodyText', b.phone, 7, true]]
  const labels = sideBySide(sheet, 180, LEFT_MOST, { entries: ends, x: 195, y: 18, align: 'right' }, { entries: left, x: 15, y: 18 })
  font(sheet, 'bold', 9, 'primary')
  spaced(sheet, 'FROM', 15, labels)
  spaced(sheet, 'TO', 110, labels)
  const from = column(sheet, [b.name, b.address].map((value) => ['normal', 9, 'bodyText', value, 4]), 15, labels + 5, 110 - 15 - GUTTER)
  const to = column(sheet, [c.name, c.email, c.address].map((value) => ['normal', 9, 'bodyText', value, 4]), 110, labels + 5, 195 - 110)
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
  const from = column(sheet, [b.name, b.address, b.email].map((value) => ['normal', 10, 'bodyText', value, 5]), 20, y + 6, 110 - 20 - GUTTER)
  const to = column(sheet, [['normal', 10, 'headerText', c.name, 5], ['normal', 10, 'bodyText', c.email, 5], ['normal', 10, 'bodyText', c.address, 5]], 110, y + 6, 190 - 110)
  y = Math.max(from, to) + 10
  finish(sheet, standardTable(sheet, y, { striped: true }))
}

function natural(sheet) {
  const y = parties(sheet, darkTop(sheet) + 6)
  finish(sheet, standardTable(sheet, y, { striped: true }))
}

function statement(sheet) {
  const { business: b, invoice } = sheet
  const right = [
    ['bold', 11, 'bodyText', 'TOTAL DUE', 12, true],
    ['bold', 28, 'secondary', money(invoice.total), 8, true],
    ['bold', 12, 'secondary', dueLine(sheet), 10, true],
  ]
  // Each line takes 5; the name stands 2 under the last one's slot.
  const left = [
    ['normal', 16, 'primary', 'INVOICE', 6, true],
    ['normal', 10, 'bodyText', `# ${invoice.invoice_number}`, 5, true],
    ['normal', 10, 'bodyText', dateLine(sheet), 5, true],
    ['normal', 10, 'bodyText', dueLine(sheet), 5],
    2,
    ['bold', 11, 'bodyText', b.name, 5, true],
    ...businessEntries(sheet),
  ]
  let y = sideBySide(sheet, 170, 85, { entries: right, x: 190, y: 20, align: 'right' }, { entries: left, x: 20, y: 22 })
  y = parties(sheet, y + 4)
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
