// Where the tour's spotlight and card go, and which elements count as on the
// screen for a step.
import { cssX, cssY } from './composables/useZoomMetrics.js'

export const TOOLTIP_WIDTH = 280
const TOOLTIP_GAP = 12
const SPOTLIGHT_MARGIN = 6

// Where the spotlight and the card go for an element's rectangle r, under the
// zoom transform t (see getZoomTransform: rectangles, window size and pixel
// lengths in the same units, then converted into the zoomed page's CSS pixels).
// The spotlight keeps 6 window pixels around the element; the card, 280 CSS
// pixels wide, keeps 12 window pixels from it and from the window's edges.
export function layout(r, placement, t) {
  const margin = SPOTLIGHT_MARGIN * t.rectPerPixel
  const gap = TOOLTIP_GAP * t.rectPerPixel
  const width = TOOLTIP_WIDTH * t.scaleX
  const spotlight = {
    top: cssY(r.top - margin, t),
    left: cssX(r.left - margin, t),
    width: `${(r.width + 2 * margin) / t.scaleX}px`,
    height: `${(r.height + 2 * margin) / t.scaleY}px`,
  }
  let x
  let y
  if (placement === 'right') {
    y = r.top + r.height / 2
    x = r.right + gap
  } else if (placement === 'left') {
    y = r.top + r.height / 2
    x = r.left - gap - width
  } else {
    y = placement === 'top' ? r.top - gap : r.bottom + gap
    x = r.left + r.width / 2 - width / 2
  }
  x = Math.max(gap, Math.min(x, t.viewportWidth - width - gap))
  const tooltip = { left: cssX(x, t), width: `${TOOLTIP_WIDTH}px` }
  if (placement === 'top') Object.assign(tooltip, { bottom: `${(t.viewportHeight - y) / t.scaleY}px`, top: 'auto' })
  else Object.assign(tooltip, { top: cssY(y, t), bottom: 'auto' })
  return { spotlight, tooltip }
}

// An element counts as on the screen only when it is rendered, visible and has
// a size (a placeholder screen's empty anchor does not).
export function isShown(el) {
  if (!el || !el.isConnected) return false
  const r = el.getBoundingClientRect()
  if (!(r.width > 0 && r.height > 0)) return false
  return getComputedStyle(el).visibility !== 'hidden'
}
