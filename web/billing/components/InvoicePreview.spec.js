// The invoice preview's branches: each of the fifteen layouts drawn with its
// own parties and the not-found box for any other; texts drawn as text; the
// fixed colours of "minimal" and "vibrant"; the logo only as a data URL.
import { afterEach, describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import InvoicePreview from './InvoicePreview.vue'
import { FALLBACK_TEMPLATE } from '../invoiceDesigns.js'
import { PREVIEW_LOOKS } from '../previewLooks.js'

const INVOICE = { invoice_number: 'INV-1', date: '2025-03-01', due_date: '2025-03-31', subtotal: 120, tax_rate: 10, tax_amount: 12, discount: 5, total: 127, status: 'sent', notes: 'Thanks' }
const BUSINESS = { name: 'Acme', address: '1 Road\nTown', email: 'me@acme.test', phone: '555', logo: 'data:image/png;base64,iVBORw0KGgo=' }
const design = (layout, colors = FALLBACK_TEMPLATE.colors, id = layout) => ({ ...FALLBACK_TEMPLATE, id, layout, colors })

let wrapper
afterEach(() => wrapper?.unmount())

function draw(template, props = {}) {
  wrapper = mount(InvoicePreview, {
    props: { template, invoice: INVOICE, client: { name: 'Client Co' }, items: [], businessInfo: BUSINESS, ...props },
  })
  return wrapper
}
const text = (w, id) => w.find(`[data-testid="${id}"]`).text()
const has = (w, id) => w.find(`[data-testid="${id}"]`).exists()

describe('the invoice preview', () => {
  it.each(Object.keys(PREVIEW_LOOKS))('draws "%s" with its own parties, the lines, the totals and the notes', (layout) => {
    const w = draw(design(layout))
    expect(w.find('[data-testid="invoice-preview"]').attributes('data-layout')).toBe(layout)
    expect(w.text()).toContain('INVOICE')
    const to = text(w, 'preview-to')
    expect(to.startsWith(['professional', 'corporate', 'classic'].includes(layout) ? 'Bill To' : 'To')).toBe(true)
    expect(to).toContain('Client Co')
    // "classic" bills the client alone.
    expect(has(w, 'preview-from')).toBe(layout !== 'classic')
    expect(w.findAll('[data-testid="preview-line"]')).toHaveLength(3)
    expect(text(w, 'preview-totals')).toBe('Subtotal$120.00Tax (10%)$12.00Discount-$5.00Total$127.00')
    expect(text(w, 'preview-notes')).toBe('NotesThanks')
    // Every layout but "compact" shows the logo.
    expect(w.findAll('img[alt="Business logo"]')).toHaveLength(layout === 'compact' ? 0 : 1)
  })

  // "natural" keeps the row of facts beside its own row of number and dates.
  it.each([
    ['clean', 'Invoice #: INV-1Date: Mar 1, 2025Due: Mar 31, 2025'],
    ['natural', 'Invoice #: INV-1Date: Mar 1, 2025Due: Mar 31, 2025'],
    ['bold', 'Date: Mar 1, 2025Due: Mar 31, 2025'],
    ['fresh', 'Date: Mar 1, 2025Due: Mar 31, 2025'],
    ['professional', null],
    ['elegant', null],
  ])('the row of facts of "%s" reads %s', (layout, facts) => {
    const w = draw(design(layout))
    expect(has(w, 'preview-facts') ? text(w, 'preview-facts') : null).toBe(facts)
  })

  it('fills the width of its place, breaks a long word inside its column, and rules "elegant" with two 1 px lines 1.5 px apart', () => {
    const w = draw(design('elegant'), { client: { name: 'Client Co', address: 'x'.repeat(120) } })
    expect(w.find('.invoice-preview').attributes('style') ?? '').not.toMatch(/max-width/)
    expect(w.find('[data-testid="invoice-preview"]').attributes('style')).toMatch(/overflow-wrap: anywhere/)
    const rules = w.findAll('[data-testid="preview-top"] > div > div').filter((d) => /border-top/.test(d.attributes('style')))
    expect(rules).toHaveLength(2)
    for (const rule of rules) {
      const style = rule.attributes('style')
      expect(style).toMatch(/box-sizing: content-box/)
      expect(style).toMatch(/height: 1\.5px/)
      expect(style).toMatch(/border-top-width: 1px; border-top-style: solid;.*border-bottom-width: 1px; border-bottom-style: solid;/)
    }
  })

  it.each([
    ['fancy', 'mine'],
    ['', 'blank'],
  ])('draws a design of layout "%s" as its template not found', (layout, id) => {
    const w = draw(design(layout, FALLBACK_TEMPLATE.colors, id))
    expect(w.find('[data-testid="invoice-preview"]').text()).toBe(`INVOICE Template "${id}" not found.`.replace(' ', ''))
    expect(has(w, 'preview-table')).toBe(false)
  })

  it('draws markup in names and lines as text, and no logo from an https address', () => {
    const w = draw(design('clean'), {
      client: { name: '<b>X</b>' },
      items: [{ description: '<img src=x onerror=alert(1)>', quantity: 1, rate: 5, amount: 5 }],
      businessInfo: { ...BUSINESS, logo: 'https://example.com/logo.png' },
    })
    expect(text(w, 'preview-to')).toContain('<b>X</b>')
    expect(text(w, 'preview-line')).toContain('<img src=x onerror=alert(1)>')
    expect(w.find('b').exists()).toBe(false)
    expect(w.find('img').exists()).toBe(false)
  })

  // Their built-in designs pair a white headerText with their coloured band,
  // while the name stands on the white page beside it.
  it.each(['classic', 'bold'])('draws the business name of "%s" in the body colour, never white on white', (layout) => {
    const colors = { ...FALLBACK_TEMPLATE.colors, headerText: '#ffffff', bodyText: '#374151' }
    const w = draw(design(layout, colors))
    const name = w.findAll('[data-testid="preview-top"] div').find((d) => d.text() === 'Acme')
    expect(name.attributes('style')).toMatch(/color: (#374151|rgb\(55, 65, 81\))/)
  })

  it('keeps the fixed colours of "minimal" and "vibrant" whatever the design\'s colours, and checks every colour', () => {
    const odd = Object.fromEntries(Object.keys(FALLBACK_TEMPLATE.colors).map((k) => [k, '#ff00ff']))
    const minimal = draw(design('minimal', odd)).find('[data-testid="preview-top"]').html()
    expect(minimal).toMatch(/#18181b|rgb\(24, 24, 27\)/)
    expect(minimal).not.toMatch(/#ff00ff|rgb\(255, 0, 255\)/)
    wrapper.unmount()
    const vibrant = draw(design('vibrant', odd)).find('[data-testid="preview-top"] > div').attributes('style')
    expect(vibrant).toMatch(/linear-gradient\(135deg, (#ea580c|rgb\(234, 88, 12\)), (#f97316|rgb\(249, 115, 22\))\)/)
    wrapper.unmount()
    // A primary of "red" is drawn in the clean primary.
    const red = draw(design('classic', { ...FALLBACK_TEMPLATE.colors, primary: 'red' })).html()
    expect(red).not.toContain('red;')
    expect(red).toMatch(/#1e293b|rgb\(30, 41, 59\)/)
  })
})
