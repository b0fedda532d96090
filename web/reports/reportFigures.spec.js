// The Reports screen's figures: the default range, the billable filter, the
// rounding preview, the heatmap and its peaks, the expense breakdown and the
// CSV, whose text cells are written as the entries export writes its own
// (the native side's table of the same texts, tracking/entry_rows_test.cpp).
import { describe, expect, it } from 'vitest'
import { TIME_ZONES, freshPinia, inTimeZone } from '@/kit/testing/frame.js'
import { useSettingsStore } from '@/kit/stores/settings.js'
import {
  computeHeatmap,
  localPlace,
  defaultRange,
  earningsOf,
  emptyEntryFigures,
  emptyHeatmap,
  entryFigures,
  expenseView,
  heatCellColor,
  heatmapPeaks,
  hoursCsv,
  hoursView,
  profitTotals,
  roundingPreview,
} from './reportFigures.js'

const projects = {
  1: { id: 1, name: 'A', color: '#111111', hourly_rate: 80 },
  2: { id: 2, name: 'B', color: '#222222', hourly_rate: 50 },
}
const lookup = (id) => projects[id]

describe('the default range', () => {
  it.each(TIME_ZONES)('in %s runs from the local first of the month to the local today', (tz) =>
    inTimeZone(tz, () => {
      // Shortly after local midnight on the 1st and late on the last day.
      expect(defaultRange(new Date(2024, 2, 1, 0, 30))).toEqual({ start: '2024-03-01', end: '2024-03-01' })
      expect(defaultRange(new Date(2024, 2, 31, 23, 50))).toEqual({ start: '2024-03-01', end: '2024-03-31' })
    }),
  )
})

describe('money totals are the sums of their rows as shown', () => {
  // Three projects of a quarter hour at 87.50: each row 21.875, shown 21.88.
  const quarter = { 1: { id: 1, name: 'A', hourly_rate: 87.5 }, 2: { id: 2, name: 'B', hourly_rate: 87.5 }, 3: { id: 3, name: 'C', hourly_rate: 87.5 } }
  const report = { totalSeconds: 2700, totalEarnings: 65.625, byProject: [1, 2, 3].map((id) => ({ project_id: id, total_seconds: 900 })) }
  it('in the hours view, the CSV, the earnings and the profitability totals', () => {
    const view = hoursView(report, emptyEntryFigures(), 'all', (id) => quarter[id])
    expect(view.rows.map((r) => r.earnings)).toEqual([21.88, 21.88, 21.88])
    expect(view.totalEarnings).toBe(65.64)
    expect(earningsOf(report.byProject, (id) => quarter[id])).toBe(65.64)
    expect(hoursCsv(report, (id) => quarter[id]).split('\n').slice(1, 6)).toEqual(['"A",0.25,87.50,21.88', '"B",0.25,87.50,21.88', '"C",0.25,87.50,21.88', '', 'Total,0.75,,65.64'])
    const rows = [1, 2, 3].map(() => ({ revenue: 21.875, expenses: 0.005, net_profit: 21.87, total_hours: 0.25 }))
    expect(profitTotals(rows)).toMatchObject({ revenue: 65.64, expenses: 0.03, net: 65.61 })
    expect(expenseView([1, 2, 3].map((id) => ({ project_id: id, amount: 0.005, invoiced: 1 })))).toMatchObject({ total: 0.03, invoiced: 0.03, uninvoiced: 0 })
  })
  it("writes the CSV's hours total as the sum of its hours rows", () => {
    // 4.0167, 4.0, 2.0167 hours: written 4.02, 4.00, 2.02, whose sum is 10.04 (the seconds' 10.03).
    const rows = [[1, 14460], [2, 14400], [3, 7260]].map(([id, seconds]) => ({ project_id: id, total_seconds: seconds }))
    const csv = hoursCsv({ totalSeconds: 36120, byProject: rows }, (id) => quarter[id]).split('\n')
    expect(csv.slice(1, 4).map((line) => line.split(',')[1])).toEqual(['4.02', '4.00', '2.02'])
    expect(csv[5]).toBe('Total,10.04,,877.92')
  })
  it("reckons Profitability's net as its revenue less its expenses as shown", () => {
    // 21.875 shown 21.88, less 30.00: -8.12 (the unrounded -8.125 shows -8.13).
    expect(profitTotals([{ revenue: 21.875, expenses: 30, net_profit: -8.125, total_hours: 0.25 }])).toMatchObject({ revenue: 21.88, expenses: 30, net: -8.12 })
    const cards = profitTotals([
      { revenue: 410.715, expenses: 0, total_hours: 1 },
      { revenue: 0, expenses: 30, total_hours: 0 },
    ])
    expect([cards.revenue, cards.expenses, cards.net]).toEqual([410.72, 30, 380.72])
  })
  it('writes rates and earnings with the thousandths of the dinar', () => {
    freshPinia()
    useSettingsStore().settings = { currency: 'KWD' }
    try {
      const csv = hoursCsv({ totalSeconds: 900, byProject: [{ project_id: 1, total_seconds: 900 }] }, () => ({ name: 'K', hourly_rate: 12.345 }))
      expect(csv).toBe('Project,Hours,Rate,Earnings\n"K",0.25,12.345,3.086\n\nTotal,0.25,,3.086\n')
    } finally {
      useSettingsStore().settings = {}
    }
  })
})

