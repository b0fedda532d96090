// The Entries screen of the real program over a large database:
// - "Export CSV" of every entry (the filter cleared) from the click to the
//   "Entries exported" toast, beside `sqlite3 -csv` writing the same rows and
//   columns from a copy of the same database: the time, the longest gap
//   between two animation frames of the window while it runs, and the peak
//   resident memory (VmHWM, reset before each run) of the page's web process
//   and of the program's own process, against the size of the file;
// - with 2,000 rows held (Load More clicked until then, the last click timed):
//   an entry created as the quick entry creates it, from the store's call to
//   the list showing it with the new count, and to the rows' tags read again
//   (the table no longer busy), with the longest frame gap.
// Each action runs `runs` times (default 3); medians.
//
//   cmake --build build --target hourwick hourwick-invoke
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" node bench/entries_bench.mjs [runs] [entries]
// HOURWICK_BINARY measures another build of the program. ENTRIES_BENCH_ACTIONS
// names the actions (export,quick; both by default).
import { execFileSync } from 'node:child_process'
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { join } from 'node:path'

import { startApp, until } from '../tests/e2e/harness.mjs'
import { dismissToasts, median, settle, timedInPage, toastShown } from './pageTiming.mjs'
import { peaks, resetPeaks } from './processMemory.mjs'

const runs = Number(process.argv[2] ?? 3)
const entries = Number(process.argv[3] ?? 100000)
const actions = (process.env.ENTRIES_BENCH_ACTIONS ?? 'export,quick').split(',')
const folder = mkdtempSync(join(tmpdir(), 'hourwick-entries-bench-'))
const answers = join(folder, 'answers')
writeFileSync(answers, '')

// 50 projects (every other one a client's) with two tasks each, five tags, and
// the entries over the year before today's noon: every other one with a task,
// every fifth with a tag.
const now = new Date()
const noon = Math.floor(new Date(now.getFullYear(), now.getMonth(), now.getDate(), 12).getTime() / 1000)
const step = Math.floor((365 * 86400) / entries)
const seed = [
  `INSERT INTO clients (name) VALUES ('Acme, Inc'), ('Globex')`,
  `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
   INSERT INTO projects (name, color, client_id) SELECT 'Project ' || i, '#3B82F6', CASE WHEN i % 2 = 0 THEN i % 4 / 2 + 1 END FROM n`,
  `INSERT INTO tasks (project_id, name) SELECT id, 'Design ' || id FROM projects UNION ALL SELECT id, 'Build ' || id FROM projects`,
  `INSERT INTO tags (name, color) VALUES ('urgent', '#EF4444'), ('review', '#10B981'), ('call', '#3B82F6'),
     ('travel', '#F59E0B'), ('admin', '#8B5CF6')`,
  `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${entries - 1})
   INSERT INTO time_entries (project_id, task_id, description, start_time, end_time, duration, billable)
   SELECT i % 50 + 1, CASE WHEN i % 2 = 0 THEN i % 50 + 1 END, 'Work item ' || i || ', for the client',
          strftime('%Y-%m-%dT%H:%M:%S.000Z', ${noon} - i * ${step}, 'unixepoch'),
          strftime('%Y-%m-%dT%H:%M:%S.000Z', ${noon} - i * ${step} + 1500, 'unixepoch'), 1500, i % 5 <> 0
   FROM n`,
  `INSERT INTO entry_tags (entry_id, tag_id) SELECT id, id / 5 % 5 + 1 FROM time_entries WHERE id % 5 = 0`,
]

// The same rows and columns as the export, for sqlite3 -csv (its own quoting;
// the day as SQLite's local date).
const ANCHOR_QUERY = `SELECT date(te.start_time, 'localtime') AS "Date", p.name AS "Project", COALESCE(c.name, '') AS "Client",
  COALESCE(t.name, '') AS "Task", COALESCE(te.description, '') AS "Description",
  printf('%.2f', te.duration / 3600.0) AS "Duration (hours)", CASE WHEN te.billable = 1 THEN 'Yes' ELSE 'No' END AS "Billable",
  COALESCE((SELECT group_concat(name, '; ') FROM (SELECT tg.name FROM entry_tags et JOIN tags tg ON tg.id = et.tag_id
    WHERE et.entry_id = te.id ORDER BY tg.name)), '') AS "Tags"
  FROM time_entries te LEFT JOIN projects p ON p.id = te.project_id LEFT JOIN clients c ON c.id = p.client_id
  LEFT JOIN tasks t ON t.id = te.task_id ORDER BY te.start_time DESC, te.id`

const MiB = (bytes) => bytes / 1048576
const countText = 'document.querySelector(\'[data-testid="entries-count"]\')?.textContent.trim()'

