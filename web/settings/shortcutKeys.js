// Accelerator texts ("CmdOrCtrl+Shift+K") from key presses, and their key caps.

const MODIFIER_KEYS = ['Control', 'Shift', 'Alt', 'Meta']

// The accelerator of a key press, or null when the press is a modifier alone
// or holds no modifier.
export function acceleratorFromKey({ key, ctrlKey = false, metaKey = false, shiftKey = false, altKey = false }) {
  if (!key || MODIFIER_KEYS.includes(key)) return null
  if (!ctrlKey && !metaKey && !shiftKey && !altKey) return null
  const parts = []
  if (ctrlKey || metaKey) parts.push('CmdOrCtrl')
  if (shiftKey) parts.push('Shift')
  if (altKey) parts.push('Alt')
  if (key === ' ') parts.push('Space')
  else if (key.length === 1) parts.push(key.toUpperCase())
  else parts.push(key)
  return parts.join('+')
}

// The caps shown for an accelerator: its parts, CmdOrCtrl as Cmd on a Mac and Ctrl elsewhere.
export function keyCaps(accelerator, mac = false) {
  if (!accelerator) return []
  return String(accelerator)
    .split('+')
    .map((part) => (part === 'CmdOrCtrl' ? (mac ? 'Cmd' : 'Ctrl') : part))
}

// The three global shortcuts as the Settings screen names them.
export const SHORTCUT_SETTINGS = [
  { key: 'shortcut_toggle_timer', label: 'Toggle Timer', description: 'Start/stop the active timer' },
  { key: 'shortcut_show_app', label: 'Show App', description: 'Bring the app to front' },
  { key: 'shortcut_quick_entry', label: 'Quick Entry', description: 'Open quick entry dialog from anywhere' },
]

// The modifiers' names as the desktop reads them: CmdOrCtrl is Ctrl, Cmd the Super key.
const MODIFIER_NAMES = {
  cmdorctrl: 'Ctrl',
  commandorcontrol: 'Ctrl',
  cmdorcontrol: 'Ctrl',
  commandorctrl: 'Ctrl',
  ctrl: 'Ctrl',
  control: 'Ctrl',
  cmd: 'Super',
  command: 'Super',
  super: 'Super',
  meta: 'Super',
  shift: 'Shift',
  alt: 'Alt',
  option: 'Alt',
}

// One spelling of a key combination, whatever the order and case of its parts.
function combination(accelerator) {
  const parts = String(accelerator ?? '')
    .split('+')
    .map((part) => part.trim())
  const key = parts.pop()?.toLowerCase() ?? ''
  const modifiers = [...new Set(parts.map((part) => MODIFIER_NAMES[part.toLowerCase()] ?? part.toLowerCase()))].sort()
  return [...modifiers, key].join('+')
}

// Whether two accelerators name the same key combination.
export const sameAccelerator = (a, b) => combination(a) === combination(b)

// The shortcut an accelerator gives the setting `key` (its default when empty).
export const shortcutInEffect = (key, value, defaults) => value || defaults[key]

// The setting among `values` other than `key` whose shortcut is already
// `accelerator` (empty values counting as their defaults), or null.
export function shortcutTakenBy(key, accelerator, values, defaults) {
  const wanted = shortcutInEffect(key, accelerator, defaults)
  const other = SHORTCUT_SETTINGS.find(
    (s) => s.key !== key && sameAccelerator(shortcutInEffect(s.key, values[s.key], defaults), wanted),
  )
  return other ?? null
}