describe('the hours under the billable filter', () => {
  // Report rows from the native side; the entries fetched for the same range.
  const report = {
    totalSeconds: 3600 * 6,
    totalEarnings: 4 * 80 + 2 * 50,
    byProject: [
      { project_id: 1, name: 'A', color: '#111111', total_seconds: 3600 * 4 },
      { project_id: 2, name: 'B', color: '#222222', total_seconds: 3600 * 2 },
    ],
  }
  const entries = [
    { project_id: 2, duration: 3600, billable: 0 },
    { project_id: 1, duration: 3600 * 3, billable: 1 },
    { project_id: 2, duration: 3600, billable: null }, // absent counts as billable
    { project_id: 1, duration: 3600, billable: 0 },
  ]
  it.each([
    ['all', [[1, 4, 320, 66.7], [2, 2, 100, 33.3]], 6, 420],
    ['billable', [[1, 3, 240, 75], [2, 1, 50, 25]], 4, 290],
    ['non-billable', [[2, 1, 50, 50], [1, 1, 80, 50]], 2, 130], // in the order the projects first occur
  ])('%s', (filter, rows, hours, earnings) => {
    const view = hoursView(report, entryFigures(entries), filter, lookup)
    expect(view.rows.map((r) => [r.project_id, r.hours, r.earnings, Number(r.share.toFixed(1))])).toEqual(rows)
    expect([view.totalSeconds / 3600, view.totalEarnings]).toEqual([hours, earnings])
  })
  it('splits every fetched entry whatever the filter, and a project gone from the store keeps the report name', () => {
    expect(entryFigures(entries)).toMatchObject({ billableSeconds: 3600 * 4, nonBillableSeconds: 3600 * 2 })
    const view = hoursView({ totalSeconds: 60, totalEarnings: 0, byProject: [{ project_id: 9, name: 'Old', total_seconds: 60 }] }, emptyEntryFigures(), 'all', lookup)
    expect(view.rows[0]).toMatchObject({ name: 'Old', color: '#6B7280', rate: 0, share: 100 })
    expect(hoursView({ totalSeconds: 0, totalEarnings: 0, byProject: [] }, emptyEntryFigures(), 'billable', lookup).rows).toEqual([])
  })
})

describe('the rounding preview', () => {
  const on = (increment, method) => ({ rounding_enabled: 'true', rounding_increment: String(increment), rounding_method: method })
  const minutes = (...m) => m.map((x) => ({ duration: x * 60 }))
  it.each([
    [on(15, 'up'), minutes(7, 20), 'Rounding added: 18m across 2 entries'],
    [on(15, 'down'), minutes(7, 20, 30), 'Rounding subtracted: 12m across 2 entries'],
    [on(15, 'nearest'), minutes(8), 'Rounding added: 7m across 1 entry'],
    [on(60, 'up'), minutes(1, 1), 'Rounding added: 1h 58m across 2 entries'],
    [on(60, 'up'), minutes(30, 30, 60), 'Rounding added: 1h across 2 entries'],
    [on(15, 'up'), minutes(15, 30), null], // nothing changes
    [{ ...on(15, 'up'), rounding_enabled: 'false' }, minutes(7), null],
    [on('x', 'up'), minutes(7), null],
    [on(-5, 'up'), minutes(7), null],
  ])('%o over %o', (settings, entries, line) => {
    expect(roundingPreview(entryFigures(entries).durations, settings)).toBe(line)
  })
})

