import { describe, expect, it } from 'vitest'
import { inTimeZone, TIME_ZONES } from '@/kit/testing/frame.js'
import { budgetFigures, descriptionSuggestions, idleText, overlapMessage, recentEntries } from './timerScreen.js'

describe('description suggestions', () => {
  const recent = ['Review PR', 'Write report', 'standup', 'Refactor', 'PREP', ...Array.from({ length: 12 }, (_, i) => `task ${i}`)]
  it.each([
    ['', recent.slice(0, 10)],
    [' r ', recent.slice(0, 10)],
    ['re', ['Review PR', 'Write report', 'Refactor', 'PREP']],
    ['  RE ', ['Review PR', 'Write report', 'Refactor', 'PREP']],
    ['task', recent.slice(5, 15)],
    ['zz', []],
  ])('%j offers %j', (typed, expected) => {
    expect(descriptionSuggestions(recent, typed)).toEqual(expected)
  })
})

describe('screen texts', () => {
  it.each([
    [60, '1m 0s'],
    [45, '45s'],
    [0, '0s'],
    [3725, '62m 5s'],
  ])('idle %i s reads %s', (s, text) => expect(idleText(s)).toBe(text))

  it.each([
    [1, 'This entry overlaps with 1 other entry'],
    [2, 'This entry overlaps with 2 other entries'],
  ])('overlap with %i', (n, text) => expect(overlapMessage(n)).toBe(text))
})

describe('budget bar', () => {
  it.each([
    [9.5, 10, 95, 95, 'error'],
    [9.0, 10, 90, 90, 'warning'],
    [7.6, 10, 76, 76, 'warning'],
    [7.5, 10, 75, 75, 'plain'],
    [15, 10, 150, 100, 'error'],
  ])('%f of %f hours', (used, budget, percentage, fill, tone) => {
    const figures = budgetFigures(used, budget)
    expect(figures.percentage).toBeCloseTo(percentage)
    expect(figures.fill).toBeCloseTo(fill)
    expect(figures.tone).toBe(tone)
  })
  it('no budget, no bar', () => {
    expect(budgetFigures(3, 0)).toBeNull()
    expect(budgetFigures(3, null)).toBeNull()
  })
})

describe('the recent entries', () => {
  it.each(TIME_ZONES)('in %s: the five latest starts by the instants they name, as the Entries list orders them', (tz) =>
    inTimeZone(tz, () => {
      // In the order the command answers: by the stored texts, newest first.
      const run = (id, hour, minute) => ({ id, start_time: new Date(2026, 11, 14, hour, minute).toISOString() })
      const answered = [
        { id: 1, start_time: '2026-12-14T09:00:00' }, // a Timesheet cell's entry, zone-less
        { id: 2, start_time: '2026-12-14 10:15:00' },
        run(3, 9, 30), // a Timer run of the same morning, with "Z"
        run(4, 8, 0),
        run(5, 7, 0),
        { id: 6, start_time: '2026-12-13' }, // a bare date: local midnight
        { id: 7, start_time: 'not a time' },
      ].sort((a, b) => (a.start_time < b.start_time ? 1 : -1))
      expect(recentEntries(answered).map((e) => e.id)).toEqual([2, 3, 1, 4, 5])
      // A start that is no time comes last, as in the Entries list.
      expect(recentEntries(answered.filter((e) => e.id > 5)).map((e) => e.id)).toEqual([6, 7])
      expect(recentEntries(undefined)).toEqual([])
    }),
  )
})
