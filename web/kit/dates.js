// Calendar dates and times of day as the pages use them.
//
// "Today" is always the local calendar date of the user's clock, written as
// YYYY-MM-DD. Instants the page makes go to the native side as ISO 8601 UTC
// text (Date#toISOString); a time derived from a stored one keeps that one's
// form (see "Stored times written in the form of another"). Every helper takes
// "now" as an argument so that callers and tests decide which instant counts.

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


// ---- Stored times ----
//
// A stored time is read with the grammar the native side reads it with (that
// of SQLite's date functions), so that the page and the native commands take
// the same texts for times and file them under the same days:
//   [-]YYYY-MM-DD, then any number of blanks or "T"s, then optionally
//   HH:MM[:SS[.digits]], blanks, a zone ("Z", "z" or ±HH:MM with hours 00 to
//   14), and blanks; or the time part alone, which falls on 2000-01-01.
// The month is 01 to 12, the day 01 to 31 and the hour 00 to 24 (a day past
// its month's end, or hour 24, counts on into what follows). Blanks are space,
// tab, line feed, vertical tab, form feed and carriage return; the text ends
// at its first NUL, as the native side's C string does. Nothing else is a
// stored time: an offset without its colon ("+0530") and a lowercase "t" are
// not. A time alone has a day (2000-01-01) but names no instant.

const isDigitCode = (c) => c >= 48 && c <= 57
const isBlankCode = (c) => c === 32 || (c >= 9 && c <= 13)
const COLON = 58
const DASH = 45

// `count` digits of `text` from `at`, as a number within [min, max]; -1 otherwise.
function digitsAt(text, at, count, min, max) {
  let value = 0
  for (let i = 0; i < count; i++) {
    const c = text.charCodeAt(at + i)
    if (!isDigitCode(c)) return -1
    value = value * 10 + c - 48
  }
  return value < min || value > max ? -1 : value
}

// The time part from `at` to the end of the text, into `reading`; false when
// it is none.
function readTimePart(text, at, reading) {
  const hour = digitsAt(text, at, 2, 0, 24)
  if (hour < 0 || text.charCodeAt(at + 2) !== COLON) return false
  const minute = digitsAt(text, at + 3, 2, 0, 59)
  if (minute < 0) return false
  let i = at + 5
  let second = 0
  let seconds = 0 // with the fraction, summed as the native reader sums it (for the same rounding)
  let fraction = ''
  if (text.charCodeAt(i) === COLON) {
    second = digitsAt(text, i + 1, 2, 0, 59)
    if (second < 0) return false
    i += 3
    seconds = second
    if (text.charCodeAt(i) === 46 && isDigitCode(text.charCodeAt(i + 1))) {
      const from = ++i
      let sum = 0
      let scale = 1
      for (; isDigitCode(text.charCodeAt(i)); i++) {
        sum = sum * 10 + text.charCodeAt(i) - 48
        scale *= 10
      }
      fraction = text.slice(from, i)
      seconds = second + sum / scale
    }
  }
  const rest = i
  while (isBlankCode(text.charCodeAt(i))) i++
  let zone = null
  const c = text.charCodeAt(i)
  if (c === 43 || c === DASH) {
    const hours = digitsAt(text, i + 1, 2, 0, 14)
    const minutes = hours < 0 || text.charCodeAt(i + 3) !== COLON ? -1 : digitsAt(text, i + 4, 2, 0, 59)
    if (minutes < 0) return false
    zone = (c === DASH ? -1 : 1) * (hours * 60 + minutes)
    i += 6
  } else if (c === 90 || c === 122) {
    zone = 0
    i++
  } else if (i < text.length) {
    return false
  }
  while (isBlankCode(text.charCodeAt(i))) i++
  if (i < text.length) return false
  reading.hasTime = true
  reading.hour = hour
  reading.minute = minute
  reading.second = second
  reading.seconds = seconds
  reading.fraction = fraction
  reading.zone = zone
  reading.restAt = rest
  return true
}

// Milliseconds of a UTC clock reading, for every year (the Date functions
// take the years 0 to 99 as 1900 to 1999; 400 years are 146,097 days).
const utcMs = (year, month0, day, hour = 0, minute = 0, second = 0, ms = 0) =>
  Date.UTC(year + 400, month0, day, hour, minute, second, ms) - 146097 * 86400000

// The local instant of a clock reading (the years 0 to 99 included).
function localClock(year, month0, day, hour, minute, second = 0, ms = 0) {
  if (year < 0 || year > 99) return new Date(year, month0, day, hour, minute, second, ms)
  const instant = new Date(2000, 0, 1)
  instant.setFullYear(year, month0, day)
  instant.setHours(hour, minute, second, ms)
  return instant
}

