// Time entries from other trackers' CSV files: splitting the text into rows,
// finding columns by name, reading dates, times and durations, and the four
// layouts that turn data rows into import rows ({ project, description,
// start_time, duration }). Pure functions: "now" comes from the caller.
import { localDate } from '../kit/dates.js'

export const DAY_FIRST = 'DD/MM/YYYY'
export const MONTH_FIRST = 'MM/DD/YYYY'
export const DATE_ORDERS = [MONTH_FIRST, DAY_FIRST]

const IMPORTED = 'Imported'
const SLASH_DATE = /^(\d{1,2})[/.](\d{1,2})[/.](\d{2,4})$/
const ISO_DATE = /^(\d{4})-(\d{1,2})-(\d{1,2})$/
const CLOCK_TIME = /^(\d{1,2}):(\d{2})(?::(\d{2}))?\s*(am|pm)?$/i

const pad = (n) => String(n).padStart(2, '0')

const QUOTE = 34
const COMMA = 44

// One line into cells: commas outside double quotes split; every quote only
// switches between inside and outside and is dropped; cells are trimmed. The
// text between two marks is taken in one piece (a file has 100,000 lines).
function splitCsvLine(line) {
  if (!line.includes('"')) return line.split(',').map((cell) => cell.trim())
  const cells = []
  let cell = ''
  let quoted = false
  let from = 0
  for (let i = 0; i < line.length; i++) {
    const code = line.charCodeAt(i)
    if (code === QUOTE) {
      cell += line.slice(from, i)
      from = i + 1
      quoted = !quoted
    } else if (code === COMMA && !quoted) {
      cells.push((cell + line.slice(from, i)).trim())
      cell = ''
      from = i + 1
    }
  }
  cells.push((cell + line.slice(from)).trim())
  return cells
}

// `read` of a cell, each distinct cell read once: a file repeats its days,
// times and durations on line after line.
function remembered(read) {
  const known = new Map()
  return (cell) => {
    let value = known.get(cell)
    if (value === undefined) {
      value = read(cell)
      known.set(cell, value)
    }
    return value
  }
}

// The text's non-blank lines as rows of cells; the first row is the header.
export function parseCsvRows(text) {
  return String(text ?? '')
    .split('\n')
    .filter((line) => line.trim() !== '')
    .map(splitCsvLine)
}

const headerCells = (header) => (header ?? []).map((cell) => String(cell).trim().toLowerCase())

// The index of the column for the first name that equals a header cell, else
// of the leftmost cell containing the first name contained in any; -1 for none.
export function findCsvColumn(header, ...names) {
  const cells = headerCells(header)
  for (const name of names) {
    const index = cells.indexOf(name)
    if (index >= 0) return index
  }
  for (const name of names) {
    const index = cells.findIndex((cell) => cell.includes(name))
    if (index >= 0) return index
  }
  return -1
}

// The index of the header cell equal to the name; -1 for none.
const exactColumn = (header, name) => headerCells(header).indexOf(name)

// The index of the leftmost header cell containing the name; -1 for none.
const containingColumn = (header, name) => headerCells(header).findIndex((cell) => cell.includes(name))

// A row's cell in a column; empty for a missing column or a short row.
export const cellAt = (row, column) => (column >= 0 && row[column] != null ? row[column] : '')

// Day first or month first, from the first data row of the column whose date
// has a number above 12 in its first two places; null when none decides.
export function detectDateOrder(rows, column) {
  if (column < 0) return null
  for (const row of rows.slice(1)) {
    const m = SLASH_DATE.exec(cellAt(row, column).trim())
    if (!m) continue
    if (Number(m[1]) > 12) return DAY_FIRST
    if (Number(m[2]) > 12) return MONTH_FIRST
  }
  return null
}

// A date cell as YYYY-MM-DD; an empty or unreadable one is the local today.
export function normalizeImportDate(cell, order, now = new Date()) {
  const text = String(cell ?? '').trim()
  if (!text) return localDate(now)
  const iso = ISO_DATE.exec(text)
  if (iso) return `${iso[1]}-${pad(iso[2])}-${pad(iso[3])}`
  const slash = SLASH_DATE.exec(text)
  if (slash) {
    const first = Number(slash[1])
    const second = Number(slash[2])
    const year = slash[3].length === 2 ? `20${slash[3]}` : slash[3]
    const dayFirst = first > 12 || (second <= 12 && order === DAY_FIRST)
    const [month, day] = dayFirst ? [second, first] : [first, second]
    return `${year}-${pad(month)}-${pad(day)}`
  }
  const instant = new Date(text)
  return localDate(Number.isNaN(instant.getTime()) ? now : instant)
}

// A time cell as 24-hour HH:MM:SS; anything unreadable is midnight.
export function normalizeImportTime(cell) {
  const m = CLOCK_TIME.exec(String(cell ?? '').trim())
  if (!m) return '00:00:00'
  let hour = Number(m[1])
  const meridiem = m[4]?.toLowerCase()
  if (meridiem === 'am' && hour === 12) hour = 0
  if (meridiem === 'pm' && hour !== 12) hour += 12
  return `${pad(hour)}:${m[2]}:${m[3] ?? '00'}`
}

