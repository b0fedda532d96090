// The Dashboard's start-up: which local days it asks about, in which order,
// and what a failed query leaves.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia } from '@/kit/testing/frame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { useDashboardStore } from './dashboard.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const projects = [
  { id: 1, name: 'A', color: '#111', hourly_rate: 0, archived: false, budget_hours: 10 },
  { id: 2, name: 'B', color: '#222', hourly_rate: 0, archived: true, budget_hours: 20 },
  { id: 3, name: 'C', color: '#333', hourly_rate: 0, archived: false, budget_hours: 0 },
]
const toasts = () => useToastStore().toasts.map((t) => [t.type, t.message])
const entries = Array.from({ length: 7 }, (_, i) => ({ id: i + 1, project_id: 1, start_time: '2024-03-06T09:00:00Z', duration: 600 }))
// Seconds by the range asked: this week 36000, last week 43200, everything else 3600.
const seconds = ({ startDate, endDate }) =>
  ({ '2024-03-04..2024-03-06': 36000, '2024-02-26..2024-03-03': 43200 })[`${startDate}..${endDate}`] ?? 3600

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  vi.spyOn(console, 'error').mockImplementation(() => {})
  fakeBridge.answers({
    get_projects: projects,
    get_time_entries: entries,
    get_settings: {},
    update_settings: null,
    get_goal_progress: { today_seconds: 3600, week_seconds: 7200, streak_days: 2 },
    get_project_budget_statuses: ({ projectIds }) => Object.fromEntries(projectIds.map((id) => [id, { project_id: id, hours_used: 9 }])),
    get_reports_for_ranges: ({ ranges }) => ranges.map((range) => ({ totalSeconds: seconds(range), byProject: [] })),
  })
})

describe('the Dashboard store', () => {
  it('asks about the local days of the week, the month, last week and four weeks', async () => {
    const store = useDashboardStore()
    await store.load(new Date(2024, 2, 6, 10, 0))
    expect(fakeBridge.argsOf('get_goal_progress')).toEqual([{ today: '2024-03-06' }])
    expect(fakeBridge.argsOf('get_project_budget_statuses')).toEqual([{ projectIds: [1, 2], today: '2024-03-06' }])
    expect(fakeBridge.argsOf('get_reports_for_ranges')).toHaveLength(1)
    expect(fakeBridge.argsOf('get_reports_for_ranges')[0].ranges.map((a) => `${a.startDate}..${a.endDate}`)).toEqual([
      '2024-03-06..2024-03-06',
      '2024-03-04..2024-03-06',
      '2024-03-01..2024-03-06',
      '2024-02-26..2024-03-03',
      '2024-02-12..2024-02-18',
      '2024-02-19..2024-02-25',
      '2024-02-26..2024-03-03',
      '2024-03-04..2024-03-06',
    ])
    expect(fakeBridge.argsOf('get_time_entries')).toContainEqual({ startDate: '2024-03-04', endDate: '2024-03-06' })
    expect(store.recentEntries.map((e) => e.id)).toEqual([1, 2, 3, 4, 5])
    expect([store.lastWeekSeconds, store.weekDelta]).toEqual([43200, -7200])
    expect(store.trend.map((w) => [w.label, w.hours, Math.round(w.percent)])).toEqual([
      ['12/2', 1, 8],
      ['19/2', 1, 8],
      ['26/2', 12, 100],
      ['4/3', 10, 83],
    ])
    expect(Object.keys(store.budgetStatus)).toEqual(['1', '2'])
    expect(store.loading).toBe(false)
    expect(toasts()).toEqual([])
  })

  it('keeps a failed figure as it started and still ends loading', async () => {
    // The program answers null for a range whose report fails.
    fakeBridge.answer('get_reports_for_ranges', ({ ranges }) =>
      ranges.map((r) =>
        r.startDate === '2024-02-26' && r.endDate === '2024-03-03' ? null : { totalSeconds: seconds(r), byProject: [] },
      ),
    )
    fakeBridge.fail('get_goal_progress', 'no goals')
    // The program leaves out a project whose status fails.
    fakeBridge.answer('get_project_budget_statuses', ({ projectIds }) =>
      Object.fromEntries(projectIds.filter((id) => id !== 1).map((id) => [id, { project_id: id, hours_used: 5 }])),
    )
    const store = useDashboardStore()
    await store.load(new Date(2024, 2, 6, 10, 0))
    expect([store.lastWeekSeconds, store.weekDelta]).toEqual([0, 0])
    expect(store.goalProgress).toBeNull()
    expect(Object.keys(store.budgetStatus)).toEqual(['2'])
    expect(store.trend[2].hours).toBe(0)
    expect(store.weekReport.totalSeconds).toBe(36000)
    expect(store.loading).toBe(false)
    // Said once, not as "0m" without a word.
    expect(toasts()).toEqual([['error', 'Failed to load dashboard']])
  })

  it('says so when the totals cannot be read, and reads them again on Retry', async () => {
    fakeBridge.fail('get_reports_for_ranges', 'database is locked')
    const store = useDashboardStore()
    expect(await store.load(new Date(2024, 2, 6, 10, 0))).toBe(false)
    expect([store.todayReport.totalSeconds, store.weekReport.totalSeconds, store.monthReport.totalSeconds]).toEqual([0, 0, 0])
    expect([store.lastWeekSeconds, store.weekDelta]).toEqual([0, 0])
    expect(store.trend.map((w) => w.hours)).toEqual([0, 0, 0, 0])
    expect(store.weekEntries).toHaveLength(7)
    const [toast] = useToastStore().toasts
    expect([toast.type, toast.message]).toEqual(['error', 'Failed to load dashboard. Tap Retry to try again.'])
    fakeBridge.answer('get_reports_for_ranges', ({ ranges }) => ranges.map((range) => ({ totalSeconds: seconds(range), byProject: [] })))
    await toast.onUndo()
    expect(store.todayReport.totalSeconds).toBeGreaterThan(0)
    expect(toasts().at(-1)).toEqual(['success', 'Operation completed successfully'])
  })
})
