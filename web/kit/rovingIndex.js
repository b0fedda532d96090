// Keyboard movement in a row of tabs or chips that keeps one tab stop: Right or
// Down to the next, Left or Up to the previous (both wrapping), Home to the
// first, End to the last.

// The index `key` moves to from `index` among `count` items; null for any other key.
export function rovingIndex(key, index, count) {
  const last = count - 1
  if (key === 'ArrowRight' || key === 'ArrowDown') return index >= last ? 0 : index + 1
  if (key === 'ArrowLeft' || key === 'ArrowUp') return index <= 0 ? last : index - 1
  if (key === 'Home') return 0
  if (key === 'End') return last
  return null
}
