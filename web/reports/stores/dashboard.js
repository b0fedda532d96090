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

  // Resolves to true when every figure was read.
  async function load(now = new Date()) {
    let failure = null
    const orNull = (promise) =>
      promise.catch((error) => {
        failure ??= error
        return null
      })
    loading.value = true
    const d = dashboardDates(now)
    dates.value = d
    const [, , , goals] = await Promise.all([
      projectsStore.fetchProjects(),
      entriesStore.fetchEntries(),
      settingsStore.fetchSettings(),
      orNull(reports.getGoalProgress(d.today)),
    ])
    goalProgress.value = goals
    budgetStatus.value = await projectsStore.fetchBudgetStatuses(projectsStore.projects, now)

    const [today, week, month, thisWeek] = await Promise.all([
      orNull(reports.getReport(d.today, d.today)),
      orNull(reports.getReport(d.weekStart, d.today)),
      orNull(reports.getReport(d.monthStart, d.today)),
      orNull(entriesStore.entriesBetween(d.weekStart, d.today)),
    ])
    todayReport.value = today ?? emptyReport()
    weekReport.value = week ?? emptyReport()
    monthReport.value = month ?? emptyReport()
    weekEntries.value = thisWeek ?? []
    recentEntries.value = entriesStore.entries.slice(0, 5)

    const lastWeek = await orNull(reports.getReport(d.lastWeek.start, d.lastWeek.end))
    lastWeekSeconds.value = lastWeek?.totalSeconds ?? 0
    weekDelta.value = lastWeek ? weekReport.value.totalSeconds - lastWeekSeconds.value : 0

    const weeks = await Promise.all(d.trend.map((week) => orNull(reports.getReport(week.start, week.end))))
    trend.value = trendPercents(
      d.trend.map((week, i) => ({ hours: (weeks[i]?.totalSeconds ?? 0) / 3600, label: week.label })),
    )

    await useOnboardingStore().load()
    loading.value = false
    if (failure) reportError(failure, 'Failed to load dashboard', () => load())
    return !failure
  }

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
  }
})
