// The time entries of the page and the entry commands behind them. The list is
// shared: whichever screen fetched last decides what `entries` holds (newest
// first, as the commands answer). Besides the list it answers the queries that
// keep nothing: the entries of a range of days and the search over descriptions.
import { defineStore } from 'pinia'
import { ref, toRaw } from 'vue'
import { invoke } from '../../kit/bridge.js'
import { localDate, timeAfter } from '../../kit/dates.js'
import { errorMessage, reportError } from '../../kit/reportError.js'
import { createReadAhead } from '../../kit/readAhead.js'
import { keepUnchanged } from '../../kit/records.js'
import { useDesktopStore } from '../../kit/stores/desktop.js'
import { useToastStore } from '../../kit/stores/toast.js'

// The export's file name on the local date of `now`.
export const csvFileName = (now) => `hourwick-entries-${localDate(now)}.csv`

// How many entries one page of the paged list holds.
export const PAGE_SIZE = 50

// A time entry as the entry commands take it. `start` is an instant (sent as
// ISO UTC text) or a stored time text (sent as it is); the end is `end` (an
// instant, or a stored time text kept as it is), else `duration` seconds
// after the start, in the start's own form (see timeAfter); `end: false`
// sends none (the entry has only its duration). A field left undefined is not
// sent (the task and the description: none); null is sent as null.
export function newTimeEntry({ id, project_id, task_id, description, start, end, duration, billable = 1 }) {
  const entry = {}
  if (id != null) entry.id = id
  entry.project_id = project_id
  if (task_id !== undefined) entry.task_id = task_id
  if (description !== undefined) entry.description = description
  entry.start_time = start instanceof Date ? start.toISOString() : (start ?? null)
  if (end == null) entry.end_time = timeAfter(entry.start_time, duration)
  else if (end !== false) entry.end_time = typeof end === 'string' ? end : end.toISOString()
  entry.duration = duration
  entry.billable = billable
  return entry
}

// A date filter as the commands take it: an empty text is no bound.
const bound = (date) => (date ? date : null)

// The days of the paged list as its command takes them, which reads a range
// only when both ends are given: one date alone is a bound of its own, the
// other end left open with the first or last day a date may have.
function pagedBounds(start, end) {
  if (!start === !end) return { startDate: bound(start), endDate: bound(end) }
  return { startDate: start || '0000-01-01', endDate: end || '9999-12-31' }
}

