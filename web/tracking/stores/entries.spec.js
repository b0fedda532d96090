// The entries store: paging through the list, the held list after each write,
// and what a failed command shows and answers.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, settle } from '@/kit/testing/frame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { newTimeEntry, useEntriesStore } from './entries.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const entry = (id, extra = {}) => ({
  id,
  project_id: 1,
  task_id: null,
  description: `e${id}`,
  start_time: '2024-03-05T09:00:00.000Z',
  end_time: '2024-03-05T10:00:00.000Z',
  duration: 3600,
  billable: 1,
  ...extra,
})

// A paged list of `count` entries, answered as the native command does (a
// limit of -1 reads all that follow; a project id keeps that project's);
// answers the stored list, newest first, for a test to change.
function pagedList(count, projectOf = () => 1) {
  const all = Array.from({ length: count }, (_, i) => entry(count - i, { project_id: projectOf(count - i) }))
  fakeBridge.answer('get_time_entries_paginated', ({ limit, offset, projectId }) => {
    const kept = projectId == null ? all : all.filter((e) => e.project_id === projectId)
    const end = limit < 0 ? kept.length : offset + limit
    return { entries: kept.slice(offset, end), total: kept.length, has_more: end < kept.length }
  })
  return all
}

const toastTexts = () => useToastStore().toasts.map((t) => [t.message, t.actionLabel])

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

describe('paging', () => {
  it('loads 50, then appends from the number held until no more follow, one date alone a bound of its own', async () => {
    pagedList(120)
    const store = useEntriesStore()
    await store.fetchEntriesPaginated('2024-03-04', '')
    expect([store.entries.length, store.total, store.hasMore]).toEqual([50, 120, true])
    await store.fetchMore('2024-03-04', '')
    await store.fetchMore('2024-03-04', '')
    expect([store.entries.length, store.hasMore, store.loading]).toEqual([120, false, false])
    expect(store.entries.map((e) => e.id).slice(48, 52)).toEqual([72, 71, 70, 69])
    expect(fakeBridge.argsOf('get_time_entries_paginated').map((a) => [a.startDate, a.endDate, a.limit, a.offset])).toEqual([
      ['2024-03-04', '9999-12-31', 50, 0],
      ['2024-03-04', '9999-12-31', 50, 50],
      ['2024-03-04', '9999-12-31', 50, 100],
    ])
    await store.fetchEntriesPaginated('', '2024-03-10')
    await store.fetchEntriesPaginated('', '')
    expect(fakeBridge.argsOf('get_time_entries_paginated').slice(-2).map((a) => [a.startDate, a.endDate])).toEqual([
      ['0000-01-01', '2024-03-10'],
      [null, null],
    ])
  })
})

// A read of the list answered after a later one began is dropped: the list,
// its count and its query are those of the later read.
describe('an older read answered last', () => {
  const page = (ids) => ({ entries: ids.map((id) => entry(id)), total: ids.length, has_more: false })
  // [what the older read is, how it starts]; the list holds entries 1 and 2 of March before it.
  it.each([
    ['a first page', (store) => store.fetchEntriesPaginated('2024-03-01', '2024-03-31')],
    ['the next page', (store) => store.fetchMore('2024-03-01', '2024-03-31')],
    ['a read of the held pages', (store) => store.refreshPaged()],
  ])('%s', async (_, older) => {
    const store = useEntriesStore()
    fakeBridge.answer('get_time_entries_paginated', page([2, 1]))
    await store.fetchEntriesPaginated('2024-03-01', '2024-03-31')
    const waiting = []
    fakeBridge.answer('get_time_entries_paginated', () => new Promise((resolve) => waiting.push(resolve)))
    const slow = older(store)
    await settle()
    const fast = store.fetchEntriesPaginated('2024-03-04', '2024-03-10')
    await settle()
    expect(waiting).toHaveLength(2)
    waiting[1](page([9]))
    await fast
    waiting[0]({ entries: [entry(8), entry(7), entry(6)], total: 3, has_more: true })
    await slow
    expect([store.entries.map((e) => e.id), store.total, store.hasMore, store.pagedQuery.start]).toEqual([[9], 1, false, '2024-03-04'])
  })
})

