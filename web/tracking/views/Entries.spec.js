// The Entries screen's Expenses tab reads, the first time it is shown, the
// week the screen started with, whatever range the Time tab shows by then.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { settle } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import Entries from './Entries.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const expense = (id, date) => ({ id, project_id: 5, client_id: null, category: 'travel', description: `E${id}`, amount: 10, date, receipt_path: null, invoiced: 0 })

let wrapper
beforeEach(() => {
  fakeBridge.reset()
  vi.useFakeTimers({ toFake: ['Date'] })
  // Wednesday 12 March 2025, 10:00 local: the week runs from Monday the 10th.
  vi.setSystemTime(new Date(2025, 2, 12, 10, 0))
  vi.spyOn(console, 'error').mockImplementation(() => {})
  fakeBridge.answers({
    get_time_entries_paginated: { entries: [], total: 0, has_more: false },
    get_projects: [{ id: 5, client_id: null, name: 'Site', color: '#F59E0B', archived: false }],
    get_tags: [],
    get_settings: {},
    get_timesheet_locks: [],
    get_expenses: [expense(1, '2025-03-11'), expense(2, '2025-02-20')],
  })
})
afterEach(() => {
  wrapper?.unmount()
  vi.useRealTimers()
  vi.restoreAllMocks()
})

const button = (text, within = document) => [...within.querySelectorAll('button')].find((b) => b.textContent.trim() === text)

describe('the Entries screen', () => {
  it('gives the Expenses tab the week it started with, not the range the Time tab chose since', async () => {
    wrapper = mountInFrame(Entries, { attachTo: document.body })
    await settle(60)
    button('Last 30 Days', document.getElementById('entries-panel-time')).click()
    await settle(60)
    expect(fakeBridge.argsOf('get_time_entries_paginated').at(-1)).toMatchObject({ startDate: '2025-02-11', endDate: '2025-03-12' })

    document.getElementById('entries-tab-expenses').click()
    await settle(60)
    expect(fakeBridge.argsOf('get_expenses')).toEqual([{ projectId: null, startDate: '2025-03-10', endDate: '2025-03-12' }])
    const rows = [...document.querySelectorAll('tr[data-expense-id]')].map((r) => Number(r.dataset.expenseId))
    expect(rows).toEqual([1])
  })
})
