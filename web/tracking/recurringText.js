// Recurring entries in words, and the editor's form read from and written back
// to a stored entry.
import { formatHoursMinutesBrief } from '../kit/format/durations.js'

export const WEEKDAYS = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun']

const MODE_NAMES = { auto_create: 'Auto-create', prompt: 'Notify', prefill_timer: 'Pre-fill' }

const capitalized = (text) => text.charAt(0).toUpperCase() + text.slice(1)

// "Daily", "Weekdays", "Weekly: Mon, Wed", "Monthly on day 15", or the rule as written.
export function ruleText(rule) {
  const text = String(rule ?? '')
  if (text === 'daily') return 'Daily'
  if (text === 'weekdays') return 'Weekdays'
  if (text.startsWith('weekly:')) {
    const days = text.slice('weekly:'.length).split(',').filter(Boolean)
    return `Weekly: ${days.map(capitalized).join(', ')}`
  }
  if (text.startsWith('monthly:')) return `Monthly on day ${text.slice('monthly:'.length)}`
  return text
}

export const modeText = (mode) => MODE_NAMES[mode] ?? String(mode ?? '')

// The second line of an editor row: "Weekly: Mon, Wed at 09:00 - 1h - Notify".
export const scheduleLine = (entry) =>
  `${ruleText(entry.recurrence_rule)} at ${entry.time_of_day} - ${formatHoursMinutesBrief(entry.duration)} - ${modeText(entry.mode)}`

// What a row's buttons are named after: the description, or "recurring entry".
export const entryName = (entry) => entry.description || 'recurring entry'

// A form with nothing chosen yet.
export function emptyRecurringForm() {
  return {
    id: null,
    project_id: null,
    task_id: null,
    description: '',
    minutes: 60,
    schedule: 'daily',
    days: [],
    day_of_month: 1,
    time_of_day: '09:00',
    mode: 'prompt',
  }
}

// The form filled from a stored entry.
export function formFromEntry(entry) {
  const form = {
    ...emptyRecurringForm(),
    id: entry.id ?? null,
    project_id: entry.project_id ?? null,
    task_id: entry.task_id ?? null,
    description: entry.description ?? '',
    minutes: Math.round((Number(entry.duration) || 0) / 60),
    time_of_day: entry.time_of_day || '09:00',
    mode: entry.mode || 'prompt',
  }
  const rule = String(entry.recurrence_rule ?? '')
  if (rule === 'daily' || rule === 'weekdays') form.schedule = rule
  else if (rule.startsWith('weekly:')) {
    form.schedule = 'weekly'
    form.days = rule.slice('weekly:'.length).split(',').filter(Boolean)
  } else if (rule.startsWith('monthly:')) {
    form.schedule = 'monthly'
    form.day_of_month = Number.parseInt(rule.slice('monthly:'.length), 10) || 1
  }
  return form
}

// The rule a form's schedule stands for.
export function formRule(form) {
  if (form.schedule === 'weekly') return `weekly:${form.days.join(',')}`
  if (form.schedule === 'monthly') return `monthly:${form.day_of_month}`
  return form.schedule
}

// The entry a form saves: switched on, task and description left out when empty.
export function entryFromForm(form) {
  const entry = {}
  if (form.id != null) entry.id = form.id
  entry.project_id = form.project_id
  if (form.task_id != null) entry.task_id = form.task_id
  if (form.description) entry.description = form.description
  entry.duration = form.minutes * 60
  entry.recurrence_rule = formRule(form)
  entry.time_of_day = form.time_of_day
  entry.mode = form.mode
  entry.enabled = 1
  return entry
}
