// For a screen that lists entries: reads them again whenever the timer saved
// a run, wherever the stop was asked for (this screen, the title bar, the
// mini-timer, a shortcut, a prompt or the save dialog). The watch ends with
// the screen.
import { watch } from 'vue'
import { useTimerStore } from './stores/timer.js'

export function useRunSaved(reload) {
  const timer = useTimerStore()
  watch(
    () => timer.savedRuns,
    () => reload(),
  )
}
