// The Data tab's failures and choices, which the program's own runs rarely
// reach: a failed export or write leaves no date and says so, the clearing
// dialog stays open on a failure, the wizard sends only the ticked kinds and
// keeps its place on a failure, and the import panel's status line says what
// the native side answered for each kind of chosen file.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, inTimeZone, settle, TIME_ZONES } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { backupDataTypes, exportFileName, restoredText } from '../backupDocument.js'
import { localDate } from '@/kit/dates.js'
import Settings from '../views/Settings.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

async function openDataTab(stored = {}) {
  fakeBridge.answers({
    get_platform: 'linux',
    get_settings: stored,
    update_settings: null,
    get_recurring_entries: [],
    get_projects: [],
    get_calendar_sources: [],
  })
  const wrapper = mountInFrame(Settings, { attachTo: document.getElementById('app') })
  await settle(60)
  await wrapper.findAll('[role="tab"]').find((t) => t.text() === 'Data').trigger('click')
  await settle(60)
  return wrapper
}

const buttonNamed = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text)
async function click(text) {
  buttonNamed(text).click()
  await settle(60)
}
const toastTexts = () => useToastStore().toasts.map((t) => `${t.type}: ${t.message}`)

it.each(TIME_ZONES)('the export is named after the local day (%s)', async (tz) => {
  await inTimeZone(tz, () => {
    expect(exportFileName(new Date(2025, 2, 7, 23, 30))).toBe('hourwick-export-2025-03-07.json')
    expect(exportFileName(new Date(2025, 2, 8, 0, 15))).toBe('hourwick-export-2025-03-08.json')
  })
})

