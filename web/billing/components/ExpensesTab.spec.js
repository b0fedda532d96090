// The Expenses tab over the recorded bridge: its first load, the page's
// narrowing before Apply, a save that fails, and the receipt viewer's zoom keys.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { settle } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import ExpensesTab from './ExpensesTab.vue'
import ReceiptLightbox from './ReceiptLightbox.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const PROJECT = { id: 5, client_id: 2, name: 'Site', color: '#F59E0B', archived: false }
const expense = (id, date, extra = {}) => ({ id, project_id: 5, client_id: 2, category: 'travel', description: `E${id}`, amount: 10, date, receipt_path: null, invoiced: 0, ...extra })

let wrapper
beforeEach(() => {
  fakeBridge.reset()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => wrapper?.unmount())

async function mountTab() {
  fakeBridge.answers({
    get_projects: [PROJECT],
    get_expenses: [expense(1, '2025-03-03'), expense(2, '2025-03-05', { receipt_path: '/home/u/taxi.png', invoiced: 1 })],
  })
  wrapper = mountInFrame(ExpensesTab, { props: { startDate: '2025-03-03', endDate: '2025-03-09' }, attachTo: document.body })
  const { useProjectsStore } = await import('@/clients/stores/projects.js')
  await useProjectsStore().fetchProjects()
  await settle()
  return wrapper
}

const rowIds = () => [...document.querySelectorAll('tr[data-expense-id]')].map((r) => Number(r.dataset.expenseId))

describe('the Expenses tab', () => {
  it('loads the Time tab\'s week when first shown and narrows the list on the page before Apply', async () => {
    await mountTab()
    expect(fakeBridge.argsOf('get_expenses')).toEqual([{ projectId: null, startDate: '2025-03-03', endDate: '2025-03-09' }])
    expect(rowIds()).toEqual([2, 1])
    expect(document.querySelector('tr[data-expense-id="2"]').textContent).toMatch(/Site.*Travel.*E2.*View.*Yes/s)

    wrapper.vm.$.setupState.filter.start = '2025-03-04'
    await nextTick()
    expect(rowIds()).toEqual([2])
    expect(fakeBridge.argsOf('get_expenses')).toHaveLength(1)
  })

  it('keeps the dialog open with what was typed when the database refuses the save', async () => {
    await mountTab()
    fakeBridge.fail('update_expense', 'FOREIGN KEY constraint failed')
    await wrapper.find('tr[data-expense-id="2"] button[aria-label="Edit expense"]').trigger('click')
    await nextTick()
    const description = document.getElementById('expense-description')
    description.value = 'Airport taxi'
    description.dispatchEvent(new Event('input'))
    document.querySelector('form button[type="submit"]').click()
    await settle()
    expect(document.getElementById('expense-form-title')?.textContent).toBe('Edit Expense')
    expect(document.getElementById('expense-description').value).toBe('Airport taxi')
    expect(fakeBridge.argsOf('update_expense')).toEqual([
      { expense: { id: 2, project_id: 5, client_id: 2, category: 'travel', description: 'Airport taxi', amount: 10, date: '2025-03-05', receipt_path: '/home/u/taxi.png', invoiced: 1 } },
    ])
  })
})

describe('the receipt viewer', () => {
  const key = (k) => document.querySelector('[data-testid="receipt-lightbox"]').dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true }))
  const zoomText = () => document.querySelector('[data-testid="receipt-zoom"]').textContent

  it('zooms by its keys between 50 % and 300 %, starts at 100 % each time and closes on Escape or beside the receipt', async () => {
    wrapper = mountInFrame(ReceiptLightbox, {
      props: { show: true, imageUrl: 'receipt://localhost/r/taxi.png', description: 'Taxi', category: 'travel', date: '2025-03-05', amount: '$20.00' },
      attachTo: document.body,
    })
    await settle()
    expect(document.querySelector('[role="dialog"]').getAttribute('aria-label')).toBe('Receipt: Taxi')
    expect(document.querySelector('img').getAttribute('alt')).toBe('Receipt for travel expense on 2025-03-05, $20.00')
    for (let i = 0; i < 10; i++) key(i % 2 ? '=' : '+')
    await nextTick()
    expect(zoomText()).toBe('300%')
    for (let i = 0; i < 12; i++) key('-')
    await nextTick()
    expect(zoomText()).toBe('50%')

    await wrapper.setProps({ show: false })
    await wrapper.setProps({ show: true })
    await settle()
    expect(zoomText()).toBe('100%')
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    expect(wrapper.emitted('close')).toHaveLength(1)
    // A click on the receipt keeps it; one beside it, in its area, closes as one on the backdrop does.
    document.querySelector('img').click()
    expect(wrapper.emitted('close')).toHaveLength(1)
    document.querySelector('[data-testid="receipt-area"]').click()
    expect(wrapper.emitted('close')).toHaveLength(2)
  })

  it('names a PDF receipt by its file name instead of drawing it', async () => {
    wrapper = mountInFrame(ReceiptLightbox, { props: { show: true, imageUrl: 'receipt://localhost/r/hotel%20bill.pdf' }, attachTo: document.body })
    await settle()
    expect(document.querySelector('img')).toBeNull()
    expect(document.querySelector('[data-testid="receipt-file-name"]').textContent).toBe('hotel bill.pdf')
  })
})
