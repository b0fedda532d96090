// What the Expenses tab shows and sends: the page's narrowing of the loaded
// expenses, the texts of a row, the receipt's file name and address, the
// viewer's zoom steps and the expense as saved.

// The expenses of the loaded list that the filters admit (project, category,
// dates compared as texts, each when set), newest first. A single date, which
// the command ignores, still narrows the table.
export function shownExpenses(expenses, { projectId = null, category = null, start = '', end = '' } = {}) {
  return expenses
    .filter(
      (e) =>
        (projectId == null || e.project_id === projectId) &&
        (!category || e.category === category) &&
        (!start || e.date >= start) &&
        (!end || e.date <= end),
    )
    .sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0))
}

// The stored category with its first letter in capitals.
export const categoryText = (category) => (category ? category.charAt(0).toUpperCase() + category.slice(1) : '')

// Whether a receipt is a PDF document, which the viewer names instead of drawing.
export const isPdfReceipt = (path) => /\.pdf$/i.test(String(path ?? ''))

// The address under which the main window is served a stored receipt:
// receipt://localhost followed by the path, each of its parts encoded.
export function receiptUrl(path) {
  const text = String(path ?? '')
  const absolute = text.startsWith('/') ? text : `/${text}`
  return `receipt://localhost${absolute.split('/').map(encodeURIComponent).join('/')}`
}

// The receipt viewer's zoom, in per cent.
export const ZOOM = { start: 100, step: 25, min: 50, max: 300 }
export const zoomedIn = (zoom) => Math.min(ZOOM.max, zoom + ZOOM.step)
export const zoomedOut = (zoom) => Math.max(ZOOM.min, zoom - ZOOM.step)

// The expense as sent from the form: `client_id` from its project (left out
// when the project is not known), an empty description or receipt left out;
// a new one uninvoiced, an edited one with `invoiced` as it was.
export function expenseForSaving(form, project) {
  const expense = {}
  if (form.id != null) expense.id = form.id
  expense.project_id = form.project_id
  if (project) expense.client_id = project.client_id ?? null
  expense.category = form.category
  if (form.description) expense.description = form.description
  expense.amount = Number(form.amount) || 0
  expense.date = form.date
  if (form.receipt_path) expense.receipt_path = form.receipt_path
  expense.invoiced = form.id != null ? form.invoiced : 0
  return expense
}

// Whether the form holds what an expense needs: a project, a category and a date.
export const expenseComplete = (form) => Boolean(form.project_id && form.category && form.date)
