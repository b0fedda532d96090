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

// A stored time as the native side's date functions read it: YYYY-MM-DD, then
// optionally "T" or a space, HH:MM[:SS[.fraction]] and a zone, "Z" or an offset
// (±HH:MM), each field within the range those functions take. Answers its
// fields and `zone` (minutes east of UTC, null when none is written); null for
// any other text.
const STORED_TIME = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?\s*(Z|[+-]\d{2}:?\d{2})?)?$/i
export function readStoredTime(text) {
  const m = STORED_TIME.exec(String(text ?? ''))
  if (!m) return null
  const [year, month, day, hour, minute, second] = m.slice(1, 7).map((part) => Number(part ?? 0))
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 59) return null
  let zone = null
  if (m[8]) {
    const digits = m[8].slice(1).replace(':', '')
    zone = m[8].toUpperCase() === 'Z' ? 0 : (m[8][0] === '-' ? -1 : 1) * (Number(digits.slice(0, 2)) * 60 + Number(digits.slice(2)))
  }
  // Milliseconds from the first three fraction digits, as the engine reads them.
  const ms = Number(`${m[7] ?? ''}000`.slice(0, 3))
  return { year, month, day, hour, minute, second, ms, zone }
}

// Whether a text has the form the pages write instants in (Date#toISOString,
// "YYYY-MM-DDTHH:MM:SS.sssZ"), which every engine reads alike, and quickly.
const isPageInstant = (text) => text.length === 24 && text[23] === 'Z' && text[10] === 'T'

// The instant of a reading (see readStoredTime), or of any other text as the
// engine reads it; null when there is none.
function instantOf(reading, text) {
  if (!reading) {
    const instant = new Date(String(text ?? ''))
    return Number.isNaN(instant.getTime()) ? null : instant
  }
  const { year, month, day, hour, minute, second, ms, zone } = reading
  let instant
  if (year >= 100) {
    instant =
      zone === null
        ? new Date(year, month - 1, day, hour, minute, second, ms)
        : new Date(Date.UTC(year, month - 1, day, hour, minute - zone, second, ms))
  } else {
    // The constructors take a year below 100 as one of the 1900s.
    instant = new Date(0)
    if (zone === null) {
      instant.setFullYear(year, month - 1, day)
      instant.setHours(hour, minute, second, ms)
    } else {
      instant.setUTCFullYear(year, month - 1, day)
      instant.setUTCHours(hour, minute - zone, second, ms)
    }
  }
  return Number.isNaN(instant.getTime()) ? null : instant
}

// The instant a stored time stands for: a time with a zone is that instant; a
// zone-less time is a clock time of the local zone, and a bare date its local
// midnight (the engine's own reading puts a bare date at midnight UTC, the day
// before west of UTC). Other texts are left to the engine; null when unreadable.
export function storedInstant(text) {
  const value = String(text ?? '')
  return instantOf(isPageInstant(value) ? null : readStoredTime(value), value)
}

// The local calendar date of a stored time, as YYYY-MM-DD: for a time with a
// zone the date it falls on here, for a zone-less time or a bare date the date
// it is written with (the day the native side files it under). An unreadable
// text gives its first ten characters.
export function localDateOfInstant(text) {
  const value = String(text ?? '')
  const reading = isPageInstant(value) ? null : readStoredTime(value)
  if (reading?.zone === null) return value.slice(0, 10)
  const instant = instantOf(reading, value)
  return instant ? localDate(instant) : value.slice(0, 10)
}

// The instant `seconds` after a stored start time, as ISO 8601 UTC text: the
// end of an entry that starts there and lasts that long.
export const instantAfter = (startTime, seconds) =>
  new Date((storedInstant(startTime)?.getTime() ?? NaN) + seconds * 1000).toISOString()
