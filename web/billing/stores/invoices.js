// The invoices of the page with their lines, statuses, designs and recurring
// schedules, and the overdue check of start-up.
import { defineStore } from 'pinia'
import { computed, ref, toRaw } from 'vue'
import { invoke } from '../../kit/bridge.js'
import { errorMessage, reportError, reportRefusal } from '../../kit/reportError.js'
import { localDate } from '../../kit/dates.js'
import { keepUnchanged } from '../../kit/records.js'
import { useToastStore } from '../../kit/stores/toast.js'
import { useSettingsStore } from '../../kit/stores/settings.js'
import { useDesktopStore } from '../../kit/stores/desktop.js'
import { toastPdfExported } from '../../kit/pdf/exported.js'
import { useClientsStore } from '../../clients/stores/clients.js'
import { DEFAULT_NUMBER_PATTERN } from '../invoiceForm.js'
import { FALLBACK_TEMPLATE } from '../invoiceDesigns.js'
import { invoiceMailto } from '../invoiceEmail.js'
import { columnOf, PIPELINE_COLUMNS } from '../invoicePipeline.js'

// The groups of the design catalogue, in display order.
export const templateCategories = [
  { value: 'essential', label: 'Professional Essentials' },
  { value: 'creative', label: 'Creative & Modern' },
  { value: 'warm', label: 'Warm & Distinctive' },
  { value: 'premium', label: 'Premium & Specialized' },
]

// An invoice as the Create form holds it: no client, the default number
// pattern, dated today (the local date), no due date, no tax, discount or notes.
export function newInvoice(values = {}, now = new Date()) {
  const invoice = {}
  if (values.id != null) invoice.id = values.id
  invoice.client_id = values.client_id ?? 0
  invoice.invoice_number = values.invoice_number ?? DEFAULT_NUMBER_PATTERN
  invoice.date = values.date ?? localDate(now)
  invoice.due_date = values.due_date ?? ''
  invoice.tax_rate = values.tax_rate ?? 0
  invoice.discount = values.discount ?? 0
  invoice.notes = values.notes ?? ''
  return invoice
}

// A line of the Create form: an empty description, one unit at no price.
export function newInvoiceItem(values = {}) {
  const item = { description: values.description ?? '', quantity: values.quantity ?? 1, unit_price: values.unit_price ?? 0 }
  if (values.time_entry_id != null) item.time_entry_id = values.time_entry_id
  if (values.expense_id != null) item.expense_id = values.expense_id
  return item
}

// A recurring schedule as its dialog holds it.
export function newRecurringInvoice(values = {}) {
  const schedule = {}
  if (values.id != null) schedule.id = values.id
  schedule.client_id = values.client_id ?? 0
  schedule.recurrence_rule = values.recurrence_rule ?? ''
  schedule.next_due_date = values.next_due_date ?? ''
  schedule.tax_rate = values.tax_rate ?? 0
  schedule.discount = values.discount ?? 0
  schedule.notes = values.notes ?? ''
  schedule.enabled = values.enabled == null ? true : Number(values.enabled) === 1
  return schedule
}

const PDF_FILTER = { name: 'PDF', extensions: ['pdf'] }

