// The program's peak resident memory after visiting every screen over a large
// database: the data set of the native benchmarks (bench/entry_data.h, made by
// build/tracking_bench) is copied into a fresh data folder, each screen is
// opened in turn and left once its main area has settled, and VmHWM, VmRSS
// and its anonymous and file-backed parts are read from /proc for the
// program's own process (where SQLite runs; WebKit's processes are apart).
//
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" node bench/screens_memory.mjs [ENTRIES]
//   (ENTRIES 100000 or 1000000; HOURWICK_BINARY measures another build)
import { existsSync, readFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

import { startApp, until } from '../tests/e2e/harness.mjs'

const entries = Number(process.argv[2] ?? 1000000)
const source = join(tmpdir(), `hourwick-bench-v1-${entries}`, 'data', 'timetracker.db')
if (!existsSync(source)) throw new Error(`${source} is missing: run build/tracking_bench once to make it`)
const ROUTES = ['/', '/timer', '/clients', '/projects', '/entries', '/calendar', '/timesheet', '/reports', '/invoices', '/settings']

const status = (pid) => {
  const text = readFileSync(`/proc/${pid}/status`, 'utf8')
  const kib = (key) => Number(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0)
  const mib = (key) => `${(kib(key) / 1024).toFixed(1)} MiB`
  return `VmHWM ${mib('VmHWM')}, VmRSS ${mib('VmRSS')} (anonymous ${mib('RssAnon')}, file ${mib('RssFile')})`
}

const tables = ['clients', 'projects', 'tasks', 'time_entries', 'timesheet_locks']
const app = await startApp({
  sql: [`ATTACH '${source}' AS src`, ...tables.map((t) => `INSERT INTO ${t} SELECT * FROM src.${t}`)],
})
try {
  const pid = app.programPid()
  console.log(`${entries} entries; started: ${status(pid)}`)
  for (const route of ROUTES) {
    await app.script('location.hash = arguments[0]', route)
    // Settled: the route is shown and nothing in the main area says it is busy for half a second.
    let quietSince = null
    await until(`${route} settled`, async () => {
      const busy = await app.script(
        `return location.hash !== '#' + arguments[0] || !document.querySelector('main')?.innerText.trim() ||
           document.querySelector('main [aria-busy="true"], main .animate-spin, main .animate-pulse') !== null`,
        route,
      )
      if (busy) quietSince = null
      else quietSince ??= Date.now()
      return quietSince !== null && Date.now() - quietSince > 500
    }, 120000, 100)
    console.log(`${route.padEnd(11)} ${status(pid)}`)
  }
} finally {
  await app.stop()
}
