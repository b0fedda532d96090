// The invoice layouts with a coloured band or box at the top, or a ruled
// header: professional, bold, vibrant, corporate, classic, fresh and modern.
// Each differs from "clean" as told beside it; the rest is the shared steps.
import {
  box,
  columns,
  dateLine,
  day,
  dueLine,
  finish,
  font,
  logo,
  outline,
  parties,
  present,
  right,
  rule,
  stack,
  stackEnd,
  standardTable,
  table,
  text,
  totalsBlock,
  labelAndAmount,
  notes,
  underLogo,
} from './steps.js'

const businessLines = (sheet) => [sheet.business.address, sheet.business.email, sheet.business.phone]

// The height of a band of at least `height` that holds the business lines
// drawn from `linesFrom`: it grows with them, to 7 under the last baseline.
const bandHeight = (sheet, linesFrom, height) => Math.max(height, stackEnd(businessLines(sheet), linesFrom, 5) + 2)

// The band of "vibrant" and "corporate": "INVOICE" and the business on a
// filled `headerBg` at least 45 high; the address lines from `linesFrom`.
// Answers the band's height.
function band(sheet, linesFrom) {
  const height = bandHeight(sheet, linesFrom, 45)
  box(sheet, 0, 0, 210, height, 'headerBg')
  font(sheet, 'bold', 28, 'headerText')
  text(sheet, 'INVOICE', 20, 22)
  font(sheet, 'bold', 14, 'headerText')
  right(sheet, sheet.business.name, 190, 18)
  font(sheet, 'normal', 9, 'headerText')
  stack(sheet, businessLines(sheet), 190, linesFrom, 5, 'right')
  return height
}

// The logo, the business name (bold 14 in `nameColor`) and its lines under
// it, as "classic" and "fresh" have them; answers the column's end.
function businessColumn(sheet, nameColor) {
  const y = underLogo(20, logo(sheet, 20, 20, 16), 14)
  font(sheet, 'bold', 14, nameColor)
  text(sheet, sheet.business.name, 20, y)
  font(sheet, 'normal', 10, 'bodyText')
  return stack(sheet, businessLines(sheet), 20, y + 5, 5)
}

function professional(sheet) {
  const height = bandHeight(sheet, 28, 50)
  box(sheet, 0, 0, 210, height, 'headerBg')
  font(sheet, 'bold', 28, 'headerText')
  text(sheet, 'INVOICE', 20, 22)
  font(sheet, 'bold', 14, 'headerText')
  right(sheet, sheet.business.name, 190, 20)
  font(sheet, 'normal', 10, 'headerText')
  text(sheet, `# ${sheet.invoice.invoice_number}`, 20, 32)
  text(sheet, dateLine(sheet), 20, 38)
  text(sheet, dueLine(sheet), 20, 44)
  font(sheet, 'normal', 9, 'headerText')
  stack(sheet, businessLines(sheet), 190, 28, 5, 'right')
  finish(sheet, standardTable(sheet, parties(sheet, height + 10), { striped: true }))
}

function bold(sheet) {
  box(sheet, 0, 0, 115, 50, 'headerBg')
  font(sheet, 'bold', 32, 'headerText')
  text(sheet, 'INVOICE', 20, 25)
  font(sheet, 'normal', 11, 'headerText')
  text(sheet, `# ${sheet.invoice.invoice_number}`, 20, 37)
  font(sheet, 'bold', 14, 'bodyText')
  text(sheet, sheet.business.name, 125, 14)
  font(sheet, 'normal', 10, 'bodyText')
  const y = stack(sheet, businessLines(sheet), 125, 20, 5)
  text(sheet, dateLine(sheet), 125, y)
  font(sheet, 'bold', 12, 'primary')
  text(sheet, dueLine(sheet), 125, y + 5)
  finish(sheet, standardTable(sheet, parties(sheet, 60), { rowHeight: 10 }))
}

function vibrant(sheet) {
  const height = band(sheet, 25)
  font(sheet, 'normal', 10, 'headerText')
  text(sheet, `# ${sheet.invoice.invoice_number}`, 20, 32)
  text(sheet, dueLine(sheet), 20, 38)
  finish(sheet, standardTable(sheet, parties(sheet, height + 10), { striped: true }))
}

