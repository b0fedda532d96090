import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, inTimeZone } from '@/kit/testing/frame.js'
import { useSettingsStore } from '@/kit/stores/settings.js'
import { formatNumber } from '@/kit/format/index.js'
import {
  billedExpenseIds,
  expenseLines,
  invoiceTotals,
  lineAmount,
  resolveInvoiceNumber,
  trackedHours,
  trackedHoursLine,
} from './invoiceForm.js'
import { useInvoicesStore } from './stores/invoices.js'
import { FALLBACK_TEMPLATE } from './invoiceDesigns.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const listed = (count, number = (i) => `OLD-${i}`) => Array.from({ length: count }, (_, i) => ({ id: i + 1, invoice_number: number(i) }))
const MARCH_2025 = new Date(2025, 2, 15, 12)

describe('the invoice number', () => {
  it.each([
    ['9 listed in 2025', 'INV-{YYYY}-{###}', listed(9), 'INV-2025-010'],
    ['1,234 listed: zero-filling never shortens', 'INV-{###}', listed(1234), 'INV-1235'],
    ['{##}', 'N{##}', listed(3), 'N04'],
    ['no tokens: used as typed', 'Invoice for ACME', listed(5, () => 'Invoice for ACME'), 'Invoice for ACME'],
    ['a number in use is skipped to the next free one', 'INV-{YYYY}-{###}', listed(2, (i) => `INV-2025-00${i + 3}`), 'INV-2025-005'],
    ['every occurrence of a token', '{YY}{MM}/{YY}', [], '2503/25'],
    ['a number stored with blanks around it is in use', 'INV-{###}', listed(2, (i) => ` INV-00${i + 3}\u3000`), 'INV-005'],
  ])('%s', (_, pattern, invoices, number) => {
    expect(resolveInvoiceNumber(pattern, invoices, MARCH_2025)).toBe(number)
  })

  it('takes the date tokens from the local date: 08:00 on 1 January in Auckland', async () => {
    await inTimeZone('Pacific/Auckland', () => {
      const now = new Date('2024-12-31T19:00:00Z') // 1 January 2025, 08:00 in Auckland
      expect(resolveInvoiceNumber('{YY}{MM}{DD}', [], now)).toBe('250101')
    })
  })
})

const lineOf = (quantity, unit_price) => ({ description: 'Work', quantity, unit_price })

describe('the totals, in the unit of the currency', () => {
  beforeEach(() => freshPinia())
  const issue = [lineOf(0.25, 87.5), lineOf(0.25, 1234.5), lineOf(0.25, 87.5)]
  it.each([
    // currency, lines, tax rate, discount, the lines' amounts, subtotal, tax, discount, total
    ['EUR', issue, 7.5, 10.5, [21.88, 308.63, 21.88], 352.39, 26.43, 10.5, 368.32],
    ['USD', [lineOf(1.48, 95)], 7.5, 0, [140.6], 140.6, 10.55, 0, 151.15],
    ['USD', [lineOf(2, 50), lineOf(1, 20)], 10, 5, [100, 20], 120, 12, 5, 127],
    ['USD', [lineOf(1, 100), lineOf(-0.25, 87.5)], 19, 0, [100, -21.88], 78.12, 14.84, 0, 92.96],
    ['USD', [lineOf(1, 10)], 0, 2.675, [10], 10, 0, 2.68, 7.32],
    ['JPY', [lineOf(2.5, 1234), lineOf(0.5, 1999)], 8, 85.4, [3085, 1000], 4085, 327, 85, 4327],
    ['KWD', [lineOf(1.5, 12.345), lineOf(0.25, 40.001)], 5, 0.5, [18.518, 10], 28.518, 1.426, 0.5, 29.444],
    ['EUR', [], 10, 0, [], 0, 0, 0, 0],
    // The tax is reckoned on the subtotal: 10 % of 20.10, not 1.01 for each line.
    ['EUR', [lineOf(1, 10.05), lineOf(1, 10.05)], 10, 0, [10.05, 10.05], 20.1, 2.01, 0, 22.11],
    // A code in lower case is the same currency.
    ['jpy', [lineOf(2.5, 1234.5)], 0, 0, [3086], 3086, 0, 0, 3086],
  ])('%s %j at %s %% less %s', (currency, lines, taxRate, discount, amounts, subtotal, tax, off, total) => {
    useSettingsStore().settings = { locale: 'de-DE', currency }
    expect(lines.map(lineAmount)).toEqual(amounts)
    const totals = invoiceTotals(lines, taxRate, discount)
    expect(totals).toEqual({ subtotal, tax, discount: off, total })
    // The printed parts add up: the lines to the subtotal, the parts to the total.
    const units = (v) => Math.round(v * 1000)
    expect(units(amounts.reduce((a, b) => a + b, 0))).toBe(units(subtotal))
    expect(units(subtotal + tax - off)).toBe(units(total))
  })
})

