// The Dashboard's figures: its dates (local calendar days), the two duration
// forms, today's breakdown by project, goal shares, budget alerts and
// forecasts, the week's hours by weekday and the four-week trend. They call no
// store; "now" is always an argument.
import { localDate, localDateOfInstant, parseDate } from '../kit/dates.js'
import { formatHoursMinutes } from '../kit/format/durations.js'
import { NO_PROJECT_COLOR } from '../kit/appearance/entryColors.js'
import { presetFilter } from '../tracking/entryList.js'
import { addDays } from '../tracking/timesheetWeek.js'
import { budgetUse, usageTone } from '../clients/projectFigures.js'

// "2h 5m", or "45m" under an hour.
export const shortDuration = formatHoursMinutes

// Always "<h>h <m>m".
export function goalDuration(seconds) {
  const total = Math.max(0, Math.floor(Number(seconds) || 0))
  return `${Math.floor(total / 3600)}h ${Math.floor((total % 3600) / 60)}m`
}

// The local days the Dashboard asks about: today, this week's Monday, the
// first of the month, last week (Monday to Sunday) and the four trend weeks
// (three weeks back first; the current one ends today).
export function dashboardDates(now) {
  const { start: weekStart, end: today } = presetFilter(now)
  const monthStart = localDate(new Date(now.getFullYear(), now.getMonth(), 1))
  const trend = [3, 2, 1, 0].map((back) => {
    const start = addDays(weekStart, -7 * back)
    const { day, month } = parseDate(start)
    return { start, end: back === 0 ? today : addDays(start, 6), label: `${day}/${month}` }
  })
  return {
    today,
    weekStart,
    monthStart,
    lastWeek: { start: addDays(weekStart, -7), end: addDays(weekStart, -1) },
    trend,
  }
}

// "Good morning" before 12, "Good afternoon" before 18, else "Good evening" (local hour).
export function greeting(now) {
  const hour = now.getHours()
  if (hour < 12) return 'Good morning'
  if (hour < 18) return 'Good afternoon'
  return 'Good evening'
}

// Today's report as rows { id, name, color, hours, percent } of the projects
// with time; none when nothing was tracked.
export function todayBreakdown(report, lookup) {
  const total = Number(report?.totalSeconds ?? 0)
  if (!report?.byProject?.length || total <= 0) return []
  return report.byProject
    .map((row) => {
      const project = lookup(row.project_id)
      const seconds = Number(row.total_seconds ?? 0)
      return {
        id: row.project_id,
        name: project?.name ?? 'Unknown',
        color: project?.color ?? NO_PROJECT_COLOR,
        hours: seconds / 3600,
        percent: (seconds / total) * 100,
      }
    })
    .filter((row) => row.percent > 0)
}

// A goal setting in hours: the fallback when absent, unreadable or 0.
export function goalHours(text, fallback) {
  const value = Number.parseFloat(text)
  return Number.isFinite(value) && value !== 0 ? value : fallback
}

// The share of a goal reached, in per cent (not capped).
export const goalPercent = (seconds, hours) => (Number(seconds || 0) / 3600 / hours) * 100

// Projects (archived included) with an hour budget that have used more than
// 75 % of it, highest share first: { project, percent, over } where `over`
// is above 90 %.
export function budgetAlerts(projects, statuses) {
  return projects
    .filter((p) => p.id != null && Number(p.budget_hours))
    .map((project) => ({ project, percent: budgetUse(project, statuses[project.id]).percent }))
    .filter((row) => row.percent > 75)
    .sort((a, b) => b.percent - a.percent)
    .map((row) => ({ ...row, over: usageTone(row.percent) === 'error' }))
}

const PACE = {
  ahead: { text: 'Ahead', tone: 'success' },
  on_track: { text: 'On track', tone: 'accent' },
  behind: { text: 'Behind', tone: 'error' },
  complete: { text: 'Complete', tone: 'success' },
}

// The first five projects in the store's order with an hour budget and a
// status: { project, status, percent, pace: {text, tone}, tone } where tone is
// that of the used share.
export function budgetForecasts(projects, statuses) {
  return projects
    .filter((p) => p.id != null && Number(p.budget_hours) && statuses[p.id])
    .slice(0, 5)
    .map((project) => {
      const status = statuses[project.id]
      const { percent } = budgetUse(project, status)
      return {
        project,
        status,
        percent,
        pace: PACE[status.pace] ?? { text: 'No data', tone: 'muted' },
        tone: usageTone(percent),
      }
    })
}

// The hours of each weekday (Monday first) of the week from `weekStart` to
// `today`, each entry on the local weekday of its start.
export function weekdayHours(entries, weekStart, today) {
  const hours = [0, 0, 0, 0, 0, 0, 0]
  for (const entry of entries) {
    const day = localDateOfInstant(entry.start_time)
    const written = parseDate(day) // none for a start that is no time, or a day past its month's end
    if (!written || day < weekStart || day > today) continue
    const { year, month, day: date } = written
    const index = (new Date(Date.UTC(year, month - 1, date)).getUTCDay() + 6) % 7
    hours[index] += Number(entry.duration || 0) / 3600
  }
  return hours
}

// The trend rows with their share of the largest week (at least 1 hour).
export function trendPercents(rows) {
  const top = Math.max(1, ...rows.map((row) => row.hours))
  return rows.map((row) => ({ ...row, percent: (row.hours / top) * 100 }))
}
