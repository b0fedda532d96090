// The drawing steps every invoice layout shares (jsPDF, A4 portrait,
// millimetres from the top left, font sizes in points). A layout works on a
// sheet: { doc, colors, family, invoice, client, items, business, paint },
// where `paint` draws what a layout puts on every page (a painted background,
// a side bar) and `family` is the font every text is drawn in.
import { drawText, splitText, textWidth } from '../../kit/pdf/text.js'
import { addA4Page, exactComponents } from '../../kit/pdf/page.js'
import { day, money, present, quantityText, totalLines } from '../invoiceTexts.js'

export { day, money, present, quantityText, totalLines } from '../invoiceTexts.js'

// The lowest baseline a block may reach before it continues on a new page.
export const PAGE_BOTTOM = 287
// Where the rows, totals and notes go on on a new page.
export const PAGE_TOP = 20


// ---- Colours and fonts ----

// A design's colour by its key (or a colour itself), written exactly.
export const fill = (sheet, key) => sheet.doc.setFillColor(...exactComponents(sheet.colors[key] ?? key))
export const stroke = (sheet, key) => sheet.doc.setDrawColor(...exactComponents(sheet.colors[key] ?? key))
export const ink = (sheet, key) => sheet.doc.setTextColor(...exactComponents(sheet.colors[key] ?? key))

// Sets the weight, size and colour of the next texts.
export function font(sheet, weight, size, color) {
  sheet.doc.setFont(sheet.family, weight)
  sheet.doc.setFontSize(size)
  if (color) ink(sheet, color)
}

export function box(sheet, x, y, width, height, color) {
  fill(sheet, color)
  sheet.doc.rect(x, y, width, height, 'F')
}

export function outline(sheet, x, y, width, height, lineWidth, color) {
  sheet.doc.setLineWidth(lineWidth)
  stroke(sheet, color)
  sheet.doc.rect(x, y, width, height, 'S')
}

export function rule(sheet, x1, y1, x2, y2, lineWidth, color) {
  sheet.doc.setLineWidth(lineWidth)
  stroke(sheet, color)
  sheet.doc.line(x1, y1, x2, y2)
}

// ---- Texts ----

export const text = (sheet, value, x, y, align) => drawText(sheet.doc, value, x, y, align)
export const right = (sheet, value, x, y) => text(sheet, value, x, y, 'right')
export const centre = (sheet, value, x, y) => text(sheet, value, x, y, 'center')

// A text with 0.3 mm between its characters; the spacing returns to 0.
export function spaced(sheet, value, x, y) {
  sheet.doc.setCharSpace(0.3)
  text(sheet, value, x, y)
  sheet.doc.setCharSpace(0)
}

// The text whole when it fits the width at the current font; else as many of
// its first characters as fit followed by "...".
export function fitText(sheet, value, maxWidth) {
  const whole = String(value ?? '')
  const width = (t) => textWidth(sheet.doc, t)
  if (width(whole) <= maxWidth) return whole
  const chars = Array.from(whole)
  // The longest start that fits with "..." (the width grows with the length).
  let low = 0
  let high = chars.length - 1
  while (low < high) {
    const mid = Math.ceil((low + high) / 2)
    if (width(`${chars.slice(0, mid).join('')}...`) <= maxWidth) low = mid
    else high = mid - 1
  }
  return `${chars.slice(0, low).join('')}...`
}

// The lines of a text wrapped to a width at the current font: at its own line
// breaks, between words, and inside a word longer than the width.
export const wrap = (sheet, value, width) => splitText(sheet.doc, value, width)

// The font's line height, in mm.
const lineHeight = (sheet) => (sheet.doc.getFontSize() * sheet.doc.getLineHeightFactor()) / sheet.doc.internal.scaleFactor

// How far a block of `count` lines moves the position on: `step` for its
// first line, and for each further one `step` or the line height where the
// font is taller than the step.
const advance = (sheet, count, step) => step + Math.max(step, lineHeight(sheet)) * (count - 1)

