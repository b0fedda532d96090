// Pure helpers of the Reports screen: the default range, the figures of each
// tab (the figures of a range's entries, hours by project with the billable
// filter, profitability totals, the expense breakdowns, the weekday × hour
// heatmap), the rounding preview, the
// duration texts, the hours CSV and the export file names. They call no store
// (amounts are rounded to the unit of the settings' currency, as every amount
// shown is, so that a total is the sum of its rows as shown); "now" is always
// an argument and projects are looked up through a function.
import { csvText } from '../kit/csv.js'
import { localDate, storedInstant } from '../kit/dates.js'
import { formatHoursMinutes, formatHoursMinutesBrief } from '../kit/format/durations.js'
import { amountDigits, roundAmount, roundDecimal, sumAmounts } from '../kit/format/index.js'
import { NO_PROJECT_COLOR } from '../kit/appearance/entryColors.js'
import { roundedSeconds, roundingOf } from '../tracking/entryList.js'

export const UNKNOWN_PROJECT = 'Unknown Project'
export const WEEKDAY_SHORT = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']
export const WEEKDAY_LONG = ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday']
export const HOURS = Array.from({ length: 24 }, (_, hour) => hour)

// The range the screen opens with: the local first of the month to the local today.
export function defaultRange(now) {
  return { start: localDate(new Date(now.getFullYear(), now.getMonth(), 1)), end: localDate(now) }
}

// A project's name, colour and rate as the screen shows them, from a lookup
// by id (undefined when the project is not known).
export function projectFacts(project, fallback = {}) {
  return {
    name: project?.name ?? fallback.name ?? UNKNOWN_PROJECT,
    color: project?.color ?? fallback.color ?? NO_PROJECT_COLOR,
    rate: Number(project?.hourly_rate ?? 0) || 0,
  }
}

// "1h 5m" or "45m": every duration of the screen.
export const durationText = formatHoursMinutes

// The rounding line's duration: "1h 5m", "2h" or "18m".
export const roundingDurationText = (seconds) => formatHoursMinutesBrief(Math.round(Math.abs(seconds)))

const isBillable = (entry) => entry.billable == null || Number(entry.billable) === 1
const isNonBillable = (entry) => entry.billable != null && Number(entry.billable) === 0
const seconds = (entry) => Number(entry.duration) || 0

// The figures of the Hours and Patterns tabs that come from every entry of
// the range, as the native side's get_entry_figures answers them:
// { billableSeconds, nonBillableSeconds } (entries with `billable` 1 or
// absent, and 0), { billableByProject, nonBillableByProject } (each kind's
// rows { project_id, total_seconds }, in the order the projects first occur
// in the entries, newest first), `durations` ({ seconds, count } of each
// distinct duration) and `heatmap` (see computeHeatmap).
export const emptyEntryFigures = () => ({
  billableSeconds: 0,
  nonBillableSeconds: 0,
  billableByProject: [],
  nonBillableByProject: [],
  durations: [],
  heatmap: emptyHeatmap(),
})

// The same figures computed here from the entries themselves (newest first),
// for a range whose start times the native side leaves to the page's Date.
// `placeOf` places a start time (see localPlace).
export function entryFigures(entries, placeOf = localPlace) {
  const figures = emptyEntryFigures()
  const billable = new Map()
  const nonBillable = new Map()
  const durations = new Map()
  const addTo = (byId, entry) => {
    const row = byId.get(entry.project_id)
    if (row) row.total_seconds += seconds(entry)
    else byId.set(entry.project_id, { project_id: entry.project_id, total_seconds: seconds(entry) })
  }
  for (const entry of entries) {
    if (isBillable(entry)) {
      figures.billableSeconds += seconds(entry)
      addTo(billable, entry)
    } else if (isNonBillable(entry)) {
      figures.nonBillableSeconds += seconds(entry)
      addTo(nonBillable, entry)
    }
    durations.set(seconds(entry), (durations.get(seconds(entry)) ?? 0) + 1)
  }
  figures.billableByProject = [...billable.values()]
  figures.nonBillableByProject = [...nonBillable.values()]
  figures.durations = [...durations].map(([value, count]) => ({ seconds: value, count })).sort((a, b) => a.seconds - b.seconds)
  figures.heatmap = computeHeatmap(entries, placeOf)
  return figures
}

// The total earnings of a report's project rows at the rates the lookup knows.
// Each row's earnings in the currency's unit, summed as shown.
export function earningsOf(byProject, lookup) {
  return sumAmounts(byProject.map((row) => ((Number(row.total_seconds) || 0) / 3600) * projectFacts(lookup(row.project_id)).rate))
}