export const useInvoicesStore = defineStore('invoices', () => {
  const invoices = ref([])
  const loading = ref(false)
  // The design catalogue, kept for the life of the page.
  const templates = ref([])
  const templatesLoaded = ref(false)
  // The recurring schedules, as last read.
  const recurringInvoices = ref([])

  // How many listed invoices are overdue (the navigation rail's badge).
  const overdueCount = computed(() => invoices.value.filter((i) => i.status === 'overdue').length)

  // The listed invoices by status; any status but sent, overdue and paid counts as draft.
  const groupedByStatus = computed(() => {
    const groups = Object.fromEntries(PIPELINE_COLUMNS.map((c) => [c.key, []]))
    for (const invoice of invoices.value) groups[columnOf(invoice.status)].push(invoice)
    return groups
  })

  // Replaces the list with every invoice; resolves to true on success.
  async function fetchInvoices() {
    loading.value = true
    try {
      const result = await invoke('get_invoices')
      // Unchanged invoices stay the same objects: the list draws again only the changed ones.
      invoices.value = keepUnchanged(toRaw(invoices.value), Array.isArray(result) ? result : [])
      return true
    } catch (error) {
      reportError(error, 'Failed to fetch invoices', fetchInvoices)
      return false
    } finally {
      loading.value = false
    }
  }

  // Every stored invoice, kept nowhere. Rejects with the error text.
  async function storedInvoices() {
    const result = await invoke('get_invoices')
    return Array.isArray(result) ? result : []
  }

  // Marks sent invoices whose due date has passed as overdue; answers how many
  // changed, 0 when the check failed.
  async function checkOverdue(now = new Date()) {
    try {
      const count = await invoke('check_overdue_invoices', { today: localDate(now) })
      const changed = Number.isInteger(count) ? count : 0
      if (changed > 0) await fetchInvoices()
      return changed
    } catch (error) {
      console.error('Failed to check overdue invoices:', error)
      return 0
    }
  }

  const replaceListed = (id, change) => {
    const index = invoices.value.findIndex((i) => i.id === id)
    if (index >= 0) invoices.value[index] = change(invoices.value[index])
  }

  // Stores a new invoice and puts it first; answers its id, or null.
  async function createInvoice(invoice) {
    try {
      const id = Number(await invoke('create_invoice', { invoice }))
      invoices.value.unshift({ ...invoice, id })
      return id
    } catch (error) {
      reportRefusal(error, 'Failed to create invoice')
      return null
    }
  }

  async function updateInvoice(invoice) {
    try {
      await invoke('update_invoice', { invoice })
      replaceListed(invoice.id, () => ({ ...invoice }))
      return true
    } catch (error) {
      reportError(error, 'Failed to update invoice')
      return false
    }
  }

  async function updateInvoiceTemplate(id, templateId) {
    try {
      await invoke('update_invoice_template', { id, templateId })
      replaceListed(id, (i) => ({ ...i, template_id: templateId }))
      return true
    } catch (error) {
      reportError(error, 'Failed to update invoice template')
      return false
    }
  }

  async function deleteInvoice(id) {
    try {
      await invoke('delete_invoice', { id })
      invoices.value = invoices.value.filter((i) => i.id !== id)
      return true
    } catch (error) {
      reportError(error, 'Failed to delete invoice')
      return false
    }
  }

  async function getInvoiceItems(invoiceId) {
    try {
      const result = await invoke('get_invoice_items', { invoiceId })
      return Array.isArray(result) ? result : []
    } catch (error) {
      reportError(error, 'Failed to fetch invoice items')
      return []
    }
  }

  async function createInvoiceItem(item) {
    try {
      return Number(await invoke('create_invoice_item', { item }))
    } catch (error) {
      reportError(error, 'Failed to create invoice item')
      return null
    }
  }

  // Stores an invoice's lines in one batch; a failure is reported and passed on.
  async function saveInvoiceItems(invoiceId, lines) {
    const items = lines.map((l) => ({
      description: l.description,
      quantity: l.quantity,
      unit_price: l.unit_price,
      time_entry_id: l.time_entry_id || null,
    }))
    try {
      await invoke('save_invoice_items_batch', { invoiceId, items })
    } catch (error) {
      reportError(error, 'Failed to save invoice items')
      throw error
    }
  }

  async function updateStatus(id, status) {
    try {
      await invoke('update_invoice_status', { id, status })
      replaceListed(id, (i) => ({ ...i, status }))
      return true
    } catch (error) {
      reportError(error, 'Failed to update invoice status')
      return false
    }
  }

  // ---- The design catalogue ----

  // The catalogue, read once it answered a non-empty list.
  async function loadInvoiceTemplates() {
    if (templatesLoaded.value && templates.value.length) return templates.value
    try {
      const result = await invoke('get_invoice_templates')
      templates.value = Array.isArray(result) ? result : []
      templatesLoaded.value = true
    } catch (error) {
      console.error('Failed to load invoice templates:', errorMessage(error))
    }
    return templates.value
  }

  // The design with an id; a missing one falls back to "clean", listed or built in.
  function findInvoiceTemplate(id) {
    return (
      templates.value.find((t) => t.id === id) ?? templates.value.find((t) => t.id === 'clean') ?? FALLBACK_TEMPLATE
    )
  }

  const templatesInCategory = (category) => templates.value.filter((t) => t.category === category)

  // ---- Recurring schedules ----

  // Reads the schedules; a failure empties the list and is logged.
  async function fetchRecurringInvoices() {
    try {
      const result = await invoke('get_recurring_invoices')
      recurringInvoices.value = Array.isArray(result) ? result : []
      return true
    } catch (error) {
      console.error('Failed to load recurring invoices:', errorMessage(error))
      recurringInvoices.value = []
      return false
    }
  }

  // Stores a schedule (a new one has no id) and reads the list again; answers
  // true once stored, false after reporting the failure.
  async function saveRecurringInvoice(invoice) {
    const toast = useToastStore()
    const updating = Boolean(invoice.id)
    try {
      await invoke(updating ? 'update_recurring_invoice' : 'create_recurring_invoice', { invoice })
    } catch (error) {
      console.error('Failed to save recurring invoice:', errorMessage(error))
      toast.error('Failed to save recurring invoice')
      return false
    }
    await fetchRecurringInvoices()
    toast.success(updating ? 'Recurring invoice updated' : 'Recurring invoice created')
    return true
  }

  async function deleteRecurringInvoice(id) {
    const toast = useToastStore()
    try {
      await invoke('delete_recurring_invoice', { id })
    } catch (error) {
      console.error('Failed to delete recurring invoice:', errorMessage(error))
      toast.error('Failed to delete recurring invoice')
      return false
    }
    await fetchRecurringInvoices()
    toast.success('Recurring invoice deleted')
    return true
  }

  // Makes the invoices of the schedules due by today and lists them with a
  // toast of their count; answers the new ids. A refusal names the schedules
  // that could make no invoice (the others were made): the list is read again
  // and the refusal shown.
  async function generateRecurringInvoices(now = new Date()) {
    const toast = useToastStore()
    let created
    try {
      created = await invoke('check_recurring_invoices', { today: localDate(now) })
    } catch (error) {
      await fetchInvoices()
      toast.error(errorMessage(error))
      return []
    }
    created = Array.isArray(created) ? created : []
    if (created.length) {
      await fetchInvoices()
      toast.info(`${created.length} recurring invoice(s) created`)
    }
    return created
  }

  // ---- The PDF, the e-mail and the payments ----

  const clientOf = (invoice) => useClientsStore().clients.find((c) => c.id === invoice?.client_id)

  // The business details of the settings, each the empty text when unset.
  function businessDetails() {
    const s = useSettingsStore().settings
    return {
      name: s.business_name || '',
      address: s.business_address || '',
      email: s.business_email || '',
      phone: s.business_phone || '',
      logo: s.business_logo || '',
    }
  }

  // Writes the invoice as a PDF in a design (a missing one draws "clean") to a
  // file the user chooses; answers true once written, false when refused,
  // cancelled or failed.
  async function exportInvoicePdf(invoice, designId) {
    const toast = useToastStore()
    const client = clientOf(invoice)
    if (!client) {
      toast.error('Client not found for invoice')
      return false
    }
    try {
      const result = invoice.id != null ? await invoke('get_invoice_items', { invoiceId: invoice.id }) : []
      await loadInvoiceTemplates()
      const { generateInvoicePdf } = await import('../pdf/invoicePdf.js')
      const design = findInvoiceTemplate(designId)
      const items = Array.isArray(result) ? result : []
      const doc = await generateInvoicePdf(invoice, client, items, design, businessDetails())
      // The document's bytes cross as base64 text: a list of a few hundred
      // thousand numbers would take longer to write and read than the drawing.
      const saved = await useDesktopStore().saveToChosenFile({
        defaultPath: `${invoice.invoice_number}.pdf`,
        filter: PDF_FILTER,
        write: (path) => invoke('save_base64_file', { path, data: btoa(doc.output()) }),
      })
      if (saved) await toastPdfExported(toast, doc, 'PDF exported', 'PDF exported successfully')
      return saved
    } catch (error) {
      console.error('Failed to export PDF:', errorMessage(error))
      toast.error('Failed to export PDF')
      return false
    }
  }

  // Opens the desktop's mail program on a draft to the invoice's client.
  async function emailInvoice(invoice) {
    const toast = useToastStore()
    const client = clientOf(invoice)
    if (!client) {
      toast.error('Client not found for invoice')
      return false
    }
    if (!String(client.email ?? '').trim()) {
      toast.info('No email address set for this client - add one in the Clients page')
      return false
    }
    try {
      await useDesktopStore().openLink(invoiceMailto(invoice, client, useSettingsStore().settings.business_name))
    } catch (error) {
      console.error('Failed to open the mail client:', errorMessage(error))
      toast.error('Failed to open the mail client')
      return false
    }
    toast.info('Mail client opened - export the PDF and attach it to the email')
    return true
  }

  // The payments of an invoice; an empty list when they cannot be read.
  async function fetchPayments(invoiceId) {
    try {
      const result = await invoke('get_invoice_payments', { invoiceId })
      return Array.isArray(result) ? result : []
    } catch (error) {
      console.error('Failed to fetch payments:', errorMessage(error))
      return []
    }
  }

  // Runs a payment change, then reads the invoices again (their statuses
  // follow the payments); answers true on success.
  async function changePayments(call, done, failed) {
    const toast = useToastStore()
    try {
      await call()
    } catch (error) {
      console.error(`${failed}:`, errorMessage(error))
      toast.error(failed)
      return false
    }
    await fetchInvoices()
    toast.success(done)
    return true
  }

  const addPayment = ({ invoice_id, amount, date, method, notes }) =>
    changePayments(
      () => invoke('add_invoice_payment', { payment: { id: 0, invoice_id, amount, date, method: method || '', notes: notes || '' } }),
      'Payment recorded',
      'Failed to record payment',
    )

  const deletePayment = (id, invoiceId) =>
    changePayments(() => invoke('delete_invoice_payment', { id, invoiceId }), 'Payment deleted', 'Failed to delete payment')

  return {
    invoices,
    loading,
    overdueCount,
    groupedByStatus,
    templates,
    fetchInvoices,
    storedInvoices,
    checkOverdue,
    createInvoice,
    updateInvoice,
    updateInvoiceTemplate,
    deleteInvoice,
    getInvoiceItems,
    createInvoiceItem,
    saveInvoiceItems,
    updateStatus,
    loadInvoiceTemplates,
    findInvoiceTemplate,
    templatesInCategory,
    recurringInvoices,
    fetchRecurringInvoices,
    saveRecurringInvoice,
    deleteRecurringInvoice,
    generateRecurringInvoices,
    businessDetails,
    exportInvoicePdf,
    emailInvoice,
    fetchPayments,
    addPayment,
    deletePayment,
  }
})
