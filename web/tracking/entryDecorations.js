// What the rows of the entries list show beside an entry's own fields: its
// tags, the names of the tasks, and which weeks are locked. Loaded for the
// entries the entries store holds.
import { computed, reactive, ref } from 'vue'
import { errorMessage } from '../kit/reportError.js'
import { useProjectsStore } from '../clients/stores/projects.js'
import { useTagsStore } from '../clients/stores/tags.js'
import { useSettingsStore } from '../kit/stores/settings.js'
import { useEntriesStore } from './stores/entries.js'
import { weekOfStart } from './entryList.js'

const NO_TAGS = Object.freeze([])

// The tags of each of `held` and the names of their tasks, read in one call,
// as { tagsFound: entry id -> tag ids, namesFound: task id -> name }. A
// failed read (reported by the store) finds nothing.
async function readRowDecorations(held) {
  const tagsFound = {}
  const namesFound = {}
  if (!held.length) return { tagsFound, namesFound }
  const rows = (await useEntriesStore().rowDecorations(held.map((entry) => entry.id))) ?? []
  const taskOf = new Map(held.map((entry) => [entry.id, entry.task_id]))
  for (const row of rows) {
    tagsFound[row.id] = Array.isArray(row.tag_ids) ? row.tag_ids : []
    const taskId = taskOf.get(row.id)
    if (taskId != null && row.task_name != null) namesFound[taskId] = row.task_name
  }
  return { tagsFound, namesFound }
}

// What the Entries screen reads on opening, read while the screen before it
// leaves: the first page of the range, the projects, tags and settings, and,
// once the page is in, its rows' tags and task names and then the locked
// weeks, in the order the screen itself sends them. The screen takes them when
// it opens for the same range (the entries store's takeFollowing). A read that
// fails is reported by its store as it would be on the screen.
export function readEntriesScreenAhead(start, end) {
  let shared = null
  useEntriesStore().readFirstPageAhead(start, end, (held) => {
    const decorations = readRowDecorations(held)
    const locks = useEntriesStore().lockedWeeks()
    locks.catch(() => {})
    return { decorations, locks, shared }
  })
  shared = Promise.all([useProjectsStore().fetchProjects(), useTagsStore().fetchTags(), useSettingsStore().fetchSettings()])
}

export function useEntryDecorations() {
  const store = useEntriesStore()
  const tagsStore = useTagsStore()

  const tagIdsOf = reactive({}) // entry id -> tag ids
  const taskNames = reactive({}) // task id -> name
  const lockedWeeks = ref(new Set())
  // True while the rows' tags and task names load.
  const decorating = ref(false)

  // Each entry's tags as records, one list per entry that stays the same list
  // while the entry's tags are the same records: a row of the table is drawn
  // again only when its list is another one, so reading the tags of every
  // held row again draws only the rows whose tags changed.
  let lastLists = new Map()
  const tagsByEntry = computed(() => {
    const tagById = new Map(tagsStore.tags.map((t) => [t.id, t]))
    const lists = new Map()
    for (const [entryId, ids] of Object.entries(tagIdsOf)) {
      const tags = ids.map((id) => tagById.get(id)).filter(Boolean)
      if (!tags.length) continue
      const id = Number(entryId)
      const last = lastLists.get(id)
      lists.set(id, last && last.length === tags.length && last.every((t, i) => t === tags[i]) ? last : tags)
    }
    lastLists = lists
    return lists
  })
  const tagsOfEntry = (entryId) => tagsByEntry.value.get(Number(entryId)) ?? NO_TAGS
  // (A start is read only while some week is locked: each row asks on every redraw.)
  const isLocked = (entry) => lockedWeeks.value.size > 0 && lockedWeeks.value.has(weekOfStart(entry.start_time))

  // Loads the tags of every held entry and the task names their rows show (see
  // readRowDecorations); `early`, when given, is those reads sent already for
  // the same entries (readEntriesScreenAhead). The rows take them all at once, so the
  // table is drawn again once, not once per answer.
  async function loadTagsAndTasks(early = null) {
    decorating.value = true
    try {
      const { tagsFound, namesFound } = await (early ?? readRowDecorations([...store.entries]))
      Object.assign(tagIdsOf, tagsFound)
      Object.assign(taskNames, namesFound)
    } finally {
      decorating.value = false
    }
  }

  // The locked weeks; `early` is the read sent already (readEntriesScreenAhead).
  async function loadLocks(early = null) {
    try {
      lockedWeeks.value = await (early ?? store.lockedWeeks())
    } catch (error) {
      console.error('Failed to load locked weeks:', errorMessage(error))
    }
  }

  return { taskNames, decorating, tagsOfEntry, isLocked, loadTagsAndTasks, loadLocks }
}
