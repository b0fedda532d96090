// The reports store: opening on this month, Generate and its refusals, the
// tab loads, and the files written only where the save dialog says.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia } from '@/kit/testing/frame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { entryFigures } from '../reportFigures.js'
import { useReportsStore } from './reports.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const project = { id: 1, name: 'A', color: '#111111', hourly_rate: 80, archived: false }
const entry = { id: 5, project_id: 1, start_time: '2024-03-13T09:50:00.000Z', duration: 5400, billable: 1 }
const report = { totalSeconds: 5400, byProject: [{ project_id: 1, name: 'A', color: '#111111', total_seconds: 5400 }] }

const toasts = () => useToastStore().toasts.map((t) => [t.type, t.message])
const commands = () => fakeBridge.names((n) => !n.startsWith('plugin:'))

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  vi.spyOn(console, 'error').mockImplementation(() => {})
  fakeBridge.answers({
    get_projects: [project],
    get_time_entries: [entry],
    get_entry_figures: entryFigures([entry]),
    get_settings: {},
    get_reports: report,
    get_profitability_report: [{ project_id: 1, project_name: 'A', revenue: 120, total_hours: 1.5, expenses: 0, net_profit: 120 }],
    save_binary_file: null,
    get_expenses: [{ id: 1, project_id: 1, category: 'travel', amount: 30, date: '2024-03-02', invoiced: 0 }],
  })
})

describe('opening and Generate', () => {
  it('opens on the local first of the month to today and fills the Hours tab', async () => {
    const store = useReportsStore()
    await store.open(new Date(2024, 2, 20, 10, 0))
    expect([store.startDate, store.endDate]).toEqual(['2024-03-01', '2024-03-20'])
    expect(fakeBridge.argsOf('get_reports')).toEqual([{ startDate: '2024-03-01', endDate: '2024-03-20' }])
    expect(fakeBridge.argsOf('get_entry_figures')).toEqual([{ startDate: '2024-03-01', endDate: '2024-03-20' }])
    expect(store.hoursReport).toMatchObject({ totalSeconds: 5400, totalEarnings: 120 })
    expect(store.hours.rows.map((r) => [r.name, r.hours])).toEqual([['A', 1.5]])
  })

  it('takes the reads sent ahead while the screen before leaves, each sent once', async () => {
    const store = useReportsStore()
    const now = new Date(2024, 2, 20, 10, 0)
    store.readAhead(now)
    expect(commands()).toEqual(['get_projects', 'get_settings', 'get_entry_figures', 'get_reports'])
    await store.open(now)
    expect(commands()).toEqual(['get_projects', 'get_settings', 'get_entry_figures', 'get_reports'])
    expect(fakeBridge.argsOf('get_entry_figures')).toEqual([{ startDate: '2024-03-01', endDate: '2024-03-20' }])
    expect(store.hours.rows.map((r) => [r.name, r.hours])).toEqual([['A', 1.5]])
    expect(store.split.billable).toBe(5400)
    // Reads ahead for another month are not taken: the screen reads for itself.
    store.readAhead(new Date(2024, 1, 10))
    await store.open(now)
    expect(fakeBridge.argsOf('get_reports').at(-1)).toEqual({ startDate: '2024-03-01', endDate: '2024-03-20' })
    expect(fakeBridge.argsOf('get_entry_figures').at(-1)).toEqual({ startDate: '2024-03-01', endDate: '2024-03-20' })
    expect(fakeBridge.argsOf('get_time_entries')).toEqual([]) // no entry is read: their figures come summed
  })

  it('refuses an empty date and calls nothing', async () => {
    const store = useReportsStore()
    store.startDate = '2024-03-01'
    expect(await store.generate()).toBe(false)
    expect(toasts()).toEqual([['info', 'Please select a date range']])
    expect(commands()).toEqual([])
  })

  it('loads the active tab after the report, and says when the report failed', async () => {
    const store = useReportsStore()
    Object.assign(store, { startDate: '2024-03-01', endDate: '2024-03-31' })
    await store.selectTab('patterns')
    expect(store.patternsLoaded).toBe(true)
    store.activeTab = 'profitability'
    await store.generate()
    expect(store.profitRows).toHaveLength(1)
    expect(store.patternsLoaded).toBe(false) // computed again when its tab is chosen
    await store.selectTab('expenses')
    await store.selectTab('expenses') // loaded once, while its list holds something
    expect(fakeBridge.argsOf('get_expenses')).toEqual([{ projectId: null, startDate: '2024-03-01', endDate: '2024-03-31' }])
    expect(store.reportExpenses.map((e) => e.amount)).toEqual([30])
    fakeBridge.fail('get_reports', 'disk I/O error')
    await store.generate()
    expect(toasts().at(-1)).toEqual(['error', 'Failed to generate report'])
    expect(store.hoursReport.totalSeconds).toBe(5400) // the last report stays
  })
  it("sends the Profitability tab's rows with the report, and keeps them out when the report failed", async () => {
    const store = useReportsStore()
    Object.assign(store, { startDate: '2024-03-01', endDate: '2024-03-31', activeTab: 'profitability' })
    expect(await store.generate()).toBe(true)
    expect(commands()).toEqual(['get_entry_figures', 'get_reports', 'get_profitability_report'])
    expect(store.profitRows).toHaveLength(1)
    fakeBridge.fail('get_reports', 'disk I/O error')
    expect(await store.generate()).toBe(false)
    expect(store.profitRows).toEqual([])
    expect(toasts()).toEqual([['error', 'Failed to generate report']])
  })

  it('computes the figures from the entries where the native side leaves the start times to the page; a failed read keeps the report', async () => {
    const store = useReportsStore()
    Object.assign(store, { startDate: '2024-03-01', endDate: '2024-03-31' })
    fakeBridge.answer('get_entry_figures', { ...entryFigures([entry]), heatmap: null })
    expect(await store.generate()).toBe(true)
    expect(fakeBridge.argsOf('get_time_entries')).toEqual([{ startDate: '2024-03-01', endDate: '2024-03-31' }])
    expect(store.figures).toEqual(entryFigures([entry]))
    await store.selectTab('patterns')
    expect(store.heatmap.flat().reduce((a, b) => a + b)).toBe(1.5)
    fakeBridge.fail('get_entry_figures', 'disk I/O error')
    Object.assign(store, { startDate: '2024-01-01', endDate: '2024-01-31' })
    expect(await store.generate()).toBe(false)
    expect(toasts().at(-1)[1]).toMatch(/^Failed to fetch time entries/)
    expect(store.hoursReport.totalSeconds).toBe(5400) // the last report stays
  })
})

