// Lists of records read again from the native side.

// `fresh` with each record that equals, field by field, the record of the
// same id in `held` replaced by that held record: a list drawn from the
// records (each row drawn again only when its record is another object)
// then draws again only the rows whose records changed. Records whose fields
// are not all plain values are taken as read.
export function keepUnchanged(held, fresh) {
  const byId = new Map(held.map((record) => [record.id, record]))
  return fresh.map((record) => {
    const old = byId.get(record.id)
    return old && sameFields(old, record) ? old : record
  })
}

function sameFields(a, b) {
  const keys = Object.keys(b)
  if (keys.length !== Object.keys(a).length) return false
  return keys.every((k) => a[k] === b[k] && (b[k] === null || typeof b[k] !== 'object'))
}