// The local instant of a clock reading given as the milliseconds of the same
// reading in UTC.
function localOfClock(clock) {
  const t = new Date(clock)
  return localClock(t.getUTCFullYear(), t.getUTCMonth(), t.getUTCDate(), t.getUTCHours(), t.getUTCMinutes(), t.getUTCSeconds(), t.getUTCMilliseconds())
}

// The times the native side can count with: from the start of its day
// numbers (noon of 24 November 4714 BC) to the end of 9999.
const FIRST_MS = -210866760000000
const LAST_MS = 253402300799999

// The written clock of a reading as UTC milliseconds, its zone taken off, as
// the native reader counts it (its day numbers, its rounding of fractions);
// null outside the times it can count with.
function readingMs(r) {
  let y = r.year
  let m = r.month
  if (y < -4713 || y > 9999) return null
  if (m <= 2) {
    y--
    m += 12
  }
  const a = Math.trunc(y / 100)
  const b = 2 - a + Math.trunc(a / 4)
  const x1 = Math.trunc((36525 * (y + 4716)) / 100)
  const x2 = Math.trunc((306001 * (m + 1)) / 10000)
  const days = Math.trunc((x1 + x2 + r.day + b - 1524.5) * 86400000) - 210866760000000
  const ms = days + r.hour * 3600000 + r.minute * 60000 + Math.trunc(r.seconds * 1000 + 0.5) - (r.zone ?? 0) * 60000
  return ms < FIRST_MS || ms > LAST_MS ? null : ms
}

// Reads a stored time (see the grammar above); null for any other text. The
// reading: the written `year`, `month` (1-12), `day`, `hour`, `minute`,
// `second`; `fraction` (its digits as written, '' without), `zone` (minutes
// east of UTC, null when none is written), `hasDate`, `hasTime`, `separator`
// (what stands between the date and the time) and `rest()` (what follows the
// seconds: blanks and the zone, as written).
export function readStoredTime(value) {
  const whole = String(value ?? '')
  const nul = whole.indexOf('\0')
  const text = nul < 0 ? whole : whole.slice(0, nul)
  const r = {
    year: 2000,
    month: 1,
    day: 1,
    hasDate: false,
    separator: '',
    hasTime: false,
    hour: 0,
    minute: 0,
    second: 0,
    seconds: 0,
    fraction: '',
    zone: null,
    restAt: text.length,
    ms: null,
    rest: () => text.slice(r.restAt),
  }
  const sign = text.charCodeAt(0) === DASH ? 1 : 0
  const year = digitsAt(text, sign, 4, 0, 9999)
  const month = year >= 0 && text.charCodeAt(sign + 4) === DASH ? digitsAt(text, sign + 5, 2, 1, 12) : -1
  const day = month >= 0 && text.charCodeAt(sign + 7) === DASH ? digitsAt(text, sign + 8, 2, 1, 31) : -1
  if (day >= 0) {
    let i = sign + 10
    for (let c = text.charCodeAt(i); isBlankCode(c) || c === 84; c = text.charCodeAt(++i));
    if (i < text.length && !readTimePart(text, i, r)) return null
    r.hasDate = true
    r.year = sign && year ? -year : year
    r.month = month
    r.day = day
    r.separator = text.slice(sign + 10, i)
  } else if (!readTimePart(text, 0, r)) {
    return null
  }
  r.ms = readingMs(r)
  return r.ms === null ? null : r
}

// The instant a reading stands for: with a zone that instant, without one the
// local clock time it is written with (a bare date its local midnight).
const instantOfReading = (r) => (r.zone === null ? localOfClock(r.ms) : new Date(r.ms))

// The instant a stored time stands for: a time with a zone is that instant; a
// zone-less time is a clock time of the local zone (one the clocks skip read
// with the offset before the change, one they repeat as the earlier), and a
// bare date its local midnight. Null for a text that is not a stored time
// with a date.
export function storedInstant(text) {
  const r = readStoredTime(text)
  return r?.hasDate ? instantOfReading(r) : null
}

// "YYYY-MM-DD" as the native side writes a date (a year before 1 with "-").
const dateText = (year, month, day) => `${year < 0 ? '-' : ''}${pad(Math.abs(year), 4)}-${pad(month)}-${pad(day)}`

