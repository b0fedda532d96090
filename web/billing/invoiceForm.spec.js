import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, inTimeZone } from '@/kit/testing/frame.js'
import { billedExpenseIds, expenseLines, invoiceTotals, resolveInvoiceNumber, trackedHours, trackedHoursLine } from './invoiceForm.js'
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

describe('the totals', () => {
  it('Design 2 x 50 and Host 1 x 20, tax 10 %, discount 5: 120, 12, 127', () => {
    const lines = [{ description: 'Design', quantity: 2, unit_price: 50 }, { description: 'Host', quantity: 1, unit_price: 20 }]
    expect(invoiceTotals(lines, 10, 5)).toEqual({ subtotal: 120, tax: 12, total: 127 })
    expect(invoiceTotals([], 10, 0)).toEqual({ subtotal: 0, tax: 0, total: 0 })
  })
})

describe('the tracked hours of a project', () => {
  const project = { id: 3, name: 'Site', hourly_rate: 80 }
  it('are the billable seconds at the project\'s rate, imported as one line', () => {
    const { count, hours, amount } = trackedHours({ count: 2, seconds: 4450 }, project)
    expect([count, hours.toFixed(4), amount.toFixed(2)]).toEqual([2, '1.2361', '98.89'])
    expect(trackedHoursLine(project, hours)).toEqual({ description: 'Site - 1.2h tracked', quantity: 1.24, unit_price: 80 })
    expect(trackedHoursLine(project, trackedHours({ count: 0, seconds: 0 }, project).hours)).toBeNull()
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
