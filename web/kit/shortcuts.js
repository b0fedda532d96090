// Global keyboard shortcuts (registered with the desktop from the settings)
// and the keys of the main window.
import { useDesktopStore } from './stores/desktop.js'

// The fixed content of the shortcut list, in display order. The rows show the
// default accelerators whatever the settings hold.
export const SHORTCUT_GROUPS = Object.freeze([
  {
    label: 'Global',
    shortcuts: [
      { keys: '?', description: 'Show keyboard shortcuts' },
      { keys: 'Ctrl+Shift+T', description: 'Toggle timer' },
      { keys: 'Ctrl+Shift+Z', description: 'Show/focus app' },
      { keys: 'Ctrl+Shift+N', description: 'Quick entry' },
    ],
  },
  { label: 'Timer', shortcuts: [{ keys: 'Space', description: 'Start/stop timer (when focused)' }] },
  {
    label: 'Navigation',
    shortcuts: [
      { keys: 'Arrow keys', description: 'Navigate tabs, calendar, lists' },
      { keys: 'Enter', description: 'Open/select focused item' },
      { keys: 'Escape', description: 'Close dialog/popover' },
    ],
  },
])

export const DEFAULT_SHORTCUTS = {
  shortcut_toggle_timer: 'CmdOrCtrl+Shift+T',
  shortcut_show_app: 'CmdOrCtrl+Shift+Z',
  shortcut_quick_entry: 'CmdOrCtrl+Shift+N',
}

// The registration pass over the three shortcuts. `settings()` answers the
// settings object of the moment; `timer` is the timer store; `openQuickEntry`
// opens the quick entry dialog. Passes never overlap: a request that comes
// while one runs is carried out by one more pass when it ends.
export function createGlobalShortcuts({ settings, timer, openQuickEntry }) {
  let running = false
  let again = false

  const onPress = (action) => (report) => {
    if (report?.state === 'Pressed') action()
  }

  function toggleTimer() {
    if (timer.isStopped) {
      if (timer.selectedProjectId != null) timer.start()
    } else {
      // Stopped from the desktop, the main window may be hidden: it comes
      // forward when the stop needs the user (the save dialog, a failed save).
      timer.stopFromElsewhere()
    }
  }

  async function showApp() {
    const desktop = useDesktopStore()
    await desktop.showWindow()
    await desktop.focusWindow()
  }

  async function quickEntry() {
    try {
      await showApp()
      openQuickEntry()
    } catch (error) {
      // Without the window in front the dialog is not opened.
    }
  }

  const read = (key) => settings()[key] || DEFAULT_SHORTCUTS[key]

  // Each shortcut is registered on its own: one the desktop refuses (another
  // program holds it, or two settings name the same keys) leaves the others
  // registered.
  async function pass() {
    const desktop = useDesktopStore()
    try {
      await desktop.unregisterAllShortcuts()
    } catch (error) {
      console.error('Failed to register shortcuts:', error)
      return
    }
    const actions = [
      ['shortcut_toggle_timer', toggleTimer],
      ['shortcut_show_app', () => showApp().catch(() => {})],
      ['shortcut_quick_entry', quickEntry],
    ]
    for (const [key, action] of actions) {
      try {
        await desktop.registerShortcut(read(key), onPress(action))
      } catch (error) {
        console.error('Failed to register shortcuts:', error)
      }
    }
  }

  // Registers the three shortcuts from the settings of this moment. Never rejects.
  async function registerGlobalShortcuts() {
    if (running) {
      again = true
      return
    }
    running = true
    try {
      do {
        again = false
        await pass()
      } while (again)
    } finally {
      running = false
    }
  }

  return { registerGlobalShortcuts, toggleTimer }
}

function isTextTarget(target) {
  if (!target) return false
  return ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName) || target.isContentEditable === true
}

// The keydown handler of the main window: Ctrl+K (or Cmd+K) opens the search
// from anywhere; "?" outside text fields opens or closes the shortcut list.
export function createWindowKeyHandler({ openSearch, toggleShortcutList }) {
  return (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key === 'k') {
      event.preventDefault()
      openSearch()
      return
    }
    if (event.key === '?' && !event.ctrlKey && !event.metaKey && !event.altKey) {
      if (isTextTarget(event.target)) return
      event.preventDefault()
      toggleShortcutList()
    }
  }
}
