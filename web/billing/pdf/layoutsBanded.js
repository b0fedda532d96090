// The invoice layouts with a coloured band or box at the top, or a ruled
// header: professional, bold, vibrant, corporate, classic, fresh and modern.
// Each differs from "clean" as told beside it; the rest is the shared steps.
import { textWidth } from '../../kit/pdf/text.js'
import {
  box,
  businessEntries,
  cells,
  column,
  columns,
  dateLine,
  dueLine,
  finish,
  font,
  GUTTER,
  labelAndAmount,
  LEFT_MOST,
  logo,
  measureCells,
  measureColumn,
  notes,
  outline,
  parties,
  rule,
  sideBySide,
  standardTable,
  table,
  totalsBlock,
  underLogo,
} from './steps.js'

// The band of "professional", "vibrant" and "corporate": "INVOICE" and
// `left` (entries under it from 32) on a filled `headerBg` at least `least`
// high, the business name right-aligned on `nameAt` and its lines from
// `linesFrom`; the band grows with both sides. Answers the band's height.
function band(sheet, { least, nameAt, linesFrom, left }) {
  const leftEntries = [['bold', 28, 'headerText', 'INVOICE', 10, true], ...left]
  const { end: leftEnd, width } = measureColumn(sheet, leftEntries, 22, LEFT_MOST)
  const room = 170 - width - GUTTER
  const right = [['bold', 14, 'headerText', sheet.business.name, linesFrom - nameAt, true], ...businessEntries(sheet, 9, 'headerText')]
  const height = Math.max(least, leftEnd, measureColumn(sheet, right, nameAt, room).end + 2)
  box(sheet, 0, 0, 210, height, 'headerBg')
  column(sheet, leftEntries, 20, 22, LEFT_MOST)
  column(sheet, right, 190, nameAt, room, 'right')
  return height
}

// The logo, the business name (bold 14 in `nameColor`) and its lines under
// it, as "classic" and "fresh" have them, `width` wide; answers the column's end.
function businessColumn(sheet, nameColor, width) {
  const y = underLogo(20, logo(sheet, 20, 20, 16, width), 14)
  return column(sheet, [['bold', 14, nameColor, sheet.business.name, 5, true], ...businessEntries(sheet)], 20, y, width)
}

function professional(sheet) {
  const height = band(sheet, {
    least: 50,
    nameAt: 20,
    linesFrom: 28,
    left: [
      ['normal', 10, 'headerText', `# ${sheet.invoice.invoice_number}`, 6, true],
      ['normal', 10, 'headerText', dateLine(sheet), 6, true],
      ['normal', 10, 'headerText', dueLine(sheet), 6],
    ],
  })
  finish(sheet, standardTable(sheet, parties(sheet, height + 10), { striped: true }))
}

function bold(sheet) {
  // "INVOICE" and the number in the block, which grows with the number.
  const left = [['bold', 32, 'headerText', 'INVOICE', 12, true], ['normal', 11, 'headerText', `# ${sheet.invoice.invoice_number}`, 13, true]]
  const leftEnd = measureColumn(sheet, left, 25, 115 - 20 - GUTTER).end
  box(sheet, 0, 0, 115, Math.max(50, leftEnd), 'headerBg')
  column(sheet, left, 20, 25, 115 - 20 - GUTTER)
  const right = [
    ['bold', 14, 'bodyText', sheet.business.name, 6, true],
    ...businessEntries(sheet),
    ['normal', 10, 'bodyText', dateLine(sheet), 5, true],
    ['bold', 12, 'primary', dueLine(sheet), 5, true],
  ]
  const rightEnd = column(sheet, right, 125, 14, 65)
  finish(sheet, standardTable(sheet, parties(sheet, Math.max(60, leftEnd + 10, rightEnd)), { rowHeight: 10 }))
}