describe('the tracked hours of a project', () => {
  beforeEach(() => freshPinia())
  it.each([
    // seconds, rate, the preview's hours, the line's quantity, the preview's amount = the line's amount
    [4450, 80, '1.2361', 1.24, 99.2],
    [2400, 87.5, '0.6667', 0.67, 58.63],
    [3618, 100, '1.0050', 1.01, 101],
    [0, 80, '0.0000', null, 0],
  ])('%s s at %s: the preview shows the line it imports', (seconds, rate, hours, quantity, amount) => {
    useSettingsStore().settings = { locale: 'de-DE', currency: 'EUR' }
    const project = { id: 3, name: 'Site', hourly_rate: rate }
    const tracked = trackedHours({ count: 2, seconds }, project)
    expect([tracked.count, tracked.hours.toFixed(4), tracked.amount]).toEqual([2, hours, amount])
    const line = trackedHoursLine(project, tracked.hours)
    expect(line?.quantity ?? null).toBe(quantity)
    if (line) {
      expect(line).toEqual({ description: `Site - ${formatNumber(tracked.hours, 1)}h tracked`, quantity, unit_price: rate })
      expect(lineAmount(line)).toBe(tracked.amount)
    }
  })
})

describe('imported expenses stay tied to their lines', () => {
  const A = { id: 1, category: 'travel', description: 'Taxi', amount: 20 }
  const B = { id: 2, category: 'meals', description: null, amount: 12.5 }
  const lineA = { description: '[travel] Taxi', quantity: 1, unit_price: 20, expense_id: 1 }
  const lineB = { description: '[meals]', quantity: 1, unit_price: 12.5, expense_id: 2 }
  const typed = { description: 'Design', quantity: 2, unit_price: 50 }
  it.each([
    ['a first import adds both', [typed], [A, B], [lineA, lineB], [1, 2]],
    ['a second import skips both', [typed, lineA, lineB], [A, B], [], [1, 2]],
    ['a removed line forgets its expense, and a new import adds it again', [typed, lineB], [A, B], [lineA], [2, 1]],
  ])('%s', (_, lines, answered, added, billed) => {
    const after = [...lines, ...expenseLines(answered, lines)]
    expect(expenseLines(answered, lines)).toEqual(added)
    expect(billedExpenseIds(after)).toEqual(billed)
  })
})

describe('the invoices store', () => {
  beforeEach(() => {
    fakeBridge.reset()
    freshPinia()
    vi.spyOn(console, 'error').mockImplementation(() => {})
  })

  it('groups by status, a partial invoice under draft', () => {
    const store = useInvoicesStore()
    store.invoices = ['draft', 'partial', 'sent', 'paid', 'overdue', 'odd'].map((status, i) => ({ id: i + 1, status }))
    const ids = Object.fromEntries(Object.entries(store.groupedByStatus).map(([k, v]) => [k, v.map((i) => i.id)]))
    expect(ids).toEqual({ draft: [1, 2, 6], sent: [3], overdue: [5], paid: [4] })
  })

  it('finds a design by id, falling back to "clean", listed or built in', async () => {
    const store = useInvoicesStore()
    expect(store.findInvoiceTemplate('bold')).toBe(FALLBACK_TEMPLATE)
    fakeBridge.answer('get_invoice_templates', [{ id: 'bold', category: 'creative' }, { id: 'clean', category: 'essential' }])
    await store.loadInvoiceTemplates()
    await store.loadInvoiceTemplates()
    expect(fakeBridge.argsOf('get_invoice_templates')).toHaveLength(1)
    expect(store.findInvoiceTemplate('bold').id).toBe('bold')
    expect(store.findInvoiceTemplate('gone').id).toBe('clean')
    expect(store.templatesInCategory('creative').map((t) => t.id)).toEqual(['bold'])
  })

  it('sends lines without their expense ties and passes a failed save on', async () => {
    const store = useInvoicesStore()
    fakeBridge.fail('save_invoice_items_batch', 'refused')
    await expect(store.saveInvoiceItems(7, [{ description: '[meals]', quantity: 1, unit_price: 12.5, expense_id: 2 }])).rejects.toBe('refused')
    expect(fakeBridge.argsOf('save_invoice_items_batch')).toEqual([
      { invoiceId: 7, items: [{ description: '[meals]', quantity: 1, unit_price: 12.5, time_entry_id: null }] },
    ])
  })
})
