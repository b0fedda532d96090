import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '../shell/testing/fakeBridge.js'
import { freshPinia, inTimeZone } from '../shell/testing/frame.js'
import { useSettingsStore } from '../shell/stores/settings.js'
import { useToastStore } from '../shell/stores/toast.js'
import { createSummaryReminders } from './reminders.js'

vi.mock('@/shell/bridge.js', () => import('@/shell/testing/fakeBridge.js'))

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
