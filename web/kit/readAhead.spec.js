import { describe, expect, it } from 'vitest'
import { createReadAhead, READ_AHEAD_KEPT_MS } from './readAhead.js'

describe('reads sent ahead', () => {
  it('are taken once, for the same key, while fresh', () => {
    let clock = 1000
    const ahead = createReadAhead(() => clock)
    let sent = 0
    const read = () => ++sent
    expect(ahead.send({ start: 'a' }, read)).toBe(1)
    expect(ahead.take({ start: 'b' })).toBeNull()
    ahead.send({ start: 'a' }, read)
    expect(ahead.take({ start: 'a' })).toBe(2)
    expect(ahead.take({ start: 'a' })).toBeNull()
    ahead.send('x', read)
    clock += READ_AHEAD_KEPT_MS
    expect(ahead.take('x')).toBeNull()
    ahead.send('x', read)
    ahead.drop()
    expect(ahead.take('x')).toBeNull()
    expect(sent).toBe(4)
  })
})
