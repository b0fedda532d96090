// The long actions of the real program over a large database, each beside the
// command it calls, timed through the dispatcher alone (build/command_clock) on
// a copy of the same data in the same run:
// - the Invoices screen's hours import of one project over the year before
//   today: choosing the project in its opened list to its preview line, and
//   "Import" to the line;
// - the Invoices screen opened with a weekly recurring invoice 1 and 400
//   weeks behind (as many invoices made) to the frame after its toast, beside
//   check_recurring_invoices on a copy, with the longest gap between two
//   animation frames (the window drew nothing that long);
// - the Data tab's "Export" to its success toast (the file written);
// - the restore wizard's "Import" of that file into the emptied database to
//   its toast;
// - the Data tab's import of the same file in the format "Hourwick JSON" into
//   the emptied database: "Import" to the status line;
// - a Toggl CSV of as many lines: "Import" to the status line, with the peak
//   memory from "Choose File" on;
// - a file of random bytes (DATA_BENCH_RANDOM_MIB, default 200) chosen as
//   "Toggl CSV": "Choose File" (and "Import", where the file is taken) to
//   the status line, with the peak memory.
// Each action runs `runs` times (default 5); medians, with the ratio to the
// anchor's median. Meanwhile a watchdog in the page calls a command that does
// nothing every 10 ms and records each gap above 50 ms between two answers: the
// window stood still (its page busy, or the native side) that long. The
// longest such stall of each action is shown beside the anchor's time. The
// two restores also show the peak resident memory (VmHWM, reset before each
// run) of the page's web process and of the program's own process.
//
//   cmake --build build --target command_clock hourwick hourwick-invoke
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" node bench/data_bench.mjs [runs] [entries]
// HOURWICK_BINARY measures another build of the program, HOURWICK_COMMAND_CLOCK
// times the commands of another build (its command_clock). DATA_BENCH_ACTIONS
// names the actions to time (hours,recurring,export,restore,json,csv,random,files; all
// by default; the restores need the export's file, so they time the export too).
// The action "files" chooses each of DATA_BENCH_FILES (commas1,stamps,plain,
// toggl,commas100 by default) as "Toggl CSV" and imports it: one line of "a,"
// of 1 MiB or 100 MiB, a million Toggl rows whose dates are distinct stamps
// only the page's reader reads, the same rows with plain dates, and the
// million rows of the action "csv"; each step is stopped where the page or
// the program passes DATA_BENCH_CAP_MIB (default 5632) or DATA_BENCH_CAP_S
// seconds (default 300).
import { execFileSync } from 'node:child_process'
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { join } from 'node:path'

import { repoRoot, startApp, until } from '../tests/e2e/harness.mjs'
import { dismissToasts, median, settle, timedInPage as timed, toastShown } from './pageTiming.mjs'
import { memoryMiB, peaks, processes, resetPeaks } from './processMemory.mjs'
import { clickButton } from '../tests/e2e/timerPage.mjs'
import { pageOf } from '../tests/e2e/entriesPage.mjs'
import { randomFillSync } from 'node:crypto'

const runs = Number(process.argv[2] ?? 5)
const actions = (process.env.DATA_BENCH_ACTIONS ?? 'hours,recurring,export,restore,json,csv,random,files').split(',')
const wanted = (action) =>
  actions.includes(action) || (action === 'export' && (actions.includes('restore') || actions.includes('json')))
const entries = Number(process.argv[3] ?? 100000)
const folder = mkdtempSync(join(tmpdir(), 'hourwick-data-bench-'))
const answers = join(folder, 'answers')
writeFileSync(answers, '')
const willAnswer = (answer) => writeFileSync(answers, `${JSON.stringify(answer)}\n`)

// Today's local noon; the entries go back from there over the year before it.
const now = new Date()
const noon = Math.floor(new Date(now.getFullYear(), now.getMonth(), now.getDate(), 12).getTime() / 1000)
const step = Math.floor((365 * 86400) / entries)
const pad = (n) => String(n).padStart(2, '0')
const day = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
const yearAgo = new Date(now.getFullYear() - 1, now.getMonth(), now.getDate() + 1)
const range = { startDate: day(yearAgo), endDate: day(now) }

