// A screen's reads sent while the screen is still on its way (the leaving
// screen's transition, see the router's beforeEnter): the screen takes them
// once when it opens, for the same arguments and while they are fresh, in
// place of sending them again.

// How long reads sent ahead may be taken.
export const READ_AHEAD_KEPT_MS = 2000

// One slot of reads ahead: `send(key, read)` runs `read()` (which sends the
// reads and answers what the screen will wait for) and holds its answer for
// `key` (any JSON value); `take(key)` hands that answer out once when the key
// is the same and it is fresh, else null; `drop()` forgets it (a write that
// would change what was read).
export function createReadAhead(now = () => Date.now()) {
  let held = null
  return {
    send(key, read) {
      held = { key: JSON.stringify(key), at: now(), answer: read() }
      return held.answer
    },
    take(key) {
      const taken = held
      held = null
      return taken && taken.key === JSON.stringify(key) && now() - taken.at < READ_AHEAD_KEPT_MS ? taken.answer : null
    },
    drop() {
      held = null
    },
  }
}
