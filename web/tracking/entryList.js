// Pure helpers of the entries list: the preset filter, the rows shown for a
// filter, the duration texts and their display rounding, the week of a row,
// the inline markdown of descriptions. They call no store; "now" is always an
// argument.
import { marked } from 'marked'
import DOMPurify from 'dompurify'
import { localDate, localDateOfInstant, storedInstant } from '../kit/dates.js'
import { formatHoursMinutes } from '../kit/format/durations.js'
import { withLineFeeds } from '../kit/textLines.js'

// The local Monday of an instant's week (a Sunday belongs to the week that
// began six days earlier), as YYYY-MM-DD.
export function localMonday(instant) {
  const back = (instant.getDay() + 6) % 7
  return localDate(new Date(instant.getFullYear(), instant.getMonth(), instant.getDate() - back))
}

// The filter the screen starts with: this week's local Monday to the local today.
export function presetFilter(now) {
  return { start: localMonday(now), end: localDate(now) }
}

// The week (its local Monday) of a stored start time; the text itself when it
// cannot be read.
export function weekOfStart(startTime) {
  const instant = storedInstant(startTime)
  return instant ? localMonday(instant) : String(startTime)
}

// The held entries that the filter keeps, latest start first (an unreadable
// start last). The dates are local days, both included (empty = open); the
// project is an id or null. Each start is read once: the list may hold
// thousands of entries and is sorted again on every change of it.
export function shownEntries(entries, { start = '', end = '', projectId = null } = {}) {
  const byDate = Boolean(start || end)
  const kept = []
  for (const entry of entries) {
    if (projectId != null && entry.project_id !== projectId) continue
    if (byDate) {
      const day = localDateOfInstant(entry.start_time)
      // A start that is no time lies on no day: a date filter leaves it out.
      if (day === null || (start && day < start) || (end && day > end)) continue
    }
    kept.push({ entry, at: storedInstant(entry.start_time)?.getTime() ?? -Infinity })
  }
  return kept.sort((a, b) => (b.at === a.at ? 0 : b.at > a.at ? 1 : -1)).map((k) => k.entry)
}

// The display rounding of the settings: { increment (minutes, 0 = off), method }.
export function roundingOf(settings = {}) {
  if (settings.rounding_enabled !== 'true') return { increment: 0, method: 'nearest' }
  const increment = parseInt(settings.rounding_increment, 10)
  return {
    increment: Number.isNaN(increment) || increment < 0 ? 0 : increment,
    method: settings.rounding_method || 'nearest',
  }
}

// The seconds shown for a stored duration under a rounding (nothing is stored).
export function roundedSeconds(seconds, { increment, method }) {
  if (!(increment > 0)) return seconds
  const step = increment * 60
  const steps = seconds / step
  if (method === 'up') return Math.ceil(steps) * step
  if (method === 'down') return Math.floor(steps) * step
  return Math.floor(steps + 0.5) * step
}

// What the duration cell shows: the stored duration's text and, when the
// rounding changes it, the rounded text for the "Rounded" badge.
export function durationCell(seconds, rounding) {
  const rounded = roundedSeconds(seconds, rounding)
  return { text: formatHoursMinutes(seconds), rounded: rounded !== seconds ? formatHoursMinutes(rounded) : null }
}

const MARKDOWN_TAGS = ['strong', 'em', 'code', 'a', 'br']
const MARKDOWN_ATTRIBUTES = ['href', 'target', 'rel']

// Descriptions already turned into HTML (the table draws its rows often).
const markdownCache = new Map()
const MARKDOWN_CACHE_SIZE = 1000

// A description's inline markdown as HTML that holds only bold, italics, code,
// links and line breaks (links only to the schemes DOMPurify admits).
export function inlineMarkdown(text) {
  const source = String(text ?? '')
  let html = markdownCache.get(source)
  if (html === undefined) {
    const parsed = marked.parseInline(withLineFeeds(source), { breaks: true, gfm: true, async: false })
    html = DOMPurify.sanitize(parsed, { ALLOWED_TAGS: MARKDOWN_TAGS, ALLOWED_ATTR: MARKDOWN_ATTRIBUTES })
    if (markdownCache.size >= MARKDOWN_CACHE_SIZE) markdownCache.clear()
    markdownCache.set(source, html)
  }
  return html
}

// The selection cut to the rows shown: a new set when some selected id is
// not among them, else null (the selection stands).
export function keptSelection(selection, rows) {
  const shownIds = new Set(rows.map((e) => e.id))
  if ([...selection].every((id) => shownIds.has(id))) return null
  return new Set([...selection].filter((id) => shownIds.has(id)))
}

// The billable value that "Toggle Billable" gives the selected entries held:
// 0 when more than half of them are billable, else 1.
export function billableAfterToggle(selected) {
  const billable = selected.filter((e) => e.billable === 1).length
  return billable > selected.length / 2 ? 0 : 1
}
