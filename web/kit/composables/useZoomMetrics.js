// The zoom of the whole page (CSS zoom of #app) and the measurements with which
// popovers, tooltips and overlays place themselves inside the zoomed page.
import { ref } from 'vue'

export const ZOOM_STEPS = [80, 90, 100, 110, 120, 130, 150]
export const DEFAULT_ZOOM = 100

// Grows at every zoom change, so that open panels can place themselves anew.
export const zoomVersion = ref(0)

let cached = null // { key, transform }

function appElement() {
  return typeof document === 'undefined' ? null : document.getElementById('app')
}

// The percentage from a stored ui_zoom text: its leading whole number, 100 when
// it has none or it is 0. Not limited to the steps.
export function parseZoom(text) {
  const m = /^\s*(\d+)/.exec(String(text ?? ''))
  const n = m ? Number(m[1]) : 0
  return n > 0 ? n : DEFAULT_ZOOM
}

// Zooms the page to a whole percentage.
export function applyUiZoom(percent) {
  const app = appElement()
  if (app) app.style.zoom = `${percent}%`
  clearZoomTransform()
}

// #app's zoom as a factor (1 at 100 %); 1 without #app or zoom.
export function getZoomFactor() {
  const zoom = appElement()?.style.zoom ?? ''
  const n = parseFloat(zoom)
  if (!zoom || Number.isNaN(n) || n <= 0) return 1
  return zoom.trim().endsWith('%') ? n / 100 : n
}

// Forgets the measured transform (the zoom changed).
export function clearZoomTransform() {
  cached = null
  zoomVersion.value++
}

const UNZOOMED = Object.freeze({ scaleX: 1, scaleY: 1, offsetX: 0, offsetY: 0 })

// The window in the units of element rectangles (getBoundingClientRect) inside
// #app, where no zoom or no layout tells otherwise.
function plainWindow() {
  return { viewportWidth: window.innerWidth, viewportHeight: window.innerHeight, rectPerPixel: 1 }
}

// How a fixed-position element inside #app maps onto the viewport: viewport
// pixels per CSS pixel and the viewport position of its origin. Measured once
// per zoom value with a hidden probe.
//
// Engines differ in the units in which they answer an element's rectangle
// inside a zoomed element: WebKitGTK answers the zoomed element's own CSS
// pixels (its rectangles do not grow with the zoom, while mouse events and the
// window's size stay in window pixels); others answer window pixels. So the
// record also holds the window's size in rectangle units (`viewportWidth`,
// `viewportHeight`, from a probe that covers the window) and `rectPerPixel`,
// the rectangle units per window pixel: everything that places a panel works in
// rectangle units and converts window pixels (sizes, gaps, pointer positions)
// with it. Scale and offset then convert rectangle units into the CSS pixels of
// a fixed-position element, in either kind of engine.
export function getZoomTransform() {
  const app = appElement()
  if (!app) return { ...UNZOOMED, ...plainWindow() }
  const key = app.style.zoom || ''
  if (cached && cached.key === key && cached.width === window.innerWidth && cached.height === window.innerHeight) {
    return cached.transform
  }
  // The probe first covers the window (its rectangle gives the origin and the
  // window's size), then moves 100 px right and down (which gives the scale).
  const probe = document.createElement('div')
  probe.style.cssText = 'position:fixed;top:0;left:0;right:0;bottom:0;visibility:hidden;pointer-events:none'
  app.appendChild(probe)
  const view = probe.getBoundingClientRect()
  const a = view
  probe.style.top = '100px'
  probe.style.left = '100px'
  const b = probe.getBoundingClientRect()
  probe.remove()
  const scaleX = (b.left - a.left) / 100
  const scaleY = (b.top - a.top) / 100
  const measured = view.width > 0 && view.height > 0 && window.innerWidth > 0
  const transform = {
    // A page without layout (nothing measured) counts as unzoomed.
    scaleX: scaleX > 0 ? scaleX : 1,
    scaleY: scaleY > 0 ? scaleY : 1,
    offsetX: a.left,
    offsetY: a.top,
    ...(measured
      ? { viewportWidth: view.width, viewportHeight: view.height, rectPerPixel: view.width / window.innerWidth }
      : plainWindow()),
  }
  cached = { key, width: window.innerWidth, height: window.innerHeight, transform }
  return transform
}

