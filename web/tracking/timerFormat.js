// The timer's texts of a number of seconds: the clock, the restored time and
// the logged time.

// Seconds as HH:MM:SS, hours not limited.
export function formatClock(seconds) {
  const s = Math.max(0, Math.floor(seconds))
  const pad = (n) => String(n).padStart(2, '0')
  return `${pad(Math.floor(s / 3600))}:${pad(Math.floor((s % 3600) / 60))}:${pad(s % 60)}`
}

// "1h 30m", "2h", "5m" or "less than a minute".
export function formatRestoredTime(seconds) {
  const h = Math.floor(seconds / 3600)
  const m = Math.floor((seconds % 3600) / 60)
  const parts = []
  if (h) parts.push(`${h}h`)
  if (m) parts.push(`${m}m`)
  return parts.length ? parts.join(' ') : 'less than a minute'
}

// "1 hour 5 minutes", "2 hours" or "less than a minute"; the save dialog joins
// the two parts with " and " ("1 hour and 5 minutes").
export function formatLogged(seconds, joiner = ' ') {
  const h = Math.floor(seconds / 3600)
  const m = Math.floor((seconds % 3600) / 60)
  const parts = []
  if (h) parts.push(`${h} ${h === 1 ? 'hour' : 'hours'}`)
  if (m) parts.push(`${m} ${m === 1 ? 'minute' : 'minutes'}`)
  return parts.length ? parts.join(joiner) : 'less than a minute'
}
