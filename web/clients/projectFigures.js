// What a project card shows of its budget: the share of the hour budget used,
// the pace line and the health verdict, from the project's budget status (the
// projects store loads the statuses).

// Hours used (from the status, 0 without one) and their share of the hour budget, in per cent.
export function budgetUse(project, status) {
  const used = Number(status?.hours_used ?? 0)
  const budget = Number(project?.budget_hours ?? 0)
  return { used, percent: budget ? (used / budget) * 100 : 0 }
}

// The colour of a used share: error above 90 %, warning above 75 %, else normal.
export function usageTone(percent) {
  if (percent > 90) return 'error'
  if (percent > 75) return 'warning'
  return 'normal'
}

// The pace line of a budget status, or '' when the status has none.
export function paceLine(status) {
  if (!status || status.pace == null || status.hours_remaining == null) return ''
  if (status.pace === 'complete') return 'Budget reached'
  const remaining = `${Number(status.hours_remaining).toFixed(0)}h remaining`
  const days = status.estimated_completion_days
  if (days == null || days < 0) return `${remaining} - no recent activity`
  const verdict = { ahead: 'ahead of schedule', on_track: 'on track' }[status.pace] ?? 'behind schedule'
  const average = Number(status.daily_average_hours) > 0 ? `${Number(status.daily_average_hours).toFixed(1)}h/day avg` : ''
  return `${remaining} - ${verdict}${average ? ` (${average})` : ''}`
}

// The health of a project with a budget status: its text and tone.
export function budgetHealth(project, status) {
  const { percent } = budgetUse(project, status)
  if (percent > 100) return { text: 'Over Budget', tone: 'error' }
  if (status?.pace === 'behind' && percent > 75) return { text: 'At Risk', tone: 'warning' }
  return { text: 'On Track', tone: 'success' }
}

// The text and bar colours of the tones above.
export const TONE_TEXT = {
  error: 'text-status-error-text',
  warning: 'text-status-warning',
  normal: 'text-text-tertiary',
  success: 'text-status-running',
}
export const TONE_BAR = { error: 'bg-status-error', warning: 'bg-status-warning', normal: 'bg-accent' }
