import { describe, expect, it } from 'vitest'
import {
  daysBetween,
  clockMoved,
  localDate,
  localDateOfInstant,
  localDateOffset,
  localDateTimeAt,
  localTimeHM,
  localWeekday,
  parseDate,
  storedInstant,
  timeAfter,
  timeInFormOf,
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
      expect(localDateOfInstant('garbage text')).toBeNull()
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

describe('the stored times the page reads: exactly those the native side reads', () => {
  // [what, text, the instant it stands for, the date it is filed under (none:
  // the local date of that instant)]. An instant is given as ISO text when the
  // text names one, as local clock fields when it is zone-less.
  const clock = (...f) => () => new Date(f[0], f[1] - 1, f[2], f[3] ?? 0, f[4] ?? 0, f[5] ?? 0, f[6] ?? 0)
  const iso = (text) => () => new Date(text)
  const accepted = [
    ['the page\'s own form', '2026-12-10T21:00:00.000Z', iso('2026-12-10T21:00:00.000Z'), null],
    ['"Z" without a fraction, and without seconds', '2026-12-10T21:00Z', iso('2026-12-10T21:00:00Z'), null],
    ['a lowercase "z"', '2026-12-10T21:00:00z', iso('2026-12-10T21:00:00Z'), null],
    ['an offset east', '2026-12-10T09:00:00+05:30', iso('2026-12-10T03:30:00Z'), null],
    ['an offset of 14 hours', '2026-12-10T09:00:00+14:00', iso('2026-12-09T19:00:00Z'), null],
    ['an offset west, between blanks', '2026-12-10T23:30:00 -08:00 ', iso('2026-12-11T07:30:00Z'), null],
    ['fraction digits past the millisecond, rounded', '2026-12-10T09:00:00.1239+05:30', iso('2026-12-10T03:30:00.124Z'), null],
    ['a zone-less time', '2026-12-10T09:00:00', clock(2026, 12, 10, 9), '2026-12-10'],
    ['a zone-less time after a space, with a fraction', '2026-12-10 23:30:00.25', clock(2026, 12, 10, 23, 30, 0, 250), '2026-12-10'],
    ['blanks and "T"s between date and time', '2026-12-10 T 09:00', clock(2026, 12, 10, 9), '2026-12-10'],
    ['a bare date', '2026-12-10', clock(2026, 12, 10), '2026-12-10'],
    ['a bare date with its "T"', '2026-12-10T', clock(2026, 12, 10), '2026-12-10'],
    ['hour 24, filed under its written day', '2026-12-10T24:00:00', clock(2026, 12, 11), '2026-12-10'],
    ['a day past its month\'s end, filed under its written day', '2026-02-31T10:00:00', clock(2026, 3, 3, 10), '2026-02-31'],
    ['what comes before a NUL', '2026-12-10T09:00:00\0+0530', clock(2026, 12, 10, 9), '2026-12-10'],
  ]
  // Texts the native side takes for no time (its local day is NULL), though
  // the web platform's own date parser reads most of them.
  const refused = [
    ['an offset without its colon', '2026-12-10T09:00:00+0530'],
    ['a lowercase "t"', '2026-12-10t09:00:00Z'],
    ['an offset of 15 hours', '2026-12-10T09:00:00+15:00'],
    ['a point without digits', '2026-12-10T09:00:00.Z'],
    ['a one-digit hour', '2026-12-10T9:00'],
    ['hour 25', '2026-12-10T25:00'],
    ['minute 60', '2026-12-10T09:60'],
    ['month 13', '2026-13-10'],
    ['day 32', '2026-12-32'],
    ['day 0', '2026-12-00'],
    ['a leading blank', ' 2026-12-10'],
    ['a zone by name', '2026-12-10T09:00:00 UTC'],
    ['the basic ISO form', '20261210T090000Z'],
    ['the platform\'s own date text', 'Thu Dec 10 2026 09:00:00 GMT+0000'],
    ['an empty text', ''],
    ['no time at all', 'garbage text'],
  ]

  describe.each(TIME_ZONES)('in %s', (tz) => {
    it.each(accepted)('reads %s (%s)', (_, text, instant, date) =>
      inTimeZone(tz, () => {
        expect(storedInstant(text)?.getTime()).toBe(instant().getTime())
        expect(localDateOfInstant(text)).toBe(date ?? localDate(instant()))
      }))

    it.each(refused)('refuses %s (%s)', (_, text) =>
      inTimeZone(tz, () => {
        expect([storedInstant(text), localDateOfInstant(text), timeAfter(text, 60), clockMoved(text, 15), timeInFormOf(text, new Date())]).toEqual([
          null,
          null,
          null,
          null,
          null,
        ])
      }))
  })

  it.each(TIME_ZONES)('in %s: files a time alone under 2000-01-01, though it names no instant', (tz) =>
    inTimeZone(tz, () => {
      expect([localDateOfInstant('09:30'), localDateOfInstant('24:00'), storedInstant('09:30'), timeAfter('09:30', 60)]).toEqual(['2000-01-01', '2000-01-02', null, null])
    }),
  )

  it('files a time written in UTC under its written day where the local time is UTC, as the native side does', async () => {
    await inTimeZone('UTC', () => expect(localDateOfInstant('2026-12-10T24:00:00Z')).toBe('2026-12-10'))
    await inTimeZone('Asia/Kolkata', () => expect(localDateOfInstant('2026-12-10T24:00:00Z')).toBe('2026-12-11'))
  })
})

describe('times derived from a stored one, in its own form', () => {
  // [start, seconds, the end]: the end keeps the start's separator, zone text
  // and fraction (at least milliseconds with a zone); a bare date's end is a
  // zone-less time after "T". None of these crosses a change of the clocks.
  const ends = [
    ['2026-12-10T09:00:00', 4500, '2026-12-10T10:15:00'],
    ['2026-12-10 23:30:00', 3600, '2026-12-11 00:30:00'],
    ['2026-12-10T09:00', 60, '2026-12-10T09:01:00'],
    ['2026-12-10T09:00:00.5', 1, '2026-12-10T09:00:01.500'],
    ['2026-12-10', 90, '2026-12-10T00:01:30'],
    ['2026-12-10T09:00:00.000Z', 4500, '2026-12-10T10:15:00.000Z'],
    ['2026-12-10T09:00:00Z', 60, '2026-12-10T09:01:00.000Z'],
    ['2026-12-10T09:00:00.123456z', 60, '2026-12-10T09:01:00.123456z'],
    ['2026-12-10T23:00:00+05:30', 3600, '2026-12-11T00:00:00.000+05:30'],
    ['2026-12-10T09:00:00 -08:00', 60, '2026-12-10T09:01:00.000 -08:00'],
    ['2026-12-31T23:59:59Z', 1, '2027-01-01T00:00:00.000Z'],
    ['2026-12-10T24:00:00', 0, '2026-12-11T00:00:00'],
    ['9999-12-31T23:59:59Z', 1, null],
    ['09:30', 60, null], // a time alone has no date to write
    ['-0001-01-01T09:00:00Z', 60, null],
    ['-0000-01-01T09:00:00Z', 60, '0000-01-01T09:01:00.000Z'], // year 0, as the native side writes it
  ]
  describe.each(TIME_ZONES)('in %s', (tz) => {
    it.each(ends)('%s + %i s ends at %s', (start, seconds, end) => inTimeZone(tz, () => expect(timeAfter(start, seconds)).toBe(end)))

    it('moves a start by the local clock, in its own form', () =>
      inTimeZone(tz, () => {
        expect(clockMoved(new Date(2026, 11, 10, 23, 30).toISOString(), 60)).toBe(new Date(2026, 11, 11, 0, 30).toISOString())
        expect(clockMoved('2026-12-10T09:00:00.250', -15)).toBe('2026-12-10T08:45:00.250')
        expect(clockMoved('2026-12-10 00:10:00', -15)).toBe('2026-12-09 23:55:00')
        expect(clockMoved('2026-12-10', 30)).toBe('2026-12-10T00:30:00')
        expect(clockMoved('2026-12-10T09:00:00+05:30', 180)).toBe('2026-12-10T12:00:00.000+05:30')
      }))

    it('writes an instant in the form of a stored time', () =>
      inTimeZone(tz, () => {
        const at = new Date(2026, 11, 11, 9, 15)
        expect(timeInFormOf('2026-12-10T23:50:12', at)).toBe('2026-12-11T09:15:00')
        expect(timeInFormOf('2026-12-10 23:50:12.5', at)).toBe('2026-12-11 09:15:00')
        expect(timeInFormOf('2026-12-10T23:50:12.345Z', at)).toBe(at.toISOString())
        expect(timeInFormOf('2026-12-10T10:00:00+05:30', new Date('2026-12-11T03:45:00.007Z'))).toBe('2026-12-11T09:15:00.007+05:30')
        expect(timeInFormOf('2026-12-10T10:00:00Z', new Date(NaN))).toBeNull()
      }))
  })

  // Across a change of the clocks a zone-less end is the local clock time of
  // the instant start + duration: three hours after 00:30 is 02:30 on the
  // night the clocks go back, 04:30 on the night they go forward (where the
  // zone has no such night, 03:30). A start with a zone moves by the instant.
  // [start, seconds, end in UTC, Los Angeles, Kolkata, Auckland]
  const acrossChanges = [
    ['2024-11-03T00:30:00', 10800, ['2024-11-03T03:30:00', '2024-11-03T02:30:00', '2024-11-03T03:30:00', '2024-11-03T03:30:00']],
    ['2024-03-10T00:30:00', 10800, ['2024-03-10T03:30:00', '2024-03-10T04:30:00', '2024-03-10T03:30:00', '2024-03-10T03:30:00']],
    ['2025-04-06T00:30:00', 10800, ['2025-04-06T03:30:00', '2025-04-06T03:30:00', '2025-04-06T03:30:00', '2025-04-06T02:30:00']],
    ['2025-09-28T00:30:00', 10800, ['2025-09-28T03:30:00', '2025-09-28T03:30:00', '2025-09-28T03:30:00', '2025-09-28T04:30:00']],
    ['2024-11-03T07:30:00.000Z', 10800, Array(4).fill('2024-11-03T10:30:00.000Z')],
  ]
  it.each(acrossChanges)('%s + %i s', async (start, seconds, ends) => {
    for (const [i, tz] of TIME_ZONES.entries()) {
      await inTimeZone(tz, () => expect(timeAfter(start, seconds), tz).toBe(ends[i]))
    }
  })

  // A start moved three rows down from 00:30 lies on the 03:30 row, also on
  // the nights the clocks change, in every form.
  it.each([
    ['the clocks go back', [2026, 10, 1]],
    ['the clocks go forward', [2026, 2, 8]],
    ['the clocks go back in Auckland', [2026, 3, 5]],
    ['the clocks go forward in Auckland', [2026, 8, 27]],
  ])('moves a start from 00:30 to 03:30 on the night %s', async (_, [y, m, d]) => {
    for (const tz of TIME_ZONES) {
      await inTimeZone(tz, () => {
        const from = new Date(y, m, d, 0, 30)
        const to = new Date(y, m, d, 3, 30)
        const zoneLess = `${localDate(from)}T00:30:00`
        expect([clockMoved(from.toISOString(), 180), clockMoved(zoneLess, 180)], tz).toEqual([to.toISOString(), `${localDate(from)}T03:30:00`])
        expect([storedInstant(clockMoved(zoneLess, 180)).getHours(), clockMoved(to.toISOString(), -180)], tz).toEqual([3, from.toISOString()])
      })
    }
  })
})
