// The mini-timer window kept in step with the timer: what the timer shows is
// sent to every window at each tick and change, and the mini-timer's buttons
// (stop, pause, resume) and its "ready" come back as events. A stop asked for
// away from the main window (the mini-timer, the global shortcut) brings that
// window forward when it needs the user.
import { emit, listen } from '../../../kit/bridge.js'
import { useDesktopStore } from '../../../kit/stores/desktop.js'
import { MINI_TIMER_PAUSE, MINI_TIMER_READY, MINI_TIMER_RESUME, MINI_TIMER_STOP, TIMER_SYNC } from '../../timerEvents.js'

// `engine` holds what is sent (timerState, selectedProjectId, elapsedSeconds),
// showSaveDialog, and the moves the buttons ask for (stop, pauseManual,
// resumeFromPause).
export function createMiniTimerSync(engine) {
  const { timerState, selectedProjectId, elapsedSeconds, showSaveDialog } = engine

  // Tells every window what the timer shows; a failed send is ignored.
  function sendSync() {
    const payload = {
      projectId: selectedProjectId.value,
      timerState: timerState.value,
      elapsedSeconds: elapsedSeconds.value,
    }
    emit(TIMER_SYNC, payload).catch(() => {})
  }

  // A stop asked for away from the main window: when it opens the save dialog,
  // or the save fails and the run goes on, the main window comes forward, so
  // the question or the error never waits in a hidden window.
  async function stopFromElsewhere() {
    const outcome = await engine.stop()
    if (showSaveDialog.value || (!outcome.stopped && timerState.value !== 'STOPPED')) {
      const desktop = useDesktopStore()
      await desktop.showWindow().catch(() => {})
      await desktop.focusWindow().catch(() => {})
    }
    return outcome
  }

  function installWindowListeners() {
    const on = (event, handler) => listen(event, () => handler()).catch(() => {})
    on(MINI_TIMER_READY, sendSync)
    on(MINI_TIMER_STOP, stopFromElsewhere)
    on(MINI_TIMER_PAUSE, engine.pauseManual)
    on(MINI_TIMER_RESUME, engine.resumeFromPause)
  }

  return { sendSync, stopFromElsewhere, install: installWindowListeners }
}