// The local calendar date of a stored time, as YYYY-MM-DD: for a time with a
// zone the date it falls on here, for a zone-less time or a bare date the date
// it is written with (the day the native side files it under, even a written
// day past its month's end); null for a text that is not a stored time.
export function localDateOfInstant(text) {
  const r = readStoredTime(text)
  if (!r) return null
  if (r.zone === null) {
    if (r.hasDate) return dateText(r.year, r.month, r.day)
    const t = new Date(r.ms)
    return dateText(t.getUTCFullYear(), t.getUTCMonth() + 1, t.getUTCDate())
  }
  const instant = new Date(r.ms)
  // Written in UTC where the local time is UTC too: the date as written (which
  // differs from the instant's only for hour 24 or a day past its month's end).
  if (r.hasDate && r.zone === 0 && (r.hour === 24 || r.day > 28) && instant.getTimezoneOffset() === 0) {
    return dateText(r.year, r.month, r.day)
  }
  return dateText(instant.getFullYear(), instant.getMonth() + 1, instant.getDate())
}

// ---- Stored times written in the form of another ----
//
// A time the page derives from a stored one (an end from its start, a start
// moved on the calendar, a copy) is written in that one's own form, as the
// native side writes an end: the same separator, seconds always written, a
// fraction when the form has one or a zone (then at least milliseconds), and
// the form's zone text as written. A zone-less form gets the local clock time
// of the instant; a bare date is written as a zone-less time after "T".

// A reading the page can derive times from: one with a date of a year from
// 0, as the native side derives ends.
const derivable = (r) => r !== null && r.hasDate && r.year >= 0

// The clock of an instant in the form's zone, as UTC milliseconds.
function clockIn(r, instant) {
  if (r.zone !== null) return instant.getTime() + r.zone * 60000
  return utcMs(instant.getFullYear(), instant.getMonth(), instant.getDate(), instant.getHours(), instant.getMinutes(), instant.getSeconds(), instant.getMilliseconds())
}

// A clock (UTC milliseconds of whole seconds) written in the form of `r`, with
// `fraction` (digits) after its seconds; null outside the years 0 to 9999.
function writeInForm(r, clock, fraction) {
  const t = new Date(clock)
  const year = t.getUTCFullYear()
  if (Number.isNaN(clock) || year < 0 || year > 9999) return null
  const time = `${pad(t.getUTCHours())}:${pad(t.getUTCMinutes())}:${pad(t.getUTCSeconds())}`
  let text = `${dateText(year, t.getUTCMonth() + 1, t.getUTCDate())}${r.hasTime ? r.separator : 'T'}${time}`
  if (fraction || r.zone !== null) text += `.${fraction.padEnd(3, '0')}`
  return text + r.rest()
}

// The instant of a reading's clock at whole seconds (its fraction left aside).
function wholeInstant(r) {
  const clock = utcMs(r.year, r.month - 1, r.day, r.hour, r.minute, r.second)
  return r.zone === null ? localOfClock(clock) : new Date(clock - r.zone * 60000)
}

// The end of an entry that starts at `start` and lasts `seconds`, written in
// the start's own form: the instant `seconds` later, so that across a change
// of daylight saving time a zone-less start's end is the local clock time of
// that instant. Null when the start is not a stored time with a date.
export function timeAfter(start, seconds) {
  const r = readStoredTime(start)
  const whole = Math.trunc(Number(seconds))
  if (!derivable(r) || !Number.isFinite(whole)) return null
  return writeInForm(r, clockIn(r, new Date(wholeInstant(r).getTime() + whole * 1000)), r.fraction)
}

// A stored start moved by `minutes` of the local clock (the rows of the
// calendar's grid), written in its own form: what lies at 00:30 and is moved
// three hours lies at 03:30 local time, whatever the clocks did in between.
export function clockMoved(start, minutes) {
  const r = readStoredTime(start)
  if (!derivable(r)) return null
  const from = wholeInstant(r)
  const moved = localClock(from.getFullYear(), from.getMonth(), from.getDate(), from.getHours(), from.getMinutes() + Number(minutes), from.getSeconds())
  return writeInForm(r, clockIn(r, moved), r.fraction)
}

// An instant written in the form of the stored time `form`; null when the
// form is not a stored time with a date, or the instant is not one.
export function timeInFormOf(form, instant) {
  const r = readStoredTime(form)
  const ms = instant instanceof Date ? instant.getTime() : NaN
  if (!derivable(r) || Number.isNaN(ms)) return null
  const sub = ((ms % 1000) + 1000) % 1000
  return writeInForm(r, clockIn(r, new Date(ms - sub)), sub ? pad(sub, 3) : '')
}
