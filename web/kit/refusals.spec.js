import { describe, expect, it } from 'vitest'
import { refusalKind } from './refusals.js'

describe('refusalKind', () => {
  it.each([
    ['Cannot modify entries in a locked week', 'locked-week'],
    [new Error('Cannot modify entries in a locked week'), 'locked-week'],
    [{ message: 'Database is LOCKED' }, 'passing'],
    ['SQLITE_BUSY: busy', 'passing'],
    ['connection refused', 'passing'],
    ['UNIQUE constraint failed: tags.name', null],
    [undefined, null],
  ])('%s is %s', (error, kind) => {
    expect(refusalKind(error)).toBe(kind)
  })
})
