// What the HTML preview of an invoice shows: the lines (three sample lines
// while the invoice has none), the parties with their fallbacks, the texts of
// the invoice's facts, the design's colours, and the choice of layout. Pure
// functions; InvoicePreview and its parts in components/preview/ draw them.
import { designColors } from './invoiceDesigns.js'
import { day, money, present, quantityText, totalLines } from './invoiceTexts.js'
import { PREVIEW_LOOKS } from './previewLooks.js'

// Only an inline PNG, JPEG or WebP image is ever shown as a logo.
export const isShowableLogo = (value) => /^data:image\/(png|jpeg|webp);base64,/.test(String(value ?? ''))

// Shown in place of the items while an invoice has none.
export const SAMPLE_LINES = Object.freeze([
  Object.freeze({ description: 'Web Design & Development', quantity: 40, rate: 150, amount: 6000 }),
  Object.freeze({ description: 'UI/UX Consultation', quantity: 8, rate: 200, amount: 1600 }),
  Object.freeze({ description: 'Project Management', quantity: 12, rate: 100, amount: 1200 }),
])

// An address as its lines, one per line feed; none without an address.
export const addressLines = (text) => (present(text) ? String(text).split('\n') : [])

const textOr = (value, fallback) => (present(value) ? String(value) : fallback)

// Everything the branches show, as texts: the lines' cells, the totals from
// the invoice itself (never from the lines shown), the parties, the dates and
// the logo (only a PNG, JPEG or WebP data URL is ever shown).
export function previewModel({ invoice, client, items, businessInfo }) {
  const inv = invoice ?? {}
  const who = client ?? {}
  const business = businessInfo ?? {}
  const lines = Array.isArray(items) && items.length ? items : SAMPLE_LINES
  const date = present(inv.date) ? day(inv.date) : ''
  const due = present(inv.due_date) ? day(inv.due_date) : ''
  const number = textOr(inv.invoice_number, '')
  return {
    lines: lines.map((line) => ({
      description: textOr(line.description, ''),
      quantity: quantityText(line.quantity),
      rate: money(line.rate),
      amount: money(line.amount),
    })),
    totals: totalLines(inv),
    total: money(inv.total),
    number,
    date,
    due,
    status: textOr(inv.status, ''),
    notes: textOr(inv.notes, ''),
    // " #{number} · {date}", then " · Due {due}" when there is a due date.
    meta: ` #${number} · ${date}${due ? ` · Due ${due}` : ''}`,
    client: {
      name: textOr(who.name, 'Client Name'),
      company: textOr(who.company, ''),
      email: textOr(who.email, ''),
      address: addressLines(who.address),
    },
    business: {
      name: textOr(business.name, 'Your Business'),
      address: addressLines(business.address),
      email: textOr(business.email, ''),
      phone: textOr(business.phone, ''),
    },
    logo: isShowableLogo(business.logo) ? String(business.logo) : '',
  }
}

// The layout a design is drawn in, or null when it is none of the fifteen.
export const previewLayout = (template) =>
  typeof template?.layout === 'string' && Object.hasOwn(PREVIEW_LOOKS, template.layout) ? template.layout : null

// The design's colours, each checked: one that is not "#" and six hex digits
// is the colour of "clean" for its slot.
export const previewColors = (template) => designColors(template)

// A colour of the design by its slot name, or a fixed colour as given.
export const paint = (colors, value) => (value == null ? undefined : colors[value] ?? value)

// A text's size (px), weight and colour, with any further style.
export const textStyle = (size, weight, color, more = {}) => ({
  fontSize: `${size}px`,
  ...(weight ? { fontWeight: weight } : {}),
  ...(color ? { color } : {}),
  ...more,
})

// A share of the page's height, for a band "at least n % high": the page is
// a size container whose height keeps the A4 proportion of its width.
export const ofPageHeight = (percent) => `calc(${percent}cqw * 297 / 210)`

// What both kinds of page top take and the arrangements they share.
export const PREVIEW_TOP_PROPS = Object.freeze({
  layout: { type: String, required: true },
  colors: { type: Object, required: true },
  model: { type: Object, required: true },
})
export const SPLIT_ROW = Object.freeze({ display: 'flex', justifyContent: 'space-between', alignItems: 'flex-start', columnGap: '12px' })
export const RIGHT_COLUMN = Object.freeze({ display: 'flex', flexDirection: 'column', alignItems: 'flex-end', textAlign: 'right' })
// The business address lines and e-mail, and the phone after them when asked.
export const businessLines = (business, withPhone = false) =>
  [...business.address, business.email, withPhone ? business.phone : null].filter(Boolean)
