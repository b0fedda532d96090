// The directive "tooltip": a short text beside an element, shown 400 ms after
// the pointer entered it or the keyboard focused it, removed 100 ms after it
// leaves. Its value is the text, or { text, placement }; the modifiers top,
// bottom, left and right fix the placement ("auto" otherwise). An empty text
// shows nothing. The tooltip is added to #app so that the page's zoom applies.
import { overlayRoot } from '../composables/overlay.js'
import { cssX, cssY, getZoomTransform } from '../composables/useZoomMetrics.js'

export const SHOW_DELAY_MS = 400
export const HIDE_DELAY_MS = 100
const GAP = 6
const EDGE = 4
const ROOM = 10
const ARROW = 4

const records = new WeakMap()

const nextFrame =
  typeof requestAnimationFrame === 'function' ? (fn) => requestAnimationFrame(fn) : (fn) => setTimeout(fn, 16)

// Text and placement from the directive's value and modifiers.
export function readBinding(binding) {
  const value = binding.value
  let text = ''
  let placement = 'auto'
  if (value && typeof value === 'object') {
    text = value.text == null ? '' : String(value.text)
    placement = value.placement || 'auto'
  } else if (value != null) {
    text = String(value)
  }
  for (const side of ['top', 'bottom', 'left', 'right']) {
    if (binding.modifiers?.[side]) placement = side
  }
  return { text, placement }
}

function randomId() {
  return `tooltip-${Math.random().toString(36).slice(2, 9).padEnd(7, '0')}`
}

function styleArrow(arrow, side) {
  const solid = `${ARROW}px solid var(--color-bg-elevated)`
  const clear = `${ARROW}px solid transparent`
  Object.assign(arrow.style, {
    position: 'absolute',
    width: '0',
    height: '0',
    top: '',
    bottom: '',
    left: '',
    right: '',
    transform: '',
    borderTop: '',
    borderBottom: '',
    borderLeft: '',
    borderRight: '',
  })
  if (side === 'top') {
    Object.assign(arrow.style, { top: '100%', left: '50%', transform: 'translateX(-50%)', borderLeft: clear, borderRight: clear, borderTop: solid })
  } else if (side === 'bottom') {
    Object.assign(arrow.style, { bottom: '100%', left: '50%', transform: 'translateX(-50%)', borderLeft: clear, borderRight: clear, borderBottom: solid })
  } else if (side === 'right') {
    Object.assign(arrow.style, { right: '100%', top: '50%', transform: 'translateY(-50%)', borderTop: clear, borderBottom: clear, borderRight: solid })
  } else {
    Object.assign(arrow.style, { left: '100%', top: '50%', transform: 'translateY(-50%)', borderTop: clear, borderBottom: clear, borderLeft: solid })
  }
}

// Which side of the element the tooltip goes to. Lengths in one unit, of which
// `px` make one window pixel (see getZoomTransform).
export function chooseSide(placement, r, width, height, W, H, px = 1) {
  if (placement !== 'auto') return placement
  const room = ROOM * px
  if (r.top >= height + room) return 'top'
  if (H - r.bottom >= height + room) return 'bottom'
  if (W - r.right >= width + room) return 'right'
  if (r.left >= width + room) return 'left'
  return 'top'
}

// The tooltip's position beside the element, kept 4 px inside the window.
export function tooltipPosition(side, r, width, height, W, H, px = 1) {
  const gap = GAP * px
  const edge = EDGE * px
  let left
  let top
  if (side === 'top' || side === 'bottom') {
    top = side === 'top' ? r.top - height - gap : r.bottom + gap
    left = r.left + r.width / 2 - width / 2
  } else {
    left = side === 'right' ? r.right + gap : r.left - width - gap
    top = r.top + r.height / 2 - height / 2
  }
  left = Math.max(edge, Math.min(left, W - width - edge))
  top = Math.max(edge, Math.min(top, H - height - edge))
  return { left, top }
}

