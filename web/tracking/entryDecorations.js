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

// The tags of each of `held` and the names of the tasks of every project an
// entry with a task belongs to (an entry without a task shows no task name, so
// its project's tasks are not read), as { tagsFound: entry id -> tag ids,
// namesFound: task id -> name }. The reads are sent together, the tags in the
// order of the entries and then the tasks, and the program runs them one
// after the other in that order: the page waits for the last answer only.
function readRowDecorations(held) {
  const projectsStore = useProjectsStore()
  const tagsStore = useTagsStore()
  const projectIds = [...new Set(held.filter((e) => e.task_id != null).map((e) => e.project_id))]
  const tagReads = Promise.all(held.map((entry) => tagsStore.getEntryTags(entry.id)))
  const taskReads = Promise.all(projectIds.map((projectId) => projectsStore.fetchTasks(projectId)))
  return Promise.all([tagReads, taskReads]).then(([tagLists, taskLists]) => {
    const tagsFound = {}
    held.forEach((entry, i) => {
      tagsFound[entry.id] = tagLists[i].map((t) => t.id)
    })
    const namesFound = {}
    for (const tasks of taskLists) for (const task of tasks) namesFound[task.id] = task.name
    return { tagsFound, namesFound }
  })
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
  // until the tags loaded or the tag records change: a row of the table is
  // drawn again only when its list is another one.
  const tagsByEntry = computed(() => {
    const tagById = new Map(tagsStore.tags.map((t) => [t.id, t]))
    const lists = new Map()
    for (const [entryId, ids] of Object.entries(tagIdsOf)) {
      const tags = ids.map((id) => tagById.get(id)).filter(Boolean)
      if (tags.length) lists.set(Number(entryId), tags)
    }
    return lists
  })
  const tagsOfEntry = (entryId) => tagsByEntry.value.get(Number(entryId)) ?? NO_TAGS
  const isLocked = (entry) => lockedWeeks.value.has(weekOfStart(entry.start_time))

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

  // The task and tag names of `rows` as the rows show them ({ taskName(taskId),
  // tagNames(entryId) }), reading what the held rows did not bring (an
  // export reaches entries of pages not loaded).
  async function namesOf(rows) {
    const unread = rows.filter((e) => !(e.id in tagIdsOf) || (e.task_id != null && !(e.task_id in taskNames)))
    const { tagsFound, namesFound } = unread.length ? await readRowDecorations(unread) : { tagsFound: {}, namesFound: {} }
    const tagById = new Map(tagsStore.tags.map((t) => [t.id, t]))
    return {
      taskName: (id) => taskNames[id] ?? namesFound[id],
      tagNames: (entryId) => (tagsFound[entryId] ?? tagIdsOf[entryId] ?? []).map((id) => tagById.get(id)?.name).filter(Boolean),
    }
  }

  return { taskNames, decorating, tagsOfEntry, isLocked, loadTagsAndTasks, loadLocks, namesOf }
}
