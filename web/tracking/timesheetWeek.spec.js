import { describe, expect, it } from 'vitest'
import { inTimeZone, TIME_ZONES } from '../kit/testing/frame.js'
import { addDays, formatCell, mondayOf, readCellInput, weekDates, weekTitle } from './timesheetWeek.js'

describe('the cell parser', () => {
  const UNREADABLE = { refused: 'unreadable' }
  const RANGE = { refused: 'range' }
  it.each([
    ['1:30', { seconds: 5400 }],
    ['1.5', { seconds: 5400 }],
    ['1:30:00', { seconds: 5400 }],
    [' 2 ', { seconds: 7200 }],
    [':45', { seconds: 2700 }],
    ['8:', { seconds: 28800 }],
    ['0.25', { seconds: 900 }],
    ['24:00', { seconds: 86400 }],
    ['24', { seconds: 86400 }],
    ['', { seconds: 0 }],
    ['24:01', RANGE],
    ['25', RANGE],
    ['-1', RANGE],
    ['-1:00', RANGE],
    ['1:60', RANGE],
    ['abc', UNREADABLE],
    ['x:30', UNREADABLE],
    ['2h', UNREADABLE],
  ])('%j -> %j', (text, reading) => {
    expect(readCellInput(text)).toEqual(reading)
  })

  // Decimal hours read as the locale writes them; the point the editor shows
  // reads everywhere, H:MM is the same in every locale.
  it.each([
    ['3,25', { 'pt-BR': 11700, 'en-GB': UNREADABLE, 'en-US': UNREADABLE }],
    ['3.25', { 'pt-BR': 11700, 'en-GB': 11700, 'en-US': 11700 }],
    ['1,5', { 'pt-BR': 5400, 'en-GB': UNREADABLE, 'en-US': UNREADABLE }],
    ['3:15', { 'pt-BR': 11700, 'en-GB': 11700, 'en-US': 11700 }],
    ['3,2x', { 'pt-BR': UNREADABLE, 'en-GB': UNREADABLE, 'en-US': UNREADABLE }],
    ['24,5', { 'pt-BR': RANGE, 'en-GB': UNREADABLE, 'en-US': UNREADABLE }],
  ])('%j under each locale', (text, byLocale) => {
    for (const [locale, expected] of Object.entries(byLocale)) {
      const reading = typeof expected === 'number' ? { seconds: expected } : expected
      expect([locale, readCellInput(text, locale)]).toEqual([locale, reading])
    }
  })

  it.each([
    [0, '-'],
    [59, '0:00'],
    [65 * 60, '1:05'],
    [5400, '1:30'],
    [86400, '24:00'],
  ])('shows %i s as %j', (seconds, text) => {
    expect(formatCell(seconds)).toBe(text)
  })
})

describe('weeks', () => {
  // Late on Sunday 2024-03-10 and early on Monday 2024-03-04, local time.
  it.each(TIME_ZONES)('in %s the week of a local Sunday starts on its Monday', async (tz) => {
    await inTimeZone(tz, () => {
      const sunday = mondayOf(new Date(2024, 2, 10, 23, 30))
      expect([sunday, mondayOf(new Date(2024, 2, 4, 0, 15))]).toEqual(['2024-03-04', '2024-03-04'])
      expect(weekTitle(sunday)).toBe('Mar 4 - 10, 2024')
      const before = addDays(sunday, -7)
      expect([before, weekTitle(before)]).toEqual(['2024-02-26', 'Feb 26 - Mar 3, 2024'])
      expect(weekDates(before)).toEqual(['2024-02-26', '2024-02-27', '2024-02-28', '2024-02-29', '2024-03-01', '2024-03-02', '2024-03-03'])
    })
  })

  it('names the Sunday\'s year for a week across the new year', () => {
    expect(weekTitle('2024-12-30')).toBe('Dec 30 - Jan 5, 2025')
    expect(addDays('2024-03-25', 7)).toBe('2024-04-01') // across the change to summer time in Europe
  })
})
