import { describe, expect, it } from 'vitest'
import {
  daysBetween,
  localDate,
  localDateOfInstant,
  localDateOffset,
  localDateTimeAt,
  localTimeHM,
  localWeekday,
  parseDate,
} from './dates.js'
import { inTimeZone } from './testing/frame.js'

describe('local dates of an instant', () => {
  // The same instant is a different day, time and weekday depending on the zone.
  const cases = [
    ['2025-03-09T07:30:00Z', 'UTC', '2025-03-09', '07:30', 'sun'],
    ['2025-03-09T07:30:00Z', 'America/Los_Angeles', '2025-03-08', '23:30', 'sat'],
    ['2025-03-09T07:30:00Z', 'Asia/Kolkata', '2025-03-09', '13:00', 'sun'],
    ['2025-03-09T20:00:00Z', 'Pacific/Auckland', '2025-03-10', '09:00', 'mon'],
    ['2025-12-31T23:59:00Z', 'Asia/Kolkata', '2026-01-01', '05:29', 'thu'],
  ]
  it.each(cases)('%s in %s is %s %s (%s)', async (iso, tz, date, hm, weekday) => {
    await inTimeZone(tz, () => {
      const now = new Date(iso)
      expect(localDate(now)).toBe(date)
      expect(localTimeHM(now)).toBe(hm)
      expect(localWeekday(now)).toBe(weekday)
    })
  })

  it('reads a stored instant as the local date it falls on, a bare date as itself', async () => {
    await inTimeZone('America/Los_Angeles', () => {
      expect(localDateOfInstant('2025-03-09T07:30:00.000Z')).toBe('2025-03-08')
      expect(localDateOfInstant('2025-03-09')).toBe('2025-03-09')
      expect(localDateOfInstant('garbage text')).toBe('garbage te')
    })
    await inTimeZone('UTC', () => expect(localDateOfInstant('2025-03-09T07:30:00.000Z')).toBe('2025-03-09'))
  })
})

describe('calendar arithmetic', () => {
  it('steps whole calendar days across a daylight-saving change', async () => {
    await inTimeZone('America/Los_Angeles', () => {
      const afterChange = new Date(2025, 2, 9, 12, 0) // the day clocks went forward
      expect(localDateOffset(afterChange, -1)).toBe('2025-03-08')
      expect(localDateOffset(afterChange, -7)).toBe('2025-03-02')
      expect(localDateOffset(new Date(2025, 10, 2, 0, 30), 1)).toBe('2025-11-03') // clocks went back
    })
  })

  it.each([
    ['2025-03-05', '2025-03-12', 7],
    ['2025-03-01', '2025-03-07', 6],
    ['2024-02-28', '2024-03-01', 2],
    ['2025-03-12', '2025-03-05', -7],
    ['2025-03-05', 'not a date', NaN],
  ])('from %s to %s is %s days', async (from, to, days) => {
    for (const tz of ['UTC', 'America/Los_Angeles', 'Pacific/Auckland']) {
      await inTimeZone(tz, () => expect(daysBetween(from, to)).toBe(days))
    }
  })

  it('rejects texts that are not real dates', () => {
    expect(parseDate('2025-02-29')).toBeNull()
    expect(parseDate('2025-3-1')).toBeNull()
    expect(parseDate('2024-02-29')).toEqual({ year: 2024, month: 2, day: 29 })
  })

  it('places a time of day on a local date', async () => {
    await inTimeZone('America/Los_Angeles', () => {
      expect(localDateTimeAt('2025-03-10', '09:00').toISOString()).toBe('2025-03-10T16:00:00.000Z')
    })
    await inTimeZone('Asia/Kolkata', () => {
      expect(localDateTimeAt('2025-03-10', '09:00').toISOString()).toBe('2025-03-10T03:30:00.000Z')
    })
    expect(localDateTimeAt('2025-03-10', '25:00')).toBeNull()
    expect(localDateTimeAt('2025-03-10', '')).toBeNull()
  })
})
