// The invoice being written in the Create view: its fields and lines, the
// tracked-hours preview and import, the expense import (each expense tied to
// its line) and the create itself. It lives as long as the Invoices screen,
// so the Create view keeps what was typed across a visit to another view.
import { computed, reactive, ref, watch } from 'vue'
import { localDate } from '../kit/dates.js'
import { errorMessage } from '../kit/reportError.js'
import { formatCurrency, formatNumber } from '../kit/format/index.js'
import { useToastStore } from '../kit/stores/toast.js'
import { useProjectsStore } from '../clients/stores/projects.js'
import { useEntriesStore } from '../tracking/stores/entries.js'
import { useExpensesStore } from './stores/expenses.js'
import { newInvoice, newInvoiceItem, useInvoicesStore } from './stores/invoices.js'
import {
  billedExpenseIds,
  expenseLines,
  invoiceNumberKey,
  invoiceTotals,
  lineAmount,
  resolveInvoiceNumber,
  trackedHours,
  trackedHoursLine,
} from './invoiceForm.js'

// From the first of the month to today, in local days.
const monthSoFar = (now) => ({ from: localDate(new Date(now.getFullYear(), now.getMonth(), 1)), to: localDate(now) })

// Whether a line was imported for `client`: an expense line, or the hours of
// a project, imported while that client was chosen.
const importedFor = (line, client) => line.expense_id != null || (Boolean(client) && line.imported_for === client)

export function useInvoiceDraft() {
  const invoices = useInvoicesStore()
  const expenses = useExpensesStore()
  const entries = useEntriesStore()
  const projects = useProjectsStore()
  const toast = useToastStore()

  const form = reactive(newInvoice())
  const lines = ref([])
  const hours = reactive({ projectId: 0, ...monthSoFar(new Date()), preview: null })

  // The number as it is compared and stored: without the blanks around it.
  const resolvedNumber = computed(() => resolveInvoiceNumber(invoiceNumberKey(form.invoice_number), invoices.invoices, new Date()))
  const totals = computed(() => invoiceTotals(lines.value, form.tax_rate, form.discount))

  // An invoice bills only its own client: every line imported for the client
  // chosen before (its expenses, its projects' hours) goes when another one is chosen.
  watch(
    () => form.client_id,
    (client, previous) => {
      const kept = lines.value.filter((l) => !importedFor(l, previous))
      const dropped = lines.value.length - kept.length
      if (!dropped) return
      lines.value = kept
      toast.info(`Removed ${dropped} line(s) imported for the previous client`)
    },
  )

  const addRow = () => lines.value.push(newInvoiceItem())
  // Removing a line forgets the expense tied to it.
  const removeLine = (index) => lines.value.splice(index, 1)

  // The billable entries of the chosen project in the range, at its rate.
  async function countHours() {
    const project = projects.projectById(hours.projectId)
    return { project, ...trackedHours(await entries.billableTime(hours.projectId, hours.from, hours.to), project) }
  }

  async function previewHours() {
    if (!hours.projectId) {
      hours.preview = null
      return
    }
    try {
      const { count, hours: total, amount } = await countHours()
      hours.preview = `${count} entries, ${formatNumber(total, 1)} hours, ${formatCurrency(amount)}`
    } catch (error) {
      console.error('Failed to preview import:', errorMessage(error))
      hours.preview = null
    }
  }

  // One line with the project's billable hours of the range; the choice of
  // project is undone afterwards in every case.
  async function importHours() {
    try {
      if (!projects.projectById(hours.projectId)) return
      const { project, hours: total } = await countHours()
      const line = trackedHoursLine(project, total)
      if (line) lines.value.push({ ...newInvoiceItem(line), imported_for: form.client_id })
      else toast.info('No time entries found for this project in the selected date range')
    } catch (error) {
      console.error('Failed to import entries:', errorMessage(error))
    } finally {
      hours.projectId = 0
      hours.preview = null
    }
  }

  // The client's uninvoiced expenses as lines; one whose line is on the form is skipped.
  async function importExpenses() {
    try {
      const found = await expenses.fetchUninvoiced(null, form.client_id)
      if (!found.length) {
        toast.info('No uninvoiced expenses found for this client')
        return
      }
      lines.value.push(...expenseLines(found, lines.value).map(newInvoiceItem))
      toast.success(`Imported ${found.length} expense(s)`)
    } catch (error) {
      console.error('Failed to import expenses:', errorMessage(error))
      toast.error('Failed to import expenses')
    }
  }

  function reset() {
    Object.assign(form, newInvoice())
    lines.value = []
  }

  // Stores the invoice with its lines; the expenses of the lines are marked
  // invoiced once the lines were saved. Answers the stored invoice with its
  // items, or null when nothing was stored.
  async function create() {
    if (!form.client_id) {
      toast.info('Please select a client')
      return null
    }
    const number = resolvedNumber.value
    if (invoices.invoices.some((i) => invoiceNumberKey(i.invoice_number) === number)) {
      toast.error(`Invoice number ${number} is already in use`)
      return null
    }
    const { subtotal, tax, discount, total } = totals.value
    const invoice = {
      client_id: form.client_id,
      invoice_number: number,
      date: form.date,
      ...(form.due_date ? { due_date: form.due_date } : {}),
      subtotal,
      tax_rate: Number(form.tax_rate) || 0,
      tax_amount: tax,
      discount,
      total,
      ...(form.notes ? { notes: form.notes } : {}),
      status: 'draft',
    }
    const id = await invoices.createInvoice(invoice)
    if (id == null) {
      toast.error('Failed to create invoice')
      return null
    }
    const saved = [...lines.value]
    let linesSaved = true
    if (saved.length) {
      try {
        await invoices.saveInvoiceItems(id, saved)
      } catch (error) {
        linesSaved = false
        console.error('Failed to save line items:', errorMessage(error))
        toast.error('Invoice created but line items failed to save')
      }
    }
    const billed = linesSaved ? billedExpenseIds(saved) : []
    if (billed.length) {
      try {
        await expenses.markInvoiced(billed, id)
      } catch (error) {
        console.error('Failed to mark expenses as invoiced:', errorMessage(error))
      }
    }
    const items = saved.map((l) => ({
      invoice_id: id,
      description: l.description,
      quantity: l.quantity,
      rate: l.unit_price,
      amount: lineAmount(l),
    }))
    reset()
    return { invoice: { ...invoice, id }, items }
  }

  return reactive({ form, lines, hours, resolvedNumber, totals, addRow, removeLine, previewHours, importHours, importExpenses, create })
}
