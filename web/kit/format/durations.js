// Durations as the screens write them, in whole hours and minutes (seconds
// are dropped; a negative or missing duration reads as none).

function hoursAndMinutes(seconds) {
  const total = Math.max(0, Math.floor(Number(seconds) || 0))
  return { hours: Math.floor(total / 3600), minutes: Math.floor((total % 3600) / 60) }
}

// "1h 5m", "2h 0m" or "45m".
export function formatHoursMinutes(seconds) {
  const { hours, minutes } = hoursAndMinutes(seconds)
  return hours > 0 ? `${hours}h ${minutes}m` : `${minutes}m`
}

// "1h 30m", "2h" without minutes, "45m" under an hour, "0m".
export function formatHoursMinutesBrief(seconds) {
  const { hours, minutes } = hoursAndMinutes(seconds)
  if (hours && minutes) return `${hours}h ${minutes}m`
  if (hours) return `${hours}h`
  return `${minutes}m`
}
