import { describe, expect, it } from 'vitest'
import { rovingIndex } from './rovingIndex.js'

describe('rovingIndex', () => {
  it.each([
    ['ArrowRight', 1, 2],
    ['ArrowDown', 3, 0], // wraps to the first
    ['ArrowLeft', 0, 3], // wraps to the last
    ['ArrowUp', 2, 1],
    ['Home', 2, 0],
    ['End', 1, 3],
    ['Enter', 1, null],
  ])('%s from %i of four goes to %s', (key, index, target) => {
    expect(rovingIndex(key, index, 4)).toBe(target)
  })
})
