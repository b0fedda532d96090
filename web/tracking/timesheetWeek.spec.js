import { describe, expect, it } from 'vitest'
import { inTimeZone, TIME_ZONES } from '../kit/testing/frame.js'
import { addDays, formatCell, mondayOf, parseCellInput, weekDates, weekTitle } from './timesheetWeek.js'

describe('the cell parser', () => {
  it.each([
    ['1:30', 5400],
    ['1.5', 5400],
    ['1:30:00', 5400],
    [' 2 ', 7200],
    [':45', 2700],
    ['8:', 28800],
    ['0.25', 900],
    ['24:00', 86400],
    ['24', 86400],
    ['', 0],
    ['24:01', null],
    ['25', null],
    ['-1', null],
    ['-1:00', null],
    ['1:60', null],
    ['abc', null],
    ['x:30', null],
  ])('%j -> %j', (text, seconds) => {
    expect(parseCellInput(text)).toBe(seconds)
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
