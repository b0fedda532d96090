// Everything that depends on locale and currency: the current locale and
// currency from the settings, and the formatters the screens show dates,
// date-times, amounts and numbers with. The locale changes formatting only;
// every text of the interface stays English.
import { useSettingsStore } from '../stores/settings.js'
import { localDateOfInstant, storedInstant } from '../dates.js'
import { currencyDigits, roundMoney, sumMoney } from './money.js'

export { LOCALE_OPTIONS } from './locales.js'
export { FALLBACK_CURRENCIES, listCurrencies } from './currencies.js'
export { currencyDigits, roundDecimal } from './money.js'

export const FALLBACK_LOCALE = 'en-US'
export const DEFAULT_CURRENCY = 'USD'

function settingsNow() {
  try {
    return useSettingsStore().settings ?? {}
  } catch {
    // No store library yet (or none on this page): the defaults hold.
    return {}
  }
}

// The locale tag formatting uses: the setting `locale`, or the desktop's
// language when it is absent, empty or "system"; "en-US" when that is empty too.
export function getLocale() {
  const stored = settingsNow().locale
  if (stored && stored !== 'system') return stored
  const engine = typeof navigator !== 'undefined' ? navigator.language : ''
  return engine || FALLBACK_LOCALE
}

// The currency code of every amount: the setting `currency`, "USD" when absent or empty.
export function getCurrency() {
  return settingsNow().currency || DEFAULT_CURRENCY
}

// Each tag asked for and what it gives: the engine's answer does not change,
// and asking costs as much as formatting.
const usableLocales = new Map()

// A locale the engine can format with: an unknown or malformed tag gives
// "en-US" rather than an error in the middle of a screen.
export function usableLocale() {
  const locale = getLocale()
  let usable = usableLocales.get(locale)
  if (usable === undefined) {
    usable = FALLBACK_LOCALE
    try {
      if (Intl.NumberFormat.supportedLocalesOf([locale]).length > 0) usable = locale
    } catch {
      // A malformed tag.
    }
    usableLocales.set(locale, usable)
  }
  return usable
}

// Each currency code asked for and what it gives, as for the locales.
const usableCurrencies = new Map()

function usableCurrency() {
  const currency = getCurrency()
  let usable = usableCurrencies.get(currency)
  if (usable === undefined) {
    usable = currency
    try {
      new Intl.NumberFormat(FALLBACK_LOCALE, { style: 'currency', currency })
    } catch {
      usable = DEFAULT_CURRENCY
    }
    usableCurrencies.set(currency, usable)
  }
  return usable
}

// Number formatters by locale and options; building one is costly and lists
// format hundreds of values. Date formatters fix the time zone of the moment
// they are made: one is kept only until the code running now (a table's
// draw, say) has ended, so that a zone changed later is still followed.
const cache = new Map()
const dateFormats = new Map()

function dateFormat(locale, options) {
  const key = `${locale}|${JSON.stringify(options)}`
  let format = dateFormats.get(key)
  if (!format) {
    if (dateFormats.size === 0) queueMicrotask(() => dateFormats.clear())
    format = new Intl.DateTimeFormat(locale, options)
    dateFormats.set(key, format)
  }
  return format
}

function numberFormat(locale, options) {
  const key = `${locale}|${JSON.stringify(options)}`
  if (!cache.has(key)) cache.set(key, new Intl.NumberFormat(locale, options))
  return cache.get(key)
}

// The local calendar date written in the first ten characters of a text, at
// midnight; no time-zone conversion.
function calendarDate(text) {
  const [year, month, day] = String(text).slice(0, 10).split('-').map(Number)
  return new Date(year, month - 1, day)
}

const SHORT_DATE = { month: 'short', day: 'numeric', year: 'numeric' }
const LONG_DATE = { weekday: 'long', year: 'numeric', month: 'long', day: 'numeric' }
const DATE_TIME = { month: 'short', day: 'numeric', year: 'numeric', hour: 'numeric', minute: 'numeric' }

// "Mar 9, 2025" in en-US, from a text that begins YYYY-MM-DD.
export function formatDate(text) {
  return dateFormat(usableLocale(), SHORT_DATE).format(calendarDate(text))
}

// The date of a stored time as formatDate writes it: the local date for a time
// with a zone (an entry started at 23:30 UTC shows the next day in Auckland),
// the written date for a zone-less time or a bare date; empty for a text that
// is not a stored time.
export function formatLocalDate(text) {
  const day = localDateOfInstant(text)
  return day === null ? '' : formatDate(day)
}

// "Sunday, March 9, 2025" in en-US, from a text that begins YYYY-MM-DD.
export function formatDateLong(text) {
  return dateFormat(usableLocale(), LONG_DATE).format(calendarDate(text))
}

// A stored time in the local time zone with date, hour and minute (a
// zone-less time as the clock time it is written with; see storedInstant);
// empty for a text that is not a stored time.
export function formatDateTime(text) {
  const instant = storedInstant(text)
  return instant ? dateFormat(usableLocale(), DATE_TIME).format(instant) : ''
}

// Amounts show the digits of their currency's unit, the unit they are reckoned in.
function currencyFormat() {
  const currency = usableCurrency()
  const digits = currencyDigits(currency)
  return numberFormat(usableLocale(), { style: 'currency', currency, minimumFractionDigits: digits, maximumFractionDigits: digits })
}

// An amount in the unit of the settings' currency (cents; whole yen), halves
// away from zero, whatever the float holds: what is stored and shown.
export const roundAmount = (amount) => roundMoney(amount, usableCurrency())

// The fraction digits of the settings' currency's unit.
export const amountDigits = () => currencyDigits(usableCurrency())

// The fraction digits a rate is typed with: the unit's, and at least two.
export const rateDigits = () => Math.max(2, amountDigits())

// A total beside its rows: the sum of the rows as they are shown.
export const sumAmounts = (amounts) => sumMoney(amounts, usableCurrency())

// An amount in the one currency of the settings, rounded as roundAmount
// rounds it; null counts as zero.
export function formatCurrency(amount) {
  return currencyFormat().format(roundAmount(amount ?? 0))
}

// A number with exactly `digits` fraction digits, grouped.
export function formatNumber(value, digits) {
  return numberFormat(usableLocale(), { minimumFractionDigits: digits, maximumFractionDigits: digits }).format(value)
}

// The currency's sign as the locale writes it ("$", "€", "CA$"), or its code.
export function currencySymbol() {
  const part = currencyFormat()
    .formatToParts(0)
    .find((p) => p.type === 'currency')
  return part ? part.value : usableCurrency()
}
