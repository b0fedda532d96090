import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '../../kit/testing/fakeBridge.js'
import { freshPinia, inTimeZone, TIME_ZONES } from '../../kit/testing/frame.js'
import { useToastStore } from '../../kit/stores/toast.js'
import { ruleFallsDue, useRecurringStore } from './recurring.js'
import { useTimerStore } from './timer.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const entry = (fields) => ({
  id: 1,
  project_id: 3,
  task_id: null,
  description: 'Stand-up',
  duration: 1800,
  recurrence_rule: 'daily',
  time_of_day: '09:00',
  mode: 'auto_create',
  enabled: 1,
  last_triggered: null,
  ...fields,
})

let store
beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  store = useRecurringStore()
  fakeBridge.answers({ create_time_entry: 42, update_recurring_last_triggered: null, update_settings: null })
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

describe('recurrence rules', () => {
  // 2025-04-07 is a Monday, 2025-04-12 a Saturday.
  it.each([
    ['daily', new Date(2025, 3, 12), true],
    ['weekdays', new Date(2025, 3, 7), true],
    ['weekdays', new Date(2025, 3, 12), false],
    ['weekly:mon,wed', new Date(2025, 3, 7), true],
    ['weekly:mon,wed', new Date(2025, 3, 8), false],
    ['weekly:', new Date(2025, 3, 7), false],
    ['monthly:15', new Date(2025, 3, 15), true],
    ['monthly:0', new Date(2025, 3, 30), false],
    ['monthly:32', new Date(2025, 3, 30), false],
    ['yearly', new Date(2025, 3, 7), false],
  ])('%s on %s: %s', (rule, day, due) => {
    expect(ruleFallsDue(rule, day)).toBe(due)
  })

  // The days (MM-DD) of a year on which a monthly rule falls due: a day the
  // month lacks is its last day, and the next month keeps the chosen day.
  const ALL_MONTHS = (day) => Array.from({ length: 12 }, (_, m) => `${String(m + 1).padStart(2, '0')}-${day}`)
  const SHORT = { '02': '28', '04': '30', '06': '30', '09': '30', '11': '30' }
  const clipped = (day) => ALL_MONTHS(day).map((md) => {
    const month = md.slice(0, 2)
    return SHORT[month] && SHORT[month] < String(day) ? `${month}-${SHORT[month]}` : md
  })
  const daysDue = (rule, year) => {
    const due = []
    for (let d = new Date(year, 0, 1, 12); d.getFullYear() === year; d = new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1, 12)) {
      if (ruleFallsDue(rule, d)) due.push(`${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`)
    }
    return due
  }
  describe.each(TIME_ZONES)('monthly through 2026 and 2028 in %s', (tz) => {
    it.each([
      [28, clipped(28), clipped(28)],
      [29, clipped(29), ALL_MONTHS(29)],
      [30, clipped(30), clipped(30).map((md) => (md === '02-28' ? '02-29' : md))],
      [31, clipped(31), clipped(31).map((md) => (md === '02-28' ? '02-29' : md))],
    ])('monthly:%i', (day, in2026, in2028) =>
      inTimeZone(tz, () => {
        expect(daysDue(`monthly:${day}`, 2026)).toEqual(in2026)
        expect(daysDue(`monthly:${day}`, 2028)).toEqual(in2028)
      }))
  })
})

