// The Settings screen's Data tab in the real program: the export written to
// the file chosen in the save dialog, the backup controls, clearing all data,
// the restore wizard on an exported file (its refusal of a file whose entries
// name projects left behind, its count of rows left out, and why it cannot
// read a folder, an empty file or one that is not text), the refusal of a
// file that is no backup, CSV imports (the refusal of a binary file and of a
// bad row, and a status line that belongs to the file chosen) and a file
// the import panel cannot read; then the backup
// jobs against the real commands, at start-up and on close, with the
// program's time zone pinned away from UTC.
import assert from 'node:assert/strict'
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs'
import { execFileSync } from 'node:child_process'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp } from './harness.mjs'
import { clickButton, startupDone, toasts, until } from './timerPage.mjs'
import { finders } from './finders.mjs'

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')

const DATA_TZ = 'America/Los_Angeles'
const BACKUP_TZ = 'Pacific/Kiritimati'

// The calendar day in a time zone, `days` days from now.
const dayIn = (tz, days = 0) =>
  new Intl.DateTimeFormat('en-CA', { timeZone: tz, year: 'numeric', month: '2-digit', day: '2-digit' }).format(
    new Date(Date.now() + days * 86400000),
  )

const stored = (app, key) => app.runInvoke('get_settings')[key]
const count = (app, table) => app.runInvoke('export_data')[table].length

// The user's next answers in the dialogs, one a line.
const willAnswer = (file, ...answers) => writeFileSync(file, answers.map((a) => `${JSON.stringify(a)}\n`).join(''))
const answersUsed = (file) => until('the dialog answered', () => readFileSync(file, 'utf8') === '')

async function openDataTab(app) {
  const { el, go } = finders(app, until)
  await go('#/settings')
  await (await el('[role="tab"]', 'Data')).click()
  await until('the Data tab', () => app.script('return document.getElementById("settings-panel")?.dataset.tab === "data"'))
  await el('button', 'Export')
}

const hasToast = (app, text) => until(`the toast "${text}"`, async () => (await toasts(app)).some((t) => t.startsWith(text)))
const textOf = (app, css) => app.script('return document.querySelector(arguments[0])?.textContent.trim() ?? null', css)
const statusLine = (app) => app.script('return document.querySelector(\'[data-testid="import-status"]\')?.textContent.trim() ?? null')

const SEED = [
  "INSERT INTO clients (name, email) VALUES ('Acme', 'ap@acme.test'), ('Globex', NULL)",
  "INSERT INTO projects (client_id, name, hourly_rate, color) VALUES (2, 'Website', 95, '#3B82F6'), (NULL, 'Internal', 0, '#10B981')",
  "INSERT INTO tasks (project_id, name) VALUES (1, 'Design')",
  `INSERT INTO time_entries (project_id, task_id, description, start_time, end_time, duration, billable) VALUES
     (1, 1, 'Layout', '2025-03-07T09:00:00.000Z', '2025-03-07T10:30:00.000Z', 5400, 1),
     (2, NULL, 'Planning', '2025-03-07T11:00:00.000Z', '2025-03-07T11:30:00.000Z', 1800, 0)`,
  "INSERT INTO tags (name, color) VALUES ('urgent', '#EF4444')",
  'INSERT INTO entry_tags (entry_id, tag_id) VALUES (1, 1)',
]

