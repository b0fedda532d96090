// What the Timer screen shows, worked out from plain values: the description
// suggestions, the idle time of the idle prompt, the budget bar's tone, the
// recent entries and the overlap toast.
import { shownEntries } from './entryList.js'

// How many suggestions the description list shows at most.
export const MAX_SUGGESTIONS = 10

// The recent descriptions offered for the typed text: the first ten while
// fewer than two characters are typed (after trimming), else the first ten
// that contain the text, ignoring case.
export function descriptionSuggestions(recent, typed) {
  const list = Array.isArray(recent) ? recent : []
  const text = String(typed ?? '').trim().toLowerCase()
  if (text.length < 2) return list.slice(0, MAX_SUGGESTIONS)
  return list.filter((d) => String(d).toLowerCase().includes(text)).slice(0, MAX_SUGGESTIONS)
}

// "1m 0s" with whole minutes, else "45s".
export function idleText(seconds) {
  const s = Math.max(0, Math.floor(Number(seconds) || 0))
  const m = Math.floor(s / 60)
  return m > 0 ? `${m}m ${s % 60}s` : `${s}s`
}

// The budget bar's tone for a percentage: error above 90, warning above 75.
export function budgetTone(percentage) {
  if (percentage > 90) return 'error'
  if (percentage > 75) return 'warning'
  return 'plain'
}

// The figures of the budget bar, or null without a budget.
export function budgetFigures(hoursUsed, budgetHours) {
  const budget = Number(budgetHours)
  if (!(budget > 0)) return null
  const used = Number(hoursUsed) || 0
  const percentage = (used / budget) * 100
  return { used, budget, percentage, fill: Math.min(percentage, 100), tone: budgetTone(percentage) }
}

// How many entries the side column "Recent" lists.
export const RECENT_COUNT = 5

// The entries the side column "Recent" lists: the latest starts, in the order
// of the Entries list (by the instants the starts name, so a zone-less
// Timesheet entry and a Timer run of the same morning stand in clock order).
export const recentEntries = (entries) => shownEntries(Array.isArray(entries) ? entries : []).slice(0, RECENT_COUNT)

export const overlapMessage = (n) => `This entry overlaps with ${n} other ${n === 1 ? 'entry' : 'entries'}`
