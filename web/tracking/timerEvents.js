// The events between the main window's timer and the mini-timer window, and
// what the mini-timer says when the state it is sent changes.

// Main window -> every window: { projectId, timerState, elapsedSeconds }.
export const TIMER_SYNC = 'timer-sync'
// Mini-timer -> main window, without payload.
export const MINI_TIMER_READY = 'mini-timer-ready'
export const MINI_TIMER_STOP = 'mini-timer-stop'
export const MINI_TIMER_PAUSE = 'mini-timer-pause'
export const MINI_TIMER_RESUME = 'mini-timer-resume'

const PAUSE_ANNOUNCEMENTS = {
  PAUSED_MANUAL: 'Timer paused',
  PAUSED_IDLE: 'Idle detected - timer paused',
  PAUSED_APP: 'App not visible - timer paused',
}

// The sentence for a change from `previous` to `next`, or null when the state
// did not change (or changed to one it has no sentence for).
export function syncAnnouncement(previous, next) {
  if (next === previous) return null
  if (next === 'RUNNING') return previous === 'STOPPED' ? 'Timer started' : 'Timer resumed'
  if (next === 'STOPPED') return 'Timer stopped'
  return PAUSE_ANNOUNCEMENTS[next] ?? null
}