describe('the Data tab in the real program', { timeout: 240000 }, () => {
  let app, folder, answers, el

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-data-'))
    answers = join(folder, 'answers')
    writeFileSync(answers, '')
    app = await startApp({ env: { HOURWICK_AUTOMATION_DIALOGS: answers, TZ: DATA_TZ }, sql: SEED })
    ;({ el } = finders(app, until))
    // The seeded records as the export writes them, for the tests that read
    // an exported file whatever became of the Export test.
    writeFileSync(seeded(), `${JSON.stringify(app.runInvoke('export_data'), null, 2)}\n`)
    await openDataTab(app)
  })
  after(async () => {
    await app?.stop()
    rmSync(folder, { recursive: true, force: true })
  })
  // What a failed test left open closes, and the tab is shown anew.
  afterEach(async () => {
    if (!app) return
    await finders(app, until).clearUp()
    await finders(app, until).go('#/clients')
    await openDataTab(app)
  })

  const exported = () => join(folder, 'export.json')
  const seeded = () => join(app.dir, 'seeded.json')

  test('Export writes the document to the chosen file and shows when; a cancelled dialog writes nothing', async () => {
    // Numbers and texts that JavaScript writes in a way of its own.
    const db = join(app.dir, 'data', 'timetracker.db')
    execFileSync('sqlite3', [db, `INSERT INTO expenses (project_id, amount, date, description) VALUES
      (1, 50, '2025-03-07', 'Tab' || char(9) || '"q" \\ ✓ ' || char(8232) || char(1)), (1, 0.1, '2025-03-07', NULL),
      (1, 1e21, '2025-03-07', NULL), (1, 0.0000001, '2025-03-07', NULL), (1, 123456789.125, '2025-03-07', NULL);
      INSERT INTO timeline_events (project_id, started_at, duration) VALUES (1, '2025-03-07T09:00:00', 9007199254740993)`])
    willAnswer(answers, exported())
    await clickButton(app, 'Export')
    await hasToast(app, 'Data exported successfully')
    // The text the page's own JSON.stringify(document, null, 2) makes of the
    // export's answer (as it was before the export stored its time).
    const answer = app.runInvoke('export_data')
    answer.settings = answer.settings.filter((row) => row.key !== 'last_exported')
    assert.equal(readFileSync(exported(), 'utf8'), JSON.stringify(answer, null, 2))
    execFileSync('sqlite3', [db, 'DELETE FROM expenses; DELETE FROM timeline_events'])
    const document = JSON.parse(readFileSync(exported(), 'utf8'))
    assert.equal(Object.keys(document).length, 21)
    assert.deepEqual(document.clients.map((c) => c.name), ['Acme', 'Globex'])
    assert.equal(document.time_entries.length, 2)
    assert.match(readFileSync(exported(), 'utf8'), /^\{\n {2}"calendar_events": \[\],\n/)
    const when = stored(app, 'last_exported')
    assert.ok(Math.abs(Date.parse(when) - Date.now()) < 120000, when)
    const shown = await until('the export time shown', () => textOf(app, '[data-testid="last-exported"]'))
    assert.equal(shown, `Last exported ${await app.script('return new Date(arguments[0]).toLocaleString()', when)}`)

    willAnswer(answers, null)
    await clickButton(app, 'Export')
    await answersUsed(answers)
    assert.equal(stored(app, 'last_exported'), when)
    assert.deepEqual(readdirSync(folder).sort(), ['answers', 'export.json'])
  })

  test('Export says it succeeded once the file is written, also when its time cannot be stored', async () => {
    const database = join(app.dir, 'data', 'timetracker.db')
    const when = stored(app, 'last_exported')
    const again = join(folder, 'again.json')
    execFileSync('sqlite3', [database,
      "CREATE TRIGGER refuse_export_time BEFORE INSERT ON settings WHEN NEW.key = 'last_exported' BEGIN SELECT RAISE(ABORT, 'disk full'); END"])
    try {
      willAnswer(answers, again)
      await clickButton(app, 'Export')
      await hasToast(app, 'Failed to save setting')
      await hasToast(app, 'Data exported successfully')
      assert.equal(Object.keys(JSON.parse(readFileSync(again, 'utf8'))).length, 21)
      assert.equal(stored(app, 'last_exported'), when)
    } finally {
      execFileSync('sqlite3', [database, 'DROP TRIGGER refuse_export_time'])
      rmSync(again, { force: true })
    }
    // The error toast would stand over the next test's screenshot.
    await app.script(`const toast = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('toast')
      toast.toasts.forEach((t) => toast.removeToast(t.id))`)
  })

  test('the backup controls store the switch, the chosen folder, the frequency and the retention', async () => {
    const backups = join(folder, 'backups')
    mkdirSync(backups)
    await clickButton(app, 'Auto-backup on close')
    await until('auto_backup stored', () => stored(app, 'auto_backup') === 'true')
    assert.equal(await app.script('return document.getElementById("settings-panel").textContent.includes("Not set")'), true)

    willAnswer(answers, backups)
    await clickButton(app, 'Choose backup directory')
    await until('backup_path stored', () => stored(app, 'backup_path') === backups)
    await el('button[aria-label="Choose backup directory"]', 'Change')

    await (await el('[aria-labelledby="setting-backup-frequency-label"]')).click()
    await (await el('[role="listbox"] [role="option"]', 'Weekly')).click()
    await until('the list closed', async () => !(await app.script('return document.querySelector(\'[role="listbox"]\')')))
    await until('the frequency stored', () => stored(app, 'auto_backup_frequency') === 'weekly')

    // Typed past its bound, the retention keeps to 30.
    await (await el('[role="group"][aria-label="Retention"] [aria-label^="Edit value: "]')).click()
    // The field opens focused with its text selected.
    await until('the retention field focused', () =>
      app.script('return document.activeElement?.matches(\'[role="group"][aria-label="Retention"] input\')'),
    )
    await app.driver.switchTo().activeElement().sendKeys('45', Key.ENTER)
    await until('the retention stored', () => stored(app, 'auto_backup_retention') === '30')
    await app.screenshot('data-tab-backups.png')
    // Switched off, the folder's controls go and the settings stay.
    await clickButton(app, 'Auto-backup on close')
    await until('auto_backup off', () => stored(app, 'auto_backup') === 'false')
    assert.equal(await app.script('return document.querySelector(\'[aria-label="Choose backup directory"]\')'), null)
    assert.equal(stored(app, 'backup_path'), backups)
  })

  test('"Delete Everything" empties every table but the settings', async () => {
    const settingsBefore = app.runInvoke('get_settings')
    await clickButton(app, 'Clear Data')
    await el('[role="alertdialog"]')
    assert.match(
      await app.script('return document.querySelector(\'[role="alertdialog"]\').textContent'),
      /Are you sure\? This action cannot be undone\.\s*All time entries, projects, clients, and invoices will be permanently deleted\./,
    )
    await clickButton(app, 'Delete Everything')
    await hasToast(app, 'All data has been cleared')
    await until('the dialog closed', async () => !(await app.script('return document.querySelector(\'[role="alertdialog"]\')')))
    const document = app.runInvoke('export_data')
    for (const [table, rows] of Object.entries(document)) if (table !== 'settings') assert.deepEqual(rows, [], table)
    assert.deepEqual(app.runInvoke('get_settings'), settingsBefore)
  })

  test('the wizard on the exported file imports only the checked types, their references intact', async () => {
    // Into an empty database, as "Delete Everything" leaves it.
    app.runInvoke('clear_all_data')
    await clickButton(app, 'Restore from Backup')
    willAnswer(answers, seeded())
    await clickButton(app, 'Select JSON File')
    await el('[data-step="2"]')
    // clients, projects, settings, tags, tasks, time_entries, entry_tags
    assert.match(await textOf(app, '[data-step="2"]'), /Found 7 data types\. Select which to import:/)
    const labels = await app.script('return [...document.querySelectorAll(\'[data-step="2"] label\')].map((l) => l.textContent.trim())')
    assert.ok(labels.some((l) => /^Time Entries\s*2$/.test(l)), labels.join('|'))
    assert.ok(labels.some((l) => /^Entry Tags\s*1$/.test(l)), labels.join('|'))
    await app.screenshot('restore-wizard.png')
    // Not the settings.
    await app.script(`[...document.querySelectorAll('[data-step="2"] label')].find((l) => l.textContent.trim().startsWith('Settings')).querySelector('input').click()`)
    const settingsRows = JSON.parse(readFileSync(seeded(), 'utf8')).settings.length
    await clickButton(app, 'Import')
    // 2 clients, 2 projects, a task, 2 entries, a tag and its link to an entry.
    await hasToast(app, 'Imported 9 items')
    assert.ok(settingsRows > 0)
    await until('the wizard closed', async () => !(await app.script('return document.querySelector("[data-step]")')))
    const restored = app.runInvoke('export_data')
    const layout = restored.time_entries.find((e) => e.description === 'Layout')
    const website = restored.projects.find((p) => p.id === layout.project_id)
    assert.equal(website.name, 'Website')
    assert.equal(restored.clients.find((c) => c.id === website.client_id).name, 'Globex')
    assert.deepEqual(restored.entry_tags, [{ entry_id: layout.id, tag_id: restored.tags[0].id }])
  })

  test('with Projects and Tasks unticked the wizard shows which entry names a project the file does not hold, and stores nothing', async () => {
    app.runInvoke('clear_all_data')
    await clickButton(app, 'Restore from Backup')
    willAnswer(answers, seeded())
    await clickButton(app, 'Select JSON File')
    await el('[data-step="2"]')
    await app.script(`for (const name of ['Projects', 'Tasks']) {
      [...document.querySelectorAll('[data-step="2"] label')].find((l) => l.textContent.trim().startsWith(name)).querySelector('input').click()
    }`)
    await clickButton(app, 'Import')
    await hasToast(app, 'Import failed: Time entry 1 names project 1, which this backup does not hold')
    // Back at the choice, as it was.
    await until('the choices shown again', () =>
      app.script(`const boxes = [...document.querySelectorAll('[data-step="2"] label')]
        return boxes.length === 7 && boxes.filter((l) => !l.querySelector('input').checked).map((l) => l.querySelector('span').textContent).join() === 'Projects,Tasks'`),
    )
    await app.screenshot('restore-wizard-refused.png')
    const document = app.runInvoke('export_data')
    for (const table of ['clients', 'projects', 'tags', 'time_entries', 'entry_tags']) assert.deepEqual(document[table], [], table)
    await clickButton(app, 'Cancel')
  })

  test('the wizard counts what it stored and the rows left out for a missing name, with the rows that need them', async () => {
    const file = join(folder, 'nameless.json')
    writeFileSync(
      file,
      JSON.stringify({
        clients: [{ id: 1, name: 'Acme' }, { id: 2 }],
        projects: [{ id: 1, name: 'Site', client_id: 1 }, { id: 2, name: '' }],
        time_entries: [
          { id: 1, project_id: 1, start_time: '2025-03-07T09:00:00.000Z', duration: 600 },
          { id: 2, project_id: 2, start_time: '2025-03-07T10:00:00.000Z', duration: 600 },
        ],
      }),
    )
    app.runInvoke('clear_all_data')
    await clickButton(app, 'Restore from Backup')
    willAnswer(answers, file)
    await clickButton(app, 'Select JSON File')
    await el('[data-step="2"]')
    await clickButton(app, 'Import')
    await hasToast(app, 'Imported 3 items; 3 rows left out: a required value was missing')
    await until('the wizard closed', async () => !(await app.script('return document.querySelector("[data-step]")')))
    const document = app.runInvoke('export_data')
    assert.deepEqual([document.clients.length, document.projects.length, document.time_entries.length], [1, 1, 1])
  })

  test('the wizard says why it cannot read a chosen folder, an empty file or one that is not text, and stays at its first step', async () => {
    const empty = join(folder, 'empty.json')
    writeFileSync(empty, '')
    const nul = join(folder, 'nul.json')
    writeFileSync(nul, Buffer.concat([Buffer.from([0]), Buffer.from('{"clients": [1, 2]}\n')]))
    await clickButton(app, 'Restore from Backup')
    for (const [chosen, reason] of [
      [folder, `Cannot read ${folder}: not a regular file`],
      [empty, 'parse error at line 1, column 1: syntax error while parsing value - unexpected end of input'],
      [nul, 'This file is not text: line 1 holds a NUL byte'],
    ]) {
      willAnswer(answers, chosen)
      await clickButton(app, 'Select JSON File')
      await hasToast(app, reason)
    }
    assert.ok(await app.script('return document.querySelector(\'[data-step="1"]\') !== null'))
    await app.screenshot('restore-wizard-unread.png')
    await clickButton(app, 'Cancel')
  })

  test('a Toggl file with 25/12/2024 is read day first and imported; a header-only file imports 0 entries', async () => {
    const toggl = join(folder, 'toggl.csv')
    writeFileSync(
      toggl,
      [
        'User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,End time,Duration',
        'ann,a@x,,Toggl One,,"Review, then merge",Yes,25/12/2024,1:05 PM,25/12/2024,2:35 PM,01:30:00',
        'ann,a@x,,Toggl One,,Standup,Yes,03/01/2025,09:15,03/01/2025,09:30,0:15',
      ].join('\n'),
    )
    willAnswer(answers, toggl)
    await clickButton(app, 'Choose File')
    await until('the file shown', async () => (await app.script('return document.querySelector(\'[data-testid="import-file"]\')?.textContent')) === 'File: toggl.csv')
    await el('[data-testid="date-order"]')
    assert.match(await textOf(app, '[data-testid="date-order"]'), /^Date format detected: DD\/MM\/YYYY/)
    await app.screenshot('data-tab-import.png')
    const before = count(app, 'time_entries')
    await clickButton(app, 'Import')
    await until('the import done', async () => (await statusLine(app)) === 'Imported 2 entries!')
    const added = app.runInvoke('export_data').time_entries.slice(before)
    assert.deepEqual(
      added.map((e) => [e.description, e.start_time, e.duration]),
      [
        ['Review, then merge', '2024-12-25T13:05:00', 5400],
        ['Standup', '2025-01-03T09:15:00', 900],
      ],
    )
    assert.equal(app.runInvoke('get_projects').filter((p) => p.name === 'Toggl One').length, 1)

    const empty = join(folder, 'empty.csv')
    writeFileSync(empty, 'Project,Description,Start date,Start time,Duration\n')
    willAnswer(answers, empty)
    await clickButton(app, 'Choose File')
    await el('[data-testid="import-file"]')
    await clickButton(app, 'Import')
    await until('the empty import done', async () => (await statusLine(app)) === 'Imported 0 entries!')
    assert.equal(count(app, 'time_entries'), before + 2)
  })

  test('a binary file, a header of another layout and a file with a start that names no day are refused on the status line, and nothing is stored', async () => {
    const before = JSON.stringify(app.runInvoke('export_data'))
    const png = join(folder, 'picture.csv')
    writeFileSync(png, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48, 0x44, 0x52]))
    willAnswer(answers, png)
    await clickButton(app, 'Choose File')
    await until('the refusal shown', async () => (await statusLine(app)) === 'Error: This file is not text: line 1 holds bytes that are not UTF-8')
    assert.equal(await textOf(app, '[data-testid="import-file"]'), null)

    // Cells separated by semicolons: refused as soon as the file is chosen, never previewed as one wide column.
    const semicolons = join(folder, 'semicolons.csv')
    writeFileSync(semicolons, 'User;Email;Project;Description;Start date;Start time;Duration\nAnn;a@x;Web;x;2024-05-06;09:00;1:00\n')
    willAnswer(answers, semicolons)
    await clickButton(app, 'Choose File')
    await until('the header refused', async () => (await statusLine(app)) ===
      'Error: This is not a Toggl CSV file: its header holds "start date" in a cell with other names, not as a column of its own (its cells are not separated by commas)')
    assert.equal(await textOf(app, '[data-testid="import-file"]'), null)
    assert.equal(await app.script('return document.querySelector(\'table[aria-label="File preview"]\') === null'), true)

    const bad = join(folder, 'bad-row.csv')
    writeFileSync(bad, 'Project,Start date,Start time,Duration\nWeb,01/02/2024,09:00,1:00\nWeb,13/13/2024,10:00,1:00\n')
    willAnswer(answers, bad)
    await clickButton(app, 'Choose File')
    await until('the file shown', async () => (await textOf(app, '[data-testid="import-file"]')) === 'File: bad-row.csv')
    await clickButton(app, 'Import')
    await until('the refusal shown', async () => (await statusLine(app)) === 'Error: Line 3: The start time 2024-13-13T10:00:00 cannot be read as a time')
    assert.equal(await textOf(app, '[data-testid="import-file"]'), 'File: bad-row.csv')
    assert.equal(JSON.stringify(app.runInvoke('export_data')), before)
    await app.screenshot('data-tab-import-refused.png')
  })

  test('a file chosen after a refused one, and after an import, stands without the last status', async () => {
    const png = join(folder, 'picture.png')
    writeFileSync(png, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48, 0x44, 0x52]))
    const toggl = join(folder, 'after-refusal.csv')
    writeFileSync(
      toggl,
      'User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,End time,Duration\n' +
        'ann,a@x,,After Refusal,,Review,Yes,25/12/2024,09:00,25/12/2024,10:00,01:00:00\n',
    )
    willAnswer(answers, png)
    await clickButton(app, 'Choose File')
    await until('the refusal shown', async () => (await statusLine(app)) === 'Error: This file is not text: line 1 holds bytes that are not UTF-8')

    willAnswer(answers, toggl)
    await clickButton(app, 'Choose File')
    await until('the file shown', async () => (await textOf(app, '[data-testid="import-file"]')) === 'File: after-refusal.csv')
    assert.match(await textOf(app, '[data-testid="date-order"]'), /^Date format detected: DD\/MM\/YYYY/)
    assert.equal(await app.script('return document.querySelectorAll(\'table[aria-label="File preview"] tbody tr\').length'), 1)
    assert.equal(await statusLine(app), null)
    await app.screenshot('data-tab-import-after-refusal.png')

    const before = count(app, 'time_entries')
    await clickButton(app, 'Import')
    await until('the import done', async () => (await statusLine(app)) === 'Imported 1 entries!')
    assert.equal(count(app, 'time_entries'), before + 1)
    willAnswer(answers, toggl)
    await clickButton(app, 'Choose File')
    await until('the file shown', async () => (await textOf(app, '[data-testid="import-file"]')) === 'File: after-refusal.csv')
    assert.equal(await statusLine(app), null)
    assert.equal(count(app, 'time_entries'), before + 1)
  })

  test('the format "Hourwick JSON" restores the chosen document whole and says "Import complete!"', async () => {
    await (await el('[aria-labelledby="import-format-label"]')).click()
    await (await el('[role="listbox"] [role="option"]', 'Hourwick JSON')).click()
    await until('the list closed', async () => !(await app.script('return document.querySelector(\'[role="listbox"]\')')))
    const clients = count(app, 'clients')
    const entries = count(app, 'time_entries')
    const tagged = count(app, 'entry_tags')
    willAnswer(answers, seeded())
    await clickButton(app, 'Choose File')
    await until('the file shown', async () => (await textOf(app, '[data-testid="import-file"]')) === 'File: seeded.json')
    assert.equal(await app.script('return document.querySelector(\'[aria-label="File preview"]\')'), null)
    await clickButton(app, 'Import')
    await until('the restore done', async () => (await statusLine(app)) === 'Import complete!')
    assert.equal(count(app, 'clients'), clients + 2)
    assert.equal(count(app, 'time_entries'), entries + 2)
    assert.equal(count(app, 'entry_tags'), tagged + 1)
    assert.equal(await textOf(app, '[data-testid="import-file"]'), null)
  })

  test('a file the panel cannot read shows "Error: " and why on the status line, in a CSV format and in "Hourwick JSON"', async () => {
    const before = JSON.stringify(app.runInvoke('export_data'))
    const notAFile = (name) => {
      const path = join(folder, name)
      mkdirSync(path, { recursive: true })
      return path
    }
    const csv = notAFile('folder.csv')
    willAnswer(answers, csv)
    await clickButton(app, 'Choose File')
    await until('the failure shown', async () => (await statusLine(app)) === `Error: Cannot read ${csv}: not a regular file`)
    assert.equal(await textOf(app, '[data-testid="import-file"]'), null)

    await (await el('[aria-labelledby="import-format-label"]')).click()
    await (await el('[role="listbox"] [role="option"]', 'Hourwick JSON')).click()
    await until('the list closed', async () => !(await app.script('return document.querySelector(\'[role="listbox"]\')')))
    const json = notAFile('folder.json')
    willAnswer(answers, json)
    await clickButton(app, 'Choose File')
    await until('the file shown', async () => (await textOf(app, '[data-testid="import-file"]')) === 'File: folder.json')
    await clickButton(app, 'Import')
    await until('the failure shown', async () => (await statusLine(app)) === `Error: Cannot read ${json}: not a regular file`)
    assert.equal(JSON.stringify(app.runInvoke('export_data')), before)
  })

  test('a file holding a list is refused as no backup by the wizard and by "Hourwick JSON", and nothing changes', async () => {
    const list = join(folder, 'list.json')
    writeFileSync(list, '[1, 2, 3]\n')
    const refusal = 'This file is not a backup: it holds a list, not an object of tables'
    const before = JSON.stringify(app.runInvoke('export_data'))
    await clickButton(app, 'Restore from Backup')
    willAnswer(answers, list)
    await clickButton(app, 'Select JSON File')
    await hasToast(app, refusal)
    await el('[data-step="1"]')
    await clickButton(app, 'Cancel')
    await until('the wizard closed', async () => !(await app.script('return document.querySelector("[data-step]")')))

    await (await el('[aria-labelledby="import-format-label"]')).click()
    await (await el('[role="listbox"] [role="option"]', 'Hourwick JSON')).click()
    await until('the list closed', async () => !(await app.script('return document.querySelector(\'[role="listbox"]\')')))
    willAnswer(answers, list)
    await clickButton(app, 'Choose File')
    await until('the file shown', async () => (await textOf(app, '[data-testid="import-file"]')) === 'File: list.json')
    await clickButton(app, 'Import')
    await until('the refusal shown', async () => (await statusLine(app)) === `Error: ${refusal}`)
    assert.equal(JSON.stringify(app.runInvoke('export_data')), before)
  })
})

