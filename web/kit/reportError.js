// The common report of a failed command: a console line, an error toast that
// names the action and, for list loads that failed for a passing reason, a
// toast button that loads again. A form's save reports with reportRefusal,
// whose toast also says why the command refused (what the user can mend).
import { useToastStore } from './stores/toast.js'
import { errorMessage, refusalKind } from './refusals.js'

export { errorMessage }

// Reports a failure. `retry`, given only by list loads, repeats the load and
// resolves to true when it succeeded (a load that fails reports itself and
// resolves to false). Never throws.
export function reportError(error, context, retry) {
  try {
    const message = errorMessage(error)
    console.error(`${context}:`, message)
    const toast = useToastStore()
    if (typeof retry === 'function' && refusalKind(message) === 'passing') {
      toast.error(`${context}. Tap Retry to try again.`, {
        actionLabel: 'Retry',
        onUndo: async () => {
          let succeeded
          try {
            succeeded = await retry()
          } catch (again) {
            reportError(again, context)
            return
          }
          if (succeeded === true) toast.success('Operation completed successfully')
        },
      })
    } else {
      toast.error(context)
    }
  } catch (e) {
    console.error('Failed to report an error:', e)
  }
}

// Reports a refused save: the console line of reportError, and an error toast
// "{context}: {the command's text}" (the context alone when there is no
// text, or only blanks). Never throws.
export function reportRefusal(error, context) {
  try {
    const message = error == null ? '' : errorMessage(error).trim()
    console.error(`${context}:`, message)
    useToastStore().error(message ? `${context}: ${message}` : context)
  } catch (e) {
    console.error('Failed to report an error:', e)
  }
}
