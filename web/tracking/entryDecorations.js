// What the rows of the entries list show beside an entry's own fields: its
// tags, the names of the tasks, and which weeks are locked. Loaded for the
// entries the entries store holds.
import { computed, reactive, ref } from 'vue'
import { errorMessage } from '../kit/reportError.js'
import { useProjectsStore } from '../clients/stores/projects.js'
import { useTagsStore } from '../clients/stores/tags.js'
import { useEntriesStore } from './stores/entries.js'
import { weekOfStart } from './entryList.js'

export function useEntryDecorations() {
  const store = useEntriesStore()
  const projectsStore = useProjectsStore()
  const tagsStore = useTagsStore()

  const tagIdsOf = reactive({}) // entry id -> tag ids
  const taskNames = reactive({}) // task id -> name
  const lockedWeeks = ref(new Set())
  // True while the rows' tags and task names load.
  const decorating = ref(false)

  const tagById = computed(() => new Map(tagsStore.tags.map((t) => [t.id, t])))
  const tagsOfEntry = (entryId) => (tagIdsOf[entryId] ?? []).map((id) => tagById.value.get(id)).filter(Boolean)
  const isLocked = (entry) => lockedWeeks.value.has(weekOfStart(entry.start_time))

  // Loads the tags of every held entry, one after the other, and the task names
  // of every project an entry belongs to. The reads are sent together, the tags
  // in the order of the entries and then the tasks, and the program runs them
  // one after the other in that order: the page waits for the last answer
  // only, not for each in turn. The rows take them all at once, so the table
  // is drawn again once, not once per answer.
  async function loadTagsAndTasks() {
    decorating.value = true
    try {
      const held = [...store.entries]
      const projectIds = [...new Set(held.map((e) => e.project_id))]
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
