// One project's screen: the project with its client, tasks, task actuals,
// budget status and tracked applications, its own latest entries with their
// count, and its hours over all dates. Loaded once when the screen opens; every
// failed read leaves its part empty.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { useProjectsStore } from '../../clients/stores/projects.js'
import { useClientsStore } from '../../clients/stores/clients.js'
import { useEntriesStore } from '../../tracking/stores/entries.js'
import { useTrackedAppsStore } from '../../capture/stores/trackedApps.js'
import { useReportsStore } from './reports.js'
import { ALL_DATES, projectEntries } from '../projectDetailFigures.js'
import { createReadAhead } from '../../kit/readAhead.js'
import { localDate } from '../../kit/dates.js'

const orNull = (promise) => promise.catch(() => null)

export const useProjectDetailStore = defineStore('projectDetail', () => {
  const projectsStore = useProjectsStore()
  const clientsStore = useClientsStore()

  const loading = ref(true)
  const project = ref(null)
  const tasks = ref([])
  const entries = ref([])
  // How many entries the project has in all (`entries` holds the latest).
  const entryCount = ref(0)
  const taskActuals = ref([])
  const budgetStatus = ref(null)
  const trackedApps = ref([])
  const totalSeconds = ref(0)

  function reset() {
    project.value = null
    tasks.value = []
    entries.value = []
    entryCount.value = 0
    taskActuals.value = []
    budgetStatus.value = null
    trackedApps.value = []
    totalSeconds.value = 0
  }

  // Opens the project of `id` (null: there is none to open, and nothing is
  // asked). The reads sent ahead for it today (readAhead) are taken instead of
  // sent again.
  async function open(id, now = new Date()) {
    reset()
    loading.value = true
    if (id == null) {
      loading.value = false
      return
    }
    try {
      const { found, rest } = await (ahead.take([id, localDate(now)]) ?? sendReads(id, now))
      if (!found) return
      project.value = found
      show(id, await rest)
    } finally {
      loading.value = false
    }
  }

  // Reads the open project's figures again while they stay shown (a run was
  // saved meanwhile). Nothing happens while a project is being opened.
  async function refresh(now = new Date()) {
    const id = project.value?.id
    if (id == null || loading.value) return
    const { found, rest } = await sendReads(id, now)
    const answers = found ? await rest : null
    if (!answers || loading.value || project.value?.id !== id) return
    project.value = found
    show(id, answers)
  }

  function show(id, answers) {
    tasks.value = answers.tasks
    entries.value = projectEntries(answers.latest?.entries ?? [], id)
    entryCount.value = answers.latest?.total ?? entries.value.length
    taskActuals.value = answers.actuals ?? []
    if (answers.statuses) budgetStatus.value = answers.statuses[id] ?? null
    trackedApps.value = answers.apps ?? []
    const row = answers.rows?.find((r) => r.project_id === id)
    totalSeconds.value = answers.rows
      ? Number(row?.total_seconds ?? 0)
      : entries.value.reduce((s, e) => s + Number(e.duration || 0), 0)
  }

  // The screen's reads, in this order: the projects and the clients together;
  // once they are in, the project's tasks, its latest entries,
  // its task actuals, its budget status (when it has an hour budget), its
  // tracked applications and the profitability over all dates, sent at once
  // (the program answers them one after the other, in the order sent).
  // Answers { found, rest }: the project (undefined when there is none, and
  // nothing more is read) and the promise of the other answers, each failed
  // read as null.
  async function sendReads(id, now) {
    await Promise.all([projectsStore.fetchProjects(), clientsStore.fetchClients()])
    const found = projectsStore.projectById(id)
    if (!found) return { found }
    const reports = useReportsStore()
    const reads = {
      tasks: projectsStore.fetchTasks(id),
      latest: orNull(useEntriesStore().latestOfProject(id)),
      actuals: orNull(reports.getTaskActuals(id)),
      statuses: Number(found.budget_hours) ? projectsStore.fetchBudgetStatuses([found], now) : null,
      apps: orNull(useTrackedAppsStore().fetchTrackedApps(id)),
      rows: orNull(reports.getProfitability(ALL_DATES.start, ALL_DATES.end)),
    }
    const keys = Object.keys(reads)
    const rest = Promise.all(keys.map((k) => reads[k])).then((values) => Object.fromEntries(keys.map((k, i) => [k, values[i]])))
    return { found, rest }
  }

  // The reads of open, sent while the screen before it leaves (the router's
  // beforeEnter); open takes them for the same project on the same day.
  const ahead = createReadAhead()
  function readAhead(id, now = new Date()) {
    if (id == null) return
    const reads = ahead.send([id, localDate(now)], () => sendReads(id, now))
    reads.catch(() => {})
  }

  return { loading, project, tasks, entries, entryCount, taskActuals, budgetStatus, trackedApps, totalSeconds, open, refresh, readAhead }
})
