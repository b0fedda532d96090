// The Calendar tab's texts: how long ago a source was synced; whether a
// source is on, and the source its form stores.
import { readStoredTime, storedInstant } from '../kit/dates.js'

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
