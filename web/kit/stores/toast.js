// Short notifications stacked at the top of the main window.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'

// How long a toast stays, by type, in milliseconds.
export const TOAST_DURATIONS = { success: 4000, error: 8000, info: 6000 }
// At most this many toasts stand at once, those fading out not counted.
export const MAX_TOASTS = 5
// How long a leaving toast plays its exit animation before it is taken out.
export const TOAST_EXIT_MS = 150

export const useToastStore = defineStore('toast', () => {
  const toasts = ref([])
  const persistent = ref(false)
  let nextId = 0

  function find(id) {
    return toasts.value.find((t) => t.id === id)
  }

  // While the pointer rests on a toast or a toast holds the focus (that toast
  // is paused), no toast of the stack counts down: one leaving above it would
  // move it up, and a press meant for its button would land on whatever took
  // its place.
  const held = computed(() => toasts.value.some((t) => t.paused && !t.exiting))

  // Starts the removal timer of a toast, unless toasts persist or the stack is held.
  function schedule(toast) {
    if (persistent.value || held.value || toast.exiting) return
    clearTimeout(toast.timerId)
    toast.timerId = setTimeout(() => removeToast(toast.id), toast.duration)
  }

  function stopTimer(toast) {
    if (toast.timerId != null) clearTimeout(toast.timerId)
    toast.timerId = null
  }

  // Every toast that stays counts down anew, for its full duration.
  function scheduleAll() {
    for (const toast of toasts.value) schedule(toast)
  }

  // Shows a toast; options.onUndo adds the action button (options.actionLabel
  // names it, "Undo" by default). Answers the toast's id.
  function addToast(message, type = 'info', options = {}) {
    const id = nextId++
    const record = {
      id,
      message: String(message),
      type,
      duration: TOAST_DURATIONS[type] ?? TOAST_DURATIONS.info,
      paused: false,
      timerId: null,
    }
    if (typeof options?.onUndo === 'function') {
      record.onUndo = options.onUndo
      record.actionLabel = options.actionLabel || 'Undo'
    }
    toasts.value.push(record)
    schedule(find(id))
    if (toasts.value.length > MAX_TOASTS) {
      const oldest = toasts.value.find((t) => !t.exiting)
      if (oldest) removeToast(oldest.id)
    }
    return id
  }

  const success = (message, options) => addToast(message, 'success', options)
  const error = (message, options) => addToast(message, 'error', options)
  const info = (message, options) => addToast(message, 'info', options)

  // Starts the toast's exit; it is taken out of the list once the animation ran.
  // A toast that held the stack lets it go.
  function removeToast(id) {
    const toast = find(id)
    if (!toast || toast.exiting) return
    stopTimer(toast)
    toast.exiting = true
    if (toast.paused) {
      toast.paused = false
      scheduleAll()
    }
    setTimeout(() => {
      toasts.value = toasts.value.filter((t) => t.id !== id)
    }, TOAST_EXIT_MS)
  }

  // The pointer or the focus came onto the toast: the stack holds.
  function pauseToast(id) {
    const toast = find(id)
    if (!toast || toast.paused || toast.exiting || persistent.value) return
    toast.paused = true
    for (const t of toasts.value) stopTimer(t)
  }

  // The pointer or the focus left the toast: once nothing holds the stack,
  // every toast counts down again, for its full duration.
  function resumeToast(id) {
    const toast = find(id)
    if (!toast || !toast.paused) return
    toast.paused = false
    scheduleAll()
  }

  // Runs the toast's action (not awaited) and dismisses it.
  function undoToast(id) {
    const toast = find(id)
    if (!toast) return
    if (toast.onUndo) {
      try {
        Promise.resolve(toast.onUndo()).catch((e) => console.error('Toast action failed:', e))
      } catch (e) {
        console.error('Toast action failed:', e)
      }
    }
    removeToast(id)
  }

  // Persistent mode: toasts stay until dismissed.
  function setPersistentNotifications(flag) {
    persistent.value = Boolean(flag)
    for (const toast of toasts.value) {
      if (persistent.value) stopTimer(toast)
      else schedule(toast)
    }
  }

  return {
    toasts,
    persistent,
    held,
    addToast,
    success,
    error,
    info,
    removeToast,
    pauseToast,
    resumeToast,
    undoToast,
    setPersistentNotifications,
  }
})
