// The Calendar tab's texts: how long ago a source was synced; whether a
// source is on, and the source its form stores.
import { readStoredTime, storedInstant } from '../kit/dates.js'
import { errorMessage } from '../kit/reportError.js'

// The instant of a stamp as the importer writes it (a date and time with "Z"
// or an offset), read without the engine's date parser; null when it is not
// such a stamp.
export function stampTime(text) {
  const stamp = String(text ?? '').trim()
  return readStoredTime(stamp)?.zone != null ? (storedInstant(stamp)?.getTime() ?? null) : null
}

// "just now", "5m ago", "1h ago", "2d ago" (whole units, rounded down); empty
// when the stamp cannot be read.
export function syncAge(lastSynced, now) {
  const time = stampTime(lastSynced)
  if (time == null) return ''
  const minutes = Math.floor(Math.max(now.getTime() - time, 0) / 60000)
  if (minutes < 1) return 'just now'
  if (minutes < 60) return `${minutes}m ago`
  if (minutes < 1440) return `${Math.floor(minutes / 60)}h ago`
  return `${Math.floor(minutes / 1440)}d ago`
}

// Whether a source is switched on.
export const sourceEnabled = (source) => source.enabled != null && Number(source.enabled) !== 0

// The interval a source gets when it is stored without one.
const NEW_SOURCE_INTERVAL = 30

// The source the Calendar tab's form stores: its name, type and switch on,
// and for a subscription its address and interval. A form whose source is
// stored already (created by an attempt whose import failed) carries its id
// and every column, a file's interval being the one a new file gets.
export function sourceRecord(form) {
  const source = { name: form.name.trim(), source_type: form.source_type, enabled: 1 }
  if (form.source_type === 'url') Object.assign(source, { url: form.url.trim(), sync_interval: form.sync_interval })
  if (form.id != null) Object.assign(source, { id: form.id, sync_interval: source.sync_interval ?? NEW_SOURCE_INTERVAL })
  return source
}

// The address a subscription is fetched from: a webcal:// address (as calendar
// sites hand them out) over https, every other address as it stands.
export function feedAddress(url) {
  const address = String(url ?? '').trim()
  return /^webcal:\/\//i.test(address) ? `https://${address.slice('webcal://'.length)}` : address
}

// ---- Why a sync failed ----

// The words of a status that a sync meets often; other statuses by number.
const STATUS_WORDS = {
  401: 'the server asks to sign in (HTTP 401)',
  403: 'the server refused access (HTTP 403)',
  404: 'nothing was found at the address (HTTP 404)',
  410: 'the calendar is gone from the address (HTTP 410)',
}

// What a text the reader refused as no calendar holds instead.
function notACalendar(text) {
  const body = String(text ?? '').trim()
  if (body === '') return 'the answer is empty'
  if (/^(<!doctype\s+html|<html|<head|<body)\b/i.test(body) || /<html[\s>]/i.test(body.slice(0, 4096))) {
    return 'the answer is an HTML page, not a calendar'
  }
  return 'the answer is not a calendar'
}

// Why a subscription's sync failed, in a few words for its toast ("Failed to
// sync Team: REASON"). `error` is what syncSource threw: an error with the
// answer's `status` when the server did not answer with success, one with the
// refused text (`feedText`) when the text was no calendar, else the native
// side's error text (a string) or an Error with it.
export function syncFailureReason(error) {
  const status = Number(error?.status)
  if (Number.isInteger(status) && status > 0) return STATUS_WORDS[status] ?? `the server answered HTTP ${status}`
  const message = error == null ? '' : errorMessage(error)
  if (message.includes('The text is not a calendar')) return notACalendar(error?.feedText)
  if (/cut short|ended before the whole answer/i.test(message)) return 'the answer was cut short'
  if (/larger than \d+ bytes/.test(message)) return 'the answer is too large'
  if (/no complete answer within/.test(message)) return 'the server did not answer in time'
  if (/more than \d+ redirects/.test(message)) return 'the server redirected too many times'
  if (/redirected to .*not an http or https address/.test(message)) return 'the server redirected to an address that is not http or https'
  if (/^Not allowed to fetch/.test(message)) return 'the address is not an http or https address'
  if (/resolv/i.test(message)) return 'the server\'s name could not be found'
  if (/certificate|TLS/i.test(message)) return 'the server\'s certificate was not accepted'
  if (/^Failed to fetch/.test(message)) return 'could not connect to the server'
  return message || 'unknown error'
}
