// An invoice as an A4 PDF document: the entry point, the dispatcher over the
// designs' layouts, the table every layout draws, and the layout "clean".
import { newA4Document } from '../../kit/pdf/page.js'
import { useFontsFor } from '../../kit/pdf/fonts.js'
import { designColors, FALLBACK_TEMPLATE } from '../invoiceDesigns.js'
import {
  box,
  businessEntries,
  cells,
  column,
  columns,
  dateLine,
  day,
  dueLine,
  filledHeader,
  font,
  GUTTER,
  logo,
  money,
  notes,
  PAGE_TOP,
  parties,
  present,
  quantityText,
  rule,
  table,
  text,
  totals,
  totalLines,
  underLogo,
} from './steps.js'
import { LAYOUTS } from './layouts.js'

const NO_BUSINESS = Object.freeze({ name: '', address: '', email: '', phone: '', logo: '' })

// Every text the document may draw, for the choice of font: with the amounts
// and dates as the locale writes them.
function textsOf({ invoice, client, items, business }) {
  const texts = [business.name, business.address, business.email, business.phone]
  texts.push(client.name, client.email, client.address)
  texts.push(invoice.invoice_number, invoice.notes, invoice.status, money(invoice.total), money(-1234567.5))
  for (const [label, amount] of totalLines(invoice)) texts.push(label, amount)
  if (present(invoice.date)) texts.push(day(invoice.date))
  if (present(invoice.due_date)) texts.push(day(invoice.due_date))
  for (const item of items) texts.push(item.description, money(item.rate), money(item.amount), quantityText(item.quantity))
  return texts
}

function clean(sheet) {
  let y = underLogo(PAGE_TOP, logo(sheet, 20, PAGE_TOP, 16, 170), 16)
  y = column(sheet, [['bold', 16, 'primary', sheet.business.name, 6, true], ...businessEntries(sheet)], 20, y, 170)
  y += 4
  font(sheet, 'bold', 28, 'primary')
  text(sheet, 'INVOICE', 20, y)
  y += 3
  box(sheet, 20, y, 51, 0.8, 'secondary')
  y += 8
  font(sheet, 'normal', 10, 'bodyText')
  const { invoice_number: number } = sheet.invoice
  y = cells(sheet, [[`# ${number}`, 20, 50 - GUTTER], [dateLine(sheet), 70, 55 - GUTTER], [dueLine(sheet), 125, 65]], y, 5) + 5
  y = parties(sheet, y)
  const cols = columns(20, 170)
  y = table(sheet, y, cols, {
    header: filledHeader(sheet, 20, 170, 9),
    after: (at) => rule(sheet, 20, at + 9, 190, at + 9, 0.3, 'tableBorder'),
  })
  y += 10
  y = totals(sheet, 190, y, 'bodyText', 'secondary', 18) + 12
  notes(sheet, 20, y, 170, 'bodyText')
}

const DRAW = { clean, ...LAYOUTS }

// The document of one invoice in a design (a template with `layout` and
// `colors`; any unknown layout is drawn as "clean" in the design's colours).
// `loadFont(file)` answers a Unicode font file as base64 when a text needs it
// (see kit/pdf/fonts.js; undefined fetches the page's own copy). Answers the jsPDF document; its bytes are
// doc.output('arraybuffer').
export async function generateInvoicePdf(invoice, client, items, design, business, loadFont) {
  const doc = newA4Document({ putOnlyUsedFonts: true, compress: true })
  const sheet = {
    doc,
    colors: designColors(design ?? FALLBACK_TEMPLATE),
    invoice: invoice ?? {},
    client: client ?? {},
    items: Array.isArray(items) ? items : [],
    business: { ...NO_BUSINESS, ...(business ?? {}) },
  }
  sheet.family = await useFontsFor(doc, textsOf(sheet), loadFont, { bold: true })
  const draw = Object.hasOwn(DRAW, design?.layout) ? DRAW[design.layout] : clean
  draw(sheet)
  return doc
}
