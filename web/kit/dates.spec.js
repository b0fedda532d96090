import { describe, expect, it } from 'vitest'
import {
  daysBetween,
  instantAfter,
  localDate,
  localDateOfInstant,
  localDateOffset,
  localDateTimeAt,
  localTimeHM,
  localWeekday,
  parseDate,
  storedInstant,
} from './dates.js'
import { inTimeZone, TIME_ZONES } from './testing/frame.js'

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

describe('the local date of a stored time, near midnight', () => {
  // Each stored form and its date in UTC, Los Angeles, Kolkata and Auckland
  // (UTC+13 in December): a time with a zone moves to the day it falls on
  // there; a zone-less time and a bare date keep the date they are written with.
  const cases = [
    ['Thursday 10:00 in Auckland', '2026-12-09T21:00:00.000Z', ['2026-12-09', '2026-12-09', '2026-12-10', '2026-12-10']],
    ['the last millisecond of the 9th in Los Angeles', '2026-12-10T07:59:59.999Z', ['2026-12-10', '2026-12-09', '2026-12-10', '2026-12-10']],
    ['midnight of the 10th in Los Angeles', '2026-12-10T08:00:00Z', ['2026-12-10', '2026-12-10', '2026-12-10', '2026-12-10']],
    ['midnight of the 11th in Auckland', '2026-12-10T11:00:00Z', ['2026-12-10', '2026-12-10', '2026-12-10', '2026-12-11']],
    ['an offset west of UTC', '2026-12-10T23:30:00-08:00', ['2026-12-11', '2026-12-10', '2026-12-11', '2026-12-11']],
    ['an offset east of UTC', '2026-12-10T00:30:00+13:00', ['2026-12-09', '2026-12-09', '2026-12-09', '2026-12-10']],
    ['a zone-less time', '2026-12-10T23:30:00', Array(4).fill('2026-12-10')],
    ['a zone-less time with a space', '2026-12-10 00:15:00', Array(4).fill('2026-12-10')],
    ['a bare date', '2026-12-10', Array(4).fill('2026-12-10')],
  ]
  it.each(cases)('%s (%s)', async (_, text, dates) => {
    for (const [i, tz] of ['UTC', 'America/Los_Angeles', 'Asia/Kolkata', 'Pacific/Auckland'].entries()) {
      await inTimeZone(tz, () => {
        expect(localDateOfInstant(text), tz).toBe(dates[i])
        // The instant it stands for lies on that same local date.
        expect(localDate(storedInstant(text)), tz).toBe(dates[i])
      })
    }
  })

  it.each(TIME_ZONES)('in %s: a bare date is local midnight, a zone-less time a local clock time', (tz) =>
    inTimeZone(tz, () => {
      expect(storedInstant('2026-12-10').getTime()).toBe(new Date(2026, 11, 10).getTime())
      expect(storedInstant('2026-12-10 23:30:05').getTime()).toBe(new Date(2026, 11, 10, 23, 30, 5).getTime())
      expect(instantAfter('2026-12-10', 90)).toBe(new Date(2026, 11, 10, 0, 1, 30).toISOString())
      // A zoned time is the engine's instant, fractions read to the millisecond.
      for (const text of ['2026-12-10T23:30:00.5Z', '2026-12-10T10:00:00.123456789+05:30', '2026-12-10T10:00-08:00']) {
        expect(storedInstant(text).getTime(), text).toBe(Date.parse(text.replace('.123456789', '.123')))
      }
      expect(storedInstant('not a time')).toBeNull()
      expect(storedInstant('2026-13-10T10:00:00Z')).toBeNull()
    }),
  )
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
