// The shared pieces of the dark report PDFs (A4 portrait, millimetres): the
// painted page, the page check, the header, the card rows, the table header,
// band rows and total band, and the section heading. A `page` is
// { doc, y, family }: the document, the running vertical position and the font
// family every text is drawn in (see kit/pdf/fonts.js).
import { useFontsFor } from '../../kit/pdf/fonts.js'
import { drawText } from '../../kit/pdf/text.js'
import { addA4Page, exactComponents, newA4Document, PAGE_HEIGHT, PAGE_WIDTH } from '../../kit/pdf/page.js'
import { formatCurrency, formatNumber } from '../../kit/format/index.js'

export const MARGIN = 15
export const CONTENT_WIDTH = 180

export const COLORS = {
  page: '#0D1117',
  title: '#E5E7EB',
  secondary: '#9CA3AF',
  rule: '#374151',
  card: '#1F2937',
  value: '#F9FAFB',
  zebra: '#111827',
  cell: '#D1D5DB',
  positive: '#86EFAC',
  negative: '#FCA5A5',
  noProject: '#F59E0B',
  hourLabel: '#6B7280',
}

// A text cut to at most `length` characters (whole characters, never half a pair).
export const cut = (text, length) => [...String(text ?? '')].slice(0, length).join('')

export const money = (value) => formatCurrency(Number(value) || 0)
export const oneDecimal = (value) => formatNumber(Number(value) || 0, 1)
export const percent = (value) => `${formatNumber(Number(value) || 0, 0)}%`

// Sets the fill colour ("#RRGGBB", "#RGB" or [r, g, b]) exactly. A colour
// that is none of them (a stored project colour is free text) is drawn as a
// project without colour.
function setFill(doc, color) {
  let hex = String(color ?? '')
  if (/^#[0-9a-f]{3}$/i.test(hex)) hex = `#${[...hex.slice(1)].map((c) => c + c).join('')}`
  if (!/^#[0-9a-f]{6}$/i.test(hex)) hex = COLORS.noProject
  doc.setFillColor(...exactComponents(Array.isArray(color) ? color : hex))
}

function paint(doc) {
  setFill(doc, COLORS.page)
  doc.rect(0, 0, PAGE_WIDTH, PAGE_HEIGHT, 'F')
}

// Every text an input holds, for the choice of font; with samples of the
// amounts and numbers, whose signs and separators the locale decides.
function textsOf(input) {
  const texts = [money(-1234567.5), oneDecimal(-1234567.5)]
  const walk = (value) => {
    if (value == null) return
    if (typeof value === 'object') Object.values(value).forEach(walk)
    else texts.push(String(value))
  }
  walk(input)
  return texts
}

// A new painted document for an input; `loadFont` as kit/pdf/fonts.js takes it.
export async function newPage(input, loadFont) {
  const doc = newA4Document()
  paint(doc)
  const family = await useFontsFor(doc, textsOf(input), loadFont)
  return { doc, y: MARGIN, family }
}

// A new painted page when `height` more would pass the bottom margin.
export function pageCheck(page, height) {
  if (page.y + height > PAGE_HEIGHT - MARGIN) {
    addA4Page(page.doc)
    paint(page.doc)
    page.y = MARGIN
  }
}

// Text in a size and colour; `align` "right" puts its end at x, "center" its middle.
export function text(page, value, x, y, { size, color, align = 'left' }) {
  const { doc } = page
  doc.setFont(page.family, 'normal')
  doc.setFontSize(size)
  doc.setTextColor(color)
  drawText(doc, value, x, y, align === 'left' ? undefined : align)
}

export function fill(page, color) {
  setFill(page.doc, color)
}

export function header(page, title, range) {
  page.y = MARGIN
  text(page, title, MARGIN, page.y + 6, { size: 18, color: COLORS.title })
  page.y += 10
  text(page, `${range.start} to ${range.end}`, MARGIN, page.y + 4, { size: 9, color: COLORS.secondary })
  page.y += 10
  fill(page, COLORS.rule)
  page.doc.rect(MARGIN, page.y, CONTENT_WIDTH, 0.3, 'F')
  page.y += 6
}

// A row of cards [label, value], evenly across the content width.
export function cardRow(page, cards) {
  const width = (CONTENT_WIDTH - 2 * (cards.length - 1)) / cards.length
  cards.forEach(([label, value], i) => {
    const x = MARGIN + i * (width + 2)
    fill(page, COLORS.card)
    page.doc.roundedRect(x, page.y, width, 18, 2, 2, 'F')
    text(page, label.toUpperCase(), x + 4, page.y + 6, { size: 7, color: COLORS.secondary })
    text(page, value, x + 4, page.y + 14, { size: 11, color: COLORS.value })
  })
  page.y += 24
}

export function heading(page, title) {
  text(page, title, MARGIN, page.y + 4, { size: 9, color: COLORS.title })
  page.y += 8
}

// Where a column's text stands: its left (x + 2) or its right end (x + width - 2).
export const columnX = (column) => (column.align === 'right' ? column.x + column.width - 2 : column.x + 2)

// The band of column labels: columns [{ label, x, width, align }].
export function tableHeader(page, columns) {
  fill(page, COLORS.card)
  page.doc.rect(MARGIN, page.y, CONTENT_WIDTH, 7, 'F')
  for (const column of columns) {
    text(page, column.label.toUpperCase(), columnX(column), page.y + 5, { size: 6.5, color: COLORS.secondary, align: column.align })
  }
  page.y += 7
}

// One table row: the page check, the zebra band on even rows, then `draw(y)`
// puts the texts with their baseline at y + 5.
export function tableRow(page, index, draw) {
  pageCheck(page, 7)
  if (index % 2 === 0) {
    fill(page, COLORS.zebra)
    page.doc.rect(MARGIN, page.y, CONTENT_WIDTH, 7, 'F')
  }
  draw(page.y)
  page.y += 7
}

// The total band, after a page check; `draw(y)` puts its texts.
export function totalBand(page, draw) {
  pageCheck(page, 8)
  fill(page, COLORS.card)
  page.doc.rect(MARGIN, page.y, CONTENT_WIDTH, 7, 'F')
  draw(page.y)
  page.y += 7
}

// A project's dot in a table row.
export function dot(page, y, color) {
  fill(page, color || COLORS.noProject)
  page.doc.circle(19, y + 3.5, 1.5, 'F')
}
