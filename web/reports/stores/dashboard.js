// The Dashboard's figures, loaded when the screen opens: the totals of today,
// this week, last week and this month, the goal progress, the budget statuses,
// this week's entries for the weekday chart, the five latest entries and the
// four-week trend. Every query that fails leaves its figure as it started, and
// the first failure of a load is reported once.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { useProjectsStore } from '../../clients/stores/projects.js'
import { useEntriesStore } from '../../tracking/stores/entries.js'
import { useSettingsStore } from '../../kit/stores/settings.js'
import { useOnboardingStore } from '../../kit/stores/onboarding.js'
import { reportError } from '../../kit/reportError.js'
import { useReportsStore } from './reports.js'
import { dashboardDates, trendPercents } from '../dashboardFigures.js'
import { createReadAhead } from '../../kit/readAhead.js'
import { localDate } from '../../kit/dates.js'

const emptyReport = () => ({ totalSeconds: 0, byProject: [] })

export const useDashboardStore = defineStore('dashboard', () => {
  const projectsStore = useProjectsStore()
  const entriesStore = useEntriesStore()
  const settingsStore = useSettingsStore()
  const reports = useReportsStore()

  const loading = ref(true)
  const dates = ref(dashboardDates(new Date()))
  const todayReport = ref(emptyReport())
  const weekReport = ref(emptyReport())
  const monthReport = ref(emptyReport())
  const lastWeekSeconds = ref(0)
  const weekDelta = ref(0)
  const weekEntries = ref([])
  const recentEntries = ref([])
  const trend = ref([])
  const budgetStatus = ref({})
  const goalProgress = ref(null)

  // Loads every figure (see sendReads); the reads sent ahead for today
  // (readAhead) are taken instead of sent again. The figures change together
  // at the end; a `quiet` load (the figures read again while shown) keeps
  // them shown meanwhile. Resolves to true when every figure was read.
  async function load(now = new Date(), { quiet = false } = {}) {
    if (!quiet) loading.value = true
    const d = dashboardDates(now)
    dates.value = d
    const early = ahead.take(localDate(now))
    const reads = early ?? sendReads(now)
    // Read ahead, the latest entries were held apart from the entries store's
    // list until now (the leaving screen may show that list).
    if (early) await entriesStore.fetchEntries()
    const { failure, goals, statuses, today, week, month, thisWeek, lastWeek, weeks, checks } = await reads
    goalProgress.value = goals
    budgetStatus.value = statuses
    todayReport.value = today ?? emptyReport()
    weekReport.value = week ?? emptyReport()
    monthReport.value = month ?? emptyReport()
    weekEntries.value = thisWeek ?? []
    recentEntries.value = entriesStore.entries.slice(0, 5)
    lastWeekSeconds.value = lastWeek?.totalSeconds ?? 0
    weekDelta.value = lastWeek ? weekReport.value.totalSeconds - lastWeekSeconds.value : 0
    trend.value = trendPercents(
      d.trend.map((week, i) => ({ hours: (weeks[i]?.totalSeconds ?? 0) / 3600, label: week.label })),
    )
    await useOnboardingStore().load(checks)
    loading.value = false
    if (failure) reportError(failure, 'Failed to load dashboard', () => load())
    return !failure
  }

  // The reads of the figures, in this order: the projects, the latest
  // entries, the settings and the goal progress together; once they are in,
  // the budget statuses of the projects, then the reports of today, this
  // week, this month, last week and the four weeks of the trend in one call,
  // then this week's entries and the getting-started checklist's reads, all
  // sent at once (the program answers them one after the other, in the order
  // sent). Answers their answers, each query that failed as null (the budget
  // statuses as those that could be read), with the first failure.
  async function sendReads(now, readingAhead = false) {
    let failure = null
    const orNull = (promise) =>
      promise.catch((error) => {
        failure ??= error
        return null
      })
    const d = dashboardDates(now)
    const [, , , goals] = await Promise.all([
      projectsStore.fetchProjects(),
      readingAhead ? entriesStore.readEntriesAhead() : entriesStore.fetchEntries(),
      settingsStore.fetchSettings(),
      orNull(reports.getGoalProgress(d.today)),
    ])
    const statuses = projectsStore.fetchBudgetStatuses(projectsStore.projects, now)
    const ranges = [
      [d.today, d.today],
      [d.weekStart, d.today],
      [d.monthStart, d.today],
      [d.lastWeek.start, d.lastWeek.end],
      ...d.trend.map((week) => [week.start, week.end]),
    ]
    const figures = orNull(reports.getReports(ranges))
    const thisWeek = orNull(entriesStore.entriesBetween(d.weekStart, d.today))
    // The getting-started checklist's reads, sent with the figures' (it is
    // loaded with their answers at the end of the load).
    const checks = useOnboardingStore().readOpenChecks()
    const [today, week, month, lastWeek, ...weeks] = (await figures) ?? ranges.map(() => undefined)
    // A range the program could not report on comes back as null.
    if ([today, week, month, lastWeek, ...weeks].includes(null)) failure ??= 'A report could not be read'
    const answers = { goals, statuses: await statuses, today, week, month, thisWeek: await thisWeek, lastWeek, weeks, checks }
    return { failure, ...answers }
  }

  // The reads of load, sent while the screen before the Dashboard leaves (the
  // router's beforeEnter); the Dashboard's load takes them.
  const ahead = createReadAhead()
  const readAhead = (now = new Date()) => ahead.send(localDate(now), () => sendReads(now, true))

  return {
    loading,
    dates,
    todayReport,
    weekReport,
    monthReport,
    lastWeekSeconds,
    weekDelta,
    weekEntries,
    recentEntries,
    trend,
    budgetStatus,
    goalProgress,
    load,
    readAhead,
  }
})
