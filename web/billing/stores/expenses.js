// The expenses of the page (the Entries screen's Expenses tab, the Invoices and
// Reports screens), the expense commands behind them and the categories.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invoke } from '../../kit/bridge.js'
import { reportError } from '../../kit/reportError.js'
import { localDate } from '../../kit/dates.js'

// The categories an expense is filed under: the value is stored, the label shown.
export const expenseCategories = [
  { label: 'Materials', value: 'materials' },
  { label: 'Software', value: 'software' },
  { label: 'Travel', value: 'travel' },
  { label: 'Meals', value: 'meals' },
  { label: 'Equipment', value: 'equipment' },
  { label: 'Subcontractor', value: 'subcontractor' },
  { label: 'Communication', value: 'communication' },
  { label: 'Office', value: 'office' },
  { label: 'Other', value: 'other' },
]

// An expense as the expense form holds it: no project or category, no
// description, amount 0, dated today (the local date) and no receipt, with
// `values` laid over them (an absent description or receipt as empty).
export function newExpense(values = {}, now = new Date()) {
  const expense = {}
  if (values.id != null) expense.id = values.id
  expense.project_id = values.project_id ?? 0
  expense.category = values.category ?? ''
  expense.description = values.description ?? ''
  expense.amount = values.amount ?? 0
  expense.date = values.date ?? localDate(now)
  expense.receipt_path = values.receipt_path ?? ''
  if (values.invoiced !== undefined) expense.invoiced = values.invoiced
  return expense
}

// A filter value as the commands take it: null when not given, empty or 0.
const given = (value) => (value === undefined || value === null || value === '' || value === 0 ? null : value)

export const useExpensesStore = defineStore('expenses', () => {
  const expenses = ref([])
  const loading = ref(false)

  // Replaces the list with the expenses of a project and a date range (the
  // command applies the dates only when both are given); true on success.
  async function fetchExpenses(projectId, startDate, endDate) {
    const args = { projectId: given(projectId), startDate: given(startDate), endDate: given(endDate) }
    const load = async () => {
      loading.value = true
      try {
        const result = await invoke('get_expenses', args)
        expenses.value = Array.isArray(result) ? result : []
        return true
      } catch (error) {
        reportError(error, 'Failed to fetch expenses', load)
        return false
      } finally {
        loading.value = false
      }
    }
    return load()
  }

  // Stores a new expense and puts it at the front of the list; answers its id, or null.
  async function createExpense(expense) {
    try {
      const id = Number(await invoke('create_expense', { expense }))
      expenses.value.unshift({ ...expense, id })
      return id
    } catch (error) {
      reportError(error, 'Failed to create expense')
      return null
    }
  }

  // Stores a changed expense and puts it in place of the listed one.
  async function updateExpense(expense) {
    try {
      await invoke('update_expense', { expense })
      const index = expenses.value.findIndex((e) => e.id === expense.id)
      if (index >= 0) expenses.value[index] = { ...expense }
      return true
    } catch (error) {
      reportError(error, 'Failed to update expense')
      return false
    }
  }

  async function deleteExpense(id) {
    try {
      await invoke('delete_expense', { id })
      expenses.value = expenses.value.filter((e) => e.id !== id)
      return true
    } catch (error) {
      reportError(error, 'Failed to delete expense')
      return false
    }
  }

  // The expenses not yet billed, of a project or else of the projects a client
  // owns (not kept here); [] when they could not be read.
  async function fetchUninvoiced(projectId, clientId) {
    try {
      const result = await invoke('get_uninvoiced_expenses', { projectId: given(projectId), clientId: given(clientId) })
      return Array.isArray(result) ? result : []
    } catch (error) {
      reportError(error, 'Failed to fetch uninvoiced expenses')
      return []
    }
  }

  // Marks expenses as billed, in the database and in the list; with
  // `invoiceId`, as billed on that invoice (its delete frees them again).
  async function markInvoiced(ids, invoiceId = null) {
    try {
      await invoke('mark_expenses_invoiced', invoiceId == null ? { ids } : { ids, invoiceId })
      const marked = new Set(ids)
      expenses.value = expenses.value.map((e) => (marked.has(e.id) ? { ...e, invoiced: 1 } : e))
      return true
    } catch (error) {
      reportError(error, 'Failed to mark expenses as invoiced')
      return false
    }
  }

  return {
    expenses,
    loading,
    fetchExpenses,
    createExpense,
    updateExpense,
    deleteExpense,
    fetchUninvoiced,
    markInvoiced,
  }
})