// A column of texts down from y at x (its right end or middle with `align`),
// each wrapped to `width`. Entries are [weight, size, colour, value, step,
// keep]: the value drawn in that font, the next one `step` under it (or as
// many steps as its lines need); an absent value takes no room unless `keep`.
// A number among the entries moves the position down by itself. Answers
// { end: the position under the last, width: the widest line }; draws only
// when `draw`.
function runColumn(sheet, entries, x, y, width, align, draw) {
  let end = y
  let widest = 0
  for (const entry of entries) {
    if (typeof entry === 'number') {
      end += entry
      continue
    }
    const [weight, size, color, value, step, keep] = entry
    if (!present(value) && !keep) continue
    font(sheet, weight, size, color)
    const lines = wrap(sheet, String(value ?? ''), width)
    if (draw) drawText(sheet.doc, lines, x, end, align)
    for (const line of lines) widest = Math.max(widest, textWidth(sheet.doc, line))
    end += advance(sheet, lines.length, step)
  }
  return { end, width: widest }
}

// Draws a column of entries (see runColumn); answers the position under it.
export const column = (sheet, entries, x, y, width, align) => runColumn(sheet, entries, x, y, width, align, true).end
// Where a column from y would end, and its widest line, without drawing.
export const measureColumn = (sheet, entries, y, width) => runColumn(sheet, entries, 0, y, width, undefined, false)

// Two columns of a top side by side within `width`: `first` wrapped to at
// most `most`, then `second` to the room the first leaves; each is
// { entries, x, y, align } (see runColumn). Answers the lower end of the two.
export function sideBySide(sheet, width, most, first, second) {
  const drawn = runColumn(sheet, first.entries, first.x, first.y, most, first.align, true)
  return Math.max(drawn.end, column(sheet, second.entries, second.x, second.y, width - drawn.width - GUTTER, second.align))
}

// Texts side by side on one baseline, each [value, x, width, align] wrapped
// to its width (x being its right end when right-aligned), in the current
// font; answers y advanced by `step` for each line of the tallest.
function runCells(sheet, entries, y, step, draw) {
  let end = y
  for (const [value, x, width, align] of entries) {
    if (!present(value)) continue
    const lines = wrap(sheet, value, width)
    if (draw) drawText(sheet.doc, lines, x, y, align)
    end = Math.max(end, y + advance(sheet, lines.length, step))
  }
  return end
}

export const cells = (sheet, entries, y, step) => runCells(sheet, entries, y, step, true)
// Where cells on y would end, without drawing.
export const measureCells = (sheet, entries, y, step) => runCells(sheet, entries, y, step, false)

// The business's address, e-mail and phone as column entries, `step` apart.
export const businessEntries = (sheet, size = 10, color = 'bodyText', step = 5) =>
  [sheet.business.address, sheet.business.email, sheet.business.phone].map((value) => ['normal', size, color, value, step])

// The space left between two columns of a top.
export const GUTTER = 6
// The widest a left column of a top may be; wider texts wrap.
export const LEFT_MOST = 80

// ---- Pages ----

// A new page, with what the layout draws on every page.
export function newPage(sheet) {
  addA4Page(sheet.doc)
  sheet.paint?.(sheet)
}

// The page test before a row: a new page when y is below the limit.
export function pageTest(sheet, y, limit = 262) {
  if (y <= limit) return false
  newPage(sheet)
  return true
}

// A block of `height` starting at y that would pass the bottom goes on a new
// page; answers where it starts.
export function keepOnPage(sheet, y, height) {
  if (y + height <= PAGE_BOTTOM) return y
  newPage(sheet)
  return PAGE_TOP
}

// ---- The shared blocks ----

// jsPDF reads an image by decoding its pixels and compressing them again, the
// costliest step of an invoice with a logo. Every invoice draws the same logo:
// what jsPDF made of the last one is kept and handed to the next document.
let lastLogo = { key: null, image: null }

