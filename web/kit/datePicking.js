// Calendar arithmetic of the date controls: the month grid of the date picker
// and the ranges of the preset chips. Weeks start on Monday; every date is a
// local calendar date written YYYY-MM-DD, built from local date parts.
import { localDate } from './dates.js'

export const WEEKDAY_HEADS = ['Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa', 'Su']
export const GRID_CELLS = 42

// The 42 cells of a month's page (month counted from 1): the days of the
// previous month back to a Monday, every day of the month, then days of the
// next month. Each cell: { date, day, inMonth }.
export function monthGrid(year, month) {
  const first = new Date(year, month - 1, 1)
  const leading = (first.getDay() + 6) % 7
  const cells = []
  for (let i = 0; i < GRID_CELLS; i++) {
    const day = new Date(year, month - 1, 1 - leading + i)
    cells.push({ date: localDate(day), day: day.getDate(), inMonth: day.getMonth() === first.getMonth() })
  }
  return cells
}

// The month `delta` months away from (year, month): { year, month }.
export function shiftMonth(year, month, delta) {
  const index = year * 12 + (month - 1) + delta
  return { year: Math.floor(index / 12), month: (index % 12) + 1 }
}

// The Monday of the week of a local date (a Sunday goes back 6 days).
function mondayOf(date) {
  const back = (date.getDay() + 6) % 7
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() - back)
}

const day = (y, m, d) => localDate(new Date(y, m, d))

// The eight preset ranges, computed from the local date of `now`.
export function presetRanges(now) {
  const y = now.getFullYear()
  const m = now.getMonth()
  const d = now.getDate()
  const today = day(y, m, d)
  const monday = mondayOf(now)
  const [my, mm, md] = [monday.getFullYear(), monday.getMonth(), monday.getDate()]
  const quarterStart = m - (m % 3)
  return [
    { label: 'Today', start: today, end: today },
    { label: 'This Week', start: day(my, mm, md), end: day(my, mm, md + 6) },
    { label: 'Last Week', start: day(my, mm, md - 7), end: day(my, mm, md - 1) },
    { label: 'This Month', start: day(y, m, 1), end: day(y, m + 1, 0) },
    { label: 'Last Month', start: day(y, m - 1, 1), end: day(y, m, 0) },
    { label: 'This Quarter', start: day(y, quarterStart, 1), end: day(y, quarterStart + 3, 0) },
    { label: 'Last 30 Days', start: day(y, m, d - 29), end: today },
    { label: 'This Year', start: day(y, 0, 1), end: today },
  ]
}
