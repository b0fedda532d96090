// The only page code that talks to the native side: commands, the window this
// page lives in, events between the two pages, and the framework's plugins.
//
// Wire format: every call goes out as one text through the channel that the
// native side injects into the top frame of the app's own pages
// (window.__hourwick_ipc, over the "ipc" script-message handler with reply):
// the command name and the arguments' JSON text. The answer is the result's
// JSON text, or a rejection whose message is the error text; the promise of
// every function here then rejects with that text itself (a string).
// Arguments whose text runs long (an import's 100,000 rows) go in pieces of
// about a megabyte, written and sent one after the other in one go, so that
// the first pieces travel while the page writes the next: the names "+0",
// "+1", ... carry the pieces, and "+" and the command's name the last one.

import { passThroughApi } from './bridgeApi.js'

function nativeChannel() {
  const channel = globalThis.window?.__hourwick_ipc
  if (typeof channel !== 'function') throw 'The native side is not available'
  return channel
}

const PIECE = 1 << 20
// A list of objects at least this long is written element by element (which
// JavaScriptCore does faster than the whole list at once); any other value at once.
const LONG_LIST = 1000
const isLongListOfObjects = (value) =>
  Array.isArray(value) && value.length >= LONG_LIST && typeof value.toJSON !== 'function' && typeof value[0] === 'object'

const isPlainObject = (value) =>
  value !== null &&
  typeof value === 'object' &&
  [Object.prototype, null].includes(Object.getPrototypeOf(value)) &&
  typeof value.toJSON !== 'function'

// The end of a piece of `text` near `at` that does not part a surrogate pair.
const cutAt = (text, at) => (/[\ud800-\udbff]/.test(text[at - 1]) ? at - 1 : at)

// The arguments' JSON text, as JSON.stringify writes it, in pieces of about
// PIECE characters: a long list of objects among the arguments is written
// element by element, the next piece only once the one before has been taken.
function* argumentPieces(args) {
  const value = args ?? {}
  if (!isPlainObject(value)) {
    yield JSON.stringify(value)
    return
  }
  let text = '{'
  let members = 0
  for (const key of Object.keys(value)) {
    const member = value[key]
    if (isLongListOfObjects(member)) {
      text += `${members++ ? ',' : ''}${JSON.stringify(key)}:[`
      for (let i = 0; i < member.length; i++) {
        text += `${i ? ',' : ''}${JSON.stringify(member[i]) ?? 'null'}`
        if (text.length >= PIECE) {
          const end = cutAt(text, text.length)
          yield text.slice(0, end)
          text = text.slice(end)
        }
      }
      text += ']'
    } else {
      const written = JSON.stringify(member)
      if (written === undefined) continue
      text += `${members++ ? ',' : ''}${JSON.stringify(key)}:${written}`
    }
    while (text.length >= 2 * PIECE) {
      const end = cutAt(text, PIECE)
      yield text.slice(0, end)
      text = text.slice(end)
    }
  }
  yield `${text}}`
}

// Sends a call's arguments, in pieces when they are long; answers the promise of the call's reply.
function send(channel, cmd, args) {
  const pieces = argumentPieces(args)
  let piece = pieces.next().value
  let next = pieces.next()
  if (next.done) return channel(cmd, piece)
  for (let index = 0; !next.done; index++) {
    // A piece that goes astray makes the call itself fail: its own answer is not needed.
    Promise.resolve(channel(`+${index}`, piece)).catch(() => {})
    piece = next.value
    next = pieces.next()
  }
  return channel(`+${cmd}`, piece)
}

// Sends one call and resolves with the parsed result, or rejects with the error text.
async function call(cmd, args = {}) {
  let reply
  try {
    reply = await send(nativeChannel(), cmd, args)
  } catch (error) {
    throw typeof error === 'string' ? error : (error?.message ?? String(error))
  }
  // A native side that answered nothing resolves with undefined: that is a failure.
  if (typeof reply !== 'string') throw `No answer to ${cmd}`
  return JSON.parse(reply)
}

// ---- Commands ----

// Runs a command of the program by name; resolves with its result.
export function invoke(name, args = {}) {
  return call(name, args)
}

// ---- Events between the pages ----

const listeners = new Map() // event name -> Map(id -> handler)
let nextListenerId = 1

// Delivered by the native side as window.__hourwickEvent(name, payloadJsonText).
globalThis.__hourwickEvent = (event, payloadText) => {
  const handlers = listeners.get(event)
  if (!handlers) return
  const payload = payloadText === undefined ? null : JSON.parse(payloadText)
  for (const handler of [...handlers.values()]) {
    try {
      handler({ event, payload })
    } catch (error) {
      console.error(`Listener of ${event} failed:`, error)
    }
  }
}

// Listens for an event from either page; resolves with a function that stops listening.
export async function listen(event, handler) {
  const id = nextListenerId++
  if (!listeners.has(event)) listeners.set(event, new Map())
  listeners.get(event).set(id, handler)
  try {
    await call('plugin:event|listen', { event })
  } catch (error) {
    listeners.get(event)?.delete(id)
    if (listeners.get(event)?.size === 0) listeners.delete(event)
    throw error
  }
  return () => unlisten(event, id)
}

async function unlisten(event, id) {
  const handlers = listeners.get(event)
  if (!handlers) return
  handlers.delete(id)
  if (handlers.size === 0) {
    listeners.delete(event)
    await call('plugin:event|unlisten', { event }).catch(() => {})
  }
}

// Events to the pages, this page's window and the plugins.
export const { emit, emitTo, getCurrentWindow, dialog, fs, notification, openLink, nativeFetch } = passThroughApi(
  call,
  listen,
)

const shortcutHandlers = new Map() // accelerator text as registered -> handler
let shortcutReports = null // the listener of the native side's shortcut reports, once it is set up

// Reports come as the framework's event, only to the page that registered the shortcut.
function listenForShortcutReports() {
  shortcutReports ??= listen('hourwick:global-shortcut', ({ payload }) => {
    shortcutHandlers.get(payload?.shortcut)?.(payload)
  }).catch((error) => {
    shortcutReports = null
    throw error
  })
  return shortcutReports
}

export const globalShortcut = {
  // The handler receives { shortcut, id, state } with state "Pressed" or "Released".
  register: async (shortcut, handler) => {
    await listenForShortcutReports()
    await call('plugin:global-shortcut|register', { shortcut })
    shortcutHandlers.set(shortcut, handler)
  },
  unregister: async (shortcut) => {
    shortcutHandlers.delete(shortcut)
    await call('plugin:global-shortcut|unregister', { shortcut })
  },
  unregisterAll: async () => {
    shortcutHandlers.clear()
    await call('plugin:global-shortcut|unregister_all')
  },
  isRegistered: (shortcut) => call('plugin:global-shortcut|is_registered', { shortcut }),
}

// The same functions for the end-to-end tests, which call them from outside the page's modules.
globalThis.__hourwickBridge = Object.freeze({
  invoke,
  listen,
  emit,
  emitTo,
  getCurrentWindow,
  dialog,
  fs,
  notification,
  globalShortcut,
  openLink,
  nativeFetch,
})