// ---- The backup jobs ----

const backupName = (day) => `hourwick-backup-${day}.json`
const backupsIn = (dir) => readdirSync(dir).filter((n) => n.startsWith('hourwick-backup-')).sort()

function backupSettings(dir, { frequency = 'weekly', last = null, retention = null } = {}) {
  const rows = [
    ['auto_backup', 'true'],
    ['backup_path', dir],
    ['auto_backup_frequency', frequency],
  ]
  if (last) rows.push(['auto_backup_last', last])
  if (retention) rows.push(['auto_backup_retention', retention])
  return rows.map(([k, v]) => `INSERT OR REPLACE INTO settings (key, value) VALUES ('${k}', '${v.replaceAll("'", "''")}')`)
}

describe('the backup jobs against the real commands', { timeout: 240000 }, () => {
  let folder

  before(() => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-backups-'))
  })
  after(() => rmSync(folder, { recursive: true, force: true }))

  const start = (sql, answers = null) =>
    startApp({ env: { TZ: BACKUP_TZ, ...(answers ? { HOURWICK_AUTOMATION_DIALOGS: answers } : {}) }, sql })

  test('weekly and six days since the last: nothing at start; a close from the desktop writes the day\'s backup before the end', async () => {
    const dir = join(folder, 'six')
    mkdirSync(dir)
    const last = dayIn(BACKUP_TZ, -6)
    const app = await start(backupSettings(dir, { last }))
    try {
      await startupDone(app)
      assert.deepEqual(backupsIn(dir), [])
      assert.equal(stored(app, 'auto_backup_last'), last)
      app.closeWindow('Hourwick')
      await app.waitForExit()
      assert.deepEqual(backupsIn(dir), [backupName(dayIn(BACKUP_TZ))])
      assert.equal(JSON.parse(readFileSync(join(dir, backupName(dayIn(BACKUP_TZ))), 'utf8')).settings.length > 0, true)
    } finally {
      await app.stop()
    }
  })

  test('seven days: one backup, the local today stored, eight older files pruned to seven; the title bar\'s Close writes the day\'s backup', async () => {
    const dir = join(folder, 'seven')
    mkdirSync(dir)
    // Eight older backups, a day apart in name and time.
    const now = Date.now() / 1000
    for (let i = 1; i <= 8; i++) {
      const path = join(dir, backupName(dayIn(BACKUP_TZ, -7 - i)))
      writeFileSync(path, '{}')
      utimesSync(path, now - (7 + i) * 86400, now - (7 + i) * 86400)
    }
    writeFileSync(join(dir, 'notes.json'), '{}')
    const app = await start(backupSettings(dir, { last: dayIn(BACKUP_TZ, -7), retention: '7' }))
    try {
      await hasToast(app, 'Auto-backup completed')
      const today = backupName(dayIn(BACKUP_TZ))
      const left = backupsIn(dir)
      assert.equal(left.length, 7, left.join(' '))
      assert.ok(left.includes(today))
      // The oldest two went.
      assert.ok(!left.includes(backupName(dayIn(BACKUP_TZ, -15))) && !left.includes(backupName(dayIn(BACKUP_TZ, -14))))
      assert.ok(existsSync(join(dir, 'notes.json')))
      assert.equal(stored(app, 'auto_backup_last'), dayIn(BACKUP_TZ))

      rmSync(join(dir, today))
      // The program may end before the click is answered.
      await app.driver.findElement({ css: 'header button[aria-label="Close"]' }).click().catch(() => {})
      await app.waitForExit()
      assert.ok(existsSync(join(dir, today)))
    } finally {
      await app.stop()
    }
  })

  test('a backup folder that has gone: "Scheduled backup failed" at start, and on close the failure dialog, then the end', async () => {
    const dir = join(folder, 'gone')
    const answers = join(folder, 'gone-answers')
    writeFileSync(answers, '')
    const app = await start(backupSettings(dir, { frequency: 'daily' }), answers)
    try {
      await hasToast(app, 'Scheduled backup failed')
      assert.equal(stored(app, 'auto_backup_last'), undefined)
      await startupDone(app)
      // The failure's message dialog takes this answer.
      willAnswer(answers, true)
      app.closeWindow('Hourwick')
      await app.waitForExit()
      assert.equal(readFileSync(answers, 'utf8'), '')
      assert.equal(existsSync(dir), false)
    } finally {
      await app.stop()
    }
  })
})
