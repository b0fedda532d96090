import { describe, expect, it } from 'vitest'
import { keepUnchanged } from './records.js'

describe('a list read again', () => {
  it('keeps the held object of every record unchanged, and takes the changed, new and nested ones as read', () => {
    const held = [
      { id: 1, status: 'sent', total: 10 },
      { id: 2, status: 'draft', total: 20 },
      { id: 3, status: 'paid', total: 30, notes: null },
      { id: 4, meta: { a: 1 } },
      { id: 5, status: 'sent' },
    ]
    const fresh = [
      { id: 6, status: 'draft', total: 5 },
      { id: 1, status: 'sent', total: 10 },
      { id: 2, status: 'paid', total: 20 },
      { id: 3, status: 'paid', total: 30, notes: null },
      { id: 4, meta: { a: 1 } },
      { id: 5, status: 'sent', total: 0 },
    ]
    const kept = keepUnchanged(held, fresh)
    expect(kept).toEqual(fresh)
    expect(kept.map((r, i) => r === held.find((h) => h.id === r.id) ? 'held' : r === fresh[i] ? 'fresh' : '?')).toEqual([
      'fresh',
      'held',
      'fresh',
      'held',
      'fresh',
      'fresh',
    ])
  })
})
