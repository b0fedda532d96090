// The durations in hours and minutes that the Timer screen's recent entries
// and the recurring prompt show.
import { describe, expect, it } from 'vitest'
import { formatHoursMinutes } from './durations.js'

describe('hours and minutes', () => {
  it.each([
    [300, '5m'],
    [7500, '2h 5m'],
    [3600, '1h 0m'],
  ])('a recent entry of %i s lasts %s', (s, text) => expect(formatHoursMinutes(s)).toBe(text))

  it.each([
    [1800, '30m'],
    [3600, '1h 0m'],
    [5400, '1h 30m'],
  ])('the prompt shows %i s as %s', (seconds, text) => {
    expect(formatHoursMinutes(seconds)).toBe(text)
  })
})
