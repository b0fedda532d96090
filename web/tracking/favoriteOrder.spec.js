import { describe, expect, it } from 'vitest'
import { dropOrder, stepOrder } from './favoriteOrder.js'

const ABC = ['A', 'B', 'C']

describe('favorite order', () => {
  it.each([
    ['C onto the gap before A', 2, 0, ['C', 'A', 'B']],
    ['A onto the end gap', 0, 3, ['B', 'C', 'A']],
    ['A onto the gap before C', 0, 2, ['B', 'A', 'C']],
    ['B onto the gap before A', 1, 0, ['B', 'A', 'C']],
    ['A onto the gap before B', 0, 1, null],
    ['A onto itself', 0, 0, null],
    ['no target', 1, null, null],
  ])('%s', (_, from, target, expected) => {
    expect(dropOrder(ABC, from, target)).toEqual(expected)
  })

  it.each([
    ['Ctrl+Left on the first', 0, -1, null],
    ['Ctrl+Right on the last', 2, 1, null],
    ['Ctrl+Left on B', 1, -1, ['B', 'A', 'C']],
    ['Ctrl+Right on B', 1, 1, ['A', 'C', 'B']],
  ])('%s', (_, index, delta, expected) => {
    expect(stepOrder(ABC, index, delta)).toEqual(expected)
  })
})