function place(record) {
  const tip = record.tip
  if (!tip || !record.el.isConnected) return
  tip.style.left = '-9999px'
  tip.style.top = '-9999px'
  tip.style.opacity = '0'
  const t = getZoomTransform()
  const size = tip.getBoundingClientRect()
  const r = record.el.getBoundingClientRect()
  const view = [t.viewportWidth, t.viewportHeight, t.rectPerPixel]
  const side = chooseSide(record.placement, r, size.width, size.height, ...view)
  const { left, top } = tooltipPosition(side, r, size.width, size.height, ...view)
  styleArrow(tip.querySelector('[data-arrow]'), side)
  tip.style.left = cssX(left, t)
  tip.style.top = cssY(top, t)
  tip.style.opacity = '1'
}

function createTip(record) {
  const tip = document.createElement('div')
  tip.setAttribute('role', 'tooltip')
  tip.id = randomId()
  tip.className =
    'fixed px-2 py-1 rounded-md bg-bg-elevated border border-border-subtle text-text-primary whitespace-nowrap pointer-events-none'
  Object.assign(tip.style, {
    position: 'fixed',
    zIndex: '9999',
    fontSize: '11px',
    opacity: '0',
    transition: 'opacity 150ms',
    left: '-9999px',
    top: '-9999px',
  })
  const arrow = document.createElement('span')
  arrow.setAttribute('aria-hidden', 'true')
  arrow.setAttribute('data-arrow', '')
  const content = document.createElement('span')
  content.setAttribute('data-content', '')
  content.textContent = record.text
  tip.append(arrow, content)
  return tip
}

function showNow(record) {
  record.pendingShow = null
  if (record.tip || !record.text) return
  const tip = createTip(record)
  record.tip = tip
  record.el.setAttribute('aria-describedby', tip.id)
  overlayRoot().appendChild(tip)
  nextFrame(() => place(record))
}

function removeTip(record) {
  record.pendingHide = null
  record.tip?.remove()
  record.tip = null
  record.el.removeAttribute('aria-describedby')
}

function show(record) {
  if (record.pendingHide) {
    clearTimeout(record.pendingHide)
    record.pendingHide = null
  }
  if (record.tip || record.pendingShow || !record.text) return
  record.pendingShow = setTimeout(() => showNow(record), SHOW_DELAY_MS)
}

function hide(record) {
  if (record.pendingShow) {
    clearTimeout(record.pendingShow)
    record.pendingShow = null
  }
  if (record.tip && !record.pendingHide) record.pendingHide = setTimeout(() => removeTip(record), HIDE_DELAY_MS)
}

// The events that show and hide a tooltip are heard once per document, in
// its capture phase, for every element carrying the directive, instead of six
// listeners on each element: a long table mounts and unmounts its rows'
// tooltips at the cost of a map entry each. The pointer's and the focus's own
// events concern their target alone (they do not bubble); a key or a press
// concerns every element around its target, as a listener on each would hear.
const OWN = { mouseenter: show, mouseleave: hide, focus: show, blur: hide }
function onOwnEvent(event) {
  const record = records.get(event.target)
  if (record) OWN[event.type](record)
}
function onInnerEvent(event) {
  for (let el = event.target; el; el = el.parentNode) {
    const record = records.get(el)
    if (!record) continue
    if (event.type === 'pointerdown') hide(record)
    else if (event.key === 'Escape' && record.tip) hide(record)
  }
}
const heard = new WeakSet()
function hearEvents(doc) {
  if (heard.has(doc)) return
  heard.add(doc)
  for (const type of Object.keys(OWN)) doc.addEventListener(type, onOwnEvent, true)
  for (const type of ['keydown', 'pointerdown']) doc.addEventListener(type, onInnerEvent, true)
}

export const tooltip = {
  mounted(el, binding) {
    records.set(el, { el, tip: null, pendingShow: null, pendingHide: null, ...readBinding(binding) })
    hearEvents(el.ownerDocument)
  },

  updated(el, binding) {
    const record = records.get(el)
    if (!record) return
    Object.assign(record, readBinding(binding))
    const content = record.tip?.querySelector('[data-content]')
    if (content) content.textContent = record.text
  },

  beforeUnmount(el) {
    const record = records.get(el)
    if (!record) return
    clearTimeout(record.pendingShow)
    clearTimeout(record.pendingHide)
    removeTip(record)
    records.delete(el)
  },
}