describe('recurring check', () => {
  it('creates the day’s entry at the local time of day and marks it, once per local day', async () => {
    await inTimeZone('America/Los_Angeles', async () => {
      store.entries = [entry()]
      // 17:00 UTC on the 10th is 10:00 local: due.
      await store.checkRecurrences(new Date('2025-03-10T17:00:00Z'))
      expect(fakeBridge.argsOf('create_time_entry')).toEqual([
        {
          entry: {
            project_id: 3,
            task_id: null,
            description: 'Stand-up',
            start_time: '2025-03-10T16:00:00.000Z',
            end_time: '2025-03-10T16:30:00.000Z',
            duration: 1800,
            billable: 1,
          },
        },
      ])
      expect(store.entries[0].last_triggered).toBe('2025-03-10T17:00:00.000Z')
      expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Recurring entry created'])
      // 02:00 UTC on the 11th is still the 10th locally (19:00): nothing more.
      await store.checkRecurrences(new Date('2025-03-11T02:00:00Z'))
      expect(fakeBridge.names((n) => n === 'create_time_entry')).toHaveLength(1)
    })
  })

  it('waits for the time of day and skips switched-off entries', async () => {
    store.entries = [entry({ time_of_day: '09:00' }), entry({ id: 2, enabled: 0, time_of_day: '00:00' })]
    await store.checkRecurrences(new Date(2025, 2, 10, 8, 59))
    expect(fakeBridge.calls).toHaveLength(0)
  })

  it('tries again at the next check when the creation failed, without marking', async () => {
    fakeBridge.fail('create_time_entry', 'Cannot modify entries in a locked week')
    store.entries = [entry()]
    await store.checkRecurrences(new Date(2025, 2, 10, 10))
    await store.checkRecurrences(new Date(2025, 2, 10, 10, 1))
    expect(fakeBridge.names()).toEqual(['create_time_entry', 'create_time_entry'])
    expect(console.error).toHaveBeenCalledWith('Failed to auto-create recurring entry:', 'Cannot modify entries in a locked week')
  })

  it('asks for a prompt entry at every check until answered; Snooze quiets it for 30 minutes', async () => {
    store.entries = [entry({ mode: 'prompt' })]
    await store.checkRecurrences(new Date(2025, 2, 10, 10))
    expect(store.pendingPrompt.id).toBe(1)
    store.snoozePrompt(new Date(2025, 2, 10, 10))
    await store.checkRecurrences(new Date(2025, 2, 10, 10, 29))
    expect(store.pendingPrompt).toBeNull()
    await store.checkRecurrences(new Date(2025, 2, 10, 10, 30))
    expect(store.pendingPrompt.id).toBe(1)
    expect(fakeBridge.calls).toHaveLength(0)
  })

  // A question raised on Tuesday 11 March 2025 at 10:00 and answered at
  // [answer time]: the entry and the mark belong to the day it was raised for,
  // and Wednesday's question still comes at its time.
  describe.each(TIME_ZONES)('a question answered late, in %s', (tz) => {
    const raised = () => new Date(2025, 2, 11, 10)
    it.each([
      ['Create Entry', 'the same evening', [2025, 2, 11, 23, 30]],
      ['Create Entry', 'after midnight', [2025, 2, 12, 0, 30]],
      ['Skip', 'after midnight', [2025, 2, 12, 0, 30]],
    ])('%s %s', (button, _when, answer) =>
      inTimeZone(tz, async () => {
        store.entries = [entry({ mode: 'prompt' })]
        await store.checkRecurrences(raised())
        expect(store.pendingPrompt.id).toBe(1)
        const answeredAt = new Date(...answer)
        await (button === 'Skip' ? store.skipPrompt(answeredAt) : store.confirmPrompt(answeredAt))
        const created = fakeBridge.argsOf('create_time_entry').map(({ entry: e }) => e.start_time)
        expect(created).toEqual(button === 'Skip' ? [] : [new Date(2025, 2, 11, 9).toISOString()])
        const sameDay = answeredAt.getDate() === 11
        const mark = (sameDay ? answeredAt : raised()).toISOString()
        expect(fakeBridge.argsOf('update_recurring_last_triggered')).toEqual([{ id: 1, lastTriggered: mark }])
        // Wednesday: nothing before 09:00, the question at 09:00.
        await store.checkRecurrences(new Date(2025, 2, 12, 8, 59))
        expect(store.pendingPrompt).toBeNull()
        await store.checkRecurrences(new Date(2025, 2, 12, 9, 0))
        expect(store.pendingPrompt?.id).toBe(1)
      }))
  })

  // A daily question at 00:00, first raised on Tuesday 11 March 2025 at 23:57
  // and answered after midnight: the minute checks leave it as it is, the
  // answer makes and marks Tuesday's entry, and Wednesday's question then
  // comes at the next check. The same when it was snoozed over midnight, or
  // its first Create Entry failed.
  describe.each(TIME_ZONES)('a question left open past the next time, in %s', (tz) => {
    const at = (day, h, m) => new Date(2025, 2, day, h, m)
    it.each([
      ['answered', async () => {}],
      ['snoozed over midnight', async () => {
        store.snoozePrompt(at(11, 23, 58))
        await store.checkRecurrences(at(12, 0, 0))
        expect(store.pendingPrompt).toBeNull()
        await store.checkRecurrences(at(12, 0, 28))
      }],
      ['refused once', async () => {
        fakeBridge.fail('create_time_entry', 'database is locked')
        await store.confirmPrompt(at(11, 23, 58))
        fakeBridge.answer('create_time_entry', 42)
        await store.checkRecurrences(at(12, 0, 0))
      }],
    ])('%s', (_how, before) =>
      inTimeZone(tz, async () => {
        store.entries = [entry({ mode: 'prompt', time_of_day: '00:00' })]
        await store.checkRecurrences(at(11, 23, 57))
        await before()
        await store.checkRecurrences(at(12, 0, 0))
        await store.checkRecurrences(at(12, 0, 1))
        expect(store.pendingPrompt?.id).toBe(1)
        await store.confirmPrompt(at(12, 0, 31))
        const starts = () => fakeBridge.argsOf('create_time_entry').map(({ entry: e }) => e.start_time)
        expect(starts().at(-1)).toBe(at(11, 0, 0).toISOString())
        expect(fakeBridge.argsOf('update_recurring_last_triggered')).toEqual([{ id: 1, lastTriggered: at(11, 23, 57).toISOString() }])
        expect(store.pendingPrompt).toBeNull()
        // Wednesday's own question, at the next check.
        await store.checkRecurrences(at(12, 0, 32))
        expect(store.pendingPrompt?.id).toBe(1)
        await store.confirmPrompt(at(12, 0, 33))
        expect(starts().at(-1)).toBe(at(12, 0, 0).toISOString())
        expect(fakeBridge.argsOf('update_recurring_last_triggered').at(-1)).toEqual({ id: 1, lastTriggered: at(12, 0, 33).toISOString() })
      }))
  })

  it('raises no other question while one is open: the next entry due asks once it is answered', async () => {
    store.entries = [entry({ mode: 'prompt' }), entry({ id: 2, mode: 'prompt', description: 'Review' })]
    await store.checkRecurrences(new Date(2025, 2, 10, 10))
    await store.checkRecurrences(new Date(2025, 2, 10, 10, 1))
    expect(store.pendingPrompt.id).toBe(1)
    await store.skipPrompt(new Date(2025, 2, 10, 10, 2))
    await store.checkRecurrences(new Date(2025, 2, 10, 10, 3))
    expect(store.pendingPrompt.id).toBe(2)
  })

  it('lets go of an open question whose entry is no longer stored once the list is read again', async () => {
    store.entries = [entry({ mode: 'prompt' })]
    await store.checkRecurrences(new Date(2025, 2, 10, 10))
    fakeBridge.answer('get_recurring_entries', [entry({ mode: 'prompt' })])
    await store.fetchEntries()
    expect(store.pendingPrompt.id).toBe(1)
    fakeBridge.answer('get_recurring_entries', [])
    await store.fetchEntries()
    expect(store.pendingPrompt).toBeNull()
    await store.checkRecurrences(new Date(2025, 2, 10, 10, 1))
    expect(store.pendingPrompt).toBeNull()
  })

  it('pre-fills a stopped timer and marks the entry', async () => {
    store.entries = [entry({ mode: 'prefill_timer', task_id: 5 })]
    await store.checkRecurrences(new Date(2025, 2, 10, 10))
    const timer = useTimerStore()
    expect([timer.selectedProjectId, timer.selectedTaskId, timer.description]).toEqual([3, 5, 'Stand-up'])
    // Besides the mark, only the timer's look-up of the project's tracked applications.
    expect(fakeBridge.names((n) => !n.startsWith('plugin:') && n !== 'get_tracked_apps')).toEqual([
      'update_recurring_last_triggered',
    ])
  })

  it('marks an entry of an unknown mode after its check, so the next check passes it by', async () => {
    store.entries = [entry({ mode: 'weekly_digest' })]
    await store.checkRecurrences(new Date(2025, 2, 10, 10))
    await store.checkRecurrences(new Date(2025, 2, 10, 10, 1))
    expect(fakeBridge.names()).toEqual(['update_recurring_last_triggered'])
    expect(store.pendingPrompt).toBeNull()
  })

  it('reports a failed load with Retry when the database is busy', async () => {
    fakeBridge.fail('get_recurring_entries', 'database is busy')
    expect(await store.fetchEntries()).toBe(false)
    expect(useToastStore().toasts[0].message).toBe('Failed to fetch recurring entries. Tap Retry to try again.')
  })
})

