// The inputs of the report PDFs, made from what the Reports screen shows; null
// when the tab has nothing to export.
import { expenseView, projectFacts } from '../reportFigures.js'

// `figures`: { range, hours (hoursView), split ({ billable, nonBillable } seconds), hoursReport,
// profitRows, profit (profitTotals), expenses, categoryLabel, heatmap, peaks (heatmapPeaks),
// lookup (project by id) }.
export function reportPdfInput(tab, figures) {
  const dateRange = { start: figures.range.start, end: figures.range.end }
  if (tab === 'hours') {
    if (figures.hoursReport.byProject.length === 0) return null
    const { hours, split } = figures
    return {
      dateRange,
      totalHours: hours.totalSeconds / 3600,
      totalEarnings: hours.totalEarnings,
      billableHours: split.billable / 3600,
      nonBillableHours: split.nonBillable / 3600,
      projects: hours.rows.map((row) => ({
        name: row.name,
        color: row.color,
        hours: row.hours,
        rate: row.rate,
        earnings: row.earnings,
        percentage: row.share,
      })),
    }
  }
  if (tab === 'profitability') {
    if (figures.profitRows.length === 0) return null
    const { profit } = figures
    return {
      dateRange,
      totalRevenue: profit.revenue,
      totalExpenses: profit.expenses,
      totalNet: profit.net,
      totalHours: profit.hours,
      avgRate: profit.avgRate,
      rows: figures.profitRows,
    }
  }
  if (tab === 'expenses') {
    if (figures.expenses.length === 0) return null
    const view = expenseView(figures.expenses, figures.categoryLabel)
    return {
      dateRange,
      totalAmount: view.total,
      invoicedAmount: view.invoiced,
      uninvoicedAmount: view.uninvoiced,
      byCategory: view.byCategory.map(({ key, amount, percentage }) => ({ category: key, amount, percentage })),
      byProject: view.byProject.map(({ key, amount, percentage }) => {
        const { name, color } = projectFacts(figures.lookup(key))
        return { name, color, amount, percentage }
      }),
    }
  }
  if (tab === 'patterns') {
    if (!figures.heatmap.some((row) => row.some((value) => value > 0))) return null
    return { dateRange, heatmap: figures.heatmap, peakDay: figures.peaks.peakDay ?? '-', peakHour: figures.peaks.peakHour ?? '-' }
  }
  return null
}
