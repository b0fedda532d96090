// The expenses store: what each action sends and keeps, and what it answers
// and reports when its command fails.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, inTimeZone } from '@/kit/testing/frame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { expenseCategories, newExpense, useExpensesStore } from './expenses.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const TAXI = { id: 1, project_id: 5, client_id: 2, category: 'travel', description: 'Taxi', amount: 20, date: '2025-03-02', receipt_path: null, invoiced: 0 }
const PENS = { id: 2, project_id: 5, client_id: 2, category: 'office', description: null, amount: 4.5, date: '2025-03-01', receipt_path: null, invoiced: 0 }

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

describe('the expenses store', () => {
  it('sends unset filters as null and replaces the list', async () => {
    const store = useExpensesStore()
    fakeBridge.answer('get_expenses', [TAXI])
    await expect(store.fetchExpenses(0, '', undefined)).resolves.toBe(true)
    await store.fetchExpenses(5, '2025-03-01', '2025-03-31')
    expect(fakeBridge.argsOf('get_expenses')).toEqual([
      { projectId: null, startDate: null, endDate: null },
      { projectId: 5, startDate: '2025-03-01', endDate: '2025-03-31' },
    ])
    expect(store.expenses).toEqual([TAXI])
    expect(store.loading).toBe(false)
  })

  it('puts a created expense first, replaces an updated one, drops a deleted one and marks billed ones', async () => {
    const store = useExpensesStore()
    store.expenses = [{ ...TAXI }, { ...PENS }]
    fakeBridge.answers({ create_expense: 9, update_expense: null, delete_expense: null, mark_expenses_invoiced: null })

    const { id: _, ...fresh } = PENS
    await expect(store.createExpense({ ...fresh, description: 'Ink' })).resolves.toBe(9)
    expect(await store.updateExpense({ ...TAXI, amount: 25 })).toBe(true)
    expect(await store.markInvoiced([9, 1, 77], 3)).toBe(true)
    expect(await store.deleteExpense(2)).toBe(true)

    expect(store.expenses.map((e) => [e.id, e.amount, e.invoiced])).toEqual([
      [9, 4.5, 1],
      [1, 25, 1],
    ])
    expect(fakeBridge.argsOf('mark_expenses_invoiced')).toEqual([{ ids: [9, 1, 77], invoiceId: 3 }])
  })

  it('reads uninvoiced expenses without keeping them', async () => {
    const store = useExpensesStore()
    fakeBridge.answer('get_uninvoiced_expenses', [PENS])
    await expect(store.fetchUninvoiced(undefined, 2)).resolves.toEqual([PENS])
    expect(fakeBridge.argsOf('get_uninvoiced_expenses')).toEqual([{ projectId: null, clientId: 2 }])
    expect(store.expenses).toEqual([])
  })

  // [action, command, toast, fallback, arguments]
  const FAILURES = [
    ['fetchExpenses', 'get_expenses', 'Failed to fetch expenses', false, []],
    ['createExpense', 'create_expense', 'Failed to create expense', null, [{ ...PENS, id: undefined }]],
    ['updateExpense', 'update_expense', 'Failed to update expense', false, [{ ...TAXI, amount: 1 }]],
    ['deleteExpense', 'delete_expense', 'Failed to delete expense', false, [1]],
    ['fetchUninvoiced', 'get_uninvoiced_expenses', 'Failed to fetch uninvoiced expenses', [], [5]],
    ['markInvoiced', 'mark_expenses_invoiced', 'Failed to mark expenses as invoiced', false, [[1]]],
  ]
  it.each(FAILURES)('%s: a failed %s shows "%s", answers %o and keeps the list', async (action, command, text, fallback, args) => {
    const store = useExpensesStore()
    store.expenses = [{ ...TAXI }]
    fakeBridge.fail(command, 'FOREIGN KEY constraint failed')
    await expect(store[action](...args)).resolves.toEqual(fallback)
    expect(store.expenses).toEqual([TAXI])
    expect(useToastStore().toasts.map((t) => t.message)).toEqual([text])
  })

  it('offers a retry of a load that failed for a passing reason, with the same filters', async () => {
    const store = useExpensesStore()
    fakeBridge.fail('get_expenses', 'database is locked')
    await store.fetchExpenses(5, '2025-03-01', '2025-03-31')
    fakeBridge.answer('get_expenses', [TAXI])
    await useToastStore().toasts[0].onUndo()
    expect(fakeBridge.argsOf('get_expenses')).toEqual([
      { projectId: 5, startDate: '2025-03-01', endDate: '2025-03-31' },
      { projectId: 5, startDate: '2025-03-01', endDate: '2025-03-31' },
    ])
    expect(store.expenses).toEqual([TAXI])
  })
})

describe('newExpense', () => {
  it('dates a new expense on the local day: 23:30 in Los Angeles is still that day there', async () => {
    await inTimeZone('America/Los_Angeles', () => {
      const now = new Date('2025-03-02T07:30:00Z') // 1 March, 23:30 local
      expect(newExpense({}, now)).toEqual({ project_id: 0, category: '', description: '', amount: 0, date: '2025-03-01', receipt_path: '' })
    })
  })

  it('copies an expense for editing with an absent description or receipt as empty, keeping invoiced', () => {
    expect(newExpense({ ...PENS, invoiced: 1 })).toMatchObject({ id: 2, description: '', receipt_path: '', invoiced: 1, date: '2025-03-01' })
  })

  it('lists the nine categories', () => {
    expect(expenseCategories.map((c) => c.value)).toEqual([
      'materials', 'software', 'travel', 'meals', 'equipment', 'subcontractor', 'communication', 'office', 'other',
    ])
  })
})
