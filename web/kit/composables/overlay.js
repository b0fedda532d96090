// Where pop-ups, panels and overlays live and how they cover the window: all of
// them are rendered inside #app, so that the page's zoom applies to them, and
// sized through the measured zoom transform.
import { onBeforeUnmount, onMounted, ref, watch } from 'vue'
import { cssX, cssY, getZoomTransform, zoomVersion } from './useZoomMetrics.js'

// The element that pop-ups are added to: #app, or the body when there is none.
export function overlayRoot() {
  return document.getElementById('app') ?? document.body
}

// A fixed-position style that covers the whole window in the zoomed page's coordinates.
export function fullWindowStyle() {
  const t = getZoomTransform()
  return {
    position: 'fixed',
    top: cssY(0, t),
    left: cssX(0, t),
    width: `${t.viewportWidth / t.scaleX}px`,
    height: `${t.viewportHeight / t.scaleY}px`,
  }
}

// fullWindowStyle() kept up to date across window resizes and zoom changes.
export function useFullWindowStyle() {
  const style = ref(fullWindowStyle())
  const update = () => (style.value = fullWindowStyle())
  onMounted(() => window.addEventListener('resize', update))
  onBeforeUnmount(() => window.removeEventListener('resize', update))
  watch(zoomVersion, update)
  return { style, update }
}
