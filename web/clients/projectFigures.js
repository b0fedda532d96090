// What a project card shows of its budget: the share of the hour budget used,
// the pace line and the health verdict, from the project's budget status;
// and the loads of the budget statuses and task actuals behind them.
import { invoke } from '../shell/bridge.js'
import { localDate } from '../shell/dates.js'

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

// Budget statuses of the projects with an hour budget, one after the other;
// a failed one is left out.
export async function loadBudgetStatuses(projects, now = new Date()) {
  const today = localDate(now)
  const statuses = {}
  for (const project of projects) {
    if (project.id == null || !Number(project.budget_hours)) continue
    try {
      statuses[project.id] = await invoke('get_project_budget_status', { projectId: project.id, today })
    } catch {
      // The card shows no budget figures for it.
    }
  }
  return statuses
}

// Task estimates against tracked hours of the projects that are not archived;
// projects without tasks, and failed loads, are left out.
export async function loadTaskActuals(projects) {
  const actuals = {}
  for (const project of projects) {
    if (project.id == null || project.archived) continue
    try {
      const rows = await invoke('get_task_actuals', { projectId: project.id })
      if (Array.isArray(rows) && rows.length) actuals[project.id] = rows
    } catch {
      // The card shows no task figures for it.
    }
  }
  return actuals
}
