// What the rows of the entries list show beside an entry's own fields: its
// tags, the names of the tasks, and which weeks are locked. Loaded for the
// entries the entries store holds.
import { computed, reactive, ref } from 'vue'
import { errorMessage } from '../kit/reportError.js'
import { useProjectsStore } from '../clients/stores/projects.js'
import { useTagsStore } from '../clients/stores/tags.js'
import { useEntriesStore } from './stores/entries.js'
import { weekOfStart } from './entryList.js'

const NO_TAGS = Object.freeze([])

export function useEntryDecorations() {
  const store = useEntriesStore()
  const projectsStore = useProjectsStore()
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

  // Loads the tags of every held entry, one after the other, and the task names
  // of every project an entry with a task belongs to (an entry without a task
  // shows no task name, so its project's tasks are not read). The reads are sent together, the tags
  // in the order of the entries and then the tasks, and the program runs them
  // one after the other in that order: the page waits for the last answer
  // only, not for each in turn. The rows take them all at once, so the table
  // is drawn again once, not once per answer.
  async function loadTagsAndTasks() {
    decorating.value = true
    try {
      const held = [...store.entries]
      const projectIds = [...new Set(held.filter((e) => e.task_id != null).map((e) => e.project_id))]
      const tagReads = held.map((entry) => tagsStore.getEntryTags(entry.id))
      const taskReads = projectIds.map((projectId) => projectsStore.fetchTasks(projectId))
      const tagLists = await Promise.all(tagReads)
      const taskLists = await Promise.all(taskReads)
      const tagsFound = {}
      held.forEach((entry, i) => {
        tagsFound[entry.id] = tagLists[i].map((t) => t.id)
      })
      const namesFound = {}
      for (const tasks of taskLists) for (const task of tasks) namesFound[task.id] = task.name
      Object.assign(tagIdsOf, tagsFound)
      Object.assign(taskNames, namesFound)
    } finally {
      decorating.value = false
    }
  }

  async function loadLocks() {
    try {
      lockedWeeks.value = await store.lockedWeeks()
    } catch (error) {
      console.error('Failed to load locked weeks:', errorMessage(error))
    }
  }

  return { taskNames, decorating, tagsOfEntry, isLocked, loadTagsAndTasks, loadLocks }
}
