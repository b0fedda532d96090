// The only page code that talks to the native side: commands, the window this
// page lives in, events between the two pages, and the framework's plugins.
//
// Wire format: every call goes out as one text through the channel that the
// native side injects into the top frame of the app's own pages
// (window.__hourwick_ipc, over the "ipc" script-message handler with reply):
// the command name and the arguments' JSON text. The answer is the result's
// JSON text, or a rejection whose message is the error text; the promise of
// every function here then rejects with that text itself (a string).

import { passThroughApi } from './bridgeApi.js'

function nativeChannel() {
  const channel = globalThis.window?.__hourwick_ipc
  if (typeof channel !== 'function') throw 'The native side is not available'
  return channel
}

// Sends one call and resolves with the parsed result, or rejects with the error text.
async function call(cmd, args = {}) {
  let reply
  try {
    reply = await nativeChannel()(cmd, JSON.stringify(args ?? {}))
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
