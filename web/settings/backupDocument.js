// The backup document on the page: the export's file name and the time
// shown, the kinds of data a document holds as the restore wizard offers
// them, and what the wizard says of a file it could not read and of a restore.
import { localDate, storedInstant } from '../kit/dates.js'

const TYPE_LABELS = {
  clients: 'Clients',
  projects: 'Projects',
  tasks: 'Tasks',
  time_entries: 'Time Entries',
  tags: 'Tags',
  entry_tags: 'Entry Tags',
  invoices: 'Invoices',
  invoice_items: 'Invoice Items',
  invoice_payments: 'Invoice Payments',
  recurring_invoices: 'Recurring Invoices',
  expenses: 'Expenses',
  favorites: 'Favorites',
  recurring_entries: 'Recurring Entries',
  tracked_apps: 'Tracked Apps',
  timeline_events: 'Timeline Events',
  calendar_sources: 'Calendar Sources',
  calendar_events: 'Calendar Events',
  timesheet_locks: 'Timesheet Locks',
  timesheet_rows: 'Timesheet Rows',
  entry_templates: 'Entry Templates',
  settings: 'Settings',
}

// The export's suggested file name, dated with the local day.
export const exportFileName = (now) => `hourwick-export-${localDate(now)}.json`

// When the last export was made, in the web platform's own local date and
// time form; empty when the stored instant is missing or unreadable.
export function lastExportedText(stored) {
  const instant = stored ? storedInstant(stored) : null
  return instant ? instant.toLocaleString() : ''
}

// The kinds of data of a backup document as the restore wizard offers them:
// each `{ key, count }` (a key holding a non-empty array, in the file's
// order, and its row count) with its label.
export const backupDataTypes = (kinds) => kinds.map(({ key, count }) => ({ key, label: TYPE_LABELS[key] ?? key, count }))

// What a restore stored, from its counts, and the rows it left out for a
// value they lacked: "Imported 57 items; 2 rows left out: a required value was missing".
export function restoredText(counts) {
  const stored = `Imported ${counts?.stored ?? 0} items`
  const leftOut = counts?.left_out ?? 0
  if (!leftOut) return stored
  return `${stored}; ${leftOut} ${leftOut === 1 ? 'row' : 'rows'} left out: a required value was missing`
}

// What the wizard says of a chosen file it could not offer: the native side's
// reason as it stands, as for a document that is no backup ("This file is
// not a backup: …"): the reader's text for a file that is not JSON, the
// operating system's for a file it may not read. "Failed to parse JSON file"
// only when no reason came.
export const unreadBackupText = (message) => (typeof message === 'string' && message.trim()) || 'Failed to parse JSON file'
