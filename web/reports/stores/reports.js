// The reports of the page: the report queries (hours by project over a range,
// profitability by project), the Reports screen's state with its Generate and
// tab loads, and the report files it writes (CSV and PDF, only where the user
// chose in the save dialog). `getReport` and `getProfitability` answer the
// native side's value or reject with its error text: the callers decide what a
// failure means for them (the Dashboard keeps what it had; the Reports screen
// says so).
import { defineStore } from 'pinia'
import { computed, ref, shallowRef } from 'vue'
import { invoke } from '../../kit/bridge.js'
import { errorMessage, reportError } from '../../kit/reportError.js'
import { createReadAhead } from '../../kit/readAhead.js'
import { useToastStore } from '../../kit/stores/toast.js'
import { useSettingsStore } from '../../kit/stores/settings.js'
import { useDesktopStore } from '../../kit/stores/desktop.js'
import { toastPdfExported } from '../../kit/pdf/exported.js'
import { useProjectsStore } from '../../clients/stores/projects.js'
import { useEntriesStore } from '../../tracking/stores/entries.js'
import { expenseCategories, useExpensesStore } from '../../billing/stores/expenses.js'
import {
  csvFileName,
  defaultRange,
  earningsOf,
  emptyEntryFigures,
  emptyHeatmap,
  entryFigures,
  heatmapPeaks,
  hoursCsv,
  hoursView,
  pdfFileName,
  profitTotals,
  roundingPreview,
} from '../reportFigures.js'
import { reportPdfInput } from '../pdf/inputs.js'

export const REPORT_TABS = ['hours', 'profitability', 'expenses', 'patterns']
export const BILLABLE_FILTERS = [
  { value: 'all', label: 'All entries' },
  { value: 'billable', label: 'Billable only' },
  { value: 'non-billable', label: 'Non-billable only' },
]

// An expense category's name as the screens show it.
export const categoryLabel = (value) => expenseCategories.find((c) => c.value === value)?.label ?? value

const emptyReport = () => ({ totalSeconds: 0, totalEarnings: 0, byProject: [] })
// A report as get_reports answers it: { totalSeconds, byProject }.
const asReport = (result) => ({
  totalSeconds: Number(result?.totalSeconds ?? 0),
  byProject: Array.isArray(result?.byProject) ? result.byProject : [],
})
// The entry figures as get_entry_figures answers them (see emptyEntryFigures);
// `heatmap` null where the native side leaves the start times to the page.
const asEntryFigures = (result) => {
  const list = (key) => (Array.isArray(result?.[key]) ? result[key] : [])
  return {
    billableSeconds: Number(result?.billableSeconds ?? 0),
    nonBillableSeconds: Number(result?.nonBillableSeconds ?? 0),
    billableByProject: list('billableByProject'),
    nonBillableByProject: list('nonBillableByProject'),
    durations: list('durations'),
    heatmap: Array.isArray(result?.heatmap) ? result.heatmap : null,
  }
}

