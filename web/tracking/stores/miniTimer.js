// The mini-timer window and the events its page exchanges with the main
// window's timer. Each action passes a failure on with its error text.
import { defineStore } from 'pinia'
import { emit, invoke, listen } from '../../kit/bridge.js'
import { MINI_TIMER_PAUSE, MINI_TIMER_READY, MINI_TIMER_RESUME, MINI_TIMER_STOP, TIMER_SYNC } from '../timerEvents.js'

export const useMiniTimerStore = defineStore('miniTimer', () => {
  // Listens for what the main window's timer shows: the handler receives
  // { projectId, timerState, elapsedSeconds }. Resolves with a function that
  // stops listening.
  const listenForSync = (handler) => listen(TIMER_SYNC, ({ payload }) => handler(payload ?? {}))

  return {
    listenForSync,
    // Asks the main window for the timer's state at once.
    sendReady: () => emit(MINI_TIMER_READY),
    sendPause: () => emit(MINI_TIMER_PAUSE),
    sendResume: () => emit(MINI_TIMER_RESUME),
    sendStop: () => emit(MINI_TIMER_STOP),
    // Shows the mini-timer window and gives it the focus.
    open: () => invoke('open_mini_timer'),
    // Hides the mini-timer window and brings the main window forward.
    expand: () => invoke('close_mini_timer'),
  }
})
