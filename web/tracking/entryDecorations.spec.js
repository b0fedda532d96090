// What the Entries screen reads on opening, read while the screen before it
// leaves: the same commands in the same order as the screen's own reads, and
// the rows decorated exactly as by those, with nothing read twice.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, settle } from '@/kit/testing/frame.js'
import { useProjectsStore } from '@/clients/stores/projects.js'
import { useTagsStore } from '@/clients/stores/tags.js'
import { useSettingsStore } from '@/kit/stores/settings.js'
import { useEntriesStore } from './stores/entries.js'
import { readEntriesScreenAhead, useEntryDecorations } from './entryDecorations.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const START = '2024-03-04'
const END = '2024-03-10'

// Three entries of this week (the first of a locked week), two with a task.
const ENTRIES = [
  { id: 7, project_id: 1, task_id: 11, start_time: '2024-03-05T09:00:00.000Z', duration: 60 },
  { id: 6, project_id: 2, task_id: null, start_time: '2024-03-05T08:00:00.000Z', duration: 60 },
  { id: 5, project_id: 3, task_id: 31, start_time: '2024-03-04T08:00:00.000Z', duration: 60 },
]

// The names of the calls made since `mark` (a count of calls).
const namesSince = (mark, filter = () => true) => fakeBridge.names().slice(mark).filter(filter)

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  fakeBridge.answers({
    get_time_entries_paginated: { entries: ENTRIES, total: 3, has_more: false },
    get_projects: [{ id: 1, name: 'A' }],
    get_tags: [
      { id: 1, name: 'urgent' },
      { id: 2, name: 'call' },
    ],
    get_settings: { rounding_enabled: 'false' },
    get_entry_decorations: ({ ids }) =>
      ids.map((id) => {
        const entry = ENTRIES.find((e) => e.id === id)
        return { id, tag_ids: id === 7 ? [2, 1] : [], task_name: entry?.task_id != null ? `Task of ${entry.project_id}` : null }
      }),
    get_timesheet_locks: [{ week_start: '2024-03-04' }],
  })
})

// The screen's start: the page, then the rows' reads (taken from the reads
// ahead when there are some), the projects, tags and settings only when
// nothing was read ahead. Answers what the rows show.
async function openScreen() {
  const scope = effectScope()
  const decorations = scope.run(() => useEntryDecorations())
  const store = useEntriesStore()
  const readAhead = store.hasPageAhead(START, END)
  await Promise.all([
    (async () => {
      await store.fetchEntriesPaginated(START, END)
      const early = await store.takeFollowing()
      await Promise.all([decorations.loadTagsAndTasks(early?.decorations), decorations.loadLocks(early?.locks), early?.shared])
    })(),
    readAhead ? null : useProjectsStore().fetchProjects(),
    readAhead ? null : useTagsStore().fetchTags(),
    readAhead ? null : useSettingsStore().fetchSettings(),
  ])
  const shown = store.entries.map((e) => [
    e.id,
    decorations.tagsOfEntry(e.id).map((t) => t.name),
    e.task_id != null ? decorations.taskNames[e.task_id] : null,
    decorations.isLocked(e),
  ])
  scope.stop()
  return shown
}

describe('the Entries screen read ahead', () => {
  it('sends what the screen sends, in its order, and the screen then reads nothing again and shows the same', async () => {
    const onItsOwn = await openScreen()
    const ownReads = fakeBridge.names()
    expect(onItsOwn).toEqual([
      [7, ['call', 'urgent'], 'Task of 1', true],
      [6, [], null, true],
      [5, [], 'Task of 3', true],
    ])

    freshPinia()
    const mark = fakeBridge.calls.length
    readEntriesScreenAhead(START, END)
    await settle()
    const aheadReads = namesSince(mark)
    expect(aheadReads).toEqual([
      'get_time_entries_paginated',
      'get_projects',
      'get_tags',
      'get_settings',
      'get_entry_decorations',
      'get_timesheet_locks',
    ])
    expect([...aheadReads].sort()).toEqual([...ownReads].sort())
    expect(await openScreen()).toEqual(onItsOwn)
    expect(namesSince(mark)).toEqual(aheadReads)
  })

  it('is not used for another range, nor after a write of the entries', async () => {
    readEntriesScreenAhead('2024-02-26', '2024-03-03')
    await settle()
    let mark = fakeBridge.calls.length
    await openScreen()
    expect(namesSince(mark, (n) => n === 'get_time_entries_paginated' || n === 'get_projects')).toEqual([
      'get_time_entries_paginated',
      'get_projects',
    ])

    readEntriesScreenAhead(START, END)
    await settle()
    fakeBridge.answer('delete_time_entry', null)
    await useEntriesStore().deleteEntry(99)
    mark = fakeBridge.calls.length
    await openScreen()
    expect(namesSince(mark, (n) => n === 'get_time_entries_paginated' || n === 'get_entry_decorations')).toEqual([
      'get_time_entries_paginated',
      'get_entry_decorations',
    ])
  })
})