describe('recurring check guard', () => {
  it('a check asked for while one waits for a command does nothing; the next one after it runs', async () => {
    let release
    fakeBridge.answer('create_time_entry', () => new Promise((resolve) => (release = () => resolve(42))))
    store.entries = [entry()]
    const first = store.checkRecurrences(new Date(2025, 2, 10, 10))
    await vi.waitFor(() => expect(release).toBeTypeOf('function'))
    await store.checkRecurrences(new Date(2025, 2, 10, 10, 1))
    expect(fakeBridge.names()).toEqual(['create_time_entry'])
    release()
    await first
    expect(fakeBridge.names()).toEqual(['create_time_entry', 'update_recurring_last_triggered'])

    // The guard is lifted: a new entry falls due at the next check.
    fakeBridge.answer('create_time_entry', 43)
    store.entries.push(entry({ id: 2, time_of_day: '10:00' }))
    await store.checkRecurrences(new Date(2025, 2, 10, 10, 2))
    expect(fakeBridge.names((n) => n === 'create_time_entry')).toHaveLength(2)
  })
})

describe('recurring entry editing', () => {
  beforeEach(() => {
    fakeBridge.answers({ update_recurring_entry: null, create_recurring_entry: 7, delete_recurring_entry: null, get_recurring_entries: [] })
  })

  it.each([
    [1, 0],
    [0, 1],
    [null, 1],
  ])('toggleEnabled turns %s into %s and reloads', async (enabled, stored) => {
    await store.toggleEnabled(entry({ enabled }))
    expect(fakeBridge.argsOf('update_recurring_entry')[0].entry.enabled).toBe(stored)
    expect(fakeBridge.names()).toEqual(['update_recurring_entry', 'get_recurring_entries'])
  })

  it.each([
    ['createEntry', 'create_recurring_entry', () => store.createEntry(entry({ id: undefined })), 'Failed to create recurring entry'],
    ['updateEntry', 'update_recurring_entry', () => store.updateEntry(entry()), 'Failed to update recurring entry'],
    ['deleteEntry', 'delete_recurring_entry', () => store.deleteEntry(1), 'Failed to delete recurring entry'],
  ])('%s reports a failure and passes it on, without reloading', async (_name, command, run, text) => {
    fakeBridge.fail(command, 'database is locked')
    await expect(run()).rejects.toBe('database is locked')
    expect(useToastStore().toasts.map((t) => t.message)).toEqual([text])
    expect(fakeBridge.names()).toEqual([command])
  })

  it('createEntry answers the new id after reloading the list', async () => {
    fakeBridge.answer('get_recurring_entries', [entry({ id: 7 })])
    expect(await store.createEntry(entry({ id: undefined }))).toBe(7)
    expect(store.entries.map((e) => e.id)).toEqual([7])
  })
})
