// Measures the Data tab of the real program with a large database: the export
// from "Export" to its success toast (the file written), the restore wizard's
// "Import" of that file into an emptied database to its toast, and a Toggl CSV
// of as many lines from "Import" to the status line.
//
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" node bench/data_bench.mjs [entries]
//
// Each figure is the time the page takes, polled every 10 ms from outside.
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

import { startApp, until } from '../tests/e2e/harness.mjs'
import { clickButton, toasts } from '../tests/e2e/timerPage.mjs'

const entries = Number(process.argv[2] ?? 100000)
const folder = mkdtempSync(join(tmpdir(), 'hourwick-data-bench-'))
const answers = join(folder, 'answers')
writeFileSync(answers, '')
const willAnswer = (answer) => writeFileSync(answers, `${JSON.stringify(answer)}\n`)

const seed = [
  `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
   INSERT INTO projects (name, color) SELECT 'Project ' || i, '#3B82F6' FROM n`,
  `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${entries - 1})
   INSERT INTO time_entries (project_id, description, start_time, end_time, duration, billable)
   SELECT i % 50 + 1, 'Work item ' || i || ' for the client',
          strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735732800 - i * 600, 'unixepoch'),
          strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735732800 - i * 600 + 1500, 'unixepoch'), 1500, 1
   FROM n`,
]

// Milliseconds from `action` until `check` holds.
async function timed(what, action, check) {
  const started = performance.now()
  await action()
  await until(what, check, 600000, 10)
  return performance.now() - started
}

const hasToast = (app, text) => async () => (await toasts(app)).some((t) => t.startsWith(text))
const dismissToasts = (app) =>
  app.script(`const s = document.getElementById("app").__vue_app__.config.globalProperties.$pinia._s.get("toast");
    s?.toasts.forEach((t) => s.removeToast(t.id))`)

const app = await startApp({ sql: seed, env: { HOURWICK_AUTOMATION_DIALOGS: answers } })
try {
  await app.script('location.hash = "#/settings"')
  await clickButton(app, 'Data')
  await until('the Data tab', () => app.script('return document.getElementById("settings-panel")?.dataset.tab === "data"'))

  const file = join(folder, 'export.json')
  willAnswer(file)
  const exportMs = await timed('the export', () => clickButton(app, 'Export'), hasToast(app, 'Data exported successfully'))
  const size = statSync(file).size
  await dismissToasts(app)

  await app.invoke('clear_all_data')
  await clickButton(app, 'Restore from Backup')
  willAnswer(file)
  await clickButton(app, 'Select JSON File')
  await until('the second step', () => app.script('return Boolean(document.querySelector(\'[data-step="2"]\'))'), 120000)
  const restoreMs = await timed('the restore', () => clickButton(app, 'Import'), hasToast(app, 'Imported '))
  const restored = JSON.parse(readFileSync(file, 'utf8')).time_entries.length

  const csv = join(folder, 'toggl.csv')
  const lines = ['User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,End time,Duration']
  for (let i = 0; i < entries; i++) {
    lines.push(`ann,a@x,,Project ${i % 50},,"Item ${i}, reviewed",Yes,${(i % 28) + 1}/12/2024,9:${String(i % 60).padStart(2, '0')} AM,,,01:30:00`)
  }
  writeFileSync(csv, lines.join('\n'))
  willAnswer(csv)
  await clickButton(app, 'Choose File')
  await until('the file loaded', () => app.script('return Boolean(document.querySelector(\'[data-testid="import-file"]\'))'), 120000)
  const status = () => app.script('return document.querySelector(\'[data-testid="import-status"]\')?.textContent.trim()')
  const importMs = await timed('the CSV import', () => clickButton(app, 'Import'), async () => /^Imported \d+ entries!$|^Error/.test((await status()) ?? ''))

  console.log(`entries: ${entries}`)
  console.log(`export, click to toast: ${exportMs.toFixed(0)} ms (file ${(size / 1048576).toFixed(1)} MiB)`)
  console.log(`wizard restore of ${restored} entries, Import to toast: ${restoreMs.toFixed(0)} ms`)
  console.log(`Toggl CSV of ${entries} lines, Import to status line: ${importMs.toFixed(0)} ms (${await status()})`)
} finally {
  await app.stop()
  rmSync(folder, { recursive: true, force: true })
}