// The Hours tab under a filter ("all", "billable", "non-billable"): its project
// rows { project_id, total_seconds, name, color, rate, hours, earnings, share }
// and the totals. "all" takes the report's own rows and totals; the other two
// the entry figures' rows of their kind (see emptyEntryFigures).
export function hoursView(report, figures, filter, lookup) {
  let rows
  if (filter === 'all') {
    rows = report.byProject.map((row) => ({ project_id: row.project_id, total_seconds: Number(row.total_seconds) || 0, _row: row }))
  } else {
    const kind = filter === 'billable' ? figures.billableByProject : figures.nonBillableByProject
    rows = kind.map((row) => ({ project_id: row.project_id, total_seconds: Number(row.total_seconds) || 0 }))
  }
  rows = rows.map(({ _row, ...row }) => {
    const facts = projectFacts(lookup(row.project_id), _row)
    const hours = row.total_seconds / 3600
    return { ...row, ...facts, hours, earnings: roundAmount(hours * facts.rate) }
  })
  const totalSeconds = filter === 'all' ? Number(report.totalSeconds) || 0 : rows.reduce((s, r) => s + r.total_seconds, 0)
  // The rows' earnings as they are shown, summed.
  const totalEarnings = sumAmounts(rows.map((r) => r.earnings))
  const totalHours = totalSeconds / 3600
  for (const row of rows) row.share = totalHours > 0 ? (row.hours / totalHours) * 100 : 0
  return { rows, totalSeconds, totalEarnings }
}

// The rounding the settings would give the entries, shown and never applied,
// from the count of each distinct duration ({ seconds, count }): null when
// rounding is off or changes nothing, else the line's text.
export function roundingPreview(durations, settings) {
  const rounding = roundingOf(settings)
  if (!(rounding.increment > 0)) return null
  let difference = 0
  let changed = 0
  for (const { seconds: stored, count } of durations) {
    const rounded = roundedSeconds(stored, rounding)
    if (rounded !== stored) {
      difference += (rounded - stored) * count
      changed += count
    }
  }
  if (difference === 0) return null
  const verb = difference > 0 ? 'added' : 'subtracted'
  return `Rounding ${verb}: ${roundingDurationText(difference)} across ${changed} ${changed === 1 ? 'entry' : 'entries'}`
}

// The Profitability tab's totals over its rows.
export function profitTotals(rows) {
  const sum = (pick) => rows.reduce((s, row) => s + (Number(pick(row)) || 0), 0)
  // Money columns: each row as it is shown, summed; the net is the revenue
  // less the expenses as the cards show them.
  const money = (pick) => sumAmounts(rows.map((row) => Number(pick(row)) || 0))
  const revenue = money((r) => r.revenue)
  const expenses = money((r) => r.expenses ?? 0)
  const hours = sum((r) => r.total_hours)
  return {
    revenue,
    expenses,
    net: roundAmount(revenue - expenses),
    hours,
    avgRate: hours > 0 ? revenue / hours : 0,
  }
}

// The category an expense without one is grouped under (the column's default).
export const NO_CATEGORY = 'other'

function shares(sums, total) {
  return [...sums.entries()]
    .map(([key, amount]) => ({ key, amount, percentage: (amount / total) * 100 }))
    .sort((a, b) => b.amount - a.amount)
}

// The Expenses tab: totals, the top category and both breakdowns, largest
// first, each row { key, amount, percentage } (by category: key = the
// category's name through `labelOf`; by project: key = project id).
export function expenseView(expenses, labelOf = (category) => category) {
  let total = 0
  let invoiced = 0
  const byCategory = new Map()
  const byProject = new Map()
  for (const expense of expenses) {
    const amount = roundAmount(Number(expense.amount) || 0)
    total += amount
    if (Number(expense.invoiced)) invoiced += amount
    const category = labelOf(expense.category || NO_CATEGORY)
    byCategory.set(category, (byCategory.get(category) ?? 0) + amount)
    byProject.set(expense.project_id, (byProject.get(expense.project_id) ?? 0) + amount)
  }
  let topCategory = '-'
  let topAmount = -Infinity
  for (const [category, amount] of byCategory) {
    if (amount > topAmount) [topCategory, topAmount] = [category, amount]
  }
  total = roundAmount(total)
  invoiced = roundAmount(invoiced)
  for (const sums of [byCategory, byProject]) for (const [key, amount] of sums) sums.set(key, roundAmount(amount))
  const empty = expenses.length === 0 || total === 0
  return {
    total,
    count: expenses.length,
    invoiced,
    uninvoiced: roundAmount(total - invoiced),
    topCategory,
    byCategory: empty ? [] : shares(byCategory, total),
    byProject: empty ? [] : shares(byProject, total),
  }
}

