import { afterEach, describe, expect, it, vi } from 'vitest'
import { monthGrid, presetRanges, shiftMonth } from './datePicking.js'
import { inTimeZone, TIME_ZONES } from './testing/frame.js'

describe('the month grid', () => {
  it.each([
    // year, month, first cell, days of the month, last cell
    [2021, 2, '2021-02-01', 28, '2021-03-14'], // begins on a Monday: no leading days
    [2025, 6, '2025-05-26', 30, '2025-07-06'], // begins on a Sunday: six leading days
    [2025, 3, '2025-02-24', 31, '2025-04-06'], // daylight saving begins in March (US, EU)
    [2024, 10, '2024-09-30', 31, '2024-11-10'], // and ends in October
    [2024, 4, '2024-04-01', 30, '2024-05-12'], // Auckland leaves daylight saving in April
  ])('%i-%i has 42 cells from %s, Monday first, in every time zone', async (year, month, first, days, last) => {
    for (const tz of TIME_ZONES) {
      await inTimeZone(tz, () => {
        const cells = monthGrid(year, month)
        expect(cells).toHaveLength(42)
        expect(cells[0].date).toBe(first)
        expect(cells.at(-1).date).toBe(last)
        expect(cells.filter((c) => c.inMonth)).toHaveLength(days)
        expect(new Set(cells.map((c) => c.date)).size).toBe(42)
        // Every row starts on a Monday.
        for (let row = 0; row < 6; row++) {
          const [y, m, d] = cells[row * 7].date.split('-').map(Number)
          expect(new Date(y, m - 1, d).getDay()).toBe(1)
        }
      })
    }
  })

  it('moves between months across years', () => {
    expect(shiftMonth(2025, 1, -1)).toEqual({ year: 2024, month: 12 })
    expect(shiftMonth(2024, 12, 1)).toEqual({ year: 2025, month: 1 })
  })
})

describe('the preset ranges', () => {
  afterEach(() => vi.useRealTimers())

  const ranges = (now) => Object.fromEntries(presetRanges(now).map((r) => [r.label, [r.start, r.end]]))

  it('on Sunday 16 March 2025, in every time zone', async () => {
    for (const tz of TIME_ZONES) {
      await inTimeZone(tz, () => {
        expect(ranges(new Date(2025, 2, 16, 23, 30))).toEqual({
          Today: ['2025-03-16', '2025-03-16'],
          'This Week': ['2025-03-10', '2025-03-16'],
          'Last Week': ['2025-03-03', '2025-03-09'],
          'This Month': ['2025-03-01', '2025-03-31'],
          'Last Month': ['2025-02-01', '2025-02-28'],
          'This Quarter': ['2025-01-01', '2025-03-31'],
          'Last 30 Days': ['2025-02-15', '2025-03-16'],
          'This Year': ['2025-01-01', '2025-03-16'],
        })
      })
    }
  })

  it('takes last month across the year in January, and this week across a month end', () => {
    const jan = ranges(new Date(2025, 0, 2))
    expect(jan['Last Month']).toEqual(['2024-12-01', '2024-12-31'])
    expect(jan['This Week']).toEqual(['2024-12-30', '2025-01-05'])
    expect(jan['This Quarter']).toEqual(['2025-01-01', '2025-03-31'])
    expect(ranges(new Date(2025, 10, 5))['This Quarter']).toEqual(['2025-10-01', '2025-12-31'])
  })
})
