// The calendar's arithmetic: titles, headers and hour labels, where a block
// sits on the time grid, snapping a pointer to 15 minutes, the month's rows
// and day cells, and the ranges each view loads. Dates are local calendar
// dates written YYYY-MM-DD; times are the local time of the user's clock.
import { clockMoved, localDate, localDateOfInstant, localDateTimeAt, parseDate, storedInstant } from '../kit/dates.js'
import { monthGrid } from '../kit/datePicking.js'
import { addDays, mondayOfDate, weekDates } from '../tracking/timesheetWeek.js'
import { formatHoursMinutes } from '../kit/format/durations.js'

export const HOUR_HEIGHT = 48
export const SNAP_MINUTES = 15
export const MIN_ENTRY_SECONDS = 900
const MIN_BLOCK_HEIGHT = 20
const DAY_MINUTES = 1440

const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December']
const WEEKDAYS = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday']
export const MONTH_HEADS = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']

const pad = (n) => String(n).padStart(2, '0')
const weekdayOf = (dateText) => {
  const d = parseDate(dateText)
  return new Date(Date.UTC(d.year, d.month - 1, d.day)).getUTCDay()
}

// ---- Texts ----

// "12am", "1am" .. "11am", "12pm", "1pm" .. "11pm".
export const hourLabel = (hour) => `${hour % 12 === 0 ? 12 : hour % 12}${hour < 12 ? 'am' : 'pm'}`

// A week column's header: "Wed 13".
export const weekColumnHeader = (dateText) => `${WEEKDAYS[weekdayOf(dateText)].slice(0, 3)} ${parseDate(dateText).day}`

// The day view's header: "Wednesday, Mar 13".
export function dayViewHeader(dateText) {
  const d = parseDate(dateText)
  return `${WEEKDAYS[weekdayOf(dateText)]}, ${MONTHS[d.month - 1].slice(0, 3)} ${d.day}`
}

// The day view's title: "Wednesday, March 13, 2024".
export function dayTitle(dateText) {
  const d = parseDate(dateText)
  return `${WEEKDAYS[weekdayOf(dateText)]}, ${MONTHS[d.month - 1]} ${d.day}, ${d.year}`
}

// The month view's title (month 0-11): "March 2024".
export const monthTitle = (year, month) => `${MONTHS[month]} ${year}`

// "9:30 AM": a local time in English 12-hour form.
export function clockText(instant) {
  const h = instant.getHours()
  return `${h % 12 === 0 ? 12 : h % 12}:${pad(instant.getMinutes())} ${h < 12 ? 'AM' : 'PM'}`
}

// "9:00am" for minutes since midnight.
function shortClock(minutes) {
  const h = Math.floor(minutes / 60) % 24
  return `${h % 12 === 0 ? 12 : h % 12}:${pad(minutes % 60)}${h < 12 ? 'am' : 'pm'}`
}

// The quick-add range: "9:00am - 10:30am (90min)".
export const rangeText = (from, to) => `${shortClock(from)} - ${shortClock(to)} (${to - from}min)`

// A month day's total: "2h30m", "2h", "45m".
export function dayTotalText(seconds) {
  const minutes = Math.floor(seconds / 60)
  const h = Math.floor(minutes / 60)
  const m = minutes % 60
  return h > 0 ? `${h}h${m > 0 ? `${m}m` : ''}` : `${m}m`
}

// ---- Grid placement ----

// The local instant a calendar event starts at, or null when it has none. A
// date without a time (an all-day event) starts at 00:00 of that local date,
// so that it stays on its own day wherever the user is.
export const eventStart = (event) => (event?.start_time ? storedInstant(event.start_time) : null)

// The instant an event ends at: after its duration, else at its end (never
// before its start), else an hour after its start; null without a start.
export function eventEnd(event, start = eventStart(event)) {
  if (!start) return null
  if (Number(event.duration) > 0) return new Date(start.getTime() + event.duration * 1000)
  const end = event.end_time ? eventStart({ start_time: event.end_time }) : null
  if (event.end_time && end) return end > start ? end : start
  return new Date(start.getTime() + 3600000)
}

// Where an event is drawn in the column of a local date: { event, start,
// place }, with its start (for its texts) and the part of it that lies in that
// day, cut at the day's midnights: an event past midnight goes on at the top
// of the next day's column, one of several days fills each day it covers. An
// event of no length is drawn on the day it starts. null when it has no part
// in that day.
export function eventPlacement(event, date) {
  const start = eventStart(event)
  if (!start) return null
  const end = eventEnd(event, start)
  if (end <= start) return localDate(start) === date ? { event, start, place: placeBlock(start, 0) } : null
  const dayStart = localDateTimeAt(date, '00:00')
  const dayEnd = localDateTimeAt(addDays(date, 1), '00:00')
  if (!dayStart || !dayEnd || start >= dayEnd || end <= dayStart) return null
  const from = start > dayStart ? start : dayStart
  // Hours on the day's clock, so that a change of summer time inside it draws where the clock says.
  const clock = (instant) => instant.getHours() + instant.getMinutes() / 60
  const until = end < dayEnd ? clock(end) : 24
  return { event, start, place: placeBlock(from, until - clock(from)) }
}

// Where a block starting at a local instant and lasting `hours` sits in its
// day's column: { top, height } in pixels, cut at 24:00, at least 20 high;
// null when it lies outside the day. A block of no length at 00:00 is drawn
// like one at any other time.
export function placeBlock(start, hours) {
  const h = start.getHours() + start.getMinutes() / 60
  const end = Math.min(h + Math.max(hours, 0), 24)
  if (end < 0 || h >= 24) return null
  return { top: h * HOUR_HEIGHT, height: Math.max((end - h) * HOUR_HEIGHT, MIN_BLOCK_HEIGHT) }
}

