// One project's screen: the project with its client, tasks, task actuals,
// budget status and tracked applications, its share of the latest entries,
// and its hours over all dates. Loaded once when the screen opens; every
// failed read leaves its part empty.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { useProjectsStore } from '../../clients/stores/projects.js'
import { useClientsStore } from '../../clients/stores/clients.js'
import { useEntriesStore } from '../../tracking/stores/entries.js'
import { useTrackedAppsStore } from '../../capture/stores/trackedApps.js'
import { useReportsStore } from './reports.js'
import { ALL_DATES, projectEntries } from '../projectDetailFigures.js'

const orNull = (promise) => promise.catch(() => null)

export const useProjectDetailStore = defineStore('projectDetail', () => {
  const projectsStore = useProjectsStore()
  const clientsStore = useClientsStore()

  const loading = ref(true)
  const project = ref(null)
  const tasks = ref([])
  const entries = ref([])
  const taskActuals = ref([])
  const budgetStatus = ref(null)
  const trackedApps = ref([])
  const totalSeconds = ref(0)

  function reset() {
    project.value = null
    tasks.value = []
    entries.value = []
    taskActuals.value = []
    budgetStatus.value = null
    trackedApps.value = []
    totalSeconds.value = 0
  }

  // Opens the project of `id` (null: there is none to open, and nothing is asked).
  async function open(id, now = new Date()) {
    reset()
    loading.value = true
    if (id == null) {
      loading.value = false
      return
    }
    try {
      await Promise.all([projectsStore.fetchProjects(), clientsStore.fetchClients()])
      const found = projectsStore.projectById(id)
      if (!found) return
      project.value = found
      tasks.value = await projectsStore.fetchTasks(id)
      const latest = await orNull(useEntriesStore().entriesBetween('', ''))
      entries.value = projectEntries(latest ?? [], id)
      taskActuals.value = (await orNull(useReportsStore().getTaskActuals(id))) ?? []
      if (Number(found.budget_hours)) {
        budgetStatus.value = (await projectsStore.fetchBudgetStatuses([found], now))[id] ?? null
      }
      trackedApps.value = (await orNull(useTrackedAppsStore().fetchTrackedApps(id))) ?? []
      const rows = await orNull(useReportsStore().getProfitability(ALL_DATES.start, ALL_DATES.end))
      const row = rows?.find((r) => r.project_id === id)
      totalSeconds.value = rows ? Number(row?.total_seconds ?? 0) : entries.value.reduce((s, e) => s + Number(e.duration || 0), 0)
    } finally {
      loading.value = false
    }
  }

  return { loading, project, tasks, entries, taskActuals, budgetStatus, trackedApps, totalSeconds, open }
})