export const useReportsStore = defineStore('reports', () => {
  const toast = useToastStore()
  const projectsStore = useProjectsStore()
  const entriesStore = useEntriesStore()
  const settingsStore = useSettingsStore()
  const lookup = (id) => projectsStore.projectById(id)

  // ---- Queries ----
  // The hours by project of the local days from `start` to `end`: { totalSeconds, byProject }.
  async function getReport(start, end) {
    return asReport(await invoke('get_reports', { startDate: start, endDate: end }))
  }

  // The reports of several ranges ([start, end] each) in one call, in their
  // order: each as getReport answers it, or null where its range's report
  // failed. Rejects when the call itself fails.
  async function getReports(ranges) {
    const results = await invoke('get_reports_for_ranges', {
      ranges: ranges.map(([startDate, endDate]) => ({ startDate, endDate })),
    })
    return ranges.map((_, i) => (Array.isArray(results) && results[i] != null ? asReport(results[i]) : null))
  }

  // What the Reports screen draws from every entry of the range (see
  // emptyEntryFigures), summed by the native side. Where it leaves the start
  // times to the page's Date, the entries are read and every figure is
  // computed from them here.
  async function getEntryFigures(start, end) {
    const summed = asEntryFigures(await invoke('get_entry_figures', { startDate: start, endDate: end }))
    return summed.heatmap ? summed : entryFigures(await entriesStore.entriesBetween(start, end))
  }

  // One profitability row per project over the range.
  async function getProfitability(start, end) {
    const result = await invoke('get_profitability_report', { startDate: start, endDate: end })
    return Array.isArray(result) ? result : []
  }

  // The goal figures of the local day `today` (today's and this week's seconds, the day streak).
  const getGoalProgress = (today) => invoke('get_goal_progress', { today })

  // Each task of a project with its estimate against its tracked hours.
  async function getTaskActuals(projectId) {
    const result = await invoke('get_task_actuals', { projectId })
    return Array.isArray(result) ? result : []
  }

  // ---- The Reports screen ----
  const activeTab = ref('hours')
  const startDate = ref('')
  const endDate = ref('')
  const billableFilter = ref('all')
  const hoursReport = ref(emptyReport())
  // The figures of the range's entries: the billable split, the filtered
  // rows, the rounding line and the heatmap come from them.
  const figures = shallowRef(emptyEntryFigures())
  const profitRows = ref([])
  const reportExpenses = ref([])
  const heatmap = ref(emptyHeatmap())
  const patternsLoaded = ref(false)
  // True from opening or Generate until the report is shown.
  const generating = ref(false)
  // Which Generate the screen shows; a later one makes an earlier answer stale.
  let generation = 0

  const rangeSet = () => Boolean(startDate.value && endDate.value)
  const hours = computed(() => hoursView(hoursReport.value, figures.value, billableFilter.value, lookup))
  const split = computed(() => ({ billable: figures.value.billableSeconds, nonBillable: figures.value.nonBillableSeconds }))
  const rounding = computed(() => roundingPreview(figures.value.durations, settingsStore.settings))
  const profit = computed(() => profitTotals(profitRows.value))
  const peaks = computed(() => heatmapPeaks(heatmap.value))

  // The screen opens: projects and the settings, then this month's report
  // (the local first of the month to the local today). Where the screen's
  // reads were sent ahead (readAhead) for this month, they are taken instead:
  // the projects and the settings, the month's entry figures and its report.
  async function open(now = new Date()) {
    activeTab.value = 'hours'
    billableFilter.value = 'all'
    hoursReport.value = emptyReport()
    figures.value = emptyEntryFigures()
    profitRows.value = []
    reportExpenses.value = []
    heatmap.value = emptyHeatmap()
    patternsLoaded.value = false
    generating.value = true
    const range = defaultRange(now)
    const early = ahead.take([range.start, range.end])
    await (early ?? Promise.all([projectsStore.fetchProjects(), settingsStore.fetchSettings()]))
    startDate.value = range.start
    endDate.value = range.end
    return generate()
  }

  // The reads of Generate for a range, sent together: { figures, report }.
  // Each one's failure is for its taker to report.
  function rangeReads(start, end) {
    const reads = { figures: getEntryFigures(start, end), report: getReport(start, end) }
    reads.figures.catch(() => {})
    reads.report.catch(() => {})
    return reads
  }

  // The reads of open, sent while the screen before the Reports screen leaves
  // (the router's beforeEnter), all at once: the projects and the settings,
  // then this month's entry figures and its report (held until Generate takes
  // them).
  const ahead = createReadAhead()
  const rangeAhead = createReadAhead()
  function readAhead(now = new Date()) {
    const { start, end } = defaultRange(now)
    ahead.send([start, end], () => {
      const base = Promise.all([projectsStore.fetchProjects(), settingsStore.fetchSettings()])
      rangeAhead.send([start, end], () => rangeReads(start, end))
      return base
    })
  }

  // A preset chip: its range, generated at once.
  function choosePreset({ start, end }) {
    startDate.value = start
    endDate.value = end
    return generate()
  }

  // The report of the chosen range, then the active tab's data. Resolves to
  // true when the report arrived.
  async function generate() {
    if (!rangeSet()) {
      generating.value = false
      toast.info('Please select a date range')
      return false
    }
    const mine = ++generation
    const [start, end] = [startDate.value, endDate.value]
    // The other tabs' figures belong to the range before: each tab loads anew.
    profitRows.value = []
    reportExpenses.value = []
    heatmap.value = emptyHeatmap()
    patternsLoaded.value = false
    generating.value = true
    try {
      // The entry figures and the report are sent together; the report counts once the figures are in.
      const reads = rangeAhead.take([start, end]) ?? rangeReads(start, end)
      // The Profitability tab's rows go with them; they count once the report is in.
      const profitRead = activeTab.value === 'profitability' ? getProfitability(start, end) : null
      profitRead?.catch(() => {})
      try {
        const read = await reads.figures
        if (mine === generation) figures.value = read
      } catch (error) {
        reportError(error, 'Failed to fetch time entries', () => generate())
        return false
      }
      const report = await reads.report
      if (mine !== generation) return false
      hoursReport.value = { ...report, totalEarnings: earningsOf(report.byProject, lookup) }
      generated = { start, end }
      if (activeTab.value === 'profitability') await loadProfitability(profitRead)
      else if (activeTab.value === 'expenses') await loadExpenses()
      else if (activeTab.value === 'patterns') computePatterns()
      return true
    } catch (error) {
      console.error('Failed to generate report:', errorMessage(error))
      toast.error('Failed to generate report')
      return false
    } finally {
      if (mine === generation) generating.value = false
    }
  }

  // An export is made for the range it names: when the dates changed since the
  // report was generated (or none was), it is generated for them first.
  // Resolves to false when that failed.
  let generated = null
  async function generatedForDates() {
    if (generated && generated.start === startDate.value && generated.end === endDate.value) return true
    return generate()
  }

  // The profitability rows of the range (`sent`: their read, sent already);
  // an answer that a later Generate overtook is dropped.
  async function loadProfitability(sent = null) {
    if (!rangeSet()) {
      toast.info('Please select a date range')
      return
    }
    const mine = generation
    try {
      const rows = await (sent ?? getProfitability(startDate.value, endDate.value))
      if (mine === generation) profitRows.value = rows
    } catch (error) {
      console.error('Failed to generate profitability report:', errorMessage(error))
      toast.error('Failed to generate profitability report')
    }
  }

  // The expenses of the range, every project, through the expenses store (which
  // reports its own failure); the tab keeps a copy, unless a later Generate
  // overtook the answer.
  async function loadExpenses() {
    if (!rangeSet()) return
    const mine = generation
    const expensesStore = useExpensesStore()
    if ((await expensesStore.fetchExpenses(null, startDate.value, endDate.value)) && mine === generation) {
      reportExpenses.value = [...expensesStore.expenses]
    }
  }

  function computePatterns() {
    heatmap.value = figures.value.heatmap
    patternsLoaded.value = true
  }

  // Selecting a tab loads what it shows when it has nothing yet for the range
  // generated last.
  async function selectTab(tab) {
    activeTab.value = tab
    if (tab === 'profitability' && profitRows.value.length === 0 && rangeSet()) await loadProfitability()
    else if (tab === 'expenses' && reportExpenses.value.length === 0 && rangeSet()) await loadExpenses()
    else if (tab === 'patterns' && !patternsLoaded.value) computePatterns()
  }

  // ---- Files ----
  const saveToChosenFile = (defaultPath, filter, content) =>
    useDesktopStore().saveToChosenFile({ defaultPath, filter }, content)

  // The hours by project of the range (every project, whatever the filter) as CSV.
  async function exportCsv() {
    if (!(await generatedForDates())) return false
    if (hoursReport.value.byProject.length === 0) {
      toast.info('No data to export')
      return false
    }
    const text = hoursCsv(hoursReport.value, lookup)
    try {
      const saved = await saveToChosenFile(
        csvFileName(startDate.value, endDate.value),
        { name: 'CSV', extensions: ['csv'] },
        text,
      )
      if (saved) toast.success('Report exported')
      return saved
    } catch (error) {
      console.error('Failed to export CSV:', errorMessage(error))
      toast.error('Failed to export CSV')
      return false
    }
  }

  // The active tab as an A4 PDF.
  async function exportPdf() {
    if (!(await generatedForDates())) return false
    const tab = activeTab.value
    const input = reportPdfInput(tab, {
      range: { start: startDate.value, end: endDate.value },
      hours: hours.value,
      split: split.value,
      profitRows: profitRows.value,
      profit: profit.value,
      expenses: reportExpenses.value,
      categoryLabel,
      heatmap: heatmap.value,
      peaks: peaks.value,
      lookup,
      hoursReport: hoursReport.value,
    })
    if (!input) {
      toast.info('No data to export')
      return false
    }
    try {
      const { buildReportPdf } = await import('../pdf/reportPdfs.js')
      const doc = await buildReportPdf(tab, input)
      const saved = await saveToChosenFile(
        pdfFileName(tab, startDate.value, endDate.value),
        { name: 'PDF', extensions: ['pdf'] },
        new Uint8Array(doc.output('arraybuffer')),
      )
      if (saved) await toastPdfExported(toast, doc, 'Report PDF exported', 'Report PDF exported')
      return saved
    } catch (error) {
      console.error('Failed to export PDF:', errorMessage(error))
      toast.error('Failed to export PDF')
      return false
    }
  }

  return {
    getReport,
    getReports,
    getProfitability,
    getGoalProgress,
    getTaskActuals,
    activeTab,
    startDate,
    endDate,
    billableFilter,
    hoursReport,
    figures,
    profitRows,
    reportExpenses,
    heatmap,
    patternsLoaded,
    generating,
    hours,
    split,
    rounding,
    profit,
    peaks,
    open,
    readAhead,
    choosePreset,
    generate,
    loadProfitability,
    loadExpenses,
    computePatterns,
    selectTab,
    exportCsv,
    exportPdf,
  }
})