// Adds the image `data` (a data URL) to the document as addImage does, with
// jsPDF's reading of it taken from lastLogo when it is the same image.
function addLogoImage(doc, data, format, x, y, width, height) {
  const name = `process${format}`
  const own = doc[name]
  doc[name] = function readOnce(...args) {
    const [, index, alias, compression] = args
    const key = `${compression}|${data}`
    if (lastLogo.key !== key) lastLogo = { key, image: { ...own.apply(this, args) } }
    return { ...lastLogo.image, index, alias }
  }
  try {
    doc.addImage(data, format, x, y, width, height)
  } finally {
    doc[name] = own
  }
}

// The width and height in pixels of a PNG or JPEG (its bytes as a binary
// string), from its header; null when the header does not say.
export function imageSize(bytes, format) {
  const at = (i) => bytes.charCodeAt(i)
  const word = (i) => (at(i) << 8) | at(i + 1)
  if (format === 'PNG') {
    const width = (word(16) << 16) | word(18)
    const height = (word(20) << 16) | word(22)
    return width > 0 && height > 0 ? { width, height } : null
  }
  // JPEG: the segments after the start mark, up to the frame header (SOF0-SOF15
  // but DHT, JPG and DAC), which holds the height and then the width.
  let i = 2
  while (i + 9 < bytes.length) {
    if (at(i) !== 0xff) return null
    const marker = at(i + 1)
    if (marker === 0xff) {
      i += 1
      continue
    }
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
      const [height, width] = [word(i + 5), word(i + 7)]
      return width > 0 && height > 0 ? { width, height } : null
    }
    i += marker >= 0xd0 && marker <= 0xd9 ? 2 : 2 + word(i + 2)
  }
  return null
}

// The logo at (x, y) in its own proportions, `height` high, or narrower and
// less high when that would pass `maxWidth`; answers `height` + 2, or 0
// without a logo or when it cannot be drawn (PNG and JPEG only).
export function logo(sheet, x, y, height = 16, maxWidth = Infinity) {
  const data = String(sheet.business.logo ?? '')
  const format = /^data:image\/png;base64,/.test(data) ? 'PNG' : /^data:image\/jpe?g;base64,/.test(data) ? 'JPEG' : null
  if (!format) return 0
  try {
    const size = imageSize(atob(data.slice(data.indexOf(',') + 1)), format)
    const width = size ? (height * size.width) / size.height : 0
    // A width of 0 keeps the image's proportions.
    if (width <= maxWidth) addLogoImage(sheet.doc, data, format, x, y, 0, height)
    else addLogoImage(sheet.doc, data, format, x, y, maxWidth, (height * maxWidth) / width)
    return height + 2
  } catch {
    return 0
  }
}

// The baseline of a text of `size` points under a logo drawn from `top`
// (`drop` being what logo() answered): its capitals start `drop` - the logo's
// height, 2, under the logo. Answers `top` without a logo.
const CAP_HEIGHT = 0.73 * (25.4 / 72) // of Helvetica and DejaVu Sans, in mm per point
export const underLogo = (top, drop, size) => (drop > 0 ? top + drop + CAP_HEIGHT * size : top)

// Four columns of 48, 12, 20 and 20 % of the width from x.
export function columns(x, width) {
  const shares = [0.48, 0.12, 0.2, 0.2]
  let left = x
  return shares.map((share) => {
    const column = { left, width: width * share, right: left + width * share }
    left = column.right
    return column
  })
}

export function headerRow(sheet, cols, y, rowHeight, color, p, size = 9, baseline = 0.65) {
  font(sheet, 'bold', size, color)
  const at = y + rowHeight * baseline
  spaced(sheet, 'DESCRIPTION', cols[0].left + p, at)
  spaced(sheet, 'QTY', cols[1].left + p, at)
  right(sheet, 'RATE', cols[2].right - p, at)
  right(sheet, 'AMOUNT', cols[3].right - p, at)
}

// One line of the table; answers y + the row height.
export function itemRow(sheet, item, cols, y, rowHeight, color, p, opts = {}) {
  const { size = 10, baseline = 0.65, fitWidth = cols[0].width - 2 * p } = opts
  font(sheet, 'normal', size, color)
  const at = y + rowHeight * baseline
  text(sheet, fitText(sheet, item.description, fitWidth), cols[0].left + p, at)
  text(sheet, quantityText(item.quantity), cols[1].left + p, at)
  right(sheet, money(item.rate), cols[2].right - p, at)
  right(sheet, money(item.amount), cols[3].right - p, at)
  return y + rowHeight
}