// An empty heatmap: 7 weekdays (Monday first) of 24 hours.
export const emptyHeatmap = () => WEEKDAY_SHORT.map(() => HOURS.map(() => 0))

// Where the page puts a start time: [local weekday (Monday 0), local hour] of
// the instant it stands for (see storedInstant), or null when it cannot be read.
export function localPlace(startTime) {
  const instant = storedInstant(startTime)
  if (!instant) return null
  return [(instant.getDay() + 6) % 7, instant.getHours()]
}

// The hours of the entries by the local weekday and hour of their start; the
// whole duration counts in the start hour.
export function computeHeatmap(entries, placeOf = localPlace) {
  const heatmap = emptyHeatmap()
  for (const entry of entries) {
    if (!entry.start_time) continue
    const place = placeOf(entry.start_time)
    if (place) heatmap[place[0]][place[1]] += seconds(entry) / 3600
  }
  return heatmap
}

// The weekday (its index) with the most hours and the fullest cell
// { day, hour }, each the first on a tie; null when the heatmap is empty.
export function heatmapPeaks(heatmap) {
  let peakDay = null
  let dayBest = 0
  let peakCell = null
  let cellBest = 0
  heatmap.forEach((row, day) => {
    const sum = row.reduce((s, v) => s + v, 0)
    if (sum > dayBest) [peakDay, dayBest] = [day, sum]
    row.forEach((value, hour) => {
      if (value > cellBest) [peakCell, cellBest] = [{ day, hour }, value]
    })
  })
  return {
    peakDay: peakDay == null ? null : WEEKDAY_LONG[peakDay],
    peakHour: peakCell == null ? null : `${peakCell.hour}:00`,
  }
}

export const heatmapMax = (heatmap) => Math.max(0, ...heatmap.flat())

// A grid cell's background: transparent when empty, else amber whose opacity
// grows with the value's share of the largest cell (taken as at least 1).
export function heatCellColor(value, max) {
  if (!(value > 0)) return 'transparent'
  const alpha = 0.1 + Math.min(value / Math.max(max, 1), 1) * 0.6
  return `rgba(245, 158, 11, ${Number(alpha.toFixed(3))})`
}

// The hours CSV: every project of the report (whatever the filter), each line
// ended by a line feed, the name a quoted text cell (see csvText), hours with
// two decimals, rates and earnings with the digits of the currency's unit
// (at least two); each total is the sum of its rows as written.
export function hoursCsv(report, lookup) {
  const digits = Math.max(2, amountDigits())
  const written = (n, places) => roundDecimal(Number(n) || 0, places)
  const text = (n, places) => written(n, places).toFixed(places)
  const lines = ['Project,Hours,Rate,Earnings']
  const hours = []
  const earnings = []
  for (const row of report.byProject) {
    const facts = projectFacts(lookup(row.project_id), row)
    const rowHours = (Number(row.total_seconds) || 0) / 3600
    hours.push(written(rowHours, 2))
    earnings.push(roundAmount(rowHours * facts.rate))
    lines.push(`${csvText(facts.name, { quoted: true })},${text(rowHours, 2)},${text(facts.rate, digits)},${text(earnings.at(-1), digits)}`)
  }
  const totalHours = hours.reduce((sum, h) => sum + h, 0)
  lines.push('', `Total,${text(totalHours, 2)},,${text(sumAmounts(earnings), digits)}`)
  return `${lines.join('\n')}\n`
}

export const csvFileName = (start, end) => `time-report-${start}-to-${end}.csv`
export const pdfFileName = (tab, start, end) => `${tab}-report-${start}-to-${end}.pdf`

// Bar chart options over the base options: the value axis from zero and a
// tooltip reading "<hours with one decimal> hours".
export function hoursChartOptions(colors, base) {
  return {
    ...base,
    plugins: {
      ...base.plugins,
      tooltip: { ...base.plugins.tooltip, callbacks: { label: (ctx) => `${ctx.parsed.y.toFixed(1)} hours` } },
    },
    scales: { ...base.scales, y: { ...base.scales.y, beginAtZero: true } },
  }
}
