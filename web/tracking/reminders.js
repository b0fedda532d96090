// The end-of-day reminder and the Monday summary, checked once a minute. Their
// today, weekday and last week are the user's local ones, and the entries are
// asked for by local dates, the days the native side files them under.
import { useSettingsStore } from '../kit/stores/settings.js'
import { useToastStore } from '../kit/stores/toast.js'
import { useEntriesStore } from './stores/entries.js'
import { localDate, localDateOffset, localTimeHM } from '../kit/dates.js'
import { dailyGoalHours, weeklyGoalHours } from './timerSettings.js'

async function loggedHours(startDate, endDate) {
  const entries = await useEntriesStore().entriesBetween(startDate, endDate)
  const seconds = entries.reduce((sum, e) => sum + (Number(e.duration) || 0), 0)
  return seconds / 3600
}

// A reminder job with its own memory of what it showed today (kept in memory
// only, so it starts empty at every start of the program).
export function createSummaryReminders() {
  const memory = { eodShownToday: '', weeklySummaryShownWeek: '' }

  // One run of the job. Never rejects; a failing query shows nothing.
  async function checkSummaryReminders(now = new Date()) {
    const { settings } = useSettingsStore()
    const toast = useToastStore()
    const today = localDate(now)
    const hm = localTimeHM(now)

    if (settings.eod_reminder_enabled === 'true' && memory.eodShownToday !== today) {
      if (hm >= (settings.eod_reminder_time || '17:00')) {
        memory.eodShownToday = today
        try {
          const logged = await loggedHours(today, today)
          const goal = dailyGoalHours(settings)
          if (logged < goal) {
            toast.info(
              `End of day: ${logged.toFixed(1)}h logged today, ${(goal - logged).toFixed(1)}h remaining to reach your ${goal}h goal`,
            )
          }
        } catch (error) {
          console.error('End-of-day reminder failed:', error)
        }
      }
    }

    if (
      settings.weekly_summary_enabled === 'true' &&
      now.getDay() === 1 &&
      memory.weeklySummaryShownWeek !== today &&
      now.getHours() >= 9
    ) {
      memory.weeklySummaryShownWeek = today
      try {
        const logged = await loggedHours(localDateOffset(now, -7), localDateOffset(now, -1))
        const goal = weeklyGoalHours(settings)
        toast.info(`Weekly summary: ${logged.toFixed(1)}h logged last week (goal: ${goal}h)`)
      } catch (error) {
        console.error('Weekly summary failed:', error)
      }
    }
  }

  return { memory, checkSummaryReminders }
}
