// Changes of the data that reach past the store that made them: a delete
// takes rows of other tables along, clearing all data empties every table, a
// restore brings rows and settings back. The store that made such a change
// tells it here once it is stored; every part of the page that holds data of
// its own listens and reloads what it holds.
//
// A change is one of 'project', 'task', 'client', 'tag' (each deleted, with
// what hangs on it) or 'all' (cleared or restored: anything may differ).

const listeners = []

// Calls `listener(change)` after each change, until the answered function is
// called.
export function onDataChanged(listener) {
  listeners.push(listener)
  return () => {
    const index = listeners.indexOf(listener)
    if (index >= 0) listeners.splice(index, 1)
  }
}

// Tells every listener, one after the other in the order they began to
// listen, and settles once all have reloaded. A listener that fails is logged
// and the next one still runs.
export async function dataChanged(change) {
  for (const listener of [...listeners]) {
    try {
      await listener(change)
    } catch (error) {
      console.error('Failed to reload after a change of the data:', error)
    }
  }
}