describe('the paged list after writes', () => {
  it('shows every stored entry once, with the stored count, however it was written', async () => {
    const stored = pagedList(60)
    fakeBridge.answer('create_time_entry', () => {
      stored.unshift(entry(100 + stored.length))
      return stored[0].id
    })
    fakeBridge.answer('delete_time_entry', ({ id }) => {
      stored.splice(
        stored.findIndex((e) => e.id === id),
        1,
      )
      return null
    })
    const store = useEntriesStore()
    await store.fetchEntriesPaginated('', '')
    const before = store.revision
    // Created here (not put first: the list is read again), then elsewhere (noted).
    await store.createEntry(entry(undefined))
    stored.unshift(entry(99))
    store.noteChanged()
    expect([store.entries.length, store.revision - before]).toEqual([50, 2])
    await Promise.all([store.refreshPaged(), store.refreshPaged()])
    expect([store.entries.length, store.total, store.hasMore]).toEqual([50, 62, true])
    await store.fetchMore('', '')
    await store.deleteEntry(stored[10].id)
    await store.refreshPaged()
    const ids = store.entries.map((e) => e.id)
    expect([ids.length, new Set(ids).size, store.total, store.hasMore]).toEqual([61, 61, 61, false])
    expect(ids).toEqual(stored.map((e) => e.id))
  })

  it('reads the pages of one project', async () => {
    pagedList(120, (id) => (id % 2 ? 1 : 2))
    const store = useEntriesStore()
    await store.fetchEntriesPaginated('', '', 2)
    expect([store.entries.length, store.total, store.hasMore]).toEqual([50, 60, true])
    await store.fetchMore('', '', 2)
    expect([store.entries.length, store.hasMore]).toEqual([60, false])
    expect(store.entries.every((e) => e.project_id === 2)).toBe(true)
    expect(fakeBridge.argsOf('get_time_entries_paginated').at(-1)).toMatchObject({ limit: 50, offset: 50, projectId: 2 })
  })
})

describe('the first page read ahead', () => {
  const reads = () => fakeBridge.argsOf('get_time_entries_paginated').length

  it('is taken for its own range, read anew for another, after a write and after a failure', async () => {
    pagedList(60)
    const store = useEntriesStore()
    store.readFirstPageAhead('2024-03-04', '2024-03-10')
    await settle()
    expect([reads(), store.entries.length, store.total]).toEqual([1, 0, 0])
    await store.fetchEntriesPaginated('2024-03-04', '2024-03-10')
    expect([reads(), store.entries.length, store.total]).toEqual([1, 50, 60])
    await store.fetchEntriesPaginated('2024-03-04', '2024-03-10')
    expect(reads()).toBe(2)

    store.readFirstPageAhead('2024-03-04', '2024-03-10')
    await store.fetchEntriesPaginated('2024-03-01', '2024-03-10')
    expect(fakeBridge.argsOf('get_time_entries_paginated').slice(-1)[0].startDate).toBe('2024-03-01')
    expect(reads()).toBe(4)

    fakeBridge.answer('delete_time_entry', null)
    store.readFirstPageAhead('2024-03-04', '2024-03-10')
    await store.deleteEntry(60)
    await store.fetchEntriesPaginated('2024-03-04', '2024-03-10')
    expect(reads()).toBe(6)

    fakeBridge.fail('get_time_entries_paginated', 'disk gone')
    store.readFirstPageAhead('2024-03-04', '2024-03-10')
    await settle()
    expect(toastTexts()).toEqual([])
    pagedList(3)
    expect(await store.fetchEntriesPaginated('2024-03-04', '2024-03-10')).toBe(true)
    expect([reads(), store.entries.length]).toEqual([8, 3])
  })
})

describe('writes', () => {
  it('put a new entry first with its id, replace an edited one in place and drop a deleted one', async () => {
    const store = useEntriesStore()
    store.entries = [entry(1), entry(2)]
    fakeBridge.answers({ create_time_entry: 9, update_time_entry: null, delete_time_entry: null })
    const { id: _, ...fresh } = entry(0, { description: 'new' })
    expect(await store.createEntry(fresh)).toBe(9)
    expect(await store.updateEntry(entry(2, { description: 'changed' }))).toBe(true)
    expect(await store.deleteEntry(1)).toBe(true)
    expect(store.entries.map((e) => [e.id, e.description])).toEqual([
      [9, 'new'],
      [2, 'changed'],
    ])
  })
})

