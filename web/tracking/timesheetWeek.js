// The timesheet's week arithmetic and its cell texts. Dates are calendar dates
// written YYYY-MM-DD; arithmetic on them ignores time zones (a week is seven
// calendar days wherever the user is).
import { localDate, parseDate } from '../kit/dates.js'
import { parseTyped } from '../kit/numberInput.js'

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']
export const WEEKDAY_SHORT = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']
export const WEEKDAY_NAMES = ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday']

// Seconds a cell may hold: one whole day.
export const MAX_CELL_SECONDS = 86400

const pad = (n) => String(n).padStart(2, '0')

// The date `days` calendar days after a YYYY-MM-DD date (negative: before).
export function addDays(dateText, days) {
  const d = parseDate(dateText)
  const t = new Date(Date.UTC(d.year, d.month - 1, d.day + days))
  return `${t.getUTCFullYear()}-${pad(t.getUTCMonth() + 1)}-${pad(t.getUTCDate())}`
}

// The Monday of the week of a YYYY-MM-DD date (Sunday belongs to the week before it).
export function mondayOfDate(dateText) {
  const d = parseDate(dateText)
  const weekday = new Date(Date.UTC(d.year, d.month - 1, d.day)).getUTCDay() // 0 = Sunday
  return addDays(dateText, weekday === 0 ? -6 : 1 - weekday)
}

// The Monday of the local week of an instant.
export const mondayOf = (now) => mondayOfDate(localDate(now))

// The seven dates of a week, Monday first.
export const weekDates = (weekStart) => Array.from({ length: 7 }, (_, i) => addDays(weekStart, i))

// "Mar 4 - 10, 2024" within one month, "Feb 26 - Mar 3, 2024" across two.
export function weekTitle(weekStart) {
  const first = parseDate(weekStart)
  const last = parseDate(addDays(weekStart, 6))
  const end = first.month === last.month ? `${last.day}` : `${MONTHS[last.month - 1]} ${last.day}`
  return `${MONTHS[first.month - 1]} ${first.day} - ${end}, ${last.year}`
}

// "Tue 5": a day column's header.
export const dayHeader = (dateText, index) => `${WEEKDAY_SHORT[index]} ${parseDate(dateText).day}`

// A cell's text: "-" for nothing, else hours and two-digit minutes ("1:05").
export function formatCell(seconds) {
  const s = Math.max(0, Math.round(Number(seconds) || 0))
  if (s === 0) return '-'
  return `${Math.floor(s / 3600)}:${pad(Math.floor((s % 3600) / 60))}`
}

// The editor's starting text: decimal hours with two decimals, empty for 0.
export const editorText = (seconds) => (seconds ? (seconds / 3600).toFixed(2) : '')

// What a cell's typed text stands for: `{ seconds }`, or `{ refused }` with
// 'unreadable' (not one number) or 'range' (a number the cell does not take).
// Empty is 0; "H:M" is hours and minutes (an empty part counts as 0; minutes
// 0 to 59); anything else is decimal hours from 0 to 24, read as a number
// field reads typed text under `locale` (so "3,25" is 3.25 where a comma is
// the decimal mark). At most one day in all.
export function readCellInput(text, locale = 'en-US') {
  const value = String(text ?? '').trim()
  if (value === '') return { seconds: 0 }
  const colon = value.indexOf(':')
  if (colon >= 0) {
    const hours = partNumber(value.slice(0, colon))
    const minutes = partNumber(value.slice(colon + 1))
    if (hours == null || minutes == null) return { refused: 'unreadable' }
    const seconds = hours * 3600 + minutes * 60
    if (hours < 0 || minutes < 0 || minutes > 59 || seconds > MAX_CELL_SECONDS) return { refused: 'range' }
    return { seconds }
  }
  const hours = parseTyped(value, locale)
  if (hours === null) return { refused: 'unreadable' }
  if (hours < 0 || hours > 24) return { refused: 'range' }
  return { seconds: Math.round(hours * 3600) }
}

// The whole number at the start of a colon part; an empty part is 0.
function partNumber(part) {
  const text = part.trim()
  if (text === '') return 0
  const n = parseInt(text, 10)
  return Number.isFinite(n) ? n : null
}
