// What kind of refusal a failed command answered, read from its error text:
// one place knows the words the native side uses, so the screens branch on a
// kind, not on words.
//   'locked-week': the entries touched lie in a locked week of the timesheet.
//   'passing':     a failure that may not happen again (a busy database, a
//                  connection or a timeout): worth a retry.
//   null:          any other failure.

// The text of whatever a failed call rejected with.
export function errorMessage(error) {
  if (error instanceof Error) return error.message
  if (error && typeof error === 'object' && typeof error.message === 'string') return error.message
  return String(error)
}

const PASSING_WORDS = ['database is locked', 'connection', 'busy', 'timeout', 'network']

export function refusalKind(error) {
  const text = errorMessage(error).toLowerCase()
  if (text.includes('locked week')) return 'locked-week'
  if (PASSING_WORDS.some((word) => text.includes(word))) return 'passing'
  return null
}
