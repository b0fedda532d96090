// The calendar's arithmetic in every time zone of the tests: snapping, block
// placement, the texts, the month's rows and the day each block belongs to.
import { describe, expect, it } from 'vitest'
import { inTimeZone, TIME_ZONES } from '@/kit/testing/frame.js'
import { weekTitle } from '@/tracking/timesheetWeek.js'
import { localDate, storedInstant } from '@/kit/dates.js'
import {
  createBlockKeys,
  blockTint,
  dayTitle,
  dayTotalText,
  daySummary,
  dayViewHeader,
  entryDate,
  eventEnd,
  eventPlacement,
  eventStart,
  shiftedStart,
  hourLabel,
  monthRows,
  monthTitle,
  placeBlock,
  rangeText,
  snapPoint,
  startAt,
  stepState,
  viewRange,
  weekColumnHeader,
} from './calendarGrid.js'

// An event's length in hours, from its start to where it ends.
const hoursOf = (event) => (eventEnd(event) - eventStart(event)) / 3600000

describe.each(TIME_ZONES)('the calendar in %s', (tz) => {
  it.each([
    // offset px, hour, minute
    [0, 0, 0],
    [-30, 0, 0],
    [5, 0, 0], // 6.25 min -> 0
    [6, 0, 15], // 7.5 min -> 15
    [432, 9, 0],
    [504, 10, 30],
    [1140, 23, 45], // 1425 min
    [1150, 23, 45], // 1437.5 -> 1440 -> kept at 23:45
    [5000, 23, 45],
  ])('snaps an offset of %i px to %i:%i', (offset, hour, minute) =>
    inTimeZone(tz, () => expect(snapPoint(offset)).toEqual({ hour, minute, minutes: hour * 60 + minute })),
  )

  it.each([
    ['a 90-minute block', 9, 1.5, { top: 432, height: 72 }],
    ['a 5-minute block keeps 20 px', 9, 5 / 60, { top: 432, height: 20 }],
    ['a block past midnight is cut at 24:00', 23, 3, { top: 1104, height: 48 }],
    ['a zero-length block at 00:00 keeps 20 px', 0, 0, { top: 0, height: 20 }],
  ])('places %s', (_, hour, hours, place) =>
    inTimeZone(tz, () => expect(placeBlock(new Date(2024, 2, 13, hour), hours)).toEqual(place)),
  )

  it('puts entries and events on the local day of their start, all-day events from 00:00 of their own date', () =>
    inTimeZone(tz, () => {
      const allDay = { start_time: '2024-03-10' }
      expect(localDate(eventStart(allDay))).toBe('2024-03-10')
      expect(placeBlock(eventStart(allDay), hoursOf(allDay)).top).toBe(0)
      const late = { start_time: '2024-03-10T23:30:00Z' }
      const day = { UTC: '2024-03-10', 'America/Los_Angeles': '2024-03-10', 'Asia/Kolkata': '2024-03-11', 'Pacific/Auckland': '2024-03-11' }[tz]
      expect([localDate(eventStart(late)), entryDate(late)]).toEqual([day, day])
      expect(eventStart({})).toBeNull()
      // An entry whose start is a bare date moves from 00:00 of that local
      // date, written as a zone-less time as the native side writes its end.
      expect(shiftedStart('2024-03-10', 30)).toBe('2024-03-10T00:30:00')
    }))

  // A block dragged n rows moves to the local clock time of the row it is
  // dropped on, also across a change of the clocks; its start keeps its form.
  // [start's local date and hour:minute, rows of 15 minutes, the row dropped on]
  it.each([
    ['the night the clocks go back in Los Angeles', [2026, 10, 1, 0, 30], 12, [3, 30]],
    ['the night they go forward there', [2026, 2, 8, 0, 30], 12, [3, 30]],
    ['the night they go back in Auckland', [2026, 3, 5, 1, 0], 8, [3, 0]],
    ['up across the night they go back', [2026, 10, 1, 3, 30], -12, [0, 30]],
    ['into the next day', [2026, 11, 10, 23, 30], 4, [0, 30, 1]],
  ])('stores a block dragged on %s at the row it is dropped on', (_, [y, m, d, h, mi], rows, [toH, toMi, days = 0]) =>
    inTimeZone(tz, () => {
      const from = new Date(y, m, d, h, mi)
      const to = new Date(y, m, d + days, toH, toMi)
      const minutes = rows * 15
      expect(shiftedStart(from.toISOString(), minutes)).toBe(to.toISOString())
      const two = (n) => String(n).padStart(2, '0')
      const zoneLess = shiftedStart(`${entryDate({ start_time: from.toISOString() })} ${two(h)}:${two(mi)}:00`, minutes)
      expect([entryDate({ start_time: zoneLess }), placeBlock(storedInstant(zoneLess), 1).top]).toEqual([
        entryDate({ start_time: to.toISOString() }),
        (toH + toMi / 60) * 48,
      ])
    }))

  it('stores a dragged start as the local time of the column, also past midnight', () =>
    inTimeZone(tz, () => {
      expect(new Date(startAt('2024-03-13', 540)).getTime()).toBe(new Date(2024, 2, 13, 9, 0).getTime())
      expect(new Date(startAt('2024-03-13', 1470)).getTime()).toBe(new Date(2024, 2, 14, 0, 30).getTime())
    }))

  it('draws the month from the Monday on or before the 1st to the Sunday on or after the last day', () =>
    inTimeZone(tz, () => {
      const march = monthRows(2024, 2)
      expect(march).toHaveLength(5)
      expect([march[0][0].date, march.at(-1)[6].date]).toEqual(['2024-02-26', '2024-03-31'])
      const feb2021 = monthRows(2021, 1) // starts on a Monday, 28 days: four rows
      expect([feb2021.length, feb2021[0][0].date, feb2021.at(-1)[6].date]).toEqual([4, '2021-02-01', '2021-02-28'])
      expect(monthRows(2026, 2)).toHaveLength(6) // March 2026: Sunday the 1st to Tuesday the 31st
      expect(viewRange('month', { month: { year: 2024, month: 2 } })).toEqual({ start: '2024-02-26', end: '2024-03-31' })
    }))

  it.each([
    ['an all-day event of three days', { start_time: '2026-12-14', end_time: '2026-12-17' }, [null, [0, 1152], [0, 1152], [0, 1152], null]],
    ['an evening past midnight', { start_time: '2026-12-14T17:00:00', end_time: '2026-12-15T01:00:00' }, [null, [816, 336], [0, 48], null, null]],
    ['a duration past midnight', { start_time: '2026-12-14T23:00:00', duration: 7200 }, [null, [1104, 48], [0, 48], null, null]],
    ['an end at midnight', { start_time: '2026-12-14T22:00:00', end_time: '2026-12-15T00:00:00' }, [null, [1056, 96], null, null, null]],
    ['no length', { start_time: '2026-12-14T23:30:00', end_time: '2026-12-14T23:30:00' }, [null, [1128, 20], null, null, null]],
    ['a one-day duration', { start_time: '2026-12-16', duration: 86400 }, [null, null, null, [0, 1152], null]],
  ])('draws %s on each day it covers', (_, event, places) =>
    inTimeZone(tz, () => {
      const days = ['2026-12-13', '2026-12-14', '2026-12-15', '2026-12-16', '2026-12-17']
      const drawn = days.map((date) => eventPlacement(event, date)?.place ?? null)
      expect(drawn).toEqual(places.map((p) => p && { top: p[0], height: p[1] }))
    }),
  )

  it('fills a day whose clocks change with its all-day event', () =>
    inTimeZone(tz, () => {
      for (const [date, next] of [['2026-03-08', '2026-03-09'], ['2026-03-29', '2026-03-30'], ['2026-04-05', '2026-04-06'], ['2026-11-01', '2026-11-02']]) {
        expect(eventPlacement({ start_time: date, end_time: next }, date).place).toEqual({ top: 0, height: 1152 })
        expect(eventPlacement({ start_time: date, end_time: next }, next)).toBeNull()
      }
    }))
})

