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

// How a fixed-position element inside #app maps onto the viewport: viewport
// pixels per CSS pixel and the viewport position of its origin. Measured once
// per zoom value with a hidden probe.
export function getZoomTransform() {
  const app = appElement()
  if (!app) return { scaleX: 1, scaleY: 1, offsetX: 0, offsetY: 0 }
  const key = app.style.zoom || ''
  if (cached && cached.key === key) return cached.transform
  const probe = document.createElement('div')
  probe.style.cssText = 'position:fixed;top:0;left:0;width:100px;height:100px;visibility:hidden;pointer-events:none'
  app.appendChild(probe)
  const a = probe.getBoundingClientRect()
  probe.style.top = '100px'
  probe.style.left = '100px'
  const b = probe.getBoundingClientRect()
  probe.remove()
  const scaleX = (b.left - a.left) / 100
  const scaleY = (b.top - a.top) / 100
  const transform = {
    // A page without layout (nothing measured) counts as unzoomed.
    scaleX: scaleX > 0 ? scaleX : 1,
    scaleY: scaleY > 0 ? scaleY : 1,
    offsetX: a.left,
    offsetY: a.top,
  }
  cached = { key, transform }
  return transform
}

const GAP = 4

// The viewport left edge of a panel `width` viewport pixels wide under an
// anchor rectangle: the anchor's left, moved left to end 4 px inside the
// window's right edge, then right to begin 4 px inside its left edge.
function keptLeft(r, width) {
  let left = r.left
  if (left + width > window.innerWidth - GAP) left = window.innerWidth - GAP - width
  if (left < GAP) left = GAP
  return left
}

// The fixed-position style of a panel under its anchor (above it when it fits
// only there), at least as wide as the anchor and `minWidth`, kept 4 px inside
// the window, in the zoomed page's coordinates.
export function placeFixedPanel(anchor, { minWidth = 0, panelEl = null } = {}) {
  const r = anchor.getBoundingClientRect()
  const t = getZoomTransform()
  const H = window.innerHeight
  let top = r.bottom + GAP
  if (panelEl) {
    const h = panelEl.offsetHeight * t.scaleY
    if (top + h > H && r.top - GAP - h >= 0) top = r.top - GAP - h
  }
  const width = Math.max(r.width, (minWidth || 0) * t.scaleX)
  const left = keptLeft(r, width)
  return {
    position: 'fixed',
    top: `${(top - t.offsetY) / t.scaleY}px`,
    left: `${(left - t.offsetX) / t.scaleX}px`,
    width: `${width / t.scaleX}px`,
    zIndex: '9999',
  }
}

// The fixed-position left of a panel `width` CSS pixels wide under its anchor,
// kept 4 px inside the window (for panels that take their own width).
export function placePanelLeft(anchor, width) {
  const t = getZoomTransform()
  return `${(keptLeft(anchor.getBoundingClientRect(), width * t.scaleX) - t.offsetX) / t.scaleX}px`
}

// The same placement under the name the screens use.
export const floatingPanelStyle = placeFixedPanel

// The zoom functions for components; `zoomVersion` changes after every zoom
// change, so a panel that watches it can place itself again.
export function useZoomMetrics() {
  return { zoomVersion, getZoomFactor, getZoomTransform, clearZoomTransform, placeFixedPanel, placePanelLeft, floatingPanelStyle }
}