// Decimal hours as whole seconds; 0 for a cell that is not a number.
function decimalHours(cell) {
  const hours = Number(String(cell ?? '').trim())
  return Number.isFinite(hours) ? Math.round(hours * 3600) : 0
}

// A duration cell as seconds: H:MM or H:MM:SS, else decimal hours from its
// leading number; 0 when empty or unreadable.
export function parseDurationText(cell) {
  const text = String(cell ?? '').trim()
  if (!text) return 0
  const parts = text.split(':')
  if (parts.length === 2 || parts.length === 3) {
    const [h, m, s = 0] = parts.map(Number)
    const seconds = h * 3600 + m * 60 + s
    return Number.isFinite(seconds) ? Math.round(seconds) : 0
  }
  const hours = parseFloat(text)
  return Number.isFinite(hours) ? Math.round(hours * 3600) : 0
}

const importRow = (project, description, startTime, duration) => ({
  project: project || IMPORTED,
  description,
  start_time: startTime,
  duration,
})

// Toggl and Clockify share their project, description and start columns.
function startColumns(header) {
  return {
    project: findCsvColumn(header, 'project'),
    description: findCsvColumn(header, 'description'),
    date: findCsvColumn(header, 'start date'),
    time: findCsvColumn(header, 'start time'),
  }
}

// The start of a row from its date and time cells, each distinct cell read once.
function startTimes(columns, order, now) {
  const date = remembered((cell) => normalizeImportDate(cell, order, now))
  const time = remembered(normalizeImportTime)
  return (row) => `${date(cellAt(row, columns.date))}T${columns.time >= 0 ? time(cellAt(row, columns.time)) : '00:00:00'}`
}

export function parseTogglCsv(rows, order, now = new Date()) {
  const [header, ...data] = rows
  const columns = startColumns(header)
  const duration = findCsvColumn(header, 'duration')
  const startTime = startTimes(columns, order, now)
  const seconds = remembered(parseDurationText)
  return data.map((row) =>
    importRow(cellAt(row, columns.project), cellAt(row, columns.description), startTime(row), seconds(cellAt(row, duration))),
  )
}

export function parseClockifyCsv(rows, order, now = new Date()) {
  const [header, ...data] = rows
  const columns = startColumns(header)
  const startTime = startTimes(columns, order, now)
  const hours = remembered(decimalHours)
  const clock = remembered(parseDurationText)
  const durations = [
    [containingColumn(header, 'duration (decimal)'), hours],
    [containingColumn(header, 'duration (h)'), clock],
    [exactColumn(header, 'duration'), clock],
  ]
  const duration = (row) => {
    for (const [column, read] of durations) {
      const cell = cellAt(row, column)
      if (cell) return read(cell)
    }
    return 0
  }
  return data.map((row) => importRow(cellAt(row, columns.project), cellAt(row, columns.description), startTime(row), duration(row)))
}

export function parseHarvestCsv(rows, order, now = new Date()) {
  const [header, ...data] = rows
  const project = exactColumn(header, 'project')
  const notes = findCsvColumn(header, 'notes')
  const date = findCsvColumn(header, 'date')
  const hours = exactColumn(header, 'hours')
  const day = remembered((cell) => normalizeImportDate(cell, order, now))
  const seconds = remembered(decimalHours)
  return data.map((row) => importRow(cellAt(row, project), cellAt(row, notes), `${day(cellAt(row, date))}T00:00:00`, seconds(cellAt(row, hours))))
}

// Fixed places: project, description, start time as written, duration.
export function parseGenericCsv(rows, _order, now = new Date()) {
  const seconds = remembered(parseDurationText)
  return rows.slice(1).map((row) => importRow(cellAt(row, 0), cellAt(row, 1), cellAt(row, 2) || now.toISOString(), seconds(cellAt(row, 3))))
}

// The formats of the import panel; `dateColumn` names the column whose dates
// decide the day order (none for the layouts that read no dates).
export const IMPORT_FORMATS = [
  { value: 'toggl', label: 'Toggl CSV', parse: parseTogglCsv, dateColumn: 'start date' },
  { value: 'clockify', label: 'Clockify CSV', parse: parseClockifyCsv, dateColumn: 'start date' },
  { value: 'harvest', label: 'Harvest CSV', parse: parseHarvestCsv, dateColumn: 'date' },
  { value: 'generic', label: 'Generic CSV', parse: parseGenericCsv, dateColumn: null },
  { value: 'json', label: 'Hourwick JSON', parse: null, dateColumn: null },
]

export const importFormat = (value) => IMPORT_FORMATS.find((format) => format.value === value)

// The day order a file's dates show for a format (null: undecided).
export function fileDateOrder(rows, format) {
  const entry = importFormat(format)
  if (!entry?.dateColumn || !rows.length) return null
  return detectDateOrder(rows, findCsvColumn(rows[0], entry.dateColumn))
}
