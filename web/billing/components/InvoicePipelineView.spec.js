// The pipeline board over the recorded bridge: a press that moves 5 pixels is
// a click that opens the invoice, one that moves 6 is a drag that changes its
// status, whose Undo writes the whole invoice back; a refused change shows no
// "Moved" toast; the document's listeners go with the board.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { settle } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { useInvoicesStore } from '../stores/invoices.js'
import InvoicePipelineView from './InvoicePipelineView.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const PARTIAL = {
  id: 7, client_id: 2, invoice_number: 'INV-7', date: '2025-03-04', due_date: '2025-04-03', subtotal: 120, tax_rate: 10,
  tax_amount: 12, discount: 5, total: 127, status: 'partial', notes: 'n', template_id: 'bold',
}

let wrapper
beforeEach(() => {
  fakeBridge.reset()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  wrapper?.unmount()
  vi.restoreAllMocks()
})

async function mountBoard(invoices) {
  fakeBridge.answers({ get_invoices: invoices, update_invoice_status: null, update_invoice: null })
  wrapper = mountInFrame(InvoicePipelineView, { attachTo: document.body })
  await useInvoicesStore().fetchInvoices()
  await nextTick()
}

const card = (id) => document.querySelector(`[data-invoice-id="${id}"]`)
const column = (key) => document.querySelector(`[data-column="${key}"]`)
const pointer = (target, type, x, y) =>
  target.dispatchEvent(new MouseEvent(type, { bubbles: true, button: 0, clientX: x, clientY: y }))

// Presses the card at (100, 100), moves by (dx, dy) over the element `under`
// and lets go there.
async function drag(id, dx, dy, under) {
  vi.spyOn(document, 'elementFromPoint').mockReturnValue(under)
  pointer(card(id), 'pointerdown', 100, 100)
  pointer(document, 'pointermove', 100 + dx, 100 + dy)
  await nextTick()
  pointer(document, 'pointerup', 100 + dx, 100 + dy)
  await settle()
}

const statusCalls = () => fakeBridge.argsOf('update_invoice_status')
const messages = () => useToastStore().toasts.map((t) => t.message)

describe('the pipeline board', () => {
  it('takes a 5-pixel move for a click that opens the invoice, and a 6-pixel one for a drag', async () => {
    await mountBoard([{ ...PARTIAL, id: 1, invoice_number: 'INV-1', status: 'draft' }])
    await drag(1, 3, 2, column('sent'))
    expect(wrapper.emitted('open')).toEqual([[1]])
    expect(statusCalls()).toEqual([])

    await drag(1, 3, 3, column('sent'))
    expect(wrapper.emitted('open')).toHaveLength(1)
    expect(statusCalls()).toEqual([{ id: 1, status: 'sent' }])
    expect(messages()).toEqual(['Moved INV-1 to Sent'])
    expect(column('sent').contains(card(1))).toBe(true)
  })

  it('shows the floating copy and "Drop here" only while dragging', async () => {
    await mountBoard([{ ...PARTIAL, id: 1, status: 'draft' }])
    vi.spyOn(document, 'elementFromPoint').mockReturnValue(column('paid'))
    pointer(card(1), 'pointerdown', 100, 100)
    pointer(document, 'pointermove', 110, 100)
    await nextTick()
    expect(document.querySelector('[data-testid="pipeline-drag-copy"]')?.textContent).toContain('INV-7')
    expect(column('paid').textContent).toContain('Drop here')
    expect(column('paid').classList.contains('outline-accent')).toBe(true)
    pointer(document, 'pointerup', 110, 100)
    await settle()
    expect(document.querySelector('[data-testid="pipeline-drag-copy"]')).toBeNull()
  })

  it('writes a partial invoice dropped on Draft back whole on Undo', async () => {
    await mountBoard([PARTIAL])
    expect(column('draft').contains(card(7))).toBe(true)
    await drag(7, 0, 40, column('draft').querySelector('header'))
    expect(statusCalls()).toEqual([{ id: 7, status: 'draft' }])

    const toast = useToastStore()
    const moved = toast.toasts.find((t) => t.message === 'Moved INV-7 to Draft')
    expect(moved.actionLabel).toBe('Undo')
    toast.undoToast(moved.id)
    await settle()
    expect(fakeBridge.argsOf('update_invoice')).toEqual([{ invoice: PARTIAL }])
    expect(useInvoicesStore().invoices[0].status).toBe('partial')
  })

  it.each([
    ['its own column', () => column('draft')],
    ['no column', () => document.body],
  ])('does nothing for a drop on %s', async (_, under) => {
    await mountBoard([{ ...PARTIAL, status: 'draft' }])
    await drag(7, 30, 30, under())
    expect(statusCalls()).toEqual([])
    expect(wrapper.emitted('open')).toBeUndefined()
    expect(messages()).toEqual([])
  })

  it('shows no "Moved" toast when the change is refused, and the card stays', async () => {
    await mountBoard([{ ...PARTIAL, status: 'sent' }])
    fakeBridge.fail('update_invoice_status', 'Invalid status')
    await drag(7, 30, 0, column('paid'))
    expect(messages()).toEqual(['Failed to update invoice status'])
    expect(column('sent').contains(card(7))).toBe(true)
  })

  it('opens a card on Enter, ignores other buttons and drops its document listeners when it goes', async () => {
    await mountBoard([{ ...PARTIAL, status: 'paid' }])
    card(7).dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    expect(wrapper.emitted('open')).toEqual([[7]])

    card(7).dispatchEvent(new MouseEvent('pointerdown', { bubbles: true, button: 2, clientX: 0, clientY: 0 }))
    pointer(document, 'pointerup', 0, 0)
    expect(wrapper.emitted('open')).toHaveLength(1)

    const removed = vi.spyOn(document, 'removeEventListener')
    pointer(card(7), 'pointerdown', 0, 0)
    wrapper.unmount()
    wrapper = null
    expect(removed.mock.calls.map(([type]) => type)).toEqual(expect.arrayContaining(['pointermove', 'pointerup']))
  })
})