// Room under the last baseline of a block for its descenders.
const DESCENT = 3

// Subtotal, tax and discount `gap` apart, then `extra` lower the total; moved
// whole to a new page when it would pass the bottom. Answers the total's
// baseline. `draw(label, amount, y, isTotal)` writes each line.
export function totalsBlock(sheet, y, gap, extra, draw) {
  const lines = totalLines(sheet.invoice)
  let at = keepOnPage(sheet, y, gap * lines.length + extra + DESCENT)
  for (const [label, amount] of lines) {
    draw(label, amount, at, false)
    at += gap
  }
  at += extra
  draw('TOTAL', money(sheet.invoice.total), at, true)
  return at
}

// A label at x and an amount right-aligned at r on one line; the label moves
// left when a wide amount would run into it.
export function labelAndAmount(sheet, label, amount, x, r, y) {
  const widest = r - textWidth(sheet.doc, amount) - 3 - textWidth(sheet.doc, label)
  text(sheet, label, Math.min(x, widest), y)
  right(sheet, amount, r, y)
}

// The shared totals at the right edge r; answers the TOTAL line's baseline.
export function totals(sheet, r, y, textColor, totalColor, totalSize, labelX = r - 50, gap = 7, extra = 3) {
  return totalsBlock(sheet, y, gap, extra, (label, amount, at, isTotal) => {
    if (isTotal) font(sheet, 'bold', totalSize, totalColor)
    else font(sheet, 'normal', 10, textColor)
    labelAndAmount(sheet, label, amount, labelX, r, at)
  })
}

// The notes under "Notes:", wrapped to the width; they start a new page when
// they would begin below 260 and go on over as many pages as they need.
// Answers the position under them.
export function notes(sheet, x, y, width, color) {
  if (!present(sheet.invoice.notes)) return y
  let at = y
  if (at > 260) {
    newPage(sheet)
    at = PAGE_TOP
  }
  font(sheet, 'normal', 8, color)
  text(sheet, 'Notes:', x, at)
  at += 5
  const lines = splitText(sheet.doc, sheet.invoice.notes, width)
  const lineHeight = (8 * 1.15 * 25.4) / 72
  const room = Math.max(1, Math.floor((PAGE_BOTTOM - at) / lineHeight) + 1)
  let drawn = lines.slice(0, room)
  let rest = lines.slice(room)
  drawText(sheet.doc, drawn, x, at)
  while (rest.length > 0) {
    newPage(sheet)
    font(sheet, 'normal', 8, color)
    at = PAGE_TOP
    const perPage = Math.floor((PAGE_BOTTOM - at) / lineHeight) + 1
    drawn = rest.slice(0, perPage)
    rest = rest.slice(perPage)
    drawText(sheet.doc, drawn, x, at)
  }
  return at + 4 * drawn.length
}

// A party block under its spaced label: the name in bold, then the other
// present fields, 5 apart, each wrapped to the width. Answers y under it.
function partyBlock(sheet, label, [name, ...rest], x, y, textColor, labelColor, width) {
  font(sheet, 'bold', 11, labelColor)
  spaced(sheet, label, x, y)
  const fields = rest.map((value) => ['normal', 10, textColor, value, 5])
  return column(sheet, [['bold', 10, textColor, name, 5], ...fields], x, y + 6, width)
}

export function fromBlock(sheet, x, y, textColor, labelColor, width) {
  const b = sheet.business
  return partyBlock(sheet, 'FROM', [b.name, b.address, b.email, b.phone], x, y, textColor, labelColor, width)
}

export function toBlock(sheet, x, y, textColor, labelColor, width) {
  const c = sheet.client ?? {}
  return partyBlock(sheet, 'TO', [c.name, c.email, c.address], x, y, textColor, labelColor, width)
}

