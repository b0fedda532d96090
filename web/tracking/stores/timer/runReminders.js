// The reminders of a running run, checked at every tick: the daily goal and
// the break reminder.
import { announce } from '../../../kit/composables/useAnnouncer.js'
import { SoundEngine } from '../../sound/soundEngine.js'
import { breakIntervalMinutes, dailyGoalHours, goalsOn } from '../../timerSettings.js'

// `engine` holds the run's timing (run), elapsedSeconds and settingsStore.
export function createRunReminders({ run, elapsedSeconds, settingsStore }) {
  // The daily goal: this run's worked time alone reaching the goal sounds and
  // is announced, once per run.
  function checkDailyGoal() {
    const settings = settingsStore.settings
    if (run.goalReachedFired || !goalsOn(settings)) return
    if (elapsedSeconds.value / 3600 < dailyGoalHours(settings)) return
    run.goalReachedFired = true
    SoundEngine.play('goal_reached')
    announce('Daily goal reached')
  }

  // The break reminder: a sound every interval of wall-clock time since the
  // run began (pauses included); an interval below 1 minute switches it off.
  function checkBreakReminder() {
    const minutes = breakIntervalMinutes(settingsStore.settings)
    if (minutes <= 0) return
    const now = Date.now()
    if (run.lastBreakReminderAt == null) {
      run.lastBreakReminderAt = now
      return
    }
    if (now - run.lastBreakReminderAt < minutes * 60_000) return
    run.lastBreakReminderAt = now
    SoundEngine.play('break_reminder')
  }

  return {
    check() {
      checkDailyGoal()
      checkBreakReminder()
    },
  }
}
