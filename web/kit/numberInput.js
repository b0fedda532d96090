// The arithmetic of the number control: bounds, rounding and reading typed text.
import { roundDecimal } from './format/money.js'

// The largest count of units (of the last decimal shown) a field holds: up to
// it, a value is shown, rounded and stored exactly, as the native side reckons it.
const MOST_UNITS = 1e15

// Whether a field with `precision` decimals can hold `value`.
export const fieldHolds = (value, precision = 0) =>
  Number.isFinite(value) && Math.abs(value) * 10 ** Math.max(0, Math.trunc(precision) || 0) < MOST_UNITS

// Kept within [min, max], then rounded to `precision` decimals by the one rule
// money follows (halves away from zero on the decimal digits as written, so
// 1.005 gives 1.01).
export function clampRound(value, { min = 0, max = Infinity, precision = 0 } = {}) {
  return roundDecimal(Math.min(max, Math.max(min, value)), Math.max(0, Math.trunc(precision) || 0))
}

// Characters a keyboard types in place of a grouping separator the locale
// writes: any space for a space-like one, either apostrophe for an apostrophe.
const SPACES = [' ', '\u00a0', '\u202f', '\u2009']
const APOSTROPHES = ["'", '\u2019']

// How a locale writes numbers: its decimal mark, its grouping separators and
// its ten digits. `locale` must be a tag the engine knows.
const marksByLocale = new Map()

export function numberMarks(locale) {
  let marks = marksByLocale.get(locale)
  if (!marks) {
    const parts = new Intl.NumberFormat(locale).formatToParts(1234567.5)
    const decimal = parts.find((p) => p.type === 'decimal')?.value ?? '.'
    const group = parts.find((p) => p.type === 'group')?.value ?? ''
    const lookAlikes = [SPACES, APOSTROPHES].find((set) => set.includes(group))
    const plain = new Intl.NumberFormat(locale, { useGrouping: false })
    marks = {
      decimal,
      groups: lookAlikes ?? (group ? [group] : []),
      digits: Array.from({ length: 10 }, (_, d) => plain.format(d)),
    }
    marksByLocale.set(locale, marks)
  }
  return marks
}

// The digits of a whole part with no separator, or grouped by one of
// `groups` in threes after a first group of one to three digits that does not
// begin with 0; null for anything else.
function wholeDigits(text, groups) {
  if (/^\d*$/.test(text)) return text
  const runs = ['']
  for (const ch of text) {
    if (ch >= '0' && ch <= '9') runs[runs.length - 1] += ch
    else if (groups.includes(ch)) runs.push('')
    else return null
  }
  const [first, ...rest] = runs
  if (!/^[1-9]\d{0,2}$/.test(first) || rest.some((run) => run.length !== 3)) return null
  return runs.join('')
}

// The number `body` (no sign) writes when `decimal` is its decimal mark and
// `groups` its grouping separators; null when it writes none.
function readWith(body, decimal, groups) {
  const at = body.indexOf(decimal)
  const whole = wholeDigits(at < 0 ? body : body.slice(0, at), groups)
  const fraction = at < 0 ? '' : body.slice(at + 1)
  if (whole === null || !/^\d*$/.test(fraction) || whole + fraction === '') return null
  return Number(`${whole || '0'}.${fraction || '0'}`)
}

// Typed text read as a number under `locale` (a tag the engine knows): the
// locale's decimal mark or a point is the decimal mark, the locale's grouping
// separator may stand between groups of three digits, a sign may lead, and
// the locale's own digits count as digits. null when the text is not one
// number by these rules, or is two (de-DE "1.500": grouped, or with a point?).
export function parseTyped(text, locale = 'en-US') {
  const marks = numberMarks(locale)
  let body = ''
  for (const ch of String(text ?? '').trim()) {
    const digit = marks.digits.indexOf(ch)
    body += digit < 0 ? ch : String(digit)
  }
  const signed = /^[-+\u2212]/.exec(body)
  const sign = signed && signed[0] !== '+' ? -1 : 1
  if (signed) body = body.slice(1)
  const readings = new Set()
  for (const decimal of new Set([marks.decimal, '.'])) {
    const n = readWith(body, decimal, marks.groups.filter((g) => g !== decimal))
    if (n !== null && Number.isFinite(n)) readings.add(n)
  }
  return readings.size === 1 ? sign * [...readings][0] : null
}