describe('the tabs after another Generate', () => {
  // Profitability rows by the range asked for: one project in March, another in January.
  const profitOf = ({ startDate }) => [
    { project_id: 1, project_name: startDate.startsWith('2024-03') ? 'March work' : 'January work', revenue: 1, total_hours: 1 },
  ]
  const expenseOf = ({ startDate }) => [{ id: 1, project_id: 1, category: 'travel', amount: startDate.startsWith('2024-03') ? 3 : 1, date: startDate }]

  it("shows the new range's rows in every tab, not the range before", async () => {
    fakeBridge.answers({ get_profitability_report: profitOf, get_expenses: expenseOf })
    const store = useReportsStore()
    Object.assign(store, { startDate: '2024-03-01', endDate: '2024-03-31' })
    await store.generate()
    await store.selectTab('profitability')
    await store.selectTab('expenses')
    await store.selectTab('hours')
    expect(store.profitRows.map((r) => r.project_name)).toEqual(['March work'])
    Object.assign(store, { startDate: '2024-01-01', endDate: '2024-01-31' })
    await store.generate()
    expect([store.profitRows, store.reportExpenses]).toEqual([[], []])
    await store.selectTab('profitability')
    expect(store.profitRows.map((r) => r.project_name)).toEqual(['January work'])
    await store.selectTab('expenses')
    expect(store.reportExpenses.map((e) => e.amount)).toEqual([1])
    // Generate on the shown tab loads it for the new range at once.
    Object.assign(store, { startDate: '2024-03-01', endDate: '2024-03-31' })
    await store.generate()
    expect(store.reportExpenses.map((e) => e.amount)).toEqual([3])
    expect(fakeBridge.argsOf('get_profitability_report')).toHaveLength(2)
  })

  it('drops a tab answer that a later Generate overtook', async () => {
    // March's answers wait until released; January's come at once.
    const held = []
    const later = (answerOf) => (args) =>
      args.startDate.startsWith('2024-03') ? new Promise((resolve) => held.push(() => resolve(answerOf(args)))) : answerOf(args)
    fakeBridge.answers({ get_profitability_report: later(profitOf), get_expenses: later(expenseOf) })
    const store = useReportsStore()
    Object.assign(store, { startDate: '2024-03-01', endDate: '2024-03-31' })
    await store.generate()
    const march = [store.selectTab('profitability'), store.selectTab('expenses')]
    await vi.waitFor(() => expect(held).toHaveLength(2))
    Object.assign(store, { startDate: '2024-01-01', endDate: '2024-01-31' })
    await store.generate()
    expect(store.reportExpenses.map((e) => e.amount)).toEqual([1])
    await store.selectTab('profitability')
    held.forEach((release) => release())
    await Promise.all(march)
    expect(store.profitRows.map((r) => r.project_name)).toEqual(['January work'])
    expect(store.reportExpenses.map((e) => e.amount)).toEqual([1])
  })
})

