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
