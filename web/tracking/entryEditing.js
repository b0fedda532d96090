// Pure helpers of the Entries screen's editing: the split of an entry, the
// entry dialog's form and the entry it saves, the template made from it, the
// copies of yesterday and of last week, and the bulk-add rows. They call no
// store; "now" is always an argument, and every day is a local calendar day.
import { localDate, localDateOffset, parseDate, storedInstant, timeAfter, timeInFormOf } from '../kit/dates.js'
import { formatHoursMinutesBrief } from '../kit/format/durations.js'
import { localMonday } from './entryList.js'
import { newTimeEntry } from './stores/entries.js'

const MINUTE = 60

// The split slider of an entry of `duration` seconds: whole minutes from one
// minute to one minute before the end, starting at the half (rounded down to
// whole minutes).
export function splitRange(duration) {
  return { min: MINUTE, max: duration - MINUTE, step: MINUTE, start: Math.floor(duration / 2 / MINUTE) * MINUTE }
}

// The two entries of a split at `split` seconds: the first is the entry
// shortened (everything else kept), the second takes the rest up to the
// entry's former end, with its own description. The split point is written in
// the entry's own form, as the first's end and the second's start.
export function splitParts(entry, split, descriptionB) {
  const first = { ...entry, duration: split, end_time: timeAfter(entry.start_time, split) }
  const second = copyOfEntry(entry, first.end_time, {
    description: descriptionB ? descriptionB : null,
    end: entry.end_time ?? timeAfter(entry.start_time, entry.duration),
    duration: entry.duration - split,
  })
  return { first, second }
}

// A local instant on a local date (YYYY-MM-DD) at an hour and minute, seconds 0.
export function localInstant(dateText, hour, minute) {
  const date = parseDate(dateText)
  if (!date) return null
  return new Date(date.year, date.month - 1, date.day, Number(hour) || 0, Number(minute) || 0, 0, 0)
}

// The entry dialog's form for a stored entry and its tag ids. `stored` keeps
// the entry's times as they are and the date, hour and minute first shown.
export function formOfEntry(entry, tagIds = []) {
  const start = storedInstant(entry.start_time) ?? new Date(NaN)
  const shown = { date: localDate(start), hour: start.getHours(), minute: start.getMinutes() }
  return {
    id: entry.id,
    project_id: entry.project_id,
    task_id: entry.task_id ?? null,
    description: entry.description ?? '',
    duration: entry.duration,
    billable: entry.billable ?? 1,
    ...shown,
    tagIds: [...tagIds],
    stored: { start_time: entry.start_time, end_time: entry.end_time ?? null, duration: entry.duration, ...shown },
  }
}

// The entry dialog's form for a new entry from a template, at `now`.
export function formOfTemplate(template, now) {
  return {
    id: null,
    project_id: template.project_id,
    task_id: null,
    description: template.description ?? '',
    duration: template.duration ?? 0,
    billable: template.billable ?? 1,
    date: localDate(now),
    hour: now.getHours(),
    minute: now.getMinutes(),
    tagIds: [],
  }
}

// The instant of a start typed as a local date, hour and minute (seconds 0).
// In an hour the clocks repeat the typed time names two instants: the one at
// the UTC offset of the entry's stored start is taken where that offset names
// the typed time (the second 01:40 of a night the clocks go back, moved to
// 01:41, stays in the second 01:00 hour); otherwise the platform's reading.
function typedStart(form) {
  const typed = localInstant(form.date, form.hour, form.minute)
  const stored = form.stored ? storedInstant(form.stored.start_time) : null
  if (!typed || !stored) return typed
  const offset = stored.getTimezoneOffset()
  const at = new Date(typed.getTime() + (offset - typed.getTimezoneOffset()) * 60000)
  const names = at.getTimezoneOffset() === offset && localDate(at) === form.date &&
    at.getHours() === Number(form.hour) && at.getMinutes() === Number(form.minute)
  return names ? at : typed
}

// The entry the form saves; an empty description left out. A new entry has
// no task; an edit keeps its own. Where the date, hour and minute are as the
// form first showed them, the stored start stays as it is (its seconds, its
// form, the instant it names in an hour the clocks repeat), and so does the
// stored end while the duration is unchanged; otherwise the start is the
// local date, hour and minute (seconds 0) as ISO UTC (in a repeated hour at
// the stored start's offset where it can be), and the end start plus duration
// in the start's form.
export function entryOfForm(form) {
  const stored = form.stored
  const startKept =
    stored != null && form.date === stored.date && form.hour === stored.hour && form.minute === stored.minute
  const endKept = startKept && form.duration === stored.duration && stored.end_time != null
  return newTimeEntry({
    id: form.id,
    project_id: form.project_id,
    task_id: form.id != null ? (form.task_id ?? null) : undefined,
    description: form.description || undefined,
    start: startKept ? stored.start_time : typedStart(form),
    end: endKept ? stored.end_time : undefined,
    duration: form.duration,
    billable: form.billable,
  })
}

