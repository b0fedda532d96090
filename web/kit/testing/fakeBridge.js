// A recorded stand-in for kit/bridge.js in page tests.
//
// In a test file:
//   vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))
//   import { fakeBridge } from '@/kit/testing/fakeBridge.js'
//   beforeEach(() => fakeBridge.reset())
//
// It exports the bridge's own functions. Every native call (commands and the
// framework's plugin calls alike) is recorded in `fakeBridge.calls` as
// { name, args } under the same name that the real bridge sends
// ("get_settings", "plugin:window|hide", ...), and answered by the answer set
// for that name. Without an answer a command rejects with
// "Command {name} is not implemented yet" and a plugin call resolves with null.
// Rejections carry the error text as a string, as the real bridge's do.

import { CLOSE_REQUESTED, passThroughApi } from '../bridgeApi.js'

const state = {
  calls: [],
  answers: new Map(), // name -> (args, call) => value | Promise
  listeners: new Map(), // event -> Map(id -> handler)
  shortcuts: new Map(), // accelerator -> handler
  nextListenerId: 1,
}

function defaultAnswer(name) {
  if (name.startsWith('plugin:')) return null
  throw `Command ${name} is not implemented yet`
}

async function call(name, args = {}) {
  const record = { name, args: args ?? {} }
  state.calls.push(record)
  // Answer on a later turn, as the native side does.
  await Promise.resolve()
  const answer = state.answers.get(name)
  if (!answer) return defaultAnswer(name)
  // A fresh copy, as the real bridge parses each answer from JSON text.
  return jsonCopy(await answer(record.args, record))
}

export const fakeBridge = {
  // Forgets every call, answer, listener and shortcut.
  reset() {
    state.calls.length = 0
    state.answers.clear()
    state.listeners.clear()
    state.shortcuts.clear()
  },

  // Every call so far, oldest first: { name, args }.
  get calls() {
    return state.calls
  },

  // The names of the calls so far, optionally only those that `filter` accepts.
  names(filter = () => true) {
    return state.calls.map((c) => c.name).filter(filter)
  },

  // The arguments of every call of one name.
  argsOf(name) {
    return state.calls.filter((c) => c.name === name).map((c) => c.args)
  },

  // Answers `name` with a value, or with what a function of (args, call)
  // returns; a function that throws (or returns a rejected promise) makes the
  // call reject with that.
  answer(name, valueOrFn) {
    state.answers.set(name, typeof valueOrFn === 'function' ? valueOrFn : () => valueOrFn)
    return this
  },

  // answer() for each key of an object.
  answers(map) {
    for (const [name, value] of Object.entries(map)) this.answer(name, value)
    return this
  },

  // Makes `name` reject with the error text.
  fail(name, text) {
    state.answers.set(name, () => {
      throw text
    })
    return this
  },

  // Delivers an event to this page's listeners, as the native side would.
  emitEvent(event, payload = null) {
    for (const handler of [...(state.listeners.get(event)?.values() ?? [])]) handler({ event, payload })
  },

  // The number of handlers listening for an event.
  listenerCount(event) {
    return state.listeners.get(event)?.size ?? 0
  },

  // The desktop asks the window to close.
  requestClose() {
    this.emitEvent(CLOSE_REQUESTED, null)
  },

  // Reports a key event of a registered global shortcut.
  pressShortcut(shortcut, keyState = 'Pressed') {
    state.shortcuts.get(shortcut)?.({ shortcut, state: keyState })
  },

  // The accelerators registered now.
  get registeredShortcuts() {
    return [...state.shortcuts.keys()]
  },
}

function jsonCopy(value) {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value))
}

// ---- The bridge's own interface ----

export function invoke(name, args = {}) {
  return call(name, args)
}

export async function listen(event, handler) {
  const id = state.nextListenerId++
  if (!state.listeners.has(event)) state.listeners.set(event, new Map())
  state.listeners.get(event).set(id, handler)
  await call('plugin:event|listen', { event })
  return () => {
    state.listeners.get(event)?.delete(id)
  }
}

export const { emit, emitTo, getCurrentWindow, dialog, fs, notification, openLink, nativeFetch } = passThroughApi(
  call,
  listen,
)

export const globalShortcut = {
  register: async (shortcut, handler) => {
    await call('plugin:global-shortcut|register', { shortcut })
    state.shortcuts.set(shortcut, handler)
  },
  unregister: async (shortcut) => {
    state.shortcuts.delete(shortcut)
    await call('plugin:global-shortcut|unregister', { shortcut })
  },
  unregisterAll: async () => {
    state.shortcuts.clear()
    await call('plugin:global-shortcut|unregister_all')
  },
  isRegistered: (shortcut) => call('plugin:global-shortcut|is_registered', { shortcut }),
}
