// Short notifications stacked at the top of the main window.
import { defineStore } from 'pinia'
import { ref } from 'vue'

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

  // Starts the removal timer of a toast, unless toasts persist or it is paused.
  function schedule(toast) {
    if (persistent.value || toast.paused) return
    clearTimeout(toast.timerId)
    toast.timerId = setTimeout(() => removeToast(toast.id), toast.duration)
  }

  function stopTimer(toast) {
    if (toast.timerId != null) clearTimeout(toast.timerId)
    toast.timerId = null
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
  function removeToast(id) {
    const toast = find(id)
    if (!toast || toast.exiting) return
    stopTimer(toast)
    toast.exiting = true
    setTimeout(() => {
      toasts.value = toasts.value.filter((t) => t.id !== id)
    }, TOAST_EXIT_MS)
  }

  // Holds the countdown while the pointer or the focus is on the toast.
  function pauseToast(id) {
    const toast = find(id)
    if (!toast || toast.paused || toast.timerId == null) return
    stopTimer(toast)
    toast.paused = true
  }

  // Lets a paused toast count down again, for its full duration.
  function resumeToast(id) {
    const toast = find(id)
    if (!toast || !toast.paused) return
    toast.paused = false
    schedule(toast)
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
      else if (!toast.paused && !toast.exiting) schedule(toast)
    }
  }

  return {
    toasts,
    persistent,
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
