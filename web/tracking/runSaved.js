// For a screen that lists entries: reads them again whenever the timer saved
// a run, wherever the stop was asked for (this screen, the title bar, the
// mini-timer, a shortcut, a prompt or the save dialog). The watch ends with
// the screen.
import { watch } from 'vue'
import { useTimerStore } from './stores/timer.js'
import { useEntriesStore } from './stores/entries.js'

export function useRunSaved(reload) {
  const timer = useTimerStore()
  watch(
    () => timer.savedRuns,
    () => reload(),
  )
}

// The same, and also whenever entries were written anywhere on the page
// meanwhile (the quick entry, a template, a recurring entry, a bulk edit).
export function useEntriesWritten(reload) {
  const timer = useTimerStore()
  const entries = useEntriesStore()
  watch(
    () => [timer.savedRuns, entries.revision],
    () => reload(),
  )
}
