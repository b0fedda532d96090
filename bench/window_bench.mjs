// Measures the real program under a virtual display:
//   - the time from starting the executable to the main page's finished load
//     (the program logs it at info level), on fresh data and on existing data;
//   - the memory of the whole process tree once both pages have loaded: the sum
//     of Pss over the program and its WebKit processes (/proc/PID/smaps_rollup);
//   - the median time of a small command call through the bridge (measured in
//     the page, through WebKitWebDriver), right after start (while the start-up
//     jobs run and the start-up toast counts down) and once the page has settled;
//   - the CPU time of the web process while an 8-second toast is on screen,
//     against the same time with nothing moving;
//   - the start to the loaded main page again with a font service that never
//     answers (a stand-in proxy that takes connections and says nothing);
//   - the same start time and memory of a bare WebKitGTK window showing the
//     same page over the same bridge (build/hourwick-bare-window), the yardstick.
//
//   bench/window_bench.sh            (runs this under dbus-run-session and xvfb-run)
//   node bench/window_bench.mjs [runs]
import { spawn } from 'node:child_process'
import { createServer } from 'node:net'
import { chmodSync, copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { performance } from 'node:perf_hooks'

import { descendants, processName, repoRoot, startApp, userFolders } from '../tests/e2e/harness.mjs'
import { median } from './pageTiming.mjs'

const runs = Number(process.argv[2] ?? 5)
// HOURWICK_BINARY measures another build of the program.
const binary = process.env.HOURWICK_BINARY ?? join(repoRoot, 'build', 'hourwick')
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))]

function pssKiB(pid) {
  try {
    const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))
    return m ? Number(m[1]) : 0
  } catch {
    return 0
  }
}

// Starts the program in `dir` and waits until both pages have loaded (only the
// main page with `labels`), after `timeoutMs` the program is ended and the start fails.
function startOnce(dir, extraEnv = {}, timeoutMs = 30000, { program = 'hourwick', labels = ['main', 'mini-timer'] } = {}) {
  return new Promise((resolve, reject) => {
    const env = {
      ...process.env,
      ...userFolders(dir),
      HOURWICK_LOG: 'hourwick=info',
      ...extraEnv,
    }
    const t0 = performance.now()
    const child = spawn(join(dir, program), [], { env, stdio: ['ignore', 'ignore', 'pipe'] })
    const loaded = {}
    let buffer = ''
    const timer = setTimeout(() => {
      child.kill('SIGKILL')
      reject(new Error(`the pages did not load within ${timeoutMs / 1000} s`))
    }, timeoutMs)
    child.stderr.on('data', (data) => {
      buffer += data
      for (const label of labels) {
        if (!loaded[label] && buffer.includes(`page loaded in window ${label}:`)) loaded[label] = performance.now() - t0
      }
      if (labels.every((label) => loaded[label])) {
        clearTimeout(timer)
        child.stderr.removeAllListeners('data')
        child.stderr.resume()
        resolve({ child, mainMs: loaded.main, bothMs: loaded['mini-timer'] ?? loaded.main })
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

function copyProgram() {
  const dir = mkdtempSync(join(tmpdir(), 'hourwick-bench-'))
  copyFileSync(binary, join(dir, 'hourwick'))
  chmodSync(join(dir, 'hourwick'), 0o755)
  return dir
}

// The memory of a process tree: the sum of Pss, and per process.
function treeMemory(pid) {
  const perProcess = [pid, ...descendants(pid)].map((p) => ({ name: processName(p), pss: pssKiB(p) }))
  return { total: perProcess.reduce((a, p) => a + p.pss, 0), perProcess }
}

// Starts the program and the bare window in turn, `runs` times each (a loaded
// machine then weighs on both alike): start to the loaded main page, and the
// memory once both have settled.
async function measureStarts() {
  const dir = copyProgram()
  const bareDir = mkdtempSync(join(tmpdir(), 'hourwick-bench-'))
  try {
    copyFileSync(join(repoRoot, 'build', 'hourwick-bare-window'), join(bareDir, 'bare'))
    chmodSync(join(bareDir, 'bare'), 0o755)
    const fresh = []
    const existing = []
    const memory = []
    const bare = { times: [], memory: [] }
    for (let i = 0; i < runs; ++i) {
      const { child, mainMs, bothMs } = await startOnce(dir)
      ;(i === 0 ? fresh : existing).push({ mainMs, bothMs })
      await sleep(2000) // let both processes settle
      memory.push(treeMemory(child.pid))
      await stop(child)

      const plain = await startOnce(bareDir, {}, 30000, { program: 'bare', labels: ['main'] })
      bare.times.push(plain.mainMs)
      await sleep(2000)
      bare.memory.push(treeMemory(plain.child.pid).total)
      await stop(plain.child)
    }
    // Like the program's, the bare window's figure is of starts with its files already there.
    if (bare.times.length > 1) bare.times.shift()
    return { fresh: fresh[0], existing, memory, bare }
  } finally {
    rmSync(dir, { recursive: true, force: true })
    rmSync(bareDir, { recursive: true, force: true })
  }
}

// CPU time (user + system, in ms) of a process so far.
function cpuMs(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ')
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100 // clock ticks of 10 ms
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
    // Right after start: the start-up jobs are done or under way and the
    // start-up toast of 8 seconds (if any) counts down.
    const early = await sample('get_platform', 20, 50)
    await sleep(10000)
    await sample('get_platform', 2, 50) // warm-up
    return {
      early,
      command: await sample('get_platform', 40, 50),
      framework: await sample('plugin:window|is_maximized', 40, 50),
      toastCpu: await measureToastCpu(app),
    }
  } finally {
    await app.stop()
  }
}

// The web process's CPU time over 7 s with an 8-second error toast on screen,
// and over 7 s with nothing moving, on the settled main page.
async function measureToastCpu(app) {
  const web = descendants(app.programPid()).find((pid) => processName(pid) === 'WebKitWebProces')
  const window7s = async () => {
    const before = cpuMs(web)
    await sleep(7000)
    return cpuMs(web) - before
  }
  const idle = await window7s()
  await app.script(`document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('toast').error('Benchmark toast')`)
  await sleep(300)
  const toast = await window7s()
  return { idle, toast }
}

// A proxy that takes every connection and never answers: web requests through
// it wait until they time out, as they do behind a network that swallows them.
function silentProxy() {
  const sockets = new Set()
  const server = createServer((socket) => {
    sockets.add(socket)
    socket.on('error', () => {})
    socket.on('close', () => sockets.delete(socket))
  })
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () =>
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        close: () => {
          for (const s of sockets) s.destroy()
          server.close()
        },
      }),
    )
  })
}