// The first PDF loads the PDF library, which takes a while on a busy machine.
describe('exports', { timeout: 30_000 }, () => {
  async function opened() {
    const store = useReportsStore()
    await store.open(new Date(2024, 2, 31, 12))
    return store
  }

  it('writes the CSV where the dialog says, under the dialog the range names', async () => {
    fakeBridge.answer('plugin:dialog|save', '/home/u/report.csv')
    const store = await opened()
    store.billableFilter = 'non-billable'
    expect(await store.exportCsv()).toBe(true)
    expect(fakeBridge.argsOf('plugin:dialog|save')[0].options).toEqual({
      defaultPath: 'time-report-2024-03-01-to-2024-03-31.csv',
      filters: [{ name: 'CSV', extensions: ['csv'] }],
    })
    const [{ path, data }] = fakeBridge.argsOf('save_binary_file')
    expect(path).toBe('/home/u/report.csv')
    expect(new TextDecoder().decode(new Uint8Array(data))).toBe(
      'Project,Hours,Rate,Earnings\n"A",1.50,80.00,120.00\n\nTotal,1.50,,120.00\n',
    )
  })

  it('writes nothing when the dialog is cancelled, and nothing without data', async () => {
    const store = await opened()
    expect(await store.exportCsv()).toBe(false)
    expect(await store.exportPdf()).toBe(false)
    expect(fakeBridge.argsOf('save_binary_file')).toEqual([])
    expect(toasts()).toEqual([])
    store.activeTab = 'expenses'
    expect(await store.exportPdf()).toBe(false)
    expect(toasts()).toEqual([['info', 'No data to export']])
    expect(fakeBridge.argsOf('plugin:dialog|save')).toHaveLength(2)
  })

  it('generates for dates changed since the last Generate before writing, once', async () => {
    fakeBridge.answer('plugin:dialog|save', '/home/u/report.csv')
    fakeBridge.answer('get_reports', ({ startDate }) =>
      startDate === '2024-02-01' ? { totalSeconds: 3 * 5400, byProject: [{ ...report.byProject[0], total_seconds: 3 * 5400 }] } : report,
    )
    const store = await opened()
    store.startDate = '2024-02-01'
    expect(await store.exportCsv()).toBe(true)
    expect(await store.exportCsv()).toBe(true)
    expect(fakeBridge.argsOf('get_reports').map((a) => a.startDate)).toEqual(['2024-03-01', '2024-02-01'])
    expect(fakeBridge.argsOf('plugin:dialog|save')[0].options.defaultPath).toBe('time-report-2024-02-01-to-2024-03-31.csv')
    expect(new TextDecoder().decode(new Uint8Array(fakeBridge.argsOf('save_binary_file')[0].data))).toContain('"A",4.50,80.00,360.00')
    // A range that cannot be generated writes nothing.
    store.endDate = ''
    expect(await store.exportPdf()).toBe(false)
    expect(fakeBridge.argsOf('save_binary_file')).toHaveLength(2)
  })

  it('writes a PDF of the tab and says so; a refused write is reported', async () => {
    fakeBridge.answer('plugin:dialog|save', '/home/u/r.pdf')
    const store = await opened()
    await store.selectTab('patterns')
    expect(await store.exportPdf()).toBe(true)
    expect(fakeBridge.argsOf('plugin:dialog|save')[0].options.defaultPath).toBe('patterns-report-2024-03-01-to-2024-03-31.pdf')
    const bytes = new Uint8Array(fakeBridge.argsOf('save_binary_file')[0].data)
    expect(new TextDecoder().decode(bytes.subarray(0, 5))).toBe('%PDF-')
    expect(toasts().at(-1)).toEqual(['success', 'Report PDF exported'])
    fakeBridge.fail('save_binary_file', 'Path was not chosen in a save dialog')
    expect(await store.exportPdf()).toBe(false)
    expect(toasts().at(-1)).toEqual(['error', 'Failed to export PDF'])
  })
})
