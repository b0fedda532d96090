// The Invoices screen: the status filter kept through View and Back and the
// other views, the recurring dialog's button, disabled until the schedule has
// a client, a frequency and a next due date, and the recurring generation's
// toasts when it opens.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { settle } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { scheduleComplete } from '../invoiceList.js'
import Invoices from './Invoices.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const invoice = (id, status) => ({
  id,
  client_id: 1,
  invoice_number: `INV-${id}`,
  date: '2025-03-01',
  subtotal: 100,
  tax_rate: 0,
  tax_amount: 0,
  discount: 0,
  total: 100,
  status,
  template_id: 'clean',
})
const SCHEDULE = { id: 3, client_id: 1, template_id: 'clean', line_items_json: '[]', tax_rate: 0, discount: 0, notes: '', recurrence_rule: 'monthly', next_due_date: '2025-04-01', enabled: 1 }

let wrapper
beforeEach(() => {
  fakeBridge.reset()
  vi.spyOn(console, 'error').mockImplementation(() => {})
  fakeBridge.answers({
    get_invoices: [invoice(1, 'draft'), invoice(2, 'sent'), invoice(3, 'paid')],
    get_clients: [{ id: 1, name: 'Acme' }],
    get_projects: [],
    get_settings: {},
    get_invoice_templates: [],
    check_recurring_invoices: [],
    get_invoice_items: [],
    get_recurring_invoices: [SCHEDULE],
  })
})
afterEach(() => {
  wrapper?.unmount()
  vi.restoreAllMocks()
})

const button = (text, within = document) => [...within.querySelectorAll('button')].find((b) => b.textContent.trim() === text)
const rowIds = () => [...document.querySelectorAll('tr[data-invoice-id]')].map((r) => Number(r.dataset.invoiceId))
const pressedFilter = () => document.querySelector('[aria-label="Filter by status"] [aria-pressed="true"]')?.textContent.trim()

async function click(element) {
  element.click()
  await settle(40)
}

describe('the Invoices screen', () => {
  it('keeps the status filter through View and Back and through the other views', async () => {
    wrapper = mountInFrame(Invoices, { attachTo: document.body })
    await settle(60)
    await click(button('Sent (1)'))
    expect(rowIds()).toEqual([2])

    await click(document.querySelector('tr[data-invoice-id="2"] button[aria-label="View invoice"]'))
    expect(document.querySelector('[data-testid="picker-number"]').textContent).toBe('INV-2')
    await click(document.querySelector('button[aria-label="Back to invoice list"]'))
    expect([pressedFilter(), rowIds()]).toEqual(['Sent (1)', [2]])

    await click(document.getElementById('invoices-tab-recurring'))
    await click(document.getElementById('invoices-tab-list'))
    expect([pressedFilter(), rowIds()]).toEqual(['Sent (1)', [2]])
  })

  it.each([
    [{ client_id: 0, recurrence_rule: '', next_due_date: '' }, false],
    [{ client_id: 1, recurrence_rule: 'monthly', next_due_date: '' }, false],
    [{ client_id: 1, recurrence_rule: '', next_due_date: '2025-04-01' }, false],
    [{ client_id: 0, recurrence_rule: 'monthly', next_due_date: '2025-04-01' }, false],
    [{ client_id: 1, recurrence_rule: 'monthly', next_due_date: '2025-04-01' }, true],
  ])('a schedule %o is complete: %s', (form, complete) => expect(scheduleComplete(form)).toBe(complete))

  it('disables "Create" of a new schedule and enables "Update" of a complete one', async () => {
    wrapper = mountInFrame(Invoices, { attachTo: document.body })
    await settle(60)
    await click(document.getElementById('invoices-tab-recurring'))
    await click(button('+ Add'))
    const submit = () => document.querySelector('#recurring-invoice-title').closest('[role="dialog"]').querySelector('button[type="submit"]')
    expect([submit().textContent.trim(), submit().disabled]).toEqual(['Create', true])
    await click(button('Cancel'))

    await click(document.querySelector('tr[data-schedule-id="3"] button[aria-label="Edit recurring invoice"]'))
    expect([submit().textContent.trim(), submit().disabled]).toEqual(['Update', false])
  })

  it('lists what the recurring schedules made, and names the skipped ones in one error toast', async () => {
    const skipped = 'Recurring invoice 1 (Acme, due 2025-03-01) skipped: its line_items_json is not a list of invoice lines; 1 other recurring invoice(s) created'
    fakeBridge.fail('check_recurring_invoices', skipped)
    wrapper = mountInFrame(Invoices, { attachTo: document.body })
    await settle(60)
    expect(useToastStore().toasts.map((t) => [t.type, t.message])).toEqual([['error', skipped]])
    expect(fakeBridge.names((n) => n === 'get_invoices')).toHaveLength(2)
    wrapper.unmount()

    useToastStore().toasts.splice(0)
    fakeBridge.answer('check_recurring_invoices', [4, 5])
    wrapper = mountInFrame(Invoices, { attachTo: document.body })
    await settle(60)
    expect(useToastStore().toasts.map((t) => [t.type, t.message])).toEqual([['info', '2 recurring invoice(s) created']])
  })
})