// The template "Save as Template" stores from the form: named after the
// description, or "Template " and today's local date without one.
export function templateOfForm(form, now) {
  return {
    name: form.description || `Template ${localDate(now)}`,
    project_id: form.project_id,
    task_id: null,
    description: form.description || null,
    duration: form.duration ?? 0,
    billable: form.billable ?? 1,
  }
}


// The same in the template picker, where a template without a duration shows none.
export const pickerDurationText = (seconds) => (Number(seconds) ? formatHoursMinutesBrief(seconds) : '')

// ---- Copies ----

// The local day before today, as the range "Copy Yesterday" reads.
export function yesterdayRange(now) {
  const day = localDateOffset(now, -1)
  return { start: day, end: day }
}

// Last week's local Monday to its Sunday, as the range "Copy Last Week" reads.
export function lastWeekRange(now) {
  const monday = localMonday(now)
  const [y, m, d] = monday.split('-').map(Number)
  return { start: localDate(new Date(y, m - 1, d - 7)), end: localDate(new Date(y, m - 1, d - 1)) }
}

// A copy of an entry (its project, task, description and billable flag) that
// starts at `start` (an instant, or a stored time text), with the entry's
// duration; `changes` replace fields of the copy (the description, the end,
// the duration).
export function copyOfEntry(entry, start, changes = {}) {
  return newTimeEntry({
    project_id: entry.project_id,
    task_id: entry.task_id ?? null,
    description: entry.description ?? null,
    start,
    duration: entry.duration,
    billable: entry.billable ?? null,
    ...changes,
  })
}

// A copy of an entry starting at the instant `at` gives for its start's
// local clock time, written in the form of the entry's start.
function copyAt(entry, at) {
  const from = storedInstant(entry.start_time) ?? new Date(NaN)
  return copyOfEntry(entry, timeInFormOf(entry.start_time, at(from)))
}

// The copies of yesterday's entries on today's local date, same local clock
// time (whole minutes).
export const copiesForToday = (entries, now) =>
  entries.map((entry) =>
    copyAt(entry, (from) => new Date(now.getFullYear(), now.getMonth(), now.getDate(), from.getHours(), from.getMinutes())),
  )

// The copies of last week's entries seven local days later, same local clock
// time (whole minutes).
export const copiesForNextWeek = (entries) =>
  entries.map((entry) =>
    copyAt(entry, (from) => new Date(from.getFullYear(), from.getMonth(), from.getDate() + 7, from.getHours(), from.getMinutes())),
  )

// ---- Bulk add ----

// A new bulk-add row on today's local date.
export const newBulkRow = (now) => ({ date: localDate(now), project_id: 0, description: '', hours: 0 })

// A row creates an entry when it has a project and hours above 0.
export const isValidBulkRow = (row) => Number(row.project_id) > 0 && Number(row.hours) > 0 && parseDate(row.date) !== null

// Why a row that holds something typed (a project, a description or hours)
// creates no entry; '' for a row that creates one and for an untouched row,
// which may go without a word.
export function bulkRowProblem(row) {
  if (isValidBulkRow(row)) return ''
  const typed = Number(row.project_id) > 0 || String(row.description ?? '').trim() !== '' || Number(row.hours) > 0
  if (!typed) return ''
  if (!(Number(row.project_id) > 0)) return 'Choose a project for this row'
  if (!(Number(row.hours) > 0)) return 'Enter the hours of this row'
  return 'Choose the date of this row'
}

// The count of valid rows and the sum of their hours.
export function bulkSummary(rows) {
  const valid = rows.filter(isValidBulkRow)
  return { count: valid.length, hours: valid.reduce((sum, row) => sum + Number(row.hours), 0) }
}

// The entry a valid row creates: from 09:00 local on its date, billable.
export function entryOfBulkRow(row) {
  return newTimeEntry({
    project_id: Number(row.project_id),
    description: row.description || undefined,
    start: localInstant(row.date, 9, 0),
    duration: Math.round(Number(row.hours) * 3600),
    billable: 1,
  })
}
