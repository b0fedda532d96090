// The texts of the Invoices screen's list: the status filters with their
// counts, the status badges and the recurring schedules' rows.

export const STATUS_FILTERS = [
  { label: 'All', value: 'all' },
  { label: 'Draft', value: 'draft' },
  { label: 'Sent', value: 'sent' },
  { label: 'Partial', value: 'partial' },
  { label: 'Paid', value: 'paid' },
  { label: 'Overdue', value: 'overdue' },
]

export const FREQUENCIES = [
  { label: 'Weekly', value: 'weekly' },
  { label: 'Biweekly', value: 'biweekly' },
  { label: 'Monthly', value: 'monthly' },
  { label: 'Quarterly', value: 'quarterly' },
  { label: 'Yearly', value: 'yearly' },
]

export const capitalised = (text) => (text ? String(text).charAt(0).toUpperCase() + String(text).slice(1) : '')

// The invoices a filter shows, in list order.
export const invoicesOfFilter = (invoices, filter) => (filter === 'all' ? invoices : invoices.filter((i) => i.status === filter))

// "{label} ({count})" for each filter.
export const filterLabels = (invoices) =>
  STATUS_FILTERS.map((f) => ({ ...f, text: `${f.label} (${invoicesOfFilter(invoices, f.value).length})` }))

const TINTS = {
  draft: 'bg-bg-elevated text-text-secondary',
  sent: 'bg-blue-500/15 text-blue-400',
  partial: 'bg-amber-500/15 text-amber-400',
  paid: 'bg-emerald-500/15 text-emerald-400',
  overdue: 'bg-red-500/15 text-red-400',
}
// The badge of a status: its text capitalised, tinted by status.
export const statusBadge = (status) => ({ text: capitalised(status), tint: TINTS[status] ?? TINTS.draft })

// Whether a schedule's dialog holds what a schedule needs: a client, a
// frequency and the next due date.
export const scheduleComplete = (form) => Boolean(form.client_id && form.recurrence_rule && form.next_due_date)

// A recurring schedule as sent from its dialog: its design and lines kept when
// edited, "clean" and no lines when new.
export function scheduleForSaving(form, edited) {
  return {
    id: edited?.id ?? 0,
    client_id: form.client_id,
    template_id: edited?.template_id ?? 'clean',
    line_items_json: edited?.line_items_json ?? '[]',
    tax_rate: Number(form.tax_rate) || 0,
    discount: Number(form.discount) || 0,
    notes: form.notes ?? '',
    recurrence_rule: form.recurrence_rule,
    next_due_date: form.next_due_date,
    enabled: form.enabled ? 1 : 0,
  }
}

const ROW_STEP = 20

// How many rows a long list draws so that they reach `ahead` below the bottom
// of its window, given the rows drawn (`drawn` of `total`), where the first of
// them and the room of the rest begin (`firstTop`, `restTop`) and where the
// window ends (`viewBottom`), all in one unit: at least `drawn`, at most
// `drawn + step` at once (a jump far down is drawn over several paints) and
// at most `total`, in whole steps of 20 rows.
export function rowsWanted({ drawn, total, firstTop, restTop, viewBottom, ahead, step }) {
  if (drawn >= total) return total
  const perRow = (restTop - firstTop) / drawn
  const short = viewBottom + ahead - restTop
  if (!(perRow > 0) || !(short > 0)) return drawn
  const more = Math.min(step, Math.ceil(Math.ceil(short / perRow) / ROW_STEP) * ROW_STEP)
  return Math.min(total, drawn + more)
}