describe('the heatmap', () => {
  it.each(TIME_ZONES)('in %s a 90-minute entry at 09:50 local adds 1.5 to the 9:00 cell only', (tz) =>
    inTimeZone(tz, () => {
      // Wednesday 13 March 2024, 09:50 local, stored as UTC text.
      const start = new Date(2024, 2, 13, 9, 50).toISOString()
      const heatmap = computeHeatmap([{ start_time: start, duration: 5400 }, { start_time: null, duration: 99 }])
      const filled = heatmap.flatMap((row, day) => row.map((v, hour) => [day, hour, v])).filter(([, , v]) => v > 0)
      expect(filled).toEqual([[2, 9, 1.5]])
      expect(heatmapPeaks(heatmap)).toEqual({ peakDay: 'Wednesday', peakHour: '9:00' })
      // A bare date is the first hour of its own day, a zone-less time its written hour.
      expect([localPlace('2024-03-14'), localPlace('2024-03-14 23:10:00'), localPlace('x')]).toEqual([[3, 0], [3, 23], null])
    }),
  )
  it('the peak day sums its hours, the peak hour is the first largest cell, ties go to the first', () => {
    const heatmap = emptyHeatmap()
    heatmap[0][10] = 3 // Monday: one full hour
    heatmap[4][8] = 2 // Friday: more hours in all, smaller cells
    heatmap[4][9] = 2
    heatmap[6][5] = 3 // ties with Monday 10:00, found later
    expect(heatmapPeaks(heatmap)).toEqual({ peakDay: 'Friday', peakHour: '10:00' })
    expect(heatmapPeaks(emptyHeatmap())).toEqual({ peakDay: null, peakHour: null })
  })
  it.each([
    [0, 4, 'transparent'],
    [4, 4, 'rgba(245, 158, 11, 0.7)'],
    [1, 4, 'rgba(245, 158, 11, 0.25)'],
    [0.5, 0.5, 'rgba(245, 158, 11, 0.4)'], // the largest cell counts as at least 1
  ])('a cell of %f with the largest %f is %s', (value, max, color) => {
    expect(heatCellColor(value, max)).toBe(color)
  })
})

describe('profitability and expenses', () => {
  it('totals the profitability rows, net falling back to revenue', () => {
    const rows = [
      { revenue: 800, expenses: 100, net_profit: 700, total_hours: 10 },
      { revenue: 200, total_hours: 0 },
    ]
    expect(profitTotals(rows)).toEqual({ revenue: 1000, expenses: 100, net: 900, hours: 10, avgRate: 100 })
    expect(profitTotals([]).avgRate).toBe(0)
  })
  it('breaks expenses down largest first, the first category to reach the top sum winning', () => {
    const view = expenseView([
      { project_id: 1, category: 'travel', amount: 30, invoiced: 1 },
      { project_id: 2, category: 'software', amount: 50, invoiced: 0 },
      { project_id: 1, category: 'travel', amount: 20, invoiced: null },
    ])
    expect(view).toMatchObject({ total: 100, count: 3, invoiced: 30, uninvoiced: 70, topCategory: 'travel' })
    expect(view.byCategory).toEqual([
      { key: 'travel', amount: 50, percentage: 50 },
      { key: 'software', amount: 50, percentage: 50 },
    ])
    expect(view.byProject.map((r) => r.key)).toEqual([1, 2])
    expect(expenseView([])).toMatchObject({ topCategory: '-', byCategory: [], byProject: [] })
  })
})

describe('the hours CSV', () => {
  it('is written byte for byte, every project whatever the filter', () => {
    const report = { totalSeconds: 5400, totalEarnings: 120, byProject: [{ project_id: 1, name: 'A', total_seconds: 5400 }] }
    expect(hoursCsv(report, lookup)).toBe('Project,Hours,Rate,Earnings\n"A",1.50,80.00,120.00\n\nTotal,1.50,,120.00\n')
  })
  it('doubles the quotes of a name and writes no earnings as 0.00', () => {
    const report = { totalSeconds: 3600, totalEarnings: 0, byProject: [{ project_id: 7, name: 'x"y', total_seconds: 3600 }] }
    expect(hoursCsv(report, () => undefined)).toBe('Project,Hours,Rate,Earnings\n"x""y",1.00,0.00,0.00\n\nTotal,1.00,,0.00\n')
  })
})

// Each text as a project name: the cell the report writes for it, byte for
// byte (the report quotes every name), the numbers as ever.
describe('the text cells of the report CSV', () => {
  const cases = [
    ['=HYPERLINK("http://x.test","go")', `"'=HYPERLINK(""http://x.test"",""go"")"`],
    ['+1+2', `"'+1+2"`],
    ["-2+3+cmd|' /C calc'!A0", `"'-2+3+cmd|' /C calc'!A0"`],
    ['@SUM(A1)', `"'@SUM(A1)"`],
    ['\tlead', `"'\tlead"`],
    ['\rlead', `"'\rlead"`],
    ['one\rtwo', '"one\rtwo"'],
    ['one\ntwo', '"one\ntwo"'],
    ['say "hi"', '"say ""hi"""'],
    ['a, b', '"a, b"'],
    ['Plain text', 'Plain text'],
    ['12.5', '12.5'],
    ['', ''],
  ]
  it.each(cases)('%j is written as %j', (text, cell) => {
    const quoted = cell.startsWith('"') ? cell : `"${cell}"`
    const report = hoursCsv({ totalSeconds: 5400, totalEarnings: 120, byProject: [{ project_id: 1, total_seconds: 5400 }] }, () => ({ name: text, hourly_rate: 80 }))
    expect(report).toBe(`Project,Hours,Rate,Earnings\n${quoted},1.50,80.00,120.00\n\nTotal,1.50,,120.00\n`)
  })
})
