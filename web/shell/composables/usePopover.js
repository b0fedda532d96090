// The listeners of an open pop-up panel: a click outside its trigger and panel
// closes it, and scrolling, window resizing or a zoom change places it anew.
// They are added when the panel opens and removed when it closes or its
// component goes.
import { onBeforeUnmount, watch } from 'vue'
import { zoomVersion } from './useZoomMetrics.js'

export function usePopover({ trigger, panel, onOutside, onReposition }) {
  let listening = false

  function onDocumentClick(event) {
    const target = event.target
    if (trigger.value?.contains(target) || panel.value?.contains(target)) return
    onOutside()
  }

  function onMove() {
    onReposition()
  }

  function listen() {
    if (listening) return
    listening = true
    document.addEventListener('click', onDocumentClick, true)
    document.addEventListener('scroll', onMove, true)
    window.addEventListener('resize', onMove)
  }

  function unlisten() {
    if (!listening) return
    listening = false
    document.removeEventListener('click', onDocumentClick, true)
    document.removeEventListener('scroll', onMove, true)
    window.removeEventListener('resize', onMove)
  }

  watch(zoomVersion, () => {
    if (listening) onReposition()
  })
  onBeforeUnmount(unlisten)

  return { listen, unlisten }
}

// Seven random base-36 characters, for element ids made once per component.
export function randomSuffix() {
  let text = ''
  while (text.length < 7) text += Math.random().toString(36).slice(2)
  return text.slice(0, 7)
}