console.log(`load before: ${loadavg().map((l) => l.toFixed(1)).join(' ')}; ${entries} entries, ${runs} runs; ${process.env.HOURWICK_BINARY ?? 'build/hourwick'}`)
const app = await startApp({ sql: seed, env: { HOURWICK_AUTOMATION_DIALOGS: answers } })
try {
  await app.driver.manage().setTimeouts({ script: 900000 })
  await app.script('location.hash = "#/entries"')
  await until('the Entries screen', () => app.script(`return !!${countText} || !!document.querySelector('.empty-state')`), 120000)
  await app.script(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Clear').click()`)
  await until('every entry listed', () => app.script(`return ${countText} === 'Showing 50 of ${entries} entries'`), 120000)

  if (actions.includes('export')) {
    const file = join(folder, 'entries.csv')
    const timed = []
    const memory = []
    for (let i = 0; i < runs; i++) {
      await dismissToasts(app)
      await until('no toast', () => app.script(`return !${toastShown('Entries exported')}`))
      rmSync(file, { force: true })
      writeFileSync(answers, `${JSON.stringify(file)}\n`)
      await settle()
      const sizes = resetPeaks(app)
      timed.push(
        await timedInPage(
          app,
          `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Export CSV').click()`,
          toastShown('Entries exported'),
        ),
      )
      memory.push(peaks(app, sizes))
    }
    const size = MiB(statSync(file).size)
    const lines = readFileSync(file, 'utf8').split('\n').length - 1
    // The anchor on a copy of the database, as the program left it.
    const copy = join(folder, 'copy.db')
    execFileSync('sqlite3', ['-cmd', '.timeout 10000', join(app.dir, 'data', 'timetracker.db'), `.backup '${copy}'`])
    const anchor = []
    const anchorFile = join(folder, 'anchor.csv')
    const timeFile = join(folder, 'time')
    for (let i = 0; i < runs; i++) {
      const out = openSync(anchorFile, 'w')
      const t0 = performance.now()
      execFileSync('/usr/bin/time', ['-f', '%M', '-o', timeFile, 'sqlite3', '-csv', '-header', copy, ANCHOR_QUERY], { stdio: ['ignore', out, 'pipe'] })
      anchor.push({ ms: performance.now() - t0, kib: Number(readFileSync(timeFile, 'utf8').trim().split('\n').at(-1)) })
      closeSync(out)
    }
    const anchorSize = MiB(statSync(anchorFile).size)
    const anchorKiB = median(anchor.map((a) => a.kib))
    const anchorMs = median(anchor.map((a) => a.ms))
    const ms = median(timed.map((t) => t.ms))
    console.log(`export of ${lines} entries, file ${size.toFixed(1)} MiB (sqlite3 -csv ${anchorSize.toFixed(1)} MiB)`)
    console.log(`  click to "Entries exported": ${ms.toFixed(0)} ms = ${(ms / anchorMs).toFixed(2)}x sqlite3 -csv (${anchorMs.toFixed(0)} ms)`)
    console.log(`  longest frame gap: ${median(timed.map((t) => t.frameGap)).toFixed(0)} ms (worst ${Math.max(...timed.map((t) => t.frameGap)).toFixed(0)} ms)`)
    for (const name of ['page', 'program']) {
      const grew = median(memory.map((m) => (m[name].peak - m[name].before)))
      console.log(`  ${name} process: peak ${median(memory.map((m) => m[name].peak)).toFixed(0)} MiB, +${grew.toFixed(0)} MiB over its size before = ${(grew / size).toFixed(2)}x the file`)
    }
    console.log(`  sqlite3 -csv: peak ${(anchorKiB / 1024).toFixed(0)} MiB = ${(anchorKiB / 1024 / size).toFixed(2)}x the file`)
  }

  if (actions.includes('quick')) {
    await app.script(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Clear').click()`)
    await until('the first page', () => app.script(`return ${countText} === 'Showing 50 of ${entries} entries'`), 120000)
    const loadMore = `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Load More').click()`
    const idle = `!document.querySelector('table[aria-label="Time entries"][aria-busy="true"]')`
    let held = 50
    const lastLoads = []
    while (held < 2000) {
      const next = held + 50
      const timed = await timedInPage(app, loadMore, `${countText} === 'Showing ${next} of ${entries} entries' && ${idle}`)
      if (next > 2000 - 50 * runs) lastLoads.push(timed)
      held = next
      await until('Load More ready', () => app.script(`return !!${loadMore.replace('.click()', '')} && !${loadMore.replace('.click()', '')}.disabled`))
    }
    console.log(`Load More to 1,950..2,000 rows held: ${median(lastLoads.map((t) => t.ms)).toFixed(0)} ms to the rows and their tags, longest frame gap ${median(lastLoads.map((t) => t.frameGap)).toFixed(0)} ms`)
    const quick = []
    for (let i = 0; i < runs; i++) {
      const total = entries + i + 1
      await settle()
      // After every stored entry (the newest lie at today's noon): the list's first row.
      const start = new Date((noon + 86400 + i * 3600) * 1000).toISOString()
      const end = new Date((noon + 86400 + i * 3600 + 1800) * 1000).toISOString()
      const entry = { project_id: 1, description: `quick ${i}`, start_time: start, end_time: end, duration: 3600, billable: 1 }
      quick.push(
        await timedInPage(
          app,
          `store('entries').createEntry(${JSON.stringify(entry)})`,
          `${countText} === 'Showing 2000 of ${total} entries' && document.querySelector('tbody tr[data-entry-id]')?.textContent.includes('quick ${i}') && ${idle}`,
          { marks: { listed: `document.querySelector('tbody tr[data-entry-id]')?.textContent.includes('quick ${i}')` } },
        ),
      )
    }
    console.log(
      `quick entry with 2,000 rows held: ${median(quick.map((q) => q.times.listed)).toFixed(0)} ms to the list showing it, ` +
        `${median(quick.map((q) => q.ms)).toFixed(0)} ms to its tags read; longest frame gap ${median(quick.map((q) => q.frameGap)).toFixed(0)} ms (worst ${Math.max(...quick.map((q) => q.frameGap)).toFixed(0)} ms)`,
    )
  }
  console.log(`load after: ${loadavg().map((l) => l.toFixed(1)).join(' ')}`)
} finally {
  await app.stop()
  rmSync(folder, { recursive: true, force: true })
}