// FROM and TO side by side (the defaults of every layout); answers the larger y + 10.
export function parties(sheet, y, { fromX = 20, toX = 110, width = 70, after = 10 } = {}) {
  const from = fromBlock(sheet, fromX, y, 'bodyText', 'primary', width)
  const to = toBlock(sheet, toX, y, 'bodyText', 'primary', width)
  return Math.max(from, to) + after
}

// ---- The table ----

// The table over `cols`: the header row, then each item after the page test
// (the rows go on at `top` on a new page, without a header row). Answers the
// position under the last row. Options:
//   header(y)                 draws the header's background or rules; answers y under it
//   headerColor, rowColor     the colours of the labels and the cells
//   before(y, index), after(y, index)   drawn around each row (fills, lines, outlines)
//   gap                       added under each row
//   headerOpts, rowOpts       size and baseline of the labels, and of the cells
export function table(sheet, y, cols, options) {
  const { rowHeight = 9, inset = 4, top = PAGE_TOP, gap = 0 } = options
  const { headerColor = 'tableHeaderText', rowColor = 'bodyText', headerOpts = {}, rowOpts = {} } = options
  const [size, baseline] = [headerOpts.size ?? 9, headerOpts.baseline ?? 0.65]
  let at = y
  const drawHeader = (top = at) => headerRow(sheet, cols, top, rowHeight, headerColor, inset, size, baseline)
  if (options.header) {
    const under = options.header(at, drawHeader)
    at = under
  } else {
    drawHeader()
    at += rowHeight
  }
  sheet.items.forEach((item, index) => {
    if (pageTest(sheet, at)) at = top
    options.before?.(at, index)
    itemRow(sheet, item, cols, at, rowHeight, rowColor, inset, rowOpts)
    options.after?.(at, index)
    at += rowHeight + gap
  })
  return at
}

// The header on a filled `tableHeaderBg` rectangle the row's size.
export const filledHeader = (sheet, x, width, rowHeight) => (y, draw) => {
  box(sheet, x, y, width, rowHeight, 'tableHeaderBg')
  draw()
  return y + rowHeight
}

// Rows at odd positions on a filled `tableRowAlt` rectangle.
export const alternate = (sheet, x, width, rowHeight) => (y, index) => {
  if (index % 2 === 1) box(sheet, x, y, width, rowHeight, 'tableRowAlt')
}

// The table most layouts draw: columns over (20, 170), rows 9 high with an
// inset of 4, the header on a filled `tableHeaderBg` rectangle; `striped` puts
// the rows at odd positions on `tableRowAlt`. Answers the position under it.
export function standardTable(sheet, y, { striped = false, rowHeight = 9, ...options } = {}) {
  return table(sheet, y, columns(20, 170), {
    rowHeight,
    header: filledHeader(sheet, 20, 170, rowHeight),
    before: striped ? alternate(sheet, 20, 170, rowHeight) : undefined,
    ...options,
  })
}

// What ends most layouts: `gap` under the table, the shared totals at 190 in
// `bodyText` with the total in `totalColor` at 18, 12 lower the notes at x 20,
// 170 wide.
export function finish(sheet, y, { totalColor = 'totalHighlight', gap = 10 } = {}) {
  const under = totals(sheet, 190, y + gap, 'bodyText', totalColor, 18) + 12
  notes(sheet, 20, under, 170, 'bodyText')
}

// A text right-aligned at r with the spacing of `spaced`.
export function spacedRight(sheet, value, r, y) {
  const chars = Array.from(String(value))
  spaced(sheet, value, r - textWidth(sheet.doc, value) - 0.3 * (chars.length - 1), y)
}

// The invoice's date and due date as the layouts write them.
export const dateLine = (sheet) => `Date: ${day(sheet.invoice.date)}`
export const dueLine = (sheet) => (present(sheet.invoice.due_date) ? `Due: ${day(sheet.invoice.due_date)}` : '')
// "# {number}  |  {date}", with "  |  Due: {due}" when there is one.
export const numberDateDue = (sheet, prefix) =>
  [`${prefix}${sheet.invoice.invoice_number}`, day(sheet.invoice.date), dueLine(sheet)].filter(Boolean).join('  |  ')