describe('a failed command', () => {
  // [action, command, toast, arguments]: the writes show their toast and pass the error on
  const WRITES = [
    ['createEntry', 'create_time_entry', 'Failed to create time entry', [entry(undefined)]],
    ['updateEntry', 'update_time_entry', 'Failed to update time entry', [entry(1, { duration: 5 })]],
    ['deleteEntry', 'delete_time_entry', 'Failed to delete time entry', [1]],
  ]
  it.each(WRITES)('%s shows "%s", passes the error on and keeps the list', async (action, command, text, args) => {
    const store = useEntriesStore()
    store.entries = [entry(1)]
    fakeBridge.fail(command, 'Cannot modify entries in a locked week')
    await expect(store[action](...args)).rejects.toBe('Cannot modify entries in a locked week')
    expect(store.entries).toEqual([entry(1)])
    expect(toastTexts()).toEqual([[text, undefined]])
  })

  // [action, command, toast]: the loads keep the list and offer Retry for a passing failure
  const LOADS = [
    ['fetchEntries', 'get_time_entries', 'Failed to fetch time entries'],
    ['fetchEntriesPaginated', 'get_time_entries_paginated', 'Failed to fetch time entries'],
    ['fetchMore', 'get_time_entries_paginated', 'Failed to load more entries'],
  ]
  it.each(LOADS)('%s keeps the list and offers Retry, which loads again', async (action, command, text) => {
    const store = useEntriesStore()
    store.entries = [entry(1)]
    fakeBridge.fail(command, 'database is locked')
    expect(await store[action]('2024-03-01', '2024-03-31', 4)).toBe(false)
    expect([store.entries, store.loading]).toEqual([[entry(1)], false])
    expect(toastTexts()).toEqual([[`${text}. Tap Retry to try again.`, 'Retry']])

    fakeBridge.answer(command, () => (command === 'get_time_entries' ? [entry(2)] : { entries: [entry(2)], total: 2, has_more: false }))
    const toast = useToastStore()
    toast.undoToast(toast.toasts[0].id)
    await settle()
    // The read again keeps every filter: the dates and, for the paged list, the project.
    expect(fakeBridge.argsOf(command).at(-1)).toEqual(
      command === 'get_time_entries'
        ? { startDate: '2024-03-01', endDate: '2024-03-31' }
        : expect.objectContaining({ startDate: '2024-03-01', endDate: '2024-03-31', projectId: 4 }),
    )
    expect(store.entries.map((e) => e.id)).toEqual(action === 'fetchMore' ? [1, 2] : [2])
  })
})

describe('newTimeEntry', () => {
  const start = new Date('2024-03-05T09:00:00.000Z')
  it.each([
    [
      'the end from the duration; no task or description sent when left undefined; billable by default',
      { project_id: 2, start, duration: 90 },
      { project_id: 2, start_time: '2024-03-05T09:00:00.000Z', end_time: '2024-03-05T09:01:30.000Z', duration: 90, billable: 1 },
    ],
    [
      'an end instant apart from the duration (a run with pauses), nulls sent as none',
      { id: 4, project_id: 2, task_id: null, description: null, start, end: new Date('2024-03-05T10:00:00.000Z'), duration: 600, billable: null },
      { id: 4, project_id: 2, task_id: null, description: null, start_time: '2024-03-05T09:00:00.000Z', end_time: '2024-03-05T10:00:00.000Z', duration: 600, billable: null },
    ],
    [
      'a stored end text kept as it is',
      { project_id: 2, task_id: 7, description: 'b', start, end: '2024-03-05 10:00:00', duration: 3600, billable: 0 },
      { project_id: 2, task_id: 7, description: 'b', start_time: '2024-03-05T09:00:00.000Z', end_time: '2024-03-05 10:00:00', duration: 3600, billable: 0 },
    ],
    [
      'no end at all',
      { project_id: 2, start, end: false, duration: 5400, billable: 0 },
      { project_id: 2, start_time: '2024-03-05T09:00:00.000Z', duration: 5400, billable: 0 },
    ],
  ])('%s', (_, values, expected) => {
    const made = newTimeEntry(values)
    expect(made).toStrictEqual(expected)
    expect(Object.keys(made)).toEqual(Object.keys(expected))
  })
})
