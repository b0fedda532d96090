// The project screen's store: what it reads for a project, in which order, and
// the reads sent ahead while the screen before it leaves.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia } from '@/kit/testing/frame.js'
import { useProjectDetailStore } from './projectDetail.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const now = new Date(2024, 2, 20, 10, 0)
const commands = () => fakeBridge.names((n) => !n.startsWith('plugin:'))
const READS = [
  'get_projects',
  'get_clients',
  'get_tasks',
  'get_time_entries_paginated',
  'get_task_actuals',
  'get_project_budget_statuses',
  'get_tracked_apps',
  'get_profitability_report',
]

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  fakeBridge.answers({
    get_projects: [{ id: 1, name: 'Site', budget_hours: 10, hourly_rate: 50 }],
    get_clients: [],
    get_tasks: [{ id: 3, project_id: 1, name: 'Design' }],
    // The project's latest page: 1 of its 120 entries shown here.
    get_time_entries_paginated: {
      entries: [{ id: 7, project_id: 1, start_time: '2024-03-19T09:00:00.000Z', duration: 3600 }],
      total: 120,
      has_more: true,
    },
    get_task_actuals: [{ task_id: 3, actual_hours: 1 }],
    get_project_budget_statuses: { 1: { hours_used: 4 } },
    get_tracked_apps: [{ id: 9, exe_name: 'editor' }],
    get_profitability_report: [{ project_id: 1, total_seconds: 14400 }],
  })
})

describe('the project screen', () => {
  it('reads the project, then everything it shows at once, and fills each part', async () => {
    const store = useProjectDetailStore()
    await store.open(1, now)
    expect(commands()).toEqual(READS)
    expect(fakeBridge.argsOf('get_project_budget_statuses')).toEqual([{ projectIds: [1], today: '2024-03-20' }])
    expect(store.entries.map((e) => e.id)).toEqual([7])
    expect(fakeBridge.argsOf('get_time_entries_paginated')).toEqual([{ startDate: null, endDate: null, limit: 50, offset: 0, projectId: 1 }])
    expect(store.entryCount).toBe(120)
    expect([store.tasks.length, store.taskActuals.length, store.trackedApps.length]).toEqual([1, 1, 1])
    expect(store.budgetStatus).toEqual({ hours_used: 4 })
    expect(store.totalSeconds).toBe(14400)
    expect(store.loading).toBe(false)
  })

  it('takes the reads sent ahead for the same project, and reads for itself otherwise', async () => {
    const store = useProjectDetailStore()
    store.readAhead(1, now)
    await store.open(1, now)
    expect(commands()).toEqual(READS)
    expect(store.totalSeconds).toBe(14400)
    store.readAhead(2, now)
    await store.open(1, now)
    // Project 2 is not stored: its reads stop after the projects and the clients.
    expect(commands()).toEqual([...READS, 'get_projects', 'get_clients', ...READS])
    expect(store.project.id).toBe(1)
  })

  it('reads nothing more for a project that is not stored, and keeps a failed part empty', async () => {
    const store = useProjectDetailStore()
    await store.open(5, now)
    expect(commands()).toEqual(['get_projects', 'get_clients'])
    expect(store.project).toBeNull()
    fakeBridge.fail('get_profitability_report', 'disk I/O error').fail('get_tracked_apps', 'disk I/O error')
    await store.open(1, now)
    expect(store.trackedApps).toEqual([])
    expect(store.totalSeconds).toBe(3600) // its latest entries
  })
})
