import { describe, expect, it } from 'vitest'
import { entryRefusalText } from './entryRefusals.js'

describe('entryRefusalText', () => {
  it.each([
    ['add', 'Cannot add entries to a locked week'],
    ['modify', 'Cannot modify entries in a locked week'],
    ['delete', 'Cannot delete entries in a locked week'],
  ])('names the locked week for %s, whatever the native words', (action, text) => {
    expect(entryRefusalText('Cannot modify entries in a locked week', action, 'Failed')).toBe(text)
  })

  it('answers the other text for any other failure', () => {
    expect(entryRefusalText('disk full', 'add', 'Failed to copy entry')).toBe('Failed to copy entry')
    expect(entryRefusalText('database is locked', 'delete', null)).toBe(null)
  })
})