export const useEntriesStore = defineStore('entries', () => {
  const entries = ref([])
  const loading = ref(false)
  const total = ref(0)
  const hasMore = ref(false)
  // What the held list is when it is the paged list ({ start, end, projectId },
  // as fetchEntriesPaginated read it), else null (fetchEntries replaced it).
  const pagedQuery = ref(null)
  // Counts the writes of entries made on the page (through this store, or
  // noted by the code that made them): a screen that lists entries watches it
  // and reads its list again.
  const revision = ref(0)
  const noteChanged = () => {
    revision.value++
  }
  // Each read of the paged list takes a number; an answer is applied only
  // while no later read has started, so a slow older answer never replaces
  // a newer one.
  let pagedReads = 0
  // The read of the held pages under way (refreshPaged), and whether one more
  // was asked for meanwhile.
  let refreshing = null
  let refreshAgain = false

  // Replaces the list with every entry of the local days from `start` to `end`
  // (YYYY-MM-DD, both included; empty = open). Resolves to true on success; a
  // failure keeps the list.
  async function fetchEntries(start, end) {
    loading.value = true
    try {
      const early = rangeAhead.take([start, end])
      const result = (early && (await early)) ?? (await invoke('get_time_entries', { startDate: bound(start), endDate: bound(end) }))
      // Unchanged entries stay the same objects: a list drawn from them draws again only the changed ones.
      entries.value = keepUnchanged(toRaw(entries.value), Array.isArray(result) ? result : [])
      pagedQuery.value = null
      return true
    } catch (error) {
      reportError(error, 'Failed to fetch time entries', () => fetchEntries(start, end))
      return false
    } finally {
      loading.value = false
    }
  }

  // One page of the list from `offset` (`limit` entries, -1 for all that
  // follow), as the command answers it; a project id keeps that project's only.
  const readPage = (start, end, offset, projectId = null, limit = PAGE_SIZE) =>
    invoke('get_time_entries_paginated', {
      ...pagedBounds(start, end),
      limit,
      offset,
      ...(projectId != null ? { projectId } : {}),
    })

  // A page's entries, keeping its total and whether more follow.
  function pageEntries(page) {
    total.value = Number(page?.total ?? 0)
    hasMore.value = Boolean(page?.has_more)
    return Array.isArray(page?.entries) ? page.entries : []
  }

  // The first page of a range read ahead, while the screen that shows it is
  // still on its way (the leaving screen's transition): nothing of the store
  // changes until fetchEntriesPaginated takes it for the same range. One
  // older than a moment, or taken before a write of the store, is dropped.
  // `follow`, when given, is called with the page's entries as soon as they
  // arrive and starts the reads of what their rows show; what it answers is
  // handed out once by takeFollowing, after fetchEntriesPaginated took the page.
  const AHEAD_KEPT_MS = 2000
  let ahead = null
  let following = null
  function readFirstPageAhead(start, end, follow = null) {
    const page = readPage(start, end, 0).catch(() => null)
    const next = follow ? page.then((p) => (Array.isArray(p?.entries) ? follow(p.entries) : null)).catch(() => null) : null
    ahead = { start, end, at: Date.now(), page, next }
  }
  function dropAhead() {
    ahead = null
    following = null
    rangeAhead.drop()
  }
  // The entries of a range read ahead in the same way for fetchEntries (the
  // Calendar's week, the Dashboard's latest entries): held apart from the list
  // until fetchEntries takes them for the same range; one that failed is read
  // again. Answers the read.
  const rangeAhead = createReadAhead()
  function readEntriesAhead(start, end) {
    return rangeAhead.send([start, end], () =>
      invoke('get_time_entries', { startDate: bound(start), endDate: bound(end) }).catch(() => null),
    )
  }
  async function written(command, args) {
    dropAhead()
    const answer = await invoke(command, args)
    noteChanged()
    return answer
  }
  const isFresh = (read, start, end) => read && read.start === start && read.end === end && Date.now() - read.at < AHEAD_KEPT_MS
  // Whether a read of the range's first page is held ahead, not yet taken.
  const hasPageAhead = (start, end) => Boolean(isFresh(ahead, start, end))
  function takeAhead(start, end) {
    const taken = ahead
    ahead = null
    return isFresh(taken, start, end) ? taken : null
  }
  // What the read ahead of the page now held started for its rows (once), or null.
  async function takeFollowing() {
    const next = following
    following = null
    return next ? await next : null
  }

  // Replaces the list with the first page of the range (read ahead already,
  // or now), of one project when `projectId` is given. Resolves to true on
  // success; a failure keeps the list.
  async function fetchEntriesPaginated(start, end, projectId = null) {
    loading.value = true
    following = null
    const read = ++pagedReads
    try {
      const early = projectId == null ? takeAhead(start, end) : null
      const earlyPage = early && (await early.page)
      const page = earlyPage ?? (await readPage(start, end, 0, projectId))
      if (read !== pagedReads) return true
      entries.value = pageEntries(page)
      pagedQuery.value = { start: start ?? '', end: end ?? '', projectId }
      if (earlyPage) following = early.next
      return true
    } catch (error) {
      reportError(error, 'Failed to fetch time entries', () => fetchEntriesPaginated(start, end, projectId))
      return false
    } finally {
      loading.value = false
    }
  }

  // Appends the next page of the range (of one project when `projectId` is
  // given) after the entries held.
  async function fetchMore(start, end, projectId = null) {
    loading.value = true
    // The next page follows the list as the store now holds it: a read of the
    // held pages under way ends first.
    if (refreshing) await refreshing
    const read = ++pagedReads
    try {
      const page = await readPage(start, end, entries.value.length, projectId)
      if (read !== pagedReads) return true
      const more = pageEntries(page)
      entries.value = [...entries.value, ...more]
      return true
    } catch (error) {
      reportError(error, 'Failed to load more entries', () => fetchMore(start, end, projectId))
      return false
    } finally {
      loading.value = false
    }
  }

  // Reads the paged list again as far as it is held (at least a page), so
  // that it holds every stored entry of its query once, and its count is the
  // stored count. Reads asked for while one runs make one more read after it.
  // Does nothing while the list is not the paged list. Resolves to true when
  // the list was read.
  function refreshPaged() {
    if (refreshing) {
      refreshAgain = true
      return refreshing
    }
    refreshing = (async () => {
      let done = false
      try {
        do {
          refreshAgain = false
          const query = pagedQuery.value
          if (!query) return done
          const read = ++pagedReads
          const limit = Math.max(entries.value.length, PAGE_SIZE)
          const page = await readPage(query.start, query.end, 0, query.projectId, limit)
          if (read === pagedReads && pagedQuery.value === query) {
            entries.value = keepUnchanged(toRaw(entries.value), pageEntries(page))
            hasMore.value = Number(page?.total ?? 0) > entries.value.length
            done = true
          }
        } while (refreshAgain)
      } catch (error) {
        reportError(error, 'Failed to fetch time entries', () => refreshPaged())
      } finally {
        refreshing = null
      }
      return done
    })()
    return refreshing
  }

  // Stores a new entry and puts it first in the list (the paged list is read
  // again instead, by the screen that shows it); answers its id. A failure is
  // shown and then passed on (rejects with the error text).
  async function createEntry(entry) {
    dropAhead()
    try {
      const id = Number(await invoke('create_time_entry', { entry }))
      if (!pagedQuery.value) entries.value = [{ ...entry, id }, ...entries.value]
      noteChanged()
      return id
    } catch (error) {
      reportError(error, 'Failed to create time entry')
      throw error
    }
  }

  // Stores a changed entry and puts it in place of the held one; answers true.
  // A failure is shown and then passed on.
  async function updateEntry(entry) {
    dropAhead()
    try {
      await invoke('update_time_entry', { entry })
      const index = entries.value.findIndex((e) => e.id === entry.id)
      if (index >= 0) entries.value[index] = { ...entry }
      noteChanged()
      return true
    } catch (error) {
      reportError(error, 'Failed to update time entry')
      throw error
    }
  }

  // Deletes an entry and drops it from the list; answers true. A failure is
  // shown and then passed on.
  async function deleteEntry(id) {
    dropAhead()
    try {
      await invoke('delete_time_entry', { id })
      entries.value = entries.value.filter((e) => e.id !== id)
      noteChanged()
      return true
    } catch (error) {
      reportError(error, 'Failed to delete time entry')
      throw error
    }
  }

  // A project's latest entries (at most `limit`), newest first, and how many
  // it has in all: { entries, total }; kept nowhere. Rejects with the error text.
  async function latestOfProject(projectId, limit = PAGE_SIZE) {
    const page = await readPage('', '', 0, projectId, limit)
    return { entries: Array.isArray(page?.entries) ? page.entries : [], total: Number(page?.total ?? 0) }
  }

  // The entries whose start falls on the days from `startDate` to `endDate`
  // (local YYYY-MM-DD, both included); kept nowhere. Rejects with the error text.
  async function entriesBetween(startDate, endDate) {
    const result = await invoke('get_time_entries', { startDate: bound(startDate), endDate: bound(endDate) })
    return Array.isArray(result) ? result : []
  }

  // How many of a project's entries on the days from `startDate` to `endDate`
  // (local YYYY-MM-DD, both included) are billable (`billable` 1 or unset),
  // and their seconds: { count, seconds }. Rejects with the error text.
  const billableTime = (projectId, startDate, endDate) => invoke('get_billable_time', { projectId, startDate, endDate })

  // The entries whose description contains `query` as typed, newest first, at
  // most `limit` of them, each with its project's name and colour. Rejects with
  // the error text.
  async function searchEntries(query, limit) {
    const result = await invoke('search_entries', { query, limit })
    return Array.isArray(result) ? result : []
  }

  // The bulk edits of a selection; each rejects with the error text (a locked
  // week among the entries refuses the whole edit).
  const bulkSetBillable = (ids, billable) => written('bulk_update_entries_billable', { ids, billable })
  const bulkSetProject = (ids, projectId) => written('bulk_update_entries_project', { ids, projectId })
  const bulkDelete = (ids) => written('bulk_delete_entries', { ids })

  // Puts changes on a held entry in place without writing them (a calendar
  // block while it is dragged).
  function changeHeld(id, changes) {
    const index = entries.value.findIndex((e) => e.id === id)
    if (index >= 0) entries.value[index] = { ...entries.value[index], ...changes }
  }

  // Puts a project on held entries in place, after a bulk change.
  function setProjectOfHeld(ids, projectId) {
    const chosen = new Set(ids)
    entries.value = entries.value.map((e) => (chosen.has(e.id) ? { ...e, project_id: projectId } : e))
  }

  // The `week_start` texts of the locked weeks. Rejects with the error text.
  async function lockedWeeks() {
    const locks = await invoke('get_timesheet_locks')
    return new Set((Array.isArray(locks) ? locks : []).map((l) => l.week_start))
  }

  // The tags (ids, by tag name) and the task name of each listed entry, in
  // one read: [{ id, tag_ids, task_name }]. A failure is reported and
  // answers null.
  async function rowDecorations(ids) {
    try {
      const rows = await invoke('get_entry_decorations', { ids })
      return Array.isArray(rows) ? rows : []
    } catch (error) {
      reportError(error, 'Failed to get entry tags')
      return null
    }
  }

  // Writes every entry of the days from `start` to `end` (YYYY-MM-DD, empty =
  // open) and of the project, when one is given, as CSV to a file the user
  // chooses: the native side reads and writes them a row at a time. Answers
  // true once written; a failure says so.
  async function exportCsv({ start = '', end = '', projectId = null } = {}, now = new Date()) {
    try {
      const saved = await useDesktopStore().saveToChosenFile({
        defaultPath: csvFileName(now),
        filter: { name: 'CSV', extensions: ['csv'] },
        write: (path) =>
          invoke('export_entries_csv', { path, startDate: bound(start), endDate: bound(end), projectId: projectId ?? null }),
      })
      if (saved) useToastStore().success('Entries exported')
      return saved
    } catch (error) {
      console.error('Failed to export CSV:', errorMessage(error))
      useToastStore().error('Failed to export CSV')
      return false
    }
  }

  return {
    entries,
    loading,
    exportCsv,
    total,
    hasMore,
    pagedQuery,
    revision,
    noteChanged,
    refreshPaged,
    fetchEntries,
    fetchEntriesPaginated,
    readFirstPageAhead,
    readEntriesAhead,
    hasPageAhead,
    takeFollowing,
    fetchMore,
    createEntry,
    updateEntry,
    deleteEntry,
    entriesBetween,
    latestOfProject,
    billableTime,
    searchEntries,
    bulkSetBillable,
    bulkSetProject,
    bulkDelete,
    changeHeld,
    setProjectOfHeld,
    lockedWeeks,
    rowDecorations,
  }
})