// A pointer event's position in rectangle units (see getZoomTransform), to
// compare with element rectangles.
export function pointerPoint(event) {
  const t = getZoomTransform()
  return { x: event.clientX * t.rectPerPixel, y: event.clientY * t.rectPerPixel }
}

// A fixed-position CSS length from a length in rectangle units.
export const cssX = (v, t = getZoomTransform()) => `${(v - t.offsetX) / t.scaleX}px`
export const cssY = (v, t = getZoomTransform()) => `${(v - t.offsetY) / t.scaleY}px`

const GAP = 4

// The left edge, in rectangle units, of a panel `width` rectangle units wide
// under an anchor rectangle: the anchor's left, moved left to end 4 px inside
// the window's right edge, then right to begin 4 px inside its left edge.
function keptLeft(r, width, t) {
  const gap = GAP * t.rectPerPixel
  let left = r.left
  if (left + width > t.viewportWidth - gap) left = t.viewportWidth - gap - width
  if (left < gap) left = gap
  return left
}

// The top, in rectangle units, of a panel `height` rectangle units tall at an
// anchor rectangle: 4 px under the anchor where it fits there; else 4 px above
// it where it fits there; else moved up until its bottom stands 4 px inside the
// window's bottom edge (never above the window's top). A panel that passes
// the bottom edge cannot be scrolled to: the page does not scroll under it.
export function fittedPanelTop(r, height, t) {
  const gap = GAP * t.rectPerPixel
  const below = r.bottom + gap
  if (below + height <= t.viewportHeight - gap) return below
  const above = r.top - gap - height
  if (above >= gap) return above
  return Math.max(gap, t.viewportHeight - gap - height)
}

// The fixed-position top of a drawn panel at its anchor, by fittedPanelTop.
export function fittedPanelTopStyle(anchor, panelEl) {
  const t = getZoomTransform()
  return cssY(fittedPanelTop(anchor.getBoundingClientRect(), panelEl.offsetHeight * t.scaleY, t), t)
}

// The fixed-position style of a panel under its anchor (placed by
// fittedPanelTop once the panel is drawn), at least as wide as the anchor and
// `minWidth`, kept 4 px inside the window, in the zoomed page's coordinates.
export function placeFixedPanel(anchor, { minWidth = 0, panelEl = null } = {}) {
  const r = anchor.getBoundingClientRect()
  const t = getZoomTransform()
  const gap = GAP * t.rectPerPixel
  const top = panelEl ? fittedPanelTop(r, panelEl.offsetHeight * t.scaleY, t) : r.bottom + gap
  const width = Math.max(r.width, (minWidth || 0) * t.scaleX)
  return {
    position: 'fixed',
    top: cssY(top, t),
    left: cssX(keptLeft(r, width, t), t),
    width: `${width / t.scaleX}px`,
    zIndex: '9999',
  }
}

// The fixed-position left of a panel `width` CSS pixels wide under its anchor,
// kept 4 px inside the window (for panels that take their own width).
export function placePanelLeft(anchor, width) {
  const t = getZoomTransform()
  return cssX(keptLeft(anchor.getBoundingClientRect(), width * t.scaleX, t), t)
}

// The same placement under the name the screens use.
export const floatingPanelStyle = placeFixedPanel

// The zoom functions for components; `zoomVersion` changes after every zoom
// change, so a panel that watches it can place itself again.
export function useZoomMetrics() {
  return {
    zoomVersion,
    getZoomFactor,
    getZoomTransform,
    clearZoomTransform,
    pointerPoint,
    placeFixedPanel,
    placePanelLeft,
    floatingPanelStyle,
  }
}
