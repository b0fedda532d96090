// The figures of one project's screen: the id of its route, its client text,
// rate and revenue, its entries among a list, and the budget line. They call
// no store.
import { storedInstant } from '../kit/dates.js'

// Every day there is, for a total over all dates.
export const ALL_DATES = { start: '0000-01-01', end: '9999-12-31' }

// The project id of a route parameter; null for 0, a negative or anything
// that is not a whole number.
export function routeProjectId(param) {
  const text = String(param ?? '')
  if (!/^\d+$/.test(text)) return null
  const id = Number(text)
  return id > 0 && Number.isSafeInteger(id) ? id : null
}

// "No client", the client's name, or "Unknown client" when it cannot be found.
export function clientText(project, clientById) {
  if (project?.client_id == null) return 'No client'
  return clientById(project.client_id)?.name ?? 'Unknown client'
}

// A fixed price counts when it is set and not 0.
export const hasFixedPrice = (project) => Boolean(Number(project?.budget_amount))

// The project's revenue: its fixed price, else its hours at its rate.
export const revenueOf = (project, totalSeconds) =>
  hasFixedPrice(project) ? Number(project.budget_amount) : (totalSeconds / 3600) * Number(project?.hourly_rate ?? 0)

// The entries of one project, latest start first.
export function projectEntries(entries, projectId) {
  const at = (e) => storedInstant(e.start_time)?.getTime() ?? 0
  return entries.filter((e) => e.project_id === projectId).sort((a, b) => at(b) - at(a))
}

const PACE_WORDS = { ahead: 'ahead of schedule', on_track: 'on track', behind: 'behind schedule' }

// "<remaining with one decimal>h remaining", with " - " and the pace's words
// when there is a pace; '' when the status has no remaining hours.
export function remainingLine(status) {
  if (status?.hours_remaining == null) return ''
  const remaining = `${Number(status.hours_remaining).toFixed(1)}h remaining`
  if (!status.pace) return remaining
  return `${remaining} - ${PACE_WORDS[status.pace] ?? status.pace}`
}
