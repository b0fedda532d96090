// The scaffold of every pop-up panel under a trigger (the select, the date and
// time pickers, the colour picker, the tag input, the running-apps list): its
// open state, its place, and the listeners of an open panel.
//
//   const popover = usePopover({ place: (trigger, panel) => placeFixedPanel(trigger, { panelEl: panel }) })
//   const { trigger, isOpen } = popover           // <button ref="trigger" @click="popover.toggle()">
//   <AppPopoverPanel :popover="popover" role="dialog" aria-label="...">...</AppPopoverPanel>
//
// Opening places the panel at once and again once it is drawn (when its height
// counts; one that would pass the window's bottom edge goes above its trigger,
// or up until it fits), then runs `onOpened`. While it is open, a click outside trigger and
// panel closes it, and scrolling, a window resize or a zoom change places it
// anew. With `trapFocus` the focus stays inside the open panel and Escape
// (handled by the trap) closes it; otherwise the panel's own keydown handler
// (`onPanelKeydown`, which AppPopoverPanel binds) closes it on Escape. Escape
// never reaches a dialog around the panel. Closing, or the removal of the
// component, removes the listeners.
import { nextTick, onBeforeUnmount, ref, watch } from 'vue'
import { fittedPanelTopStyle, zoomVersion } from './useZoomMetrics.js'
import { useFocusTrap } from './useFocusTrap.js'

export function usePopover({
  place,
  trapFocus = false,
  listenAt = 'open',
  onOpened = () => {},
  onClosed = () => {},
} = {}) {
  const trigger = ref(null)
  const panel = ref(null)
  const isOpen = ref(false)
  const panelStyle = ref({})
  const trap = trapFocus ? useFocusTrap() : null
  let listening = false

  // Where the drawn panel would pass the window's bottom edge, it goes above
  // its trigger, or up until it fits; where it fits below, `place` stands.
  function reposition() {
    if (!isOpen.value || !trigger.value) return
    const style = place(trigger.value, panel.value) ?? {}
    const drawn = panel.value?.offsetHeight > 0 && style.position === 'fixed'
    panelStyle.value = drawn ? { ...style, top: fittedPanelTopStyle(trigger.value, panel.value) } : style
  }

  function onDocumentClick(event) {
    const target = event.target
    if (trigger.value?.contains(target) || panel.value?.contains(target)) return
    close()
  }

  function listen() {
    if (listening) return
    listening = true
    document.addEventListener('click', onDocumentClick, true)
    document.addEventListener('scroll', reposition, true)
    window.addEventListener('resize', reposition)
  }

  function unlisten() {
    if (!listening) return
    listening = false
    document.removeEventListener('click', onDocumentClick, true)
    document.removeEventListener('scroll', reposition, true)
    window.removeEventListener('resize', reposition)
  }

  // Resolves once the panel is open and drawn (or at once when it already was).
  async function open() {
    if (isOpen.value) return
    isOpen.value = true
    reposition()
    if (listenAt === 'open') listen()
    await nextTick()
    if (!isOpen.value) return
    if (listenAt === 'drawn') listen()
    reposition()
    await onOpened()
    if (!isOpen.value) return
    if (trap && panel.value) trap.activate(panel.value, { onDeactivate: finishClose })
  }

  function finishClose() {
    if (!isOpen.value) return
    isOpen.value = false
    unlisten()
    onClosed()
  }

  function close() {
    if (!isOpen.value) return
    // Released without its callback: finishClose runs here.
    trap?.deactivate()
    finishClose()
  }

  function toggle() {
    return isOpen.value ? close() : open()
  }

  // Escape inside the panel closes it (a trap handles it itself); the press is
  // marked handled so that a dialog around the panel stays open.
  function onPanelKeydown(event) {
    if (trap || event.key !== 'Escape' || !isOpen.value) return
    event.preventDefault()
    close()
  }

  watch(zoomVersion, reposition)
  onBeforeUnmount(unlisten)

  // The panel component hands its element over with this.
  const setPanel = (el) => (panel.value = el)

  return { trigger, panel, isOpen, panelStyle, open, close, toggle, reposition, onPanelKeydown, setPanel }
}

// Seven random base-36 characters, for element ids made once per component.
export function randomSuffix() {
  let text = ''
  while (text.length < 7) text += Math.random().toString(36).slice(2)
  return text.slice(0, 7)
}