const seed = [
  `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
   INSERT INTO projects (name, color, hourly_rate) SELECT 'Project ' || i, '#3B82F6', 80 FROM n`,
  `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${entries - 1})
   INSERT INTO time_entries (project_id, description, start_time, end_time, duration, billable)
   SELECT i % 50 + 1, 'Work item ' || i || ' for the client',
          strftime('%Y-%m-%dT%H:%M:%S.000Z', ${noon} - i * ${step}, 'unixepoch'),
          strftime('%Y-%m-%dT%H:%M:%S.000Z', ${noon} - i * ${step} + 1500, 'unixepoch'), 1500, i % 5 <> 0
   FROM n`,
]


// ---- The anchor: one command on a copy of the program's database ----

let copies = 0
// A copy of the program's database as it stands now, in a data folder of its own.
function snapshot(app) {
  const dir = join(folder, `copy-${copies++}`)
  mkdirSync(join(dir, 'data'), { recursive: true })
  execFileSync('sqlite3', ['-cmd', '.timeout 10000', join(app.dir, 'data', 'timetracker.db'), `.backup '${join(dir, 'data', 'timetracker.db')}'`])
  return dir
}

// The command's own milliseconds on a fresh copy of the data folder `dir`.
function commandMs(dir, name, argsFile = null) {
  const copy = `${dir}-run`
  rmSync(copy, { recursive: true, force: true })
  cpSync(dir, copy, { recursive: true })
  const clock = process.env.HOURWICK_COMMAND_CLOCK ?? join(repoRoot, 'build', 'command_clock')
  const out = execFileSync(clock, [join(copy, 'data'), name, ...(argsFile ? [argsFile] : [])], { encoding: 'utf8', maxBuffer: 1 << 20 })
  rmSync(copy, { recursive: true, force: true })
  return JSON.parse(out).ms
}

function argsFile(name, args) {
  const path = join(folder, `${name}.json`)
  writeFileSync(path, typeof args === 'string' ? args : JSON.stringify(args))
  return path
}

// ---- The page: an action timed with the watchdog running ----

// A timed action with the watchdog of the program's own thread (pageTiming.mjs).
const timedInPage = (app, start, check) => timed(app, start, check, { stalls: true })

const click = (text) => `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(text)} && b.offsetParent).click()`

const reportPeaks = (what, runs) => {
  const of = (name) => {
    const peak = median(runs.map((r) => r[name].peak))
    return `${name} ${peak.toFixed(0)} MiB (+${(peak - median(runs.map((r) => r[name].before))).toFixed(0)} over its size before)`
  }
  console.log(`${what}: peak memory (medians), ${of('page')}, ${of('program')}`)
}

const results = []
function report(what, page, anchor, anchorName) {
  const stalls = page.map((p) => Math.max(0, ...p.stalls))
  const row = {
    what,
    page: median(page.map((p) => p.ms)),
    anchor: median(anchor),
    anchorName,
    stall: median(stalls),
    worstStall: Math.max(...stalls),
  }
  results.push(row)
  console.log(
    `${what}: ${row.page.toFixed(0)} ms = ${(row.page / row.anchor).toFixed(2)}x ${anchorName} (${row.anchor.toFixed(0)} ms); ` +
      `longest stall ${row.stall.toFixed(0)} ms (worst ${row.worstStall} ms) = command + ${(row.stall - row.anchor).toFixed(0)} ms`,
  )
}

