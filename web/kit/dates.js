// Calendar dates and times of day as the pages use them.
//
// "Today" is always the local calendar date of the user's clock, written as
// YYYY-MM-DD. Instants that go to the native side are ISO 8601 UTC text
// (Date#toISOString). Every helper takes "now" as an argument so that callers
// and tests decide which instant counts.

const WEEKDAYS = ['sun', 'mon', 'tue', 'wed', 'thu', 'fri', 'sat']
const DATE_RE = /^(\d{4})-(\d{2})-(\d{2})$/

function pad(n, width = 2) {
  return String(n).padStart(width, '0')
}

// The local calendar date of an instant, as YYYY-MM-DD.
export function localDate(now) {
  return `${pad(now.getFullYear(), 4)}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`
}

// The local time of day of an instant, as HH:MM.
export function localTimeHM(now) {
  return `${pad(now.getHours())}:${pad(now.getMinutes())}`
}

// The local weekday of an instant: "sun" .. "sat".
export function localWeekday(now) {
  return WEEKDAYS[now.getDay()]
}

// The local calendar date `days` days away from the instant (negative: earlier),
// counted in calendar days, so a daylight-saving change never skips or repeats a date.
export function localDateOffset(now, days) {
  return localDate(new Date(now.getFullYear(), now.getMonth(), now.getDate() + days))
}

// Reads a YYYY-MM-DD text; null when it is not a real calendar date.
export function parseDate(text) {
  const m = DATE_RE.exec(String(text ?? ''))
  if (!m) return null
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])]
  const probe = new Date(Date.UTC(y, mo - 1, d))
  if (probe.getUTCFullYear() !== y || probe.getUTCMonth() !== mo - 1 || probe.getUTCDate() !== d) return null
  return { year: y, month: mo, day: d }
}

// Whole calendar days from one YYYY-MM-DD date to another (negative when `to`
// is earlier); NaN when either is not a date.
export function daysBetween(from, to) {
  const a = parseDate(from)
  const b = parseDate(to)
  if (!a || !b) return NaN
  const ms = Date.UTC(b.year, b.month - 1, b.day) - Date.UTC(a.year, a.month - 1, a.day)
  return Math.round(ms / 86400000)
}

// The local instant at a time of day ("HH:MM") on a local calendar date
// (YYYY-MM-DD), seconds and milliseconds 0; null when either text is malformed.
export function localDateTimeAt(dateText, timeHM) {
  const date = parseDate(dateText)
  const m = /^(\d{1,2}):(\d{2})$/.exec(String(timeHM ?? ''))
  if (!date || !m) return null
  const hours = Number(m[1])
  const minutes = Number(m[2])
  if (hours > 23 || minutes > 59) return null
  return new Date(date.year, date.month - 1, date.day, hours, minutes, 0, 0)
}

// The local calendar date on which a stored instant falls. A bare YYYY-MM-DD
// text is taken as that date; an unreadable text gives its first ten characters.
export function localDateOfInstant(text) {
  const value = String(text ?? '')
  if (DATE_RE.test(value)) return value
  const instant = new Date(value)
  if (Number.isNaN(instant.getTime())) return value.slice(0, 10)
  return localDate(instant)
}

// The instant `seconds` after a stored start time, as ISO 8601 UTC text: the
// end of an entry that starts there and lasts that long.
export const instantAfter = (startTime, seconds) => new Date(Date.parse(startTime) + seconds * 1000).toISOString()
