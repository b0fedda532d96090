// Measures the real program under a virtual display:
//   - the time from starting the executable to the main page's finished load
//     (the program logs it at info level), on fresh data and on existing data;
//   - the memory of the whole process tree once both pages have loaded: the sum
//     of Pss over the program and its WebKit processes (/proc/PID/smaps_rollup);
//   - the median time of a small command call through the bridge (measured in
//     the page, through WebKitWebDriver).
//
//   bench/window_bench.sh            (runs this under dbus-run-session and xvfb-run)
//   node bench/window_bench.mjs [runs]
import { spawn } from 'node:child_process'
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { performance } from 'node:perf_hooks'

import { descendants, processName, repoRoot, startApp } from '../tests/e2e/harness.mjs'

const runs = Number(process.argv[2] ?? 5)
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))]

function pssKiB(pid) {
  try {
    const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))
    return m ? Number(m[1]) : 0
  } catch {
    return 0
  }
}

// Starts the program in `dir` and waits until both pages have loaded.
function startOnce(dir) {
  return new Promise((resolve, reject) => {
    const home = join(dir, 'home')
    mkdirSync(join(dir, 'run'), { recursive: true, mode: 0o700 })
    const env = {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, '.local/share'),
      XDG_CACHE_HOME: join(home, '.cache'),
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_RUNTIME_DIR: join(dir, 'run'),
      HOURWICK_LOG: 'hourwick=info',
    }
    const t0 = performance.now()
    const child = spawn(join(dir, 'hourwick'), [], { env, stdio: ['ignore', 'ignore', 'pipe'] })
    const loaded = {}
    let buffer = ''
    const timer = setTimeout(() => {
      child.kill('SIGKILL')
      reject(new Error('the pages did not load within 30 s'))
    }, 30000)
    child.stderr.on('data', (data) => {
      buffer += data
      for (const label of ['main', 'mini-timer']) {
        if (!loaded[label] && buffer.includes(`page loaded in window ${label}:`)) loaded[label] = performance.now() - t0
      }
      if (loaded.main && loaded['mini-timer']) {
        clearTimeout(timer)
        child.stderr.removeAllListeners('data')
        child.stderr.resume()
        resolve({ child, mainMs: loaded.main, bothMs: loaded['mini-timer'] })
      }
    })
    child.once('error', reject)
  })
}

async function stop(child) {
  const gone = new Promise((r) => child.once('exit', r))
  child.kill('SIGTERM')
  await gone
}

async function measureStart() {
  const dir = mkdtempSync(join(tmpdir(), 'hourwick-bench-'))
  try {
    copyFileSync(join(repoRoot, 'build', 'hourwick'), join(dir, 'hourwick'))
    chmodSync(join(dir, 'hourwick'), 0o755)
    const fresh = []
    const existing = []
    const memory = []
    for (let i = 0; i < runs; ++i) {
      const { child, mainMs, bothMs } = await startOnce(dir)
      ;(i === 0 ? fresh : existing).push({ mainMs, bothMs })
      await new Promise((r) => setTimeout(r, 2000)) // let both processes settle
      const tree = [child.pid, ...descendants(child.pid)]
      const perProcess = tree.map((pid) => ({ name: processName(pid), pss: pssKiB(pid) }))
      memory.push({ total: perProcess.reduce((a, p) => a + p.pss, 0), perProcess })
      await stop(child)
    }
    return { fresh: fresh[0], existing, memory }
  } finally {
    rmSync(dir, { recursive: true, force: true })
  }
}

async function measureCalls() {
  const app = await startApp()
  try {
    await app.use('main')
    // The page's clock is coarse (about 1 ms): time batches of calls made one
    // after another, and take each batch's time per call as one sample.
    const sample = (name, batches, perBatch) =>
      app.asyncScript(
        `const done = arguments[arguments.length - 1]
         const [name, batches, perBatch] = [arguments[0], arguments[1], arguments[2]]
         ;(async () => {
           const times = []
           for (let b = 0; b < batches; ++b) {
             const t = performance.now()
             for (let i = 0; i < perBatch; ++i) await window.__hourwickBridge.invoke(name)
             times.push((performance.now() - t) / perBatch)
           }
           done(times)
         })()`,
        name,
        batches,
        perBatch,
      )
    await sample('get_platform', 2, 50) // warm-up
    return {
      command: await sample('get_platform', 40, 50),
      framework: await sample('plugin:window|is_maximized', 40, 50),
    }
  } finally {
    await app.stop()
  }
}

const start = await measureStart()
const calls = await measureCalls()

const ms = (x) => `${x.toFixed(0)} ms`
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`
console.log(`Start to loaded main page, fresh data directory: ${ms(start.fresh.mainMs)} (both pages ${ms(start.fresh.bothMs)})`)
if (start.existing.length) {
  console.log(`Start to loaded main page, existing data (median of ${start.existing.length}): ` +
    `${ms(median(start.existing.map((r) => r.mainMs)))} (both pages ${ms(median(start.existing.map((r) => r.bothMs)))})`)
}
const totals = start.memory.map((m) => m.total)
console.log(`Memory of the process tree (sum of Pss, median of ${totals.length}): ${mib(median(totals))}`)
for (const p of start.memory[start.memory.length - 1].perProcess) console.log(`  ${p.name}: ${mib(p.pss)}`)
for (const [what, times] of Object.entries({ 'get_platform': calls.command, 'plugin:window|is_maximized': calls.framework })) {
  console.log(`Call ${what} through the bridge (${times.length} batches of 50): median ${median(times).toFixed(3)} ms ` +
    `per call, slowest batch ${percentile(times, 1).toFixed(3)} ms per call`)
}