console.log(`load before: ${loadavg().map((l) => l.toFixed(1)).join(' ')}; ${entries} entries, ${runs} runs`)
const app = await startApp({ sql: seed, env: { HOURWICK_AUTOMATION_DIALOGS: answers } })
try {
  await app.driver.manage().setTimeouts({ script: 600000 })
  const page = pageOf(app)

  // ---- Hours import ----
  const anchorDir = snapshot(app)
  if (wanted('hours')) {
    await page.go('#/invoices')
    await page.click('[role="tab"]', 'Create')
    await page.select('button[aria-labelledby="import-project-label"]', 'Project 2')
    await until('the From picker open', async () => {
      if (await app.script('return !!document.querySelector(\'[aria-label="Date picker"]\')')) return true
      await app.script('document.querySelector(\'[aria-labelledby="import-from-label"] button\')?.click()')
      return false
    }, 60000, 500)
    for (let i = 0; i < 12; i++) await page.click('button[aria-label="Previous month"]')
    const label = yearAgo.toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric', year: 'numeric' })
    await page.click(`[aria-label="Calendar days"] button[aria-label="${label}"]`)
    await until('the picker closed', async () => !(await app.script('return !!document.querySelector(\'[aria-label="Date picker"]\')')))
    await page.el('[data-testid="hours-preview"]')
    // Each run starts from no project chosen, as after an Import.
    await page.select('button[aria-labelledby="import-project-label"]', 'Import from project...')
    await until('no preview', async () => !(await app.script('return !!document.querySelector(\'[data-testid="hours-preview"]\')')))
    const rangeArgs = argsFile('range', range)
    const billableArgs = argsFile('billable', { ...range, projectId: 2 })
    const previews = []
    const imports = []
    const lines = 'document.querySelectorAll(\'[data-testid="invoice-line"]\').length'
    for (let i = 0; i < runs; i++) {
      await settle()
      // The list of projects is opened first: the time runs from the choice
      // (the click on the option) to the frame that paints the preview.
      await app.script('document.querySelector(\'button[aria-labelledby="import-project-label"]\').click()')
      const option = `[...document.querySelectorAll('[role="listbox"] [role="option"]')].find((o) => o.textContent.trim() === 'Project 2')`
      await until('the project list open', () => app.script(`return !!${option}`))
      await settle()
      const choose = `${option}.click()`
      previews.push(await timedInPage(app, choose, '!!document.querySelector(\'[data-testid="hours-preview"]\')'))
      await settle()
      const before = await app.script(`return ${lines}`)
      imports.push(await timedInPage(app, click('Import'), `${lines} > ${before}`))
    }
    const entriesOfYear = []
    const billable = []
    for (let i = 0; i < runs; i++) {
      entriesOfYear.push(commandMs(anchorDir, 'get_time_entries', rangeArgs))
      billable.push(commandMs(anchorDir, 'get_billable_time', billableArgs))
    }
    console.log(`hours of Project 2 from ${range.startDate} to ${range.endDate}: ${await app.script('return document.querySelector(\'input[aria-label="Description of line 1"]\').value')}`)
    console.log(`  get_time_entries of the year (every project's entries): ${median(entriesOfYear).toFixed(0)} ms`)
    report('hours import, project chosen to preview', previews, billable, 'get_billable_time')
    report('hours import, Import to the line', imports, billable, 'get_billable_time')
    report('  the same', imports, entriesOfYear, 'get_time_entries of the year')
  }

  // ---- Recurring invoices behind ----
  if (wanted('recurring')) {
    const database = join(app.dir, 'data', 'timetracker.db')
    const sqlite = (sql) => execFileSync('sqlite3', ['-cmd', '.timeout 10000', database, sql])
    sqlite("INSERT INTO clients (name) VALUES ('Recurring client')")
    const lines = JSON.stringify([
      { description: 'Support', quantity: 4, unit_price: 87.5 },
      { description: 'Hosting', quantity: 1, unit_price: 25 },
      { description: 'Reviews', quantity: 1.5, unit_price: 95 },
    ]).replaceAll("'", "''")
    for (const periods of [1, 400]) {
      // Due today and each week before it: `periods` invoices.
      const behind = `DELETE FROM invoice_items; DELETE FROM invoices; DELETE FROM recurring_invoices;
        INSERT INTO recurring_invoices (client_id, line_items_json, tax_rate, discount, notes, recurrence_rule, next_due_date, due_day)
        SELECT max(id), '${lines}', 19, 10, 'Weekly retainer', 'weekly', date('now', 'localtime', '-${7 * (periods - 1)} days'), NULL FROM clients`
      const opened = []
      const checked = []
      for (let i = 0; i < runs; i++) {
        await page.go('#/clients')
        await dismissToasts(app)
        sqlite(behind)
        const copy = snapshot(app)
        await settle()
        opened.push(await timedInPage(app, 'location.hash = "#/invoices"', toastShown(`${periods} recurring invoice(s) created`)))
        checked.push(commandMs(copy, 'check_recurring_invoices', argsFile('today', { today: day(new Date()) })))
        rmSync(copy, { recursive: true, force: true })
      }
      report(`Invoices opened ${periods} week(s) behind, to its toast`, opened, checked, 'check_recurring_invoices')
      console.log(`  longest frame gap: median ${median(opened.map((o) => o.frameGap))} ms (worst ${Math.max(...opened.map((o) => o.frameGap))} ms)`)
    }
    sqlite('DELETE FROM invoice_items; DELETE FROM invoices; DELETE FROM recurring_invoices')
    await page.go('#/clients')
  }

  // The Data tab opened afresh: its import panel holds no file and no status line.
  const openDataTab = async () => {
    await page.go('#/entries')
    await page.go('#/settings')
    await clickButton(app, 'Data')
    await until('the Data tab', () => app.script('return document.getElementById("settings-panel")?.dataset.tab === "data"'))
  }

  // ---- Export ----
  if (wanted('export')) {
    await openDataTab()
    const exports = []
    const exported = []
    const written = []
    const file = join(folder, 'export.json')
    const fileArgs = argsFile('export-file', { path: join(folder, 'anchor-export.json') })
    for (let i = 0; i < runs; i++) {
      await dismissToasts(app)
      await settle()
      willAnswer(file)
      exports.push(await timedInPage(app, click('Export'), toastShown('Data exported successfully')))
      exported.push(commandMs(anchorDir, 'export_data'))
      written.push(commandMs(anchorDir, 'export_data_file', fileArgs))
    }
    console.log(`export file ${(statSync(file).size / 1048576).toFixed(1)} MiB; export_data_file ${median(written).toFixed(0)} ms`)
    report('export, click to toast', exports, exported, 'export_data')

    // ---- Restore ----
    const kinds = []
    const documentArgs = argsFile('restore', '{}')
    if (wanted('restore') || wanted('json')) {
      // The document's text beside the command: read here, where the program
      // never holds it whole.
      const backup = JSON.parse(readFileSync(file, 'utf8'))
      writeFileSync(documentArgs, `{"data":${JSON.stringify(backup)}}`)
      kinds.push(...Object.entries(backup).filter(([, rows]) => Array.isArray(rows) && rows.length).map(([key]) => key))
    }
    // The wizard's own command with every kind ticked, where this build's
    // command_clock may read the file.
    const restoreFileArgs = argsFile('restore-file', { path: file, keys: kinds })
    if (wanted('restore')) {
      const fromFile = []
      const restores = []
      const restored = []
      const choices = []
      const memory = []
      for (let i = 0; i < runs; i++) {
        await dismissToasts(app)
        await app.invoke('clear_all_data')
        const cleared = snapshot(app)
        await clickButton(app, 'Restore from Backup')
        willAnswer(file)
        await settle()
        const sizes = resetPeaks(app)
        choices.push(await timedInPage(app, click('Select JSON File'), '!!document.querySelector(\'[data-step="2"]\')'))
        await settle()
        restores.push(await timedInPage(app, click('Import'), toastShown('Imported ')))
        memory.push(peaks(app, sizes))
        restored.push(commandMs(cleared, 'import_json_data', documentArgs))
        try {
          fromFile.push(commandMs(cleared, 'restore_backup_file', restoreFileArgs))
        } catch {
          // A command_clock that may not read the file.
        }
        rmSync(cleared, { recursive: true, force: true })
      }
      if (fromFile.length) console.log(`restore_backup_file of the file: median ${median(fromFile).toFixed(0)} ms`)
      console.log(`wizard, Select JSON File to its second step: median ${median(choices.map((c) => c.ms)).toFixed(0)} ms, longest stall ${median(choices.map((c) => Math.max(0, ...c.stalls))).toFixed(0)} ms`)
      report('restore, Import to toast', restores, restored, 'import_json_data')
      reportPeaks('restore wizard, Select JSON File to its toast', memory)
    }

    // ---- The Data tab's "Hourwick JSON" import of the same file ----
    if (wanted('json')) {
      await until('the format "Hourwick JSON" chosen', async () => {
        if (await app.script('return document.querySelector(\'[aria-labelledby="import-format-label"]\').textContent.includes("Hourwick JSON")')) return true
        await app.script(`const option = [...document.querySelectorAll('[role="listbox"] [role="option"]')].find((o) => o.textContent.trim() === 'Hourwick JSON')
          if (option) option.click(); else document.querySelector('[aria-labelledby="import-format-label"]').click()`)
        return false
      }, 60000, 300)
      const status = 'document.querySelector(\'[data-testid="import-status"]\')?.textContent.trim() ?? ""'
      const imports = []
      const restored = []
      const memory = []
      for (let i = 0; i < runs; i++) {
        await dismissToasts(app)
        await app.invoke('clear_all_data')
        const cleared = snapshot(app)
        willAnswer(file)
        await settle()
        const sizes = resetPeaks(app)
        await timedInPage(app, click('Choose File'), '!!document.querySelector(\'[data-testid="import-file"]\')')
        await settle()
        imports.push(await timedInPage(app, click('Import'), `/^Import complete!$|^Error/.test(${status})`))
        memory.push(peaks(app, sizes))
        console.log(`  status: ${await app.script(`return ${status}`)}`)
        restored.push(commandMs(cleared, 'restore_backup_file', restoreFileArgs))
        rmSync(cleared, { recursive: true, force: true })
      }
      report('Data tab "Hourwick JSON", Import to status line', imports, restored, 'restore_backup_file')
      reportPeaks('Data tab "Hourwick JSON", Choose File to its status line', memory)
    }
  }

  // ---- Toggl CSV ----
  if (wanted('csv')) {
    const csv = join(folder, 'toggl.csv')
    const csvLines = ['User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,End time,Duration']
    for (let i = 0; i < entries; i++) {
      csvLines.push(`ann,a@x,,Project ${i % 50},,"Item ${i}, reviewed",Yes,${(i % 28) + 1}/12/2024,9:${String(i % 60).padStart(2, '0')} AM,,,01:30:00`)
    }
    writeFileSync(csv, csvLines.join('\n'))
    const importArgs = argsFile('import', { path: csv, format: 'toggl', dateOrder: 'DD/MM/YYYY', today: day(now), now: now.toISOString(), dates: {} })
    const status = 'document.querySelector(\'[data-testid="import-status"]\')?.textContent.trim() ?? ""'
    // The file's first rows on the screen: the file is read as far as the panel reads it.
    const previewShown = '!!document.querySelector(\'[aria-label="File preview"]\')'
    const csvImports = []
    const imported = []
    const loads = []
    const memory = []
    for (let i = 0; i < runs; i++) {
      await app.invoke('clear_all_data')
      await openDataTab()
      const cleared = snapshot(app)
      willAnswer(csv)
      await settle()
      const sizes = resetPeaks(app)
      loads.push(await timedInPage(app, click('Choose File'), previewShown))
      await settle()
      csvImports.push(await timedInPage(app, click('Import'), `/^Imported \\d+ entries!$|^Error/.test(${status})`))
      memory.push(peaks(app, sizes))
      try {
        imported.push(commandMs(cleared, 'import_csv_file', importArgs))
      } catch {
        // A command_clock that has no such command.
      }
      rmSync(cleared, { recursive: true, force: true })
    }
    console.log(`Toggl CSV, Choose File to the preview shown: median ${median(loads.map((c) => c.ms)).toFixed(0)} ms, longest stall ${median(loads.map((c) => Math.max(0, ...c.stalls))).toFixed(0)} ms; status: ${await app.script(`return ${status}`)}`)
    report(`Toggl CSV of ${entries} lines, Import to status line`, csvImports, imported.length ? imported : [NaN], 'import_csv_file')
    reportPeaks(`Toggl CSV of ${entries} lines, Choose File to its status line`, memory)
  }

  // ---- Random bytes chosen as a Toggl CSV ----
  if (wanted('random')) {
    const file = join(folder, 'random.csv')
    const mib = Number(process.env.DATA_BENCH_RANDOM_MIB ?? 200)
    const chunk = Buffer.alloc(1 << 20)
    writeFileSync(file, '')
    for (let i = 0; i < mib; i++) {
      randomFillSync(chunk)
      writeFileSync(file, chunk, { flag: 'a' })
    }
    const status = 'document.querySelector(\'[data-testid="import-status"]\')?.textContent.trim() ?? ""'
    const importShown = `[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Import' && b.offsetParent)`
    const previewShown = '!!document.querySelector(\'[aria-label="File preview"]\')'
    const times = []
    const memory = []
    for (let i = 0; i < runs; i++) {
      await app.invoke('clear_all_data')
      await openDataTab()
      willAnswer(file)
      await settle()
      const sizes = resetPeaks(app)
      const chosen = await timedInPage(app, click('Choose File'), `${previewShown} || /^Error/.test(${status})`)
      let ms = chosen.ms
      // A file the panel took is imported, as the user would go on to do.
      if (await app.script(`return ${importShown}`)) {
        ms += (await timedInPage(app, click('Import'), `/^Imported \\d+ entries!$|^Error/.test(${status})`)).ms
      }
      memory.push(peaks(app, sizes))
      times.push(ms)
      console.log(`  status: ${(await app.script(`return ${status}`)).slice(0, 120)}`)
    }
    console.log(`${mib} MiB of random bytes as "Toggl CSV", Choose File to the status line: median ${median(times).toFixed(0)} ms`)
    reportPeaks(`${mib} MiB of random bytes as "Toggl CSV"`, memory)
  }

  // ---- Files of every shape chosen as "Toggl CSV": Choose File, then Import ----
  if (wanted('files')) {
    const header = 'User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,End time,Duration'
    const rows = (date) => {
      const lines = [header]
      for (let i = 0; i < 1000000; i++) lines.push(`ann,a@x,,Project ${i % 50},,"Item ${i}, reviewed",Yes,${date(i)},9:00 AM,,,01:30:00`)
      return `${lines.join('\n')}\n`
    }
    const start = Date.UTC(2024, 0, 1)
    const stamp = (i) => new Date(start + i * 1000).toISOString().slice(0, 19).replace('T', ' ')
    const shapes = {
      commas1: () => 'a,'.repeat(1 << 19),
      commas100: () => 'a,'.repeat(50 << 20),
      stamps: () => rows(stamp),
      plain: () => rows((i) => stamp(i).slice(0, 10)),
      toggl: () => rows((i) => `${(i % 28) + 1}/12/2024`).replace(/9:00 AM/g, '9:30 AM'),
    }
    const capMiB = Number(process.env.DATA_BENCH_CAP_MIB ?? 5632)
    const capMs = Number(process.env.DATA_BENCH_CAP_S ?? 300) * 1000
    const status = 'document.querySelector(\'[data-testid="import-status"]\')?.textContent.trim() ?? ""'
    const previewShown = '!!document.querySelector(\'[aria-label="File preview"]\')'
    const importShown = `[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Import' && b.offsetParent)`
    // One step timed, its peaks beside it; a step past the caps is stopped
    // (its page process ended) and answered as such.
    const step = async (start, check) => {
      const sizes = resetPeaks(app)
      const t0 = Date.now()
      let over = null
      let most = 0
      const watch = setInterval(() => {
        const { page: pagePid, program } = processes(app)
        const rss = (pid) => {
          try {
            return memoryMiB(pid, 'VmRSS')
          } catch {
            return NaN  // the process has ended
          }
        }
        const used = Math.max(rss(pagePid), rss(program))
        const at = `after ${((Date.now() - t0) / 1000).toFixed(0)} s`
        if (over) return
        if (Number.isNaN(used)) {
          over = `the page's process ended ${at}`
        } else if (used > capMiB || Date.now() - t0 > capMs) {
          over = `> ${(used / 1024).toFixed(1)} GiB ${at}, stopped`
          process.kill(pagePid, 'SIGKILL')
        } else {
          most = Math.max(most, used)
        }
      }, 200)
      try {
        const timed = await timedInPage(app, start, check)
        return { ms: timed.ms, memory: peaks(app, sizes) }
      } catch (error) {
        if (!over) throw error
        return { over: `${over} (${(most / 1024).toFixed(1)} GiB before)` }
      } finally {
        clearInterval(watch)
      }
    }
    const line = (what, r) => r.over ? `${what}: ${r.over}` :
      `${what}: ${r.ms.toFixed(0)} ms, page +${(r.memory.page.peak - r.memory.page.before).toFixed(0)} MiB, ` +
      `program +${(r.memory.program.peak - r.memory.program.before).toFixed(0)} MiB (peak ${r.memory.program.peak.toFixed(0)} MiB)`
    for (const name of (process.env.DATA_BENCH_FILES ?? 'commas1,stamps,plain,toggl,commas100').split(',')) {
      const file = join(folder, `${name}.csv`)
      writeFileSync(file, shapes[name]())
      const mib = statSync(file).size / 1048576
      await app.invoke('clear_all_data')
      await openDataTab()
      willAnswer(file)
      await settle()
      const chosen = await step(click('Choose File'), `${previewShown} || /^Error/.test(${status})`)
      console.log(line(`${name} (${mib.toFixed(1)} MiB), Choose File to the preview`, chosen))
      if (chosen.over) break
      console.log(`  status: ${(await app.script(`return ${status}`)).slice(0, 160)}`)
      if (await app.script(`return ${importShown}`)) {
        await settle()
        const imported = await step(click('Import'), `/^Imported \\d+ entries!$|^Error/.test(${status})`)
        console.log(line(`${name}, Import to the status line`, imported))
        if (imported.over) break
        console.log(`  status: ${(await app.script(`return ${status}`)).slice(0, 160)}`)
      }
      rmSync(file, { force: true })
    }
  }
} finally {
  await app.stop()
  rmSync(folder, { recursive: true, force: true })
  console.log(`load after: ${loadavg().map((l) => l.toFixed(1)).join(' ')}`)
}
