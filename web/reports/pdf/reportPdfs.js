// The four report PDFs of the Reports screen (hours, profitability, expenses,
// work patterns), drawn into new A4 documents in one dark design. Each builder
// takes its input (see inputs.js) and answers the jsPDF document; `loadFont`
// is passed on to the font choice (kit/pdf/fonts.js) and is only needed
// outside the page.
import {
  COLORS,
  MARGIN,
  cardRow,
  columnX,
  cut,
  dot,
  fill,
  header,
  heading,
  money,
  newPage,
  oneDecimal,
  pageCheck,
  percent,
  tableHeader,
  tableRow,
  text,
  totalBand,
} from './pieces.js'

const column = (label, x, width, align = 'left') => ({ label, x, width, align })
const at = (page, col, value, y, size, color) => text(page, value, columnX(col), y + 5, { size, color, align: col.align })

export async function buildHoursPdf(input, loadFont) {
  const page = await newPage(input, loadFont)
  header(page, 'Hours Report', input.dateRange)
  cardRow(page, [
    ['Total Hours', `${oneDecimal(input.totalHours)}h`],
    ['Earnings', money(input.totalEarnings)],
    ['Billable', `${oneDecimal(input.billableHours)}h`],
    ['Non-Billable', `${oneDecimal(input.nonBillableHours)}h`],
  ])

  const projects = input.projects
  if (projects.length > 0) {
    pageCheck(page, Math.min(projects.length * 10, 80) + 10)
    heading(page, 'Hours by Project')
    const largest = Math.max(0, ...projects.map((p) => Number(p.hours) || 0))
    for (const project of projects) {
      pageCheck(page, 10)
      const extent = largest > 0 ? ((Number(project.hours) || 0) / largest) * 130 : 0
      text(page, cut(project.name, 25), MARGIN, page.y + 4, { size: 7, color: COLORS.cell })
      fill(page, project.color || COLORS.noProject)
      page.doc.roundedRect(63, page.y, Math.max(extent, 1), 5, 1, 1, 'F')
      text(page, `${oneDecimal(project.hours)}h`, 65 + extent, page.y + 4, { size: 7, color: COLORS.secondary })
      page.y += 8
    }
    page.y += 4
  }

  pageCheck(page, 20)
  heading(page, 'Project Breakdown')
  const cols = {
    project: column('Project', 15, 60),
    hours: column('Hours', 75, 30, 'right'),
    rate: column('Rate', 105, 35, 'right'),
    earnings: column('Earnings', 140, 35, 'right'),
    share: column('%', 175, 20, 'right'),
  }
  tableHeader(page, Object.values(cols))
  projects.forEach((project, index) =>
    tableRow(page, index, (y) => {
      dot(page, y, project.color)
      text(page, cut(project.name, 30), 23, y + 5, { size: 7, color: COLORS.title })
      at(page, cols.hours, oneDecimal(project.hours), y, 7, COLORS.cell)
      at(page, cols.rate, money(project.rate), y, 7, COLORS.cell)
      at(page, cols.earnings, money(project.earnings), y, 7, COLORS.cell)
      at(page, cols.share, percent(project.percentage), y, 7, COLORS.secondary)
    }),
  )
  totalBand(page, (y) => {
    text(page, 'Total', 23, y + 5, { size: 7, color: COLORS.value })
    at(page, cols.hours, oneDecimal(input.totalHours), y, 7, COLORS.value)
    at(page, cols.earnings, money(input.totalEarnings), y, 7, COLORS.value)
  })
  return page.doc
}

const signColor = (value) => ((Number(value) || 0) >= 0 ? COLORS.positive : COLORS.negative)
const expenseColor = (value) => ((Number(value) || 0) > 0 ? COLORS.negative : COLORS.cell)

