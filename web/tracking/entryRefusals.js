// The texts of a refused action on entries, read from the refusal's kind.
import { refusalKind } from '../kit/refusals.js'

// What the user reads when a locked week refused an action on entries.
const LOCKED_WEEK_TEXTS = {
  add: 'Cannot add entries to a locked week',
  modify: 'Cannot modify entries in a locked week',
  delete: 'Cannot delete entries in a locked week',
}

// The text of a refused action on entries ('add', 'modify' or 'delete'): the
// locked week's text when a locked week refused it, else `otherwise`.
export function entryRefusalText(error, action, otherwise) {
  return refusalKind(error) === 'locked-week' ? LOCKED_WEEK_TEXTS[action] : otherwise
}
