import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '../kit/testing/fakeBridge.js'
import { freshPinia, inTimeZone, TIME_ZONES } from '../kit/testing/frame.js'
import { localDateOfInstant } from '../kit/dates.js'
import { useSettingsStore } from '../kit/stores/settings.js'
import { useToastStore } from '../kit/stores/toast.js'
import { createSummaryReminders } from './reminders.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

let job
beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  job = createSummaryReminders()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

const messages = () => useToastStore().toasts.map((t) => t.message)

describe('end-of-day reminder', () => {
  it('tells how far the day is from the goal, once a day, from its time on', async () => {
    useSettingsStore().settings = { eod_reminder_enabled: 'true' }
    fakeBridge.answer('get_time_entries', [{ duration: 3600 * 5 }, { duration: 1800 }])
    await job.checkSummaryReminders(new Date(2025, 2, 10, 16, 59))
    expect(fakeBridge.calls).toHaveLength(0)
    await job.checkSummaryReminders(new Date(2025, 2, 10, 17, 0))
    await job.checkSummaryReminders(new Date(2025, 2, 10, 17, 1))
    expect(fakeBridge.argsOf('get_time_entries')).toEqual([{ startDate: '2025-03-10', endDate: '2025-03-10' }])
    expect(messages()).toEqual(['End of day: 5.5h logged today, 2.5h remaining to reach your 8h goal'])
  })

  it('says nothing once the goal is reached', async () => {
    useSettingsStore().settings = { eod_reminder_enabled: 'true', daily_goal_hours: '7.5', eod_reminder_time: '16:00' }
    fakeBridge.answer('get_time_entries', [{ duration: 27000 }])
    await job.checkSummaryReminders(new Date(2025, 2, 10, 16))
    expect(messages()).toEqual([])
  })
})

// The entries command as the native side answers it: the entries whose start
// falls on the given local days.
function storedEntries(entries) {
  fakeBridge.answer('get_time_entries', ({ startDate, endDate }) =>
    entries.filter((e) => {
      const day = localDateOfInstant(e.start_time)
      return day >= startDate && day <= endDate
    }),
  )
}

describe('the reminders\' local day', () => {
  it.each(TIME_ZONES)('in %s counts the morning of today and not the evening before', async (tz) => {
    await inTimeZone(tz, async () => {
      useSettingsStore().settings = { eod_reminder_enabled: 'true', eod_reminder_time: '09:00' }
      storedEntries([
        // 08:00 local: in Pacific/Auckland still the previous day in UTC.
        { start_time: new Date(2025, 2, 11, 8, 0).toISOString(), duration: 1800 },
        { start_time: new Date(2025, 2, 10, 21, 0).toISOString(), duration: 2 * 3600 },
      ])
      // 09:30 local: in Pacific/Auckland the UTC date is still yesterday's.
      await job.checkSummaryReminders(new Date(2025, 2, 11, 9, 30))
      expect(fakeBridge.argsOf('get_time_entries')).toEqual([{ startDate: '2025-03-11', endDate: '2025-03-11' }])
      expect(messages()).toEqual(['End of day: 0.5h logged today, 7.5h remaining to reach your 8h goal'])
    })
  })

  it('reads the reminder time as text: a one-digit hour is never reached; a failed query is not retried that day', async () => {
    useSettingsStore().settings = { eod_reminder_enabled: 'true', eod_reminder_time: '9:00' }
    storedEntries([])
    await job.checkSummaryReminders(new Date(2025, 2, 11, 23, 59))
    expect(fakeBridge.calls).toHaveLength(0)
    useSettingsStore().settings.eod_reminder_time = '09:00'
    fakeBridge.fail('get_time_entries', 'database is locked')
    await job.checkSummaryReminders(new Date(2025, 2, 11, 10, 0))
    await job.checkSummaryReminders(new Date(2025, 2, 11, 10, 1))
    expect(fakeBridge.calls).toHaveLength(1)
    expect(messages()).toEqual([])
  })
})

describe('weekly summary', () => {
  it('shows last week’s local dates on Monday from 09:00, once', async () => {
    await inTimeZone('Asia/Kolkata', async () => {
      useSettingsStore().settings = { weekly_summary_enabled: 'true' }
      fakeBridge.answer('get_time_entries', [{ duration: 36000 }, { duration: 9000 }])
      await job.checkSummaryReminders(new Date(2025, 2, 10, 8, 59)) // Monday
      expect(fakeBridge.calls).toHaveLength(0)
      await job.checkSummaryReminders(new Date(2025, 2, 10, 9, 0))
      await job.checkSummaryReminders(new Date(2025, 2, 10, 12, 0))
      expect(fakeBridge.argsOf('get_time_entries')).toEqual([{ startDate: '2025-03-03', endDate: '2025-03-09' }])
      expect(messages()).toEqual(['Weekly summary: 12.5h logged last week (goal: 40h)'])
    })
  })
})
