import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from './testing/fakeBridge.js'
import { freshPinia, settle } from './testing/frame.js'
import { createGlobalShortcuts, createWindowKeyHandler } from './shortcuts.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

let settings
let timer
let quickEntry
let shortcuts
beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  settings = {}
  timer = { isStopped: true, selectedProjectId: 4, start: vi.fn(), stopFromElsewhere: vi.fn() }
  quickEntry = vi.fn()
  shortcuts = createGlobalShortcuts({ settings: () => settings, timer, openQuickEntry: quickEntry })
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

const registered = () => fakeBridge.argsOf('plugin:global-shortcut|register').map((a) => a.shortcut)

describe('global shortcut registration', () => {
  it('unregisters all, then registers the three accelerators, empty ones by their defaults', async () => {
    settings = { shortcut_toggle_timer: '', shortcut_show_app: 'CmdOrCtrl+Alt+H' }
    await shortcuts.registerGlobalShortcuts()
    expect(fakeBridge.names()).toEqual([
      'plugin:global-shortcut|unregister_all',
      'plugin:global-shortcut|register',
      'plugin:global-shortcut|register',
      'plugin:global-shortcut|register',
    ])
    expect(registered()).toEqual(['CmdOrCtrl+Shift+T', 'CmdOrCtrl+Alt+H', 'CmdOrCtrl+Shift+N'])
  })

  it('registers the others when one is refused, with a console line for the refused one', async () => {
    // Two settings naming the same keys, as an earlier version could store them.
    settings = { shortcut_show_app: 'CmdOrCtrl+Shift+T' }
    fakeBridge.answer('plugin:global-shortcut|register', ({ shortcut }) => {
      if (shortcut === 'CmdOrCtrl+Shift+T' && registered().filter((s) => s === shortcut).length > 1) {
        throw 'The shortcut CmdOrCtrl+Shift+T is already registered (as CmdOrCtrl+Shift+T)'
      }
      return null
    })
    await shortcuts.registerGlobalShortcuts()
    expect(registered()).toEqual(['CmdOrCtrl+Shift+T', 'CmdOrCtrl+Shift+T', 'CmdOrCtrl+Shift+N'])
    expect(fakeBridge.registeredShortcuts).toEqual(['CmdOrCtrl+Shift+T', 'CmdOrCtrl+Shift+N'])
    fakeBridge.pressShortcut('CmdOrCtrl+Shift+N')
    await settle()
    expect(quickEntry).toHaveBeenCalledTimes(1)
    expect(console.error).toHaveBeenCalledTimes(1)
    expect(console.error).toHaveBeenCalledWith(
      'Failed to register shortcuts:',
      'The shortcut CmdOrCtrl+Shift+T is already registered (as CmdOrCtrl+Shift+T)',
    )
  })

  it('applies a change made during a pass with one more pass afterwards', async () => {
    const first = shortcuts.registerGlobalShortcuts()
    settings = { shortcut_quick_entry: 'CmdOrCtrl+Shift+Q' }
    shortcuts.registerGlobalShortcuts()
    shortcuts.registerGlobalShortcuts()
    await first
    await settle()
    expect(fakeBridge.names((n) => n.endsWith('unregister_all'))).toHaveLength(2)
    expect(registered().at(-1)).toBe('CmdOrCtrl+Shift+Q')
  })
})

describe('global shortcut actions', () => {
  it('toggles on the press only: starts a stopped timer with a project, stops any other', async () => {
    await shortcuts.registerGlobalShortcuts()
    fakeBridge.pressShortcut('CmdOrCtrl+Shift+T', 'Pressed')
    fakeBridge.pressShortcut('CmdOrCtrl+Shift+T', 'Released')
    expect(timer.start).toHaveBeenCalledTimes(1)
    timer.selectedProjectId = null
    fakeBridge.pressShortcut('CmdOrCtrl+Shift+T')
    expect(timer.start).toHaveBeenCalledTimes(1)
    timer.isStopped = false
    fakeBridge.pressShortcut('CmdOrCtrl+Shift+T')
    expect(timer.stopFromElsewhere).toHaveBeenCalledTimes(1)
  })

  it('shows and focuses the window before opening the quick entry; a failed show opens nothing', async () => {
    await shortcuts.registerGlobalShortcuts()
    const windowCalls = () => fakeBridge.names((n) => n.startsWith('plugin:window|'))
    fakeBridge.pressShortcut('CmdOrCtrl+Shift+N')
    await settle()
    expect(windowCalls()).toEqual(['plugin:window|show', 'plugin:window|set_focus'])
    expect(quickEntry).toHaveBeenCalledOnce()
    fakeBridge.fail('plugin:window|show', 'window gone')
    fakeBridge.pressShortcut('CmdOrCtrl+Shift+N')
    await settle()
    expect(quickEntry).toHaveBeenCalledOnce()
  })
})

describe('window keys', () => {
  const handlerWith = () => {
    const calls = { search: 0, list: 0 }
    const handler = createWindowKeyHandler({ openSearch: () => calls.search++, toggleShortcutList: () => calls.list++ })
    return { calls, handler }
  }
  const key = (init, target = document.body) => {
    const event = new KeyboardEvent('keydown', { cancelable: true, ...init })
    Object.defineProperty(event, 'target', { value: target })
    return event
  }

  it.each([
    [{ key: 'k', ctrlKey: true }, 'input', { search: 1, list: 0 }],
    [{ key: 'K', ctrlKey: true, shiftKey: true }, 'div', { search: 0, list: 0 }],
    [{ key: '?' }, 'div', { search: 0, list: 1 }],
    [{ key: '?' }, 'textarea', { search: 0, list: 0 }],
    [{ key: '?', ctrlKey: true }, 'div', { search: 0, list: 0 }],
  ])('%j in a %s', (init, tag, expected) => {
    const { calls, handler } = handlerWith()
    handler(key(init, document.createElement(tag)))
    expect(calls).toEqual(expected)
  })
})