function vibrant(sheet) {
  const height = band(sheet, {
    least: 45,
    nameAt: 18,
    linesFrom: 25,
    left: [
      ['normal', 10, 'headerText', `# ${sheet.invoice.invoice_number}`, 6, true],
      ['normal', 10, 'headerText', dueLine(sheet), 7],
    ],
  })
  finish(sheet, standardTable(sheet, parties(sheet, height + 10), { striped: true }))
}

function corporate(sheet) {
  const height = band(sheet, { least: 45, nameAt: 18, linesFrom: 26, left: [] })
  // The status strip under the band, 8 high and more for wrapped texts, its
  // texts 5 down.
  font(sheet, 'normal', 9, '#ffffff')
  const status = `Status: ${sheet.invoice.status ?? ''}`
  const statusWidth = Math.min(textWidth(sheet.doc, status) + 1, 40)
  const strip = [
    [`# ${sheet.invoice.invoice_number}`, 20, 45 - GUTTER],
    [dateLine(sheet), 65, 50 - GUTTER],
    [dueLine(sheet), 115, 75 - statusWidth - GUTTER],
    [status, 190, statusWidth, 'right'],
  ]
  const stripHeight = measureCells(sheet, strip, 0, 4) + 4
  box(sheet, 0, height, 210, stripHeight, 'secondary')
  cells(sheet, strip, height + 5, 4)
  const y = standardTable(sheet, parties(sheet, height + stripHeight + 10), {
    striped: true,
    after: (at) => outline(sheet, 20, at, 170, 9, 0.2, 'tableBorder'),
  })
  finish(sheet, y)
}

function classic(sheet) {
  const right = [
    ['bold', 28, 'primary', 'INVOICE', 8, true],
    ['normal', 10, 'bodyText', `# ${sheet.invoice.invoice_number}`, 6, true],
    ['normal', 10, 'bodyText', dateLine(sheet), 6, true],
    ['bold', 12, 'primary', dueLine(sheet), 0, true],
  ]
  const { width } = measureColumn(sheet, right, 20, LEFT_MOST)
  const left = businessColumn(sheet, 'bodyText', 170 - width - GUTTER)
  const rightEnd = column(sheet, right, 190, 20, LEFT_MOST, 'right')
  let y = Math.max(left, rightEnd) + 4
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
  // The box 70 wide from x 120, 28 high and more for a wrapped number.
  const number = ['bold', 32, 'secondary', sheet.invoice.invoice_number, 10, true]
  const extra = measureColumn(sheet, [number], 38, 70 - GUTTER).end - 48
  const left = businessColumn(sheet, 'headerText', 120 - 20 - GUTTER)
  box(sheet, 120, 16, 70, 28 + extra, 'tableRowAlt')
  const right = [
    ['bold', 14, 'primary', 'INVOICE', 14, true],
    number,
    ['normal', 10, 'bodyText', dateLine(sheet), 7, true],
    ['bold', 12, 'primary', dueLine(sheet), 5, true],
  ]
  const rightEnd = column(sheet, right, 190, 24, 70 - GUTTER, 'right')
  const y = parties(sheet, Math.max(left, rightEnd) + 4)
  finish(sheet, standardTable(sheet, y, { striped: true }))
}

// The top of "modern", "dark" and "natural": "INVOICE", number, date and due
// date on the left, the business on the right; "INVOICE" in `titleColor`,
// the business name in `nameColor`. Answers the larger end of the two columns.
export function sideBySideTop(sheet, titleColor, nameColor) {
  const left = [
    ['bold', 28, titleColor, 'INVOICE', 8, true],
    ['normal', 10, 'bodyText', `# ${sheet.invoice.invoice_number}`, 5, true],
    ['normal', 10, 'bodyText', dateLine(sheet), 5, true],
    ['bold', 12, 'primary', dueLine(sheet), 5],
  ]
  const right = [['bold', 14, nameColor, sheet.business.name, 6, true], ...businessEntries(sheet)]
  return sideBySide(sheet, 170, LEFT_MOST, { entries: left, x: 20, y: 28 }, { entries: right, x: 190, y: 22, align: 'right' })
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