// Start to the loaded main page on existing data, with the font service
// behind the silent proxy.
async function measureStartWithoutFonts() {
  const dir = copyProgram()
  const proxy = await silentProxy()
  try {
    const env = { http_proxy: proxy.url, https_proxy: proxy.url, HTTP_PROXY: proxy.url, HTTPS_PROXY: proxy.url }
    const first = await startOnce(dir)
    await stop(first.child)
    const times = []
    for (let i = 0; i < Math.max(1, runs - 1); ++i) {
      try {
        const { child, mainMs } = await startOnce(dir, env, 20000)
        times.push(mainMs)
        await stop(child)
      } catch {
        times.push(Infinity) // not loaded within 20 s
      }
    }
    return times
  } finally {
    proxy.close()
    rmSync(dir, { recursive: true, force: true })
  }
}

const start = await measureStarts()
const { bare } = start
const calls = await measureCalls()
const withoutFonts = await measureStartWithoutFonts()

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
console.log(`Bare WebKitGTK window with the same page and bridge, started in turn with the program (median of ` +
  `${bare.times.length}): start to loaded page ${ms(median(bare.times))}, memory ${mib(median(bare.memory))}`)
console.log(`Start to loaded main page with the font service not answering (median of ${withoutFonts.length}): ` +
  `${Number.isFinite(median(withoutFonts)) ? ms(median(withoutFonts)) : 'not loaded within 20 s'}`)
for (const [what, times] of Object.entries({
  'get_platform right after start': calls.early,
  'get_platform, settled page': calls.command,
  'plugin:window|is_maximized, settled page': calls.framework,
})) {
  console.log(`Call ${what} through the bridge (${times.length} batches of 50): median ${median(times).toFixed(3)} ms ` +
    `per call, slowest batch ${percentile(times, 1).toFixed(3)} ms per call`)
}
console.log(`CPU time of the web process over 7 s: ${ms(calls.toastCpu.toast)} with a toast counting down, ` +
  `${ms(calls.toastCpu.idle)} with nothing moving`)