describe('Data tab', () => {
  let wrapper

  beforeEach(() => {
    fakeBridge.reset()
    freshPinia()
    document.body.innerHTML = '<div id="app"></div>'
    vi.spyOn(console, 'error').mockImplementation(() => {})
  })
  afterEach(() => {
    wrapper?.unmount()
    vi.restoreAllMocks()
  })

  it.each([
    ['the export is refused', (b) => b.fail('export_data_file', 'Invalid column type Null at index: 5, name: sync_interval')],
    ['the file cannot be written', (b) => b.fail('export_data_file', 'Permission denied (os error 13)')],
  ])('when %s: "Failed to export data", and no date is stored', async (_name, failing) => {
    wrapper = await openDataTab()
    fakeBridge.answer('plugin:dialog|save', '/home/ann/out.json')
    failing(fakeBridge)
    await click('Export')
    expect(toastTexts()).toContain('error: Failed to export data')
    expect(fakeBridge.argsOf('update_settings')).toEqual([])
    expect(document.querySelector('[data-testid="last-exported"]')).toBeNull()
  })

  it('exports to the chosen path with the local day in the suggested name', async () => {
    wrapper = await openDataTab()
    fakeBridge.answers({ 'plugin:dialog|save': '/home/ann/out.json', export_data_file: null })
    await click('Export')
    expect(fakeBridge.argsOf('plugin:dialog|save')[0].options.defaultPath).toBe(exportFileName(new Date()))
    expect(fakeBridge.argsOf('export_data_file')).toEqual([{ path: '/home/ann/out.json' }])
    expect(fakeBridge.argsOf('update_settings').map((a) => a.key)).toEqual(['last_exported'])
    expect(toastTexts()).toContain('success: Data exported successfully')
  })

  it('says the export succeeded once the file is written, also when its time cannot be stored', async () => {
    wrapper = await openDataTab()
    fakeBridge.answers({ 'plugin:dialog|save': '/home/ann/out.json', export_data_file: null })
    fakeBridge.fail('update_settings', 'database is locked')
    await click('Export')
    expect(fakeBridge.argsOf('export_data_file')).toHaveLength(1)
    expect(toastTexts()).toEqual(['error: Failed to save setting', 'success: Data exported successfully'])
    expect(document.querySelector('[data-testid="last-exported"]')).toBeNull()
  })

  it.each([
    ['an instant', '2025-03-09T23:30:00.000Z', `Last exported ${new Date('2025-03-09T23:30:00.000Z').toLocaleString()}`],
    ['nothing readable', 'last week', null],
  ])('shows "Last exported" in the platform\'s local form for %s', async (_, stored, text) => {
    wrapper = await openDataTab({ last_exported: stored })
    expect(document.querySelector('[data-testid="last-exported"]')?.textContent.trim() ?? null).toBe(text)
  })

  it('a failed clear keeps the dialog open and says so', async () => {
    wrapper = await openDataTab()
    fakeBridge.fail('clear_all_data', 'database is locked')
    await click('Clear Data')
    await click('Delete Everything')
    expect(toastTexts()).toContain('error: Failed to clear data')
    expect(document.querySelector('[role="alertdialog"]')).not.toBeNull()
  })

  it('the wizard lists the kinds in file order, sends only the ticked ones, and stays on a failure', async () => {
    const KINDS = [
      { key: 'clients', count: 1 },
      { key: 'tags', count: 2 },
      { key: 'extra', count: 1 },
    ]
    expect(backupDataTypes(KINDS)).toEqual([
      { key: 'clients', label: 'Clients', count: 1 },
      { key: 'tags', label: 'Tags', count: 2 },
      { key: 'extra', label: 'extra', count: 1 },
    ])
    wrapper = await openDataTab()
    fakeBridge.answers({ 'plugin:dialog|open': '/home/ann/b.json', read_backup_kinds: KINDS })
    await click('Restore from Backup')
    await click('Select JSON File')
    expect(fakeBridge.argsOf('read_backup_kinds')).toEqual([{ path: '/home/ann/b.json' }])
    expect(document.querySelector('[data-step="2"]').textContent).toContain('Found 3 data types. Select which to import:')
    const boxes = [...document.querySelectorAll('[data-step="2"] input[type="checkbox"]')]
    boxes[0].click()
    boxes[2].click()
    fakeBridge.fail('restore_backup_file', 'FOREIGN KEY constraint failed')
    await click('Import')
    expect(fakeBridge.argsOf('restore_backup_file')).toEqual([{ path: '/home/ann/b.json', keys: ['tags'] }])
    expect(toastTexts()).toContain('error: Import failed: FOREIGN KEY constraint failed')
    expect(document.querySelector('[data-step="2"]')).not.toBeNull()
    fakeBridge.answer('restore_backup_file', { clients: 0, entries: 0, left_out: 0, projects: 0, stored: 1, tags: 1, tasks: 0 })
    await click('Import')
    expect(toastTexts()).toContain('success: Imported 1 items')
    expect(document.querySelector('[data-step]')).toBeNull()
  })

  it.each([
    [{ stored: 57, left_out: 2 }, 'Imported 57 items; 2 rows left out: a required value was missing'],
    [{ stored: 3, left_out: 1 }, 'Imported 3 items; 1 row left out: a required value was missing'],
    [{ stored: 0, left_out: 0 }, 'Imported 0 items'],
  ])('a restore answering %j reports "%s"', (counts, text) => {
    expect(restoredText(counts)).toBe(text)
  })

  it.each([
    ['parse error at line 1, column 14: syntax error while parsing value', 'parse error at line 1, column 14: syntax error while parsing value'],
    ['Cannot read /home/ann/b.json: not a regular file', 'Cannot read /home/ann/b.json: not a regular file'],
    [
      'This file is not a backup: it holds a list, not an object of tables',
      'This file is not a backup: it holds a list, not an object of tables',
    ],
  ])('the wizard answered "%s" on reading the file shows "%s" and stays at its first step', async (refusal, shown) => {
    wrapper = await openDataTab()
    fakeBridge.answer('plugin:dialog|open', '/home/ann/b.json')
    fakeBridge.fail('read_backup_kinds', refusal)
    await click('Restore from Backup')
    await click('Select JSON File')
    expect(toastTexts()).toContain(`error: ${shown}`)
    expect(document.querySelector('[data-step="1"]')).not.toBeNull()
  })

  const chooseFormat = async (label) => {
    document.querySelector('[aria-labelledby="import-format-label"]').click()
    await settle()
    ;[...document.querySelectorAll('[role="option"]')].find((o) => o.textContent.trim() === label).click()
    await settle()
  }
  const statusShown = () => {
    const line = document.querySelector('[data-testid="import-status"]')
    return line && { text: line.textContent.trim(), error: line.className.includes('text-status-error-text') }
  }

  const PREVIEW = { rows: [['Project', 'Start date', 'Duration'], ['Web', '2024-03-04', '1:00']], columns: 3, date_order: null }
  // A file whose dates the native side reads all itself.
  const NO_PAGE_DATES = { cells: [], at: null, line: 3 }

  // The native side's answers for chosen files of every kind; the status
  // line says what it answered, and a refused file stays loaded unless it
  // could not even be previewed.
  it.each([
    ['random bytes as Toggl', 'Toggl CSV', (b) => b.fail('preview_csv_file', 'This file is not text: line 1 holds a NUL byte'),
      { text: 'Error: This file is not text: line 1 holds a NUL byte', error: true }, false],
    ['a PNG as Generic', 'Generic CSV', (b) => b.fail('preview_csv_file', 'This file is not text: line 1 holds bytes that are not UTF-8'),
      { text: 'Error: This file is not text: line 1 holds bytes that are not UTF-8', error: true }, false],
    // A header of another layout is refused as soon as the file is chosen.
    ['a letter as Harvest', 'Harvest CSV', (b) => b.fail('preview_csv_file', 'This is not a Harvest CSV file: it has no "date" column'),
      { text: 'Error: This is not a Harvest CSV file: it has no "date" column', error: true }, false],
    ['a Toggl export as Generic', 'Generic CSV', (b) => b.fail('import_csv_file', 'Line 2: The duration Website cannot be read as a Generic CSV duration'),
      { text: 'Error: Line 2: The duration Website cannot be read as a Generic CSV duration', error: true }, true],
    ['a bad row as Clockify', 'Clockify CSV', (b) => b.fail('import_csv_file', 'Line 3: The start time 2024-13-13T10:00:00 cannot be read as a time'),
      { text: 'Error: Line 3: The start time 2024-13-13T10:00:00 cannot be read as a time', error: true }, true],
    ['a refused write', 'Toggl CSV', (b) => b.fail('import_csv_file', 'database is locked'), { text: 'Error: database is locked', error: true }, true],
    ['a valid file', 'Toggl CSV', (b) => b.answer('import_csv_file', 2), { text: 'Imported 2 entries!', error: false }, false],
    ['a header-only file', 'Generic CSV', (b) => b.answer('import_csv_file', 0), { text: 'Imported 0 entries!', error: false }, false],
  ])('%s, chosen as "%s": the status line says what the native side answered', async (_name, label, answering, status, kept) => {
    wrapper = await openDataTab()
    await chooseFormat(label)
    fakeBridge.answers({ 'plugin:dialog|open': '/home/ann/in.csv', preview_csv_file: PREVIEW, csv_date_cells: NO_PAGE_DATES })
    answering(fakeBridge)
    await click('Choose File')
    if (buttonNamed('Import')) await click('Import')
    expect(statusShown()).toEqual(status)
    expect(document.querySelector('[data-testid="import-file"]')?.textContent ?? null).toBe(kept ? 'File: in.csv' : null)
    expect(fakeBridge.names()).not.toContain('plugin:fs|read_text_file')
    expect(fakeBridge.names()).not.toContain('import_entries')
  })

  // The status line speaks of the file the panel holds: a refusal or an
  // import of the last file is gone once another is chosen.
  it('a file chosen after a refused or an imported one starts with no status', async () => {
    wrapper = await openDataTab()
    fakeBridge.answer('plugin:dialog|open', '/home/ann/picture.png')
    fakeBridge.fail('preview_csv_file', 'This file is not text: line 1 holds bytes that are not UTF-8')
    await click('Choose File')
    expect(statusShown()).toEqual({ text: 'Error: This file is not text: line 1 holds bytes that are not UTF-8', error: true })
    fakeBridge.answers({
      'plugin:dialog|open': '/home/ann/in.csv',
      preview_csv_file: { ...PREVIEW, date_order: 'DD/MM/YYYY' },
      csv_date_cells: NO_PAGE_DATES,
      import_csv_file: 1,
    })
    await click('Choose File')
    expect(statusShown()).toBeNull()
    expect(document.querySelectorAll('table[aria-label="File preview"] tbody tr')).toHaveLength(1)
    expect(document.querySelector('[data-testid="date-order"]').textContent).toContain('Date format detected: DD/MM/YYYY')
    await click('Import')
    expect(statusShown()).toEqual({ text: 'Imported 1 entries!', error: false })
    await click('Choose File')
    expect(statusShown()).toBeNull()
    expect(document.querySelector('[data-testid="import-file"]').textContent).toBe('File: in.csv')
    // A cancelled dialog leaves the panel as it was.
    fakeBridge.fail('import_csv_file', 'database is locked')
    await click('Import')
    fakeBridge.answer('plugin:dialog|open', null)
    await click('Choose File')
    expect(statusShown()).toEqual({ text: 'Error: database is locked', error: true })
  })

  it.each(TIME_ZONES)('the import sends the order in use, the local today, now, and the dates only the page reads, a part at a time (%s)', async (tz) => {
    await inTimeZone(tz, async () => {
      wrapper = await openDataTab()
      // Two parts of cells, the second read on from where the first ended; the last one empty.
      const parts = [
        { cells: ['March 9, 2025 23:30', 'someday'], at: 120, line: 4 },
        { cells: ['Mar 1 2024'], at: 180, line: 7 },
        { cells: [], at: null, line: 9 },
      ]
      fakeBridge.answers({
        'plugin:dialog|open': '/home/ann/in.csv',
        preview_csv_file: { ...PREVIEW, date_order: 'DD/MM/YYYY' },
        csv_date_cells: (args) => parts[[0, 120, 180].indexOf(args.at)],
        keep_csv_dates: null,
        import_csv_file: 1,
      })
      await click('Choose File')
      expect([...document.querySelectorAll('table[aria-label="File preview"] th')].map((th) => th.textContent)).toEqual(PREVIEW.rows[0])
      expect(document.querySelector('[data-testid="date-order"]').textContent).toContain('Date format detected: DD/MM/YYYY')
      await click('Import')
      expect(fakeBridge.argsOf('csv_date_cells')).toEqual([
        { path: '/home/ann/in.csv', format: 'toggl', at: 0, line: 1 },
        { path: '/home/ann/in.csv', format: 'toggl', at: 120, line: 4 },
        { path: '/home/ann/in.csv', format: 'toggl', at: 180, line: 7 },
      ])
      expect(fakeBridge.argsOf('keep_csv_dates')).toEqual([
        { path: '/home/ann/in.csv', dates: { 'March 9, 2025 23:30': '2025-03-09' } },
        { path: '/home/ann/in.csv', dates: { 'Mar 1 2024': '2024-03-01' } },
      ])
      // The dates are kept before the import that takes them.
      expect(fakeBridge.names().filter((n) => n !== 'csv_date_cells').slice(-2)).toEqual(['keep_csv_dates', 'import_csv_file'])
      const [args] = fakeBridge.argsOf('import_csv_file')
      expect(args).toMatchObject({ path: '/home/ann/in.csv', format: 'toggl', dateOrder: 'DD/MM/YYYY', dates: {} })
      expect(args.now).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/)
      expect(args.today).toBe(localDate(new Date(args.now)))
      expect(statusShown()).toEqual({ text: 'Imported 1 entries!', error: false })
    })
  })

  it('a refusal while the dates are handed over reaches the status line, and nothing is imported', async () => {
    wrapper = await openDataTab()
    fakeBridge.answers({ 'plugin:dialog|open': '/home/ann/in.csv', preview_csv_file: PREVIEW })
    fakeBridge.fail('csv_date_cells', 'Line 4: the quoted cell that begins on this line is never closed')
    await click('Choose File')
    await click('Import')
    expect(statusShown()).toEqual({ text: 'Error: Line 4: the quoted cell that begins on this line is never closed', error: true })
    expect(fakeBridge.names()).not.toContain('import_csv_file')
  })

  it('a preview of a wide file says how many columns it shows', async () => {
    wrapper = await openDataTab()
    const row = Array.from({ length: 64 }, (_, i) => `c${i}`)
    fakeBridge.answers({ 'plugin:dialog|open': '/home/ann/in.csv', preview_csv_file: { rows: [row, row], columns: 100001, date_order: null } })
    await click('Choose File')
    expect(document.querySelectorAll('table[aria-label="File preview"] th')).toHaveLength(64)
    expect(document.querySelector('[data-testid="preview-columns"]').textContent.trim()).toBe('Showing the first 64 of 100001 columns')
  })

  it.each([
    [
      'a JSON file that does not parse',
      (b) => b.fail('read_backup_kinds', '[json.exception.parse_error.101] parse error at line 1, column 2'),
      'Error: [json.exception.parse_error.101] parse error at line 1, column 2',
    ],
    [
      'a refused restore',
      (b) => {
        b.answer('read_backup_kinds', [{ key: 'time_entries', count: 1 }])
        b.fail('restore_backup_file', 'Time entry 1 names project 9, which this backup does not hold')
      },
      'Error: Time entry 1 names project 9, which this backup does not hold',
    ],
  ])('"Hourwick JSON": %s shows "Error: " with the reason and keeps the file', async (_name, failing, status) => {
    wrapper = await openDataTab()
    await chooseFormat('Hourwick JSON')
    fakeBridge.answer('plugin:dialog|open', '/home/ann/in.json')
    failing(fakeBridge)
    await click('Choose File')
    await click('Import')
    expect(statusShown()).toEqual({ text: status, error: true })
    expect(document.querySelector('[data-testid="import-file"]').textContent).toBe('File: in.json')
    expect(fakeBridge.names().filter((n) => n.startsWith('import_') || n.startsWith('preview_'))).toEqual([])
  })

  it('"Hourwick JSON" has the native side restore every kind of the chosen file, which the page never reads', async () => {
    wrapper = await openDataTab()
    await chooseFormat('Hourwick JSON')
    fakeBridge.answers({
      'plugin:dialog|open': '/home/ann/b.json',
      read_backup_kinds: [{ key: 'clients', count: 2 }, { key: 'settings', count: 1 }],
      restore_backup_file: { clients: 2, entries: 0, left_out: 0, projects: 0, stored: 3, tags: 0, tasks: 0 },
    })
    await click('Choose File')
    expect(document.querySelector('[data-testid="import-file"]').textContent).toBe('File: b.json')
    await click('Import')
    expect(fakeBridge.argsOf('restore_backup_file')).toEqual([{ path: '/home/ann/b.json', keys: ['clients', 'settings'] }])
    expect(statusShown()).toEqual({ text: 'Import complete!', error: false })
    expect(document.querySelector('[data-testid="import-file"]')).toBeNull()
    expect(fakeBridge.names()).not.toContain('preview_csv_file')
    expect(fakeBridge.names()).not.toContain('import_json_data')
  })

  // A read failure reaches the status line, whichever format asked: a CSV
  // file's when it is chosen, a backup's when it is imported.
  it.each([
    ['Toggl CSV', 'preview_csv_file', false],
    ['Generic CSV', 'preview_csv_file', false],
    ['Hourwick JSON', 'read_backup_kinds', true],
  ])('a file that cannot be read for "%s" shows "Error: " and why', async (label, reader, loaded) => {
    wrapper = await openDataTab()
    await chooseFormat(label)
    fakeBridge.answer('plugin:dialog|open', '/home/ann/pipe')
    fakeBridge.fail(reader, 'Cannot read /home/ann/pipe: not a regular file')
    await click('Choose File')
    if (loaded) await click('Import')
    expect(statusShown()).toEqual({ text: 'Error: Cannot read /home/ann/pipe: not a regular file', error: true })
    expect(document.querySelector('[data-testid="import-file"]')?.textContent ?? null).toBe(loaded ? 'File: pipe' : null)
    expect(fakeBridge.names()).not.toContain('import_csv_file')
    expect(fakeBridge.names()).not.toContain('restore_backup_file')
  })

  it('a file chosen for "Hourwick JSON" is imported in the CSV format chosen at Import', async () => {
    wrapper = await openDataTab()
    await chooseFormat('Hourwick JSON')
    fakeBridge.answers({ 'plugin:dialog|open': '/home/ann/in.csv', csv_date_cells: NO_PAGE_DATES, import_csv_file: 1 })
    await click('Choose File')
    expect(fakeBridge.names()).not.toContain('preview_csv_file')
    await chooseFormat('Clockify CSV')
    await click('Import')
    expect(fakeBridge.argsOf('csv_date_cells')).toEqual([{ path: '/home/ann/in.csv', format: 'clockify', at: 0, line: 1 }])
    expect(fakeBridge.argsOf('import_csv_file')[0]).toMatchObject({ path: '/home/ann/in.csv', format: 'clockify', dateOrder: 'MM/DD/YYYY', dates: {} })
    expect(statusShown()).toEqual({ text: 'Imported 1 entries!', error: false })
  })
})
