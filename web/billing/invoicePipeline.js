// The pipeline board's figures: its four status columns, the column of a
// status, the distance a press must travel to become a drag, where a drop
// leads and the columns' totals.
import { sumAmounts } from '../kit/format/index.js'

// The board's columns, left to right.
export const PIPELINE_COLUMNS = Object.freeze([
  Object.freeze({ key: 'draft', label: 'Draft' }),
  Object.freeze({ key: 'sent', label: 'Sent' }),
  Object.freeze({ key: 'overdue', label: 'Overdue' }),
  Object.freeze({ key: 'paid', label: 'Paid' }),
])

const KEYS = PIPELINE_COLUMNS.map((c) => c.key)

// The column of a status: its own, or Draft for any other ("partial" included).
export const columnOf = (status) => (KEYS.includes(status) ? status : 'draft')

export const columnLabel = (key) => PIPELINE_COLUMNS.find((c) => c.key === key)?.label ?? ''

// A press becomes a drag once the pointer has gone this far from where it was
// pressed, counted across plus down, in window pixels.
export const DRAG_THRESHOLD = 6

export const passedThreshold = (start, point) =>
  Math.abs(point.x - start.x) + Math.abs(point.y - start.y) >= DRAG_THRESHOLD

// The status a dropped invoice takes: the column's key when there is a column
// and it differs from the invoice's status, else none (null).
export const droppedStatus = (invoice, key) => (key && key !== invoice.status ? key : null)

// The sum of the invoices' totals as their cards show them, each in the
// currency's unit; a missing total counts as 0.
export const columnTotal = (invoices) => sumAmounts(invoices.map((i) => Number(i.total) || 0))
