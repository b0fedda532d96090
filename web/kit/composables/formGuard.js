// Asks before an edited form closes with unsaved changes: the form's state is
// remembered as JSON text when it opens, and a close with a different state
// shows AppDiscardDialog first.
import { ref } from 'vue'

export function useFormGuard() {
  const showDiscardDialog = ref(false)
  let clean = ''
  let pendingClose = null

  // Remembers the form's state as the clean one.
  function snapshot(state) {
    clean = JSON.stringify(state)
  }

  // Closes at once when nothing changed; otherwise asks first.
  function tryClose(state, close) {
    if (JSON.stringify(state) !== clean) {
      pendingClose = close
      showDiscardDialog.value = true
    } else {
      close()
    }
  }

  // "Discard": closes the form without its changes.
  function confirmDiscard() {
    showDiscardDialog.value = false
    const close = pendingClose
    pendingClose = null
    if (typeof close === 'function') close()
  }

  // "Keep Editing": the form stays open with its edits.
  function cancelDiscard() {
    showDiscardDialog.value = false
    pendingClose = null
  }

  return { showDiscardDialog, snapshot, tryClose, confirmDiscard, cancelDiscard }
}
