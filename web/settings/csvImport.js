// The import panel's formats and date orders, and the one reading of a CSV
// file the page keeps: dates in a form only the web platform's date parser
// reads. The native side reads the chosen file itself (its rows, columns,
// dates, times and durations) and asks the page for those dates alone.
import { localDate } from '../kit/dates.js'

export const DAY_FIRST = 'DD/MM/YYYY'
export const MONTH_FIRST = 'MM/DD/YYYY'
export const DATE_ORDERS = [MONTH_FIRST, DAY_FIRST]

// The formats of the import panel; `dated` marks the layouts that read a date
// column, whose day order the panel shows.
export const IMPORT_FORMATS = [
  { value: 'toggl', label: 'Toggl CSV', dated: true },
  { value: 'clockify', label: 'Clockify CSV', dated: true },
  { value: 'harvest', label: 'Harvest CSV', dated: true },
  { value: 'generic', label: 'Generic CSV', dated: false },
  { value: 'json', label: 'Hourwick JSON', dated: false },
]

// The local date of each date cell that the platform's parser reads, by
// cell; a cell it cannot read is left out, and the import reads it as today.
export function pageReadDates(cells) {
  return Object.fromEntries(
    (cells ?? [])
      .map((cell) => [cell, new Date(cell)])
      .filter(([, instant]) => !Number.isNaN(instant.getTime()))
      .map(([cell, instant]) => [cell, localDate(instant)]),
  )
}
