// The new order of the favorites strip after a drop or a Ctrl+arrow move, as
// a list of ids, or null when nothing moves.

// The dragged favorite at `from` dropped on the gap before position `target`
// (the list's length for the gap at the end).
export function dropOrder(ids, from, target) {
  if (target == null || from == null || target === from) return null
  if (from < 0 || from >= ids.length || target < 0 || target > ids.length) return null
  const order = [...ids]
  const [moved] = order.splice(from, 1)
  order.splice(target > from ? target - 1 : target, 0, moved)
  return order.every((id, i) => id === ids[i]) ? null : order
}

// The favorite at `index` moved one place: delta -1 towards the start, +1 towards the end.
export function stepOrder(ids, index, delta) {
  const to = index + delta
  if (index < 0 || index >= ids.length || to < 0 || to >= ids.length) return null
  const order = [...ids]
  ;[order[index], order[to]] = [order[to], order[index]]
  return order
}