function corporate(sheet) {
  const height = band(sheet, 26)
  // The status strip 8 high under the band, its texts 5 down.
  box(sheet, 0, height, 210, 8, 'secondary')
  font(sheet, 'normal', 9, '#ffffff')
  text(sheet, `# ${sheet.invoice.invoice_number}`, 20, height + 5)
  text(sheet, dateLine(sheet), 65, height + 5)
  text(sheet, dueLine(sheet), 115, height + 5)
  right(sheet, `Status: ${sheet.invoice.status ?? ''}`, 190, height + 5)
  const y = standardTable(sheet, parties(sheet, height + 18), {
    striped: true,
    after: (at) => outline(sheet, 20, at, 170, 9, 0.2, 'tableBorder'),
  })
  finish(sheet, y)
}

function classic(sheet) {
  const left = businessColumn(sheet, 'bodyText')
  font(sheet, 'bold', 28, 'primary')
  right(sheet, 'INVOICE', 190, 20)
  font(sheet, 'normal', 10, 'bodyText')
  right(sheet, `# ${sheet.invoice.invoice_number}`, 190, 28)
  right(sheet, dateLine(sheet), 190, 34)
  font(sheet, 'bold', 12, 'primary')
  right(sheet, dueLine(sheet), 190, 40)
  let y = Math.max(left, 40) + 4
  rule(sheet, 20, y, 190, y, 1, 'primary')
  y = parties(sheet, y + 8)
  const cols = columns(20, 170)
  y = standardTable(sheet, y, {
    header: (at, draw) => {
      box(sheet, 20, at, 170, 9, 'tableHeaderBg')
      outline(sheet, 20, at, 170, 9, 0.3, 'tableBorder')
      draw(at)
      return at + 9
    },
    striped: true,
    after: (at) => cols.forEach((c) => outline(sheet, c.left, at, c.width, 9, 0.3, 'tableBorder')),
  })
  finish(sheet, y)
}

function fresh(sheet) {
  const left = businessColumn(sheet, 'headerText')
  box(sheet, 120, 16, 70, 28, 'tableRowAlt')
  font(sheet, 'bold', 14, 'primary')
  right(sheet, 'INVOICE', 190, 24)
  font(sheet, 'bold', 32, 'secondary')
  right(sheet, sheet.invoice.invoice_number, 190, 38)
  font(sheet, 'normal', 10, 'bodyText')
  right(sheet, dateLine(sheet), 190, 48)
  font(sheet, 'bold', 12, 'primary')
  right(sheet, dueLine(sheet), 190, 55)
  const y = parties(sheet, Math.max(left, 60) + 4)
  finish(sheet, standardTable(sheet, y, { striped: true }))
}

// The top of "modern", "dark" and "natural": "INVOICE", number, date and due
// date on the left, the business on the right; "INVOICE" in `titleColor`,
// the business name in `nameColor`. Answers the larger end of the two columns.
export function sideBySideTop(sheet, titleColor, nameColor) {
  font(sheet, 'bold', 28, titleColor)
  text(sheet, 'INVOICE', 20, 28)
  font(sheet, 'normal', 10, 'bodyText')
  text(sheet, `# ${sheet.invoice.invoice_number}`, 20, 36)
  text(sheet, dateLine(sheet), 20, 41)
  let left = 46
  if (present(sheet.invoice.due_date)) {
    font(sheet, 'bold', 12, 'primary')
    text(sheet, `Due: ${day(sheet.invoice.due_date)}`, 20, 46)
    left = 51
  }
  font(sheet, 'bold', 14, nameColor)
  right(sheet, sheet.business.name, 190, 22)
  font(sheet, 'normal', 10, 'bodyText')
  return Math.max(left, stack(sheet, businessLines(sheet), 190, 28, 5, 'right'))
}

function modern(sheet) {
  let y = sideBySideTop(sheet, 'headerText', 'bodyText') + 4
  rule(sheet, 20, y, 190, y, 0.5, 'primary')
  y = parties(sheet, y + 8)
  y = table(sheet, y, columns(20, 170), {
    header: (at, draw) => {
      draw(at)
      rule(sheet, 20, at + 9, 190, at + 9, 0.5, 'primary')
      return at + 9
    },
    after: (at) => rule(sheet, 20, at + 9, 190, at + 9, 0.2, 'tableBorder'),
  })
  y = totalsBlock(sheet, y + 10, 7, 3, (label, amount, at, isTotal) => {
    if (isTotal) {
      box(sheet, 125, at - 5, 65, 10, 'tableRowAlt')
      font(sheet, 'bold', 18, 'totalHighlight')
      labelAndAmount(sheet, label, amount, 130, 190, at)
    } else {
      font(sheet, 'normal', 10, 'bodyText')
      labelAndAmount(sheet, label, amount, 140, 190, at)
    }
  })
  notes(sheet, 20, y + 12, 170, 'bodyText')
}

export const BANDED_LAYOUTS = { professional, bold, vibrant, corporate, classic, fresh, modern }