describe('the calendar texts', () => {
  it.each([
    [0, '12am'],
    [1, '1am'],
    [11, '11am'],
    [12, '12pm'],
    [13, '1pm'],
    [23, '11pm'],
  ])('labels hour %i "%s"', (hour, label) => expect(hourLabel(hour)).toBe(label))

  it('writes titles and headers', () => {
    expect(weekTitle('2024-03-11')).toBe('Mar 11 - 17, 2024')
    expect(weekTitle('2024-03-28')).toBe('Mar 28 - Apr 3, 2024')
    expect(dayTitle('2024-03-11')).toBe('Monday, March 11, 2024')
    expect(monthTitle(2024, 2)).toBe('March 2024')
    expect(weekColumnHeader('2024-03-17')).toBe('Sun 17')
    expect(dayViewHeader('2024-03-11')).toBe('Monday, Mar 11')
    expect(rangeText(540, 630)).toBe('9:00am - 10:30am (90min)')
    expect(rangeText(0, 735)).toBe('12:00am - 12:15pm (735min)')
  })

  it.each([
    [9000, '2h30m'],
    [7200, '2h'],
    [2700, '45m'],
  ])('totals %i s as "%s"', (seconds, text) => expect(dayTotalText(seconds)).toBe(text))

  it.each([
    ['no duration and no end', 1, {}],
    ['an end 30 minutes on', 0.5, { end_time: '2024-03-13T09:30:00Z' }],
    ['an end equal to its start', 0, { end_time: '2024-03-13T09:00:00Z' }],
    ['an end before its start', 0, { end_time: '2024-03-13T08:00:00Z' }],
    ['an end that cannot be read', 1, { end_time: 'soon' }],
    ['a duration, whatever its end', 1.5, { duration: 5400, end_time: '2024-03-13T09:00:00Z' }],
  ])('counts an event with %s as %s hours', (_, hours, fields) =>
    expect(hoursOf({ start_time: '2024-03-13T09:00:00Z', duration: 0, ...fields })).toBe(hours),
  )

  it('shows one chip and two more for five entries of one project, in the order the entries come', () => {
    const five = Array.from({ length: 5 }, () => ({ project_id: 4, duration: 600 }))
    expect(daySummary(five)).toEqual({ total: 3000, chips: [4], more: 2 })
    const mixed = [3, 1, 3, 2, 5, 6].map((project_id) => ({ project_id, duration: 60 }))
    expect(daySummary(mixed).chips).toEqual([3, 1, 2])
  })

  it('tints a block with its colour, gray when the colour is not #RRGGBB', () => {
    expect(blockTint('#3B82F6')).toBe('rgba(59, 130, 246, 0.15)')
    expect(blockTint('red')).toBe('rgba(107, 114, 128, 0.15)')
  })

  it('keeps a block key with its entry, and gives the keys of entries that left to new ones of the same column', () => {
    const keysOf = createBlockKeys()
    const monday = keysOf(0, [11, 12, 13])
    const tuesday = keysOf(1, [21])
    expect(new Set([...monday, ...tuesday]).size).toBe(4)
    // A reload of the same days in another order: each entry keeps its key.
    expect(keysOf(0, [13, 11, 12])).toEqual([monday[2], monday[0], monday[1]])
    // Another week: the new entries take the keys that were left, in order, and more as needed.
    const next = keysOf(0, [31, 32, 33, 34])
    expect(next.slice(0, 3)).toEqual([monday[2], monday[0], monday[1]])
    expect(new Set(next).size).toBe(4)
    expect(keysOf(1, [])).toEqual([])
  })

  it('steps months across years', () => {
    expect(stepState('month', { month: { year: 2024, month: 0 } }, -1).month).toEqual({ year: 2023, month: 11 })
    expect(stepState('month', { month: { year: 2024, month: 11 } }, 1).month).toEqual({ year: 2025, month: 0 })
  })
})
