import { describe, expect, it } from 'vitest'
import { budgetFigures, descriptionSuggestions, idleText, overlapMessage } from './timerScreen.js'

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