// An entry block's background: its colour at alpha 0.15; a colour that is not
// "#" and six hexadecimal digits gives gray.
export function blockTint(color) {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(String(color ?? ''))
  const [r, g, b] = m ? m.slice(1).map((x) => parseInt(x, 16)) : [107, 114, 128]
  return `rgba(${r}, ${g}, ${b}, 0.15)`
}

// The local date a block belongs to.
export const entryDate = (entry) => localDateOfInstant(entry.start_time)

// A pointer offset from a day column's top, snapped to 15 minutes:
// { hour, minute, minutes }, 23:45 at the latest.
export function snapPoint(offsetY) {
  const raw = (offsetY / HOUR_HEIGHT) * 60
  const minutes = Math.min(Math.max(Math.round(raw / SNAP_MINUTES) * SNAP_MINUTES, 0), DAY_MINUTES)
  const hour = Math.min(Math.floor(minutes / 60), 23)
  const minute = hour === 23 ? Math.min(minutes - 1380, 45) : minutes % 60
  return { hour, minute, minutes: hour * 60 + minute }
}

// A vertical drag in pixels as minutes, rounded to 15.
export const dragMinutes = (dy) => Math.round(((dy / HOUR_HEIGHT) * 60) / SNAP_MINUTES) * SNAP_MINUTES

// The local instant at `minutes` after midnight of a local date (past 24:00
// on the next day).
export function startAt(dateText, minutes) {
  const instant = localDateTimeAt(dateText, '00:00')
  instant.setMinutes(minutes)
  return instant
}

// Minutes since local midnight of an instant.
export const minuteOfDay = (instant) => instant.getHours() * 60 + instant.getMinutes()

// A stored start moved by a number of minutes of the grid's rows: to the
// local clock time that many minutes from where its block stands (across a
// change of daylight saving time too), written in the start's own form.
export const shiftedStart = (startTime, minutes) => clockMoved(startTime, minutes)

// An entry block's accessible name: "Acme (1h 30m) at 9:30 AM - Design"
// (`start`: the entry's start as an instant, when already at hand).
export function entryLabel(entry, projectName, start = storedInstant(entry.start_time)) {
  const base = `${projectName} (${formatHoursMinutes(entry.duration)}) at ${clockText(start)}`
  return entry.description ? `${base} - ${entry.description}` : base
}

// Keys of the entry blocks of each day column: a block keeps its key while its
// entry stays in the column (a reload keeps a block's element, and its focus,
// with its entry), and a key whose entry left passes to a new entry of that
// column, in order (a step to other days draws the new blocks into the
// elements of those that left, not into new ones). `keysOf(column, ids)`
// answers the keys of a column's entry ids, in their order.
export function createBlockKeys() {
  const columns = new Map() // column index -> { keyOf: Map(id -> key), next }
  return function keysOf(column, ids) {
    const held = columns.get(column) ?? { keyOf: new Map(), next: 0 }
    const staying = new Set(ids)
    const free = [...held.keyOf].filter(([id]) => !staying.has(id)).map(([, key]) => key)
    const keyOf = new Map()
    for (const id of ids) {
      const key = held.keyOf.get(id) ?? free.shift() ?? `${column}-${held.next++}`
      keyOf.set(id, key)
    }
    columns.set(column, { keyOf, next: held.next })
    return ids.map((id) => keyOf.get(id))
  }
}

// ---- Views ----

// The days a view loads: { start, end }. `state` holds weekStart, day and
// month ({ year, month 0-11 }).
export function viewRange(view, state) {
  if (view === 'day') return { start: state.day, end: state.day }
  if (view === 'month') {
    const rows = monthRows(state.month.year, state.month.month)
    return { start: rows[0][0].date, end: rows.at(-1)[6].date }
  }
  return { start: state.weekStart, end: addDays(state.weekStart, 6) }
}

// The rows of seven days of a month (0-11), Monday first, from the Monday on
// or before the 1st to the Sunday on or after its last day.
export function monthRows(year, month) {
  const cells = monthGrid(year, month + 1)
  const rows = []
  for (let i = 0; i < cells.length; i += 7) {
    const row = cells.slice(i, i + 7)
    if (!row.some((c) => c.inMonth)) break
    rows.push(row)
  }
  return rows
}

// A month day's figures from the entries of that day (in their order):
// { total, chips: [projectId] up to three distinct, more }.
export function daySummary(entries) {
  const chips = []
  let total = 0
  for (const e of entries) {
    total += Number(e.duration) || 0
    const id = e.project_id ?? null
    if (chips.length < 3 && !chips.includes(id)) chips.push(id)
  }
  return { total, chips, more: Math.max(entries.length - 3, 0) }
}

// The first and following step of each view: a week, a day or a month.
export function stepState(view, state, direction) {
  if (view === 'day') return { ...state, day: addDays(state.day, direction) }
  if (view === 'month') {
    const index = state.month.year * 12 + state.month.month + direction
    return { ...state, month: { year: Math.floor(index / 12), month: ((index % 12) + 12) % 12 } }
  }
  return { ...state, weekStart: addDays(state.weekStart, 7 * direction) }
}

// The state that shows today in every view.
export function todayState(now) {
  const today = localDate(now)
  return { weekStart: mondayOfDate(today), day: today, month: { year: now.getFullYear(), month: now.getMonth() } }
}

export { weekDates }
