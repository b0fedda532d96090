// What the invoice preview derives from its properties: the sample lines of an
// invoice without items over the invoice's own totals, the fallbacks of the
// parties, addresses one line per part, the logo rule, the layout choice and
// the colour fallback of every slot.
import { describe, expect, it } from 'vitest'
import { addressLines, previewColors, previewLayout, previewModel, SAMPLE_LINES } from './invoicePreview.js'
import { FALLBACK_TEMPLATE } from './invoiceDesigns.js'

const INVOICE = { invoice_number: 'INV-1', date: '2025-03-01', due_date: '', subtotal: 0, tax_rate: 0, tax_amount: 0, discount: 0, total: 0, status: 'draft' }
const model = (values = {}) => previewModel({ invoice: INVOICE, client: null, items: [], businessInfo: null, ...values })
const cells = (m) => m.lines.map((l) => [l.description, l.quantity, l.rate, l.amount])

describe('the preview\'s derived values', () => {
  it('shows the three sample lines over the invoice\'s own totals until it has an item', () => {
    const empty = model()
    expect(cells(empty)).toEqual([
      ['Web Design & Development', '40', '$150.00', '$6,000.00'],
      ['UI/UX Consultation', '8', '$200.00', '$1,600.00'],
      ['Project Management', '12', '$100.00', '$1,200.00'],
    ])
    expect([empty.totals, empty.total]).toEqual([[['Subtotal', '$0.00']], '$0.00'])
    const one = model({
      invoice: { ...INVOICE, subtotal: 100, tax_rate: 10, tax_amount: 10, discount: 5, total: 105 },
      items: [{ description: 'Design', quantity: 1.5, rate: 80, amount: 120 }],
    })
    expect(cells(one)).toEqual([['Design', '1.5', '$80.00', '$120.00']])
    // The totals are the invoice's, not the sum of the lines shown.
    expect([one.totals, one.total]).toEqual([[['Subtotal', '$100.00'], ['Tax (10%)', '$10.00'], ['Discount', '-$5.00']], '$105.00'])
    expect(SAMPLE_LINES).toHaveLength(3)
  })

  it.each([
    ['no client', null, 'Client Name', '', []],
    ['a client without a name', { name: '', company: 'Co' }, 'Client Name', 'Co', []],
    ['a client with a two-line address', { name: 'Ann', email: 'a@b.c', address: 'Line 1\nLine 2' }, 'Ann', '', ['Line 1', 'Line 2']],
  ])('the client of %s', (_, client, name, company, address) => {
    const { client: shown } = model({ client })
    expect([shown.name, shown.company, shown.address]).toEqual([name, company, address])
  })

  it.each([
    ['no business details', null, 'Your Business', []],
    ['an empty name', { name: '', address: '' }, 'Your Business', []],
    ['a three-line address', { name: 'Acme', address: 'A\nB\nC' }, 'Acme', ['A', 'B', 'C']],
  ])('the business of %s', (_, businessInfo, name, address) => {
    const { business } = model({ businessInfo })
    expect([business.name, business.address]).toEqual([name, address])
  })

  it('splits an address at each line feed and answers no line without one', () => {
    expect(addressLines('1 Road\nTown')).toEqual(['1 Road', 'Town'])
    expect(addressLines('')).toEqual([])
    expect(addressLines(null)).toEqual([])
  })

  it.each([
    ['a PNG data URL', 'data:image/png;base64,iVBORw0KGgo=', true],
    ['a WebP data URL', 'data:image/webp;base64,AAAA', true],
    ['an https address', 'https://example.com/logo.png', false],
    ['an SVG data URL', 'data:image/svg+xml;base64,PHN2Zz4=', false],
  ])('shows the logo of %s: %s', (_, logo, shown) => {
    expect(model({ businessInfo: { logo } }).logo).toBe(shown ? logo : '')
  })

  it('writes the meta line with the due date only when there is one', () => {
    expect(model().meta).toBe(' #INV-1 · Mar 1, 2025')
    expect(model({ invoice: { ...INVOICE, due_date: '2025-03-31' } }).meta).toBe(' #INV-1 · Mar 1, 2025 · Due Mar 31, 2025')
  })
})

describe('the layout and colours of a design', () => {
  it.each([
    ['clean', 'clean'],
    ['statement', 'statement'],
    ['fancy', null],
    ['constructor', null],
    [undefined, null],
  ])('layout %s is drawn as %s', (layout, drawn) => {
    expect(previewLayout({ id: 'x', layout })).toBe(drawn)
  })

  it.each(Object.keys(FALLBACK_TEMPLATE.colors))('a "%s" that is not # and six hex digits is the clean colour of that slot', (slot) => {
    const given = { ...FALLBACK_TEMPLATE.colors, [slot]: '#ABCDEF' }
    expect(previewColors({ colors: given })[slot]).toBe('#abcdef')
    for (const bad of ['red', '#abc', '#abcdefff', 'url(x)', '', null]) {
      const colors = previewColors({ colors: { ...given, [slot]: bad } })
      expect(colors[slot]).toBe(FALLBACK_TEMPLATE.colors[slot])
    }
  })
})
