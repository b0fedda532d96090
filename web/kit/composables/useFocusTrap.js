// Keeps the keyboard focus inside an open dialog or pop-up panel, closes it on
// Escape and gives the focus back afterwards.
//
// Traps nest: a picker that opens inside a dialog traps the focus in its own
// panel, and only the innermost active trap answers Tab and Escape. A key press
// that something nearer the focus has already handled (its default prevented,
// as an open drop-down does with Escape) is left alone, so Escape in an open
// drop-down inside a dialog closes only the drop-down.
import { getCurrentInstance, onBeforeUnmount } from 'vue'

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(', ')

// Whether a key press is Tab or Shift+Tab. WebKitGTK reports Shift+Tab (GTK's
// ISO_Left_Tab) with the key "Unidentified"; its code is still "Tab".
// How long after a navigation the frame moves the focus to the new screen's
// main region; a screen that places the focus itself waits as long.
export const FOCUS_DELAY_MS = 300

export function isTabKey(event) {
  return event.key === 'Tab' || event.code === 'Tab'
}

// Active traps, innermost last.
const activeTraps = []

const nextFrame =
  typeof requestAnimationFrame === 'function' ? (fn) => requestAnimationFrame(fn) : (fn) => setTimeout(fn, 16)

// The focusable elements of a container in document order, less those not rendered.
export function focusableElements(container) {
  if (!container) return []
  return [...container.querySelectorAll(FOCUSABLE)].filter((el) => el.offsetParent !== null)
}

export function useFocusTrap() {
  const self = {}
  let active = false
  let container = null
  let returnFocusTo = null
  let onDeactivate = null

  function onKeydown(event) {
    if (!active || event.defaultPrevented || activeTraps.at(-1) !== self) return
    if (event.key === 'Escape') {
      event.preventDefault()
      release(true)
      return
    }
    if (!isTabKey(event)) return
    const elements = focusableElements(container)
    if (elements.length === 0) return
    const first = elements[0]
    const last = elements[elements.length - 1]
    const current = document.activeElement
    if (!event.shiftKey && current === last) {
      event.preventDefault()
      first.focus()
    } else if (event.shiftKey && current === first) {
      event.preventDefault()
      last.focus()
    }
  }

  // Ends the trap; `byItself` (Escape, a second activation) runs the dismissal
  // callback before the focus goes back.
  function release(byItself) {
    if (!active) return
    active = false
    document.removeEventListener('keydown', onKeydown)
    const index = activeTraps.indexOf(self)
    if (index >= 0) activeTraps.splice(index, 1)
    const callback = byItself ? onDeactivate : null
    const target = returnFocusTo
    container = null
    onDeactivate = null
    returnFocusTo = null
    if (typeof callback === 'function') callback()
    if (target && typeof target.focus === 'function') target.focus()
  }

  // Traps the focus in `element`; options.initialFocus takes the first focus,
  // options.onDeactivate runs when the trap releases itself.
  function activate(element, options = {}) {
    if (active) release(true)
    active = true
    container = element
    returnFocusTo = document.activeElement
    onDeactivate = options.onDeactivate ?? null
    document.addEventListener('keydown', onKeydown)
    activeTraps.push(self)
    const first = options.initialFocus ?? focusableElements(element)[0]
    if (first) {
      // The first focus lands a frame later; a field the user (or a quick
      // script) has focused inside the panel by then keeps it, with what was
      // typed into it.
      nextFrame(() => {
        if (active && container === element && !element.contains(document.activeElement)) first.focus()
      })
    }
  }

  // Ends the trap without the dismissal callback (the dialog closed by its own
  // buttons or by its parent).
  function deactivate() {
    release(false)
  }

  // The removal of its component (the screen left) ends the trap without the
  // dismissal: what the dismissal does (a prompt's "Stop & Save") is the
  // user's choice, never a side effect of leaving.
  if (getCurrentInstance()) onBeforeUnmount(() => release(false))

  return { activate, deactivate, isActive: () => active }
}