export async function buildProfitabilityPdf(input, loadFont) {
  const page = await newPage(input, loadFont)
  header(page, 'Profitability Report', input.dateRange)
  cardRow(page, [
    ['Revenue', money(input.totalRevenue)],
    ['Expenses', money(input.totalExpenses)],
    ['Net Profit', money(input.totalNet)],
    ['Hours', `${oneDecimal(input.totalHours)}h`],
    ['Avg Rate', `${money(input.avgRate)}/hr`],
  ])
  // The budget column stands past the right margin (its right edge at 203).
  const cols = {
    project: column('Project', 15, 35),
    client: column('Client', 50, 30),
    hours: column('Hours', 80, 18, 'right'),
    rate: column('Rate', 98, 22, 'right'),
    revenue: column('Revenue', 120, 25, 'right'),
    expenses: column('Expenses', 145, 22, 'right'),
    net: column('Net', 167, 22, 'right'),
    budget: column('Budget', 189, 16, 'right'),
  }
  tableHeader(page, Object.values(cols))
  input.rows.forEach((row, index) =>
    tableRow(page, index, (y) => {
      text(page, cut(row.project_name, 18), 17, y + 5, { size: 6.5, color: COLORS.title })
      text(page, cut(row.client_name ?? '-', 16), 52, y + 5, { size: 6.5, color: COLORS.cell })
      at(page, cols.hours, oneDecimal(row.total_hours), y, 6.5, COLORS.cell)
      at(page, cols.rate, money(row.hourly_rate), y, 6.5, COLORS.cell)
      at(page, cols.revenue, money(row.revenue), y, 6.5, COLORS.cell)
      at(page, cols.expenses, money(row.expenses), y, 6.5, expenseColor(row.expenses))
      at(page, cols.net, money(row.net_profit), y, 6.5, signColor(row.net_profit))
      at(page, cols.budget, row.budget_used_pct == null ? '-' : percent(row.budget_used_pct), y, 6.5, COLORS.secondary)
    }),
  )
  totalBand(page, (y) => {
    text(page, 'Total', 17, y + 5, { size: 6.5, color: COLORS.value })
    at(page, cols.hours, oneDecimal(input.totalHours), y, 6.5, COLORS.value)
    at(page, cols.revenue, money(input.totalRevenue), y, 6.5, COLORS.value)
    at(page, cols.expenses, money(input.totalExpenses), y, 6.5, expenseColor(input.totalExpenses))
    at(page, cols.net, money(input.totalNet), y, 6.5, signColor(input.totalNet))
  })
  return page.doc
}

export async function buildExpensesPdf(input, loadFont) {
  const page = await newPage(input, loadFont)
  header(page, 'Expenses Report', input.dateRange)
  cardRow(page, [
    ['Total', money(input.totalAmount)],
    ['Invoiced', money(input.invoicedAmount)],
    ['Uninvoiced', money(input.uninvoicedAmount)],
  ])
  heading(page, 'By Category')
  const amount = column('Amount', 95, 50, 'right')
  const share = column('%', 145, 30, 'right')
  tableHeader(page, [column('Category', 15, 80), amount, share])
  input.byCategory.forEach((row, index) =>
    tableRow(page, index, (y) => {
      text(page, row.category, 17, y + 5, { size: 7, color: COLORS.title })
      at(page, amount, money(row.amount), y, 7, COLORS.cell)
      at(page, share, percent(row.percentage), y, 7, COLORS.secondary)
    }),
  )
  page.y += 8
  pageCheck(page, 20)
  heading(page, 'By Project')
  tableHeader(page, [column('Project', 15, 80), amount, share])
  input.byProject.forEach((row, index) =>
    tableRow(page, index, (y) => {
      dot(page, y, row.color)
      text(page, cut(row.name, 30), 23, y + 5, { size: 7, color: COLORS.title })
      at(page, amount, money(row.amount), y, 7, COLORS.cell)
      at(page, share, percent(row.percentage), y, 7, COLORS.secondary)
    }),
  )
  return page.doc
}

const DAYS = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']
const LABEL_WIDTH = 12
const CELL = (180 - LABEL_WIDTH) / 24

// A cell's fill: from "#1F2937" (nothing) to "#F59E0B" (the largest cell).
export function heatFill(value, max) {
  const a = Math.min((Number(value) || 0) / max, 1)
  if (!(a > 0)) return COLORS.card
  const mix = (hot, cold) => Math.round(hot * a + cold * (1 - a))
  return [mix(245, 31), mix(158, 41), mix(11, 55)]
}

export async function buildPatternsPdf(input, loadFont) {
  const page = await newPage(input, loadFont)
  header(page, 'Work Patterns Report', input.dateRange)
  cardRow(page, [
    ['Peak Day', input.peakDay],
    ['Peak Hour', input.peakHour],
  ])
  heading(page, 'Activity Heatmap')
  const left = MARGIN + LABEL_WIDTH
  for (let hour = 0; hour < 24; hour += 3) {
    text(page, String(hour).padStart(2, '0'), left + hour * CELL + CELL / 2, page.y + 3, {
      size: 5,
      color: COLORS.hourLabel,
      align: 'center',
    })
  }
  page.y += 4
  const max = Math.max(0.01, ...input.heatmap.flat().map((v) => Number(v) || 0))
  input.heatmap.forEach((row, day) => {
    text(page, DAYS[day], MARGIN, page.y + 5.5, { size: 6, color: COLORS.secondary })
    row.forEach((value, hour) => {
      fill(page, heatFill(value, max))
      page.doc.roundedRect(left + hour * CELL + 0.5, page.y + 0.5, 6, 7, 0.5, 0.5, 'F')
    })
    page.y += 8
  })
  return page.doc
}

const BUILDERS = {
  hours: buildHoursPdf,
  profitability: buildProfitabilityPdf,
  expenses: buildExpensesPdf,
  patterns: buildPatternsPdf,
}

// The document of a tab ("hours", "profitability", "expenses", "patterns").
export const buildReportPdf = (tab, input, loadFont) => BUILDERS[tab](input, loadFont)
