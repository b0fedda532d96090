import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { reportError, reportRefusal } from './reportError.js'
import { useToastStore } from './stores/toast.js'
import { freshPinia, settle } from './testing/frame.js'

let toast
let consoleError
beforeEach(() => {
  freshPinia()
  toast = useToastStore()
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

describe('reportError', () => {
  it.each(['Database is LOCKED', 'connection refused', 'SQLITE_BUSY: busy', 'Timeout waiting', 'network down'])(
    'offers Retry on a list load that failed with "%s"',
    (text) => {
      reportError(text, 'Failed to fetch projects', async () => true)
      expect(toast.toasts[0]).toMatchObject({
        type: 'error',
        message: 'Failed to fetch projects. Tap Retry to try again.',
        actionLabel: 'Retry',
      })
    },
  )

  it('shows the context alone for other errors, and for saves whatever the text', () => {
    reportError('UNIQUE constraint failed: tags.name', 'Failed to fetch tags', async () => true)
    reportError('database is locked', 'Failed to save setting')
    expect(toast.toasts.map((t) => [t.message, t.onUndo])).toEqual([
      ['Failed to fetch tags', undefined],
      ['Failed to save setting', undefined],
    ])
  })

  it('logs the context with a colon and the message of an error object or the text itself', () => {
    reportError(new Error('boom'), 'Failed to fetch invoices')
    reportError('plain text', 'Failed to fetch clients')
    expect(consoleError.mock.calls).toEqual([
      ['Failed to fetch invoices:', 'boom'],
      ['Failed to fetch clients:', 'plain text'],
    ])
  })

  it('confirms a retry that succeeded and says nothing more of one that failed again', async () => {
    const results = [false, true]
    const retry = vi.fn(async () => {
      const ok = results.shift()
      if (!ok) reportError('database is locked', 'Failed to fetch projects', retry)
      return ok
    })
    reportError('database is locked', 'Failed to fetch projects', retry)
    toast.undoToast(toast.toasts[0].id)
    await settle()
    expect(retry).toHaveBeenCalledTimes(1)
    expect(toast.toasts.map((t) => t.message)).toEqual([
      'Failed to fetch projects. Tap Retry to try again.',
      'Failed to fetch projects. Tap Retry to try again.',
    ])
    toast.undoToast(toast.toasts[1].id)
    await settle()
    expect(toast.toasts.at(-1)).toMatchObject({ type: 'success', message: 'Operation completed successfully' })
  })

  it('reports a retry that throws with the same context and without a further retry', async () => {
    reportError('network down', 'Failed to fetch entries', async () => {
      throw 'network still down'
    })
    toast.undoToast(toast.toasts[0].id)
    await settle()
    expect(toast.toasts.at(-1).message).toBe('Failed to fetch entries')
    expect(toast.toasts.at(-1).onUndo).toBeUndefined()
  })
})

describe('reportRefusal', () => {
  it.each([
    ['Client name is required', 'Failed to create client: Client name is required'],
    [new Error('Project name is required'), 'Failed to create client: Project name is required'],
    // A busy database gets no Retry here: the form stays open for another try.
    ['database is locked', 'Failed to create client: database is locked'],
    ['   ', 'Failed to create client'],
    [undefined, 'Failed to create client'],
  ])('shows %o as "%s"', (error, shown) => {
    reportRefusal(error, 'Failed to create client')
    expect(toast.toasts.map((t) => [t.type, t.message, t.onUndo])).toEqual([['error', shown, undefined]])
    expect(consoleError).toHaveBeenCalledTimes(1)
  })
})
