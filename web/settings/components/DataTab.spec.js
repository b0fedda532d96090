// The Data tab's failures and choices, which the program's own runs rarely
// reach: a failed export or write leaves no date and says so, the clearing
// dialog stays open on a failure, the wizard sends only the ticked kinds and
// keeps its place on a failure, and an import that fails keeps its file.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, inTimeZone, settle, TIME_ZONES } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { backupDataTypes, exportFileName, restoredText } from '../backupDocument.js'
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

  it.each([
    ['a refused import', 'Toggl CSV', (b) => b.fail('import_entries', 'database is locked'), 'Error: database is locked'],
    [
      'a JSON file that does not parse',
      'Hourwick JSON',
      (b) => b.fail('read_backup_kinds', '[json.exception.parse_error.101] parse error at line 1, column 2'),
      'Error: [json.exception.parse_error.101] parse error at line 1, column 2',
    ],
    [
      'a refused restore',
      'Hourwick JSON',
      (b) => {
        b.answer('read_backup_kinds', [{ key: 'time_entries', count: 1 }])
        b.fail('restore_backup_file', 'Time entry 1 names project 9, which this backup does not hold')
      },
      'Error: Time entry 1 names project 9, which this backup does not hold',
    ],
  ])('%s shows "Error: " with the reason and keeps the file', async (_name, label, failing, status) => {
    wrapper = await openDataTab()
    await chooseFormat(label)
    fakeBridge.answers({ 'plugin:dialog|open': '/home/ann/in.csv', 'plugin:fs|read_text_file': 'Project,Start date,Duration\nWeb,2024-03-04,1:00' })
    failing(fakeBridge)
    await click('Choose File')
    await click('Import')
    expect(statusShown()).toEqual({ text: status, error: true })
    expect(document.querySelector('[data-testid="import-file"]').textContent).toBe('File: in.csv')
    expect(fakeBridge.names().filter((n) => n.startsWith('import_'))).toEqual(label === 'Hourwick JSON' ? [] : ['import_entries'])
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
    expect(fakeBridge.names()).not.toContain('plugin:fs|read_text_file')
    expect(fakeBridge.names()).not.toContain('import_json_data')
  })

  // A read failure reaches the status line, whichever format asked: a CSV
  // file's when it is chosen, a backup's when it is imported.
  it.each([
    ['Toggl CSV', 'plugin:fs|read_text_file', false],
    ['Generic CSV', 'plugin:fs|read_text_file', false],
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
    expect(fakeBridge.names()).not.toContain('import_entries')
    expect(fakeBridge.names()).not.toContain('restore_backup_file')
  })

  it('a file chosen for "Hourwick JSON" is read as text once a CSV format imports it', async () => {
    wrapper = await openDataTab()
    await chooseFormat('Hourwick JSON')
    fakeBridge.answers({
      'plugin:dialog|open': '/home/ann/in.csv',
      'plugin:fs|read_text_file': 'Project,Start date,Duration\nWeb,2024-03-04,1:00',
      import_entries: 1,
    })
    await click('Choose File')
    expect(fakeBridge.names()).not.toContain('plugin:fs|read_text_file')
    await chooseFormat('Toggl CSV')
    await click('Import')
    expect(fakeBridge.argsOf('plugin:fs|read_text_file')).toEqual([{ path: '/home/ann/in.csv' }])
    expect(statusShown()).toEqual({ text: 'Imported 1 entries!', error: false })
  })
})
