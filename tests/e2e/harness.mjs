// Drives the real program through WebKitWebDriver, for the end-to-end tests.
//
//   import { startApp } from './harness.mjs'
//
//   const app = await startApp()             // a fresh copy of build/hourwick in a temporary folder
//   await app.invoke('get_platform')         // { ok: true, value: 'linux' } or { ok: false, error: 'text' }
//   await app.invoke('get_settings', {}, 'mini-timer')   // the same from the other window's page
//   await app.use('mini-timer')              // switch the driver to a window by its label
//   await app.script('return document.title')            // run a script in the current window's page
//   await app.screenshot('main.png')         // PNG into the artifacts folder (the window must be shown)
//   await app.closeWindow('Hourwick')        // the desktop's close request, by window title
//   app.programPid()                         // the program's process id (null once it has ended)
//   await app.stop()                         // ends session, program and driver; removes the folder
//   await until('the dialog', () => app.script('return !!document.querySelector("dialog")'))
//                                            // polls until truthy (default 60 s, every 100 ms)
//
//   const tray = await startFakeTray()       // a tray host on the session bus (start it before the app)
//   await tray.registered()                  // an indicator has registered with it
//   await tray.click('Show Window')          // clicks the indicator's menu item with this label
//   await tray.stop()                        // the tray host goes away
//   const plain = await launchProgram()      // the program without WebDriver: { child, exited, stop() }
//
// startApp(options):
//   seed: [[name, args], ...]  commands run on the fresh data directory through
//                              build/hourwick-invoke before the program starts
//   env:  { NAME: value }      extra environment for the program
//   sql:  ['INSERT ...', ...]  statements run through the sqlite3 tool on the
//                              fresh data/timetracker.db after the commands
//                              (for records no command can create yet)
// Environment: HOURWICK_BINARY (another program file), HOURWICK_E2E_ARTIFACTS
// (where screenshots go, default build/e2e-artifacts).
//
// Run under a virtual display and a session bus of its own, as tools/e2e.sh
// runs each suite:
//   dbus-run-session -- xvfb-run -a node --test tests/e2e/NAME.test.mjs
// The program's data directory sits beside its executable, so each app gets
// its own folder, its own database, and its own HOME for WebKit's files.
import { spawn, execFileSync } from 'node:child_process'
import { appendFileSync, chmodSync, copyFileSync, existsSync, linkSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync,
  rmSync, writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

import { checkElementClicks } from './clicks.mjs'

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..')
const require = createRequire(join(repoRoot, 'web', 'package.json'))
const { Builder, WebElement } = require('selenium-webdriver')
// Every element click of the suites is seen to reach the page (see clicks.mjs).
checkElementClicks(WebElement)

const buildDir = join(repoRoot, 'build')
export const artifactsDir = process.env.HOURWICK_E2E_ARTIFACTS ?? join(buildDir, 'e2e-artifacts')
const LABELS = ['main', 'mini-timer']

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer()
    server.once('error', reject)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => resolvePort(port))
    })
  })
}

// Polls `check` every `stepMs` until it answers something truthy, and answers
// that; fails after `timeoutMs` naming `what` and the last answer. An element
// that went away while it was being looked at counts as not there yet; any
// other error fails at once. The default allows for a loaded two-core machine
// running two suites side by side, where software rendering under the virtual
// display draws a frame in seconds.
export async function until(what, check, timeoutMs = 60000, stepMs = 100) {
  const end = Date.now() + timeoutMs
  let last
  for (;;) {
    try {
      last = await check()
      if (last) return last
    } catch (error) {
      if (error.name !== 'StaleElementReferenceError') throw error
    }
    if (Date.now() > end) throw new Error(`Timed out waiting for ${what} (last: ${JSON.stringify(last)})`)
    await new Promise((r) => setTimeout(r, stepMs))
  }
}

// `check`, with an error counted as "not yet" (a driver still starting, a window going away).
const orNot = (check) => async () => {
  try {
    return await check()
  } catch {
    return false
  }
}

// The process whose executable is `binary`, if it runs.
function pidOf(binary) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      if (readlinkSync(`/proc/${entry}/exe`) === binary) return Number(entry)
    } catch {
      // gone, or not ours to read
    }
  }
  return null
}

// The process ids below `pid`, WebKit's web and network processes among them.
export function descendants(pid) {
  const out = []
  const walk = (p) => {
    let tasks = []
    try {
      tasks = readdirSync(`/proc/${p}/task`)
    } catch {
      return
    }
    for (const task of tasks) {
      let children = ''
      try {
        children = readFileSync(`/proc/${p}/task/${task}/children`, 'utf8')
      } catch {
        continue
      }
      for (const child of children.split(' ').filter(Boolean).map(Number)) {
        out.push(child)
        walk(child)
      }
    }
  }
  walk(pid)
  return out
}

// When a process started (clock ticks since boot, its stat line's 22nd field),
// or null once it has ended. With its id it names one process: an id alone
// does not, as a busy machine goes through its 32,768 ids in minutes and
// hands an ended process's id to a new one (another test's program, say).
function startTime(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19] ?? null
  } catch {
    return null
  }
}

// Kills each of these [id, start time] processes that still is the one noted.
function killNoted(noted) {
  for (const [pid, start] of noted) {
    if (start === null || startTime(pid) !== start) continue
    try {
      process.kill(pid, 'SIGKILL')
    } catch {
      // already gone
    }
  }
}

// Whether a process runs (a zombie has ended).
function running(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'))
  } catch {
    return false
  }
}

// The processes started for a test folder: their HOME lies inside it.
function processesOf(dir) {
  const home = `HOME=${join(dir, 'home')}\0`
  const out = []
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      if (`\0${readFileSync(`/proc/${entry}/environ`, 'latin1')}`.includes(`\0${home}`)) out.push(Number(entry))
    } catch {
      // gone, or not ours to read
    }
  }
  return out.filter(running)
}

// Kills the processes started for a test folder and waits until they are gone.
async function endProcessesOf(dir) {
  await until('the processes to end', () => processesOf(dir).length === 0, 5000).catch(async () => {
    for (const pid of processesOf(dir)) {
      try {
        process.kill(pid, 'SIGKILL')
      } catch {
        // already gone
      }
    }
    await until('the processes killed to end', () => processesOf(dir).length === 0, 10000).catch(() => {})
  })
}

// Removes a test folder once the processes that wrote into it have ended: WebKit's
// helper processes outlive the program for a moment and may still write their
// caches. A folder that cannot be removed even so is left behind and said so:
// a test's cleanup never fails a suite whose tests passed.
async function removeFolder(dir) {
  await endProcessesOf(dir)
  let failure = null
  await until(`the removal of ${dir}`, async () => {
    try {
      rmSync(dir, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 })
      return true
    } catch (error) {
      failure = error
      await endProcessesOf(dir)
      return false
    }
  }, 30000, 500).catch(() => console.log(`# the test folder ${dir} was left behind: ${failure?.message}`))
}

// The command name of a process, cut to 15 characters ("WebKitWebProces"), or null.
export function processName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim()
  } catch {
    return null
  }
}

// The environment that keeps a program's per-user files (home, data, cache,
// settings, runtime) inside `dir`, its folders made.
export function userFolders(dir) {
  const home = join(dir, 'home')
  const runtime = join(dir, 'run')
  mkdirSync(home, { recursive: true })
  mkdirSync(runtime, { recursive: true, mode: 0o700 })
  return {
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_RUNTIME_DIR: runtime,
  }
}

// A fresh folder with a copy of the program, and the environment that keeps
// the program's per-user files inside it.
export function prepareFolder(env = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'hourwick-e2e-'))
  const binary = join(dir, 'hourwick')
  // A link of its own is enough (the program's folder is where it was started
  // from); a copy where the folder lies on another file system. A rebuild
  // writes a new file, so the link keeps the program this test began with.
  const source = process.env.HOURWICK_BINARY ?? join(buildDir, 'hourwick')
  try {
    linkSync(source, binary)
  } catch {
    copyFileSync(source, binary)
    chmodSync(binary, 0o755)
  }
  const programEnv = {
    ...process.env,
    ...userFolders(dir),
    // Every start is a fresh folder, so a shader cache would only be written:
    // its writes may outlive the program and race the folder's removal.
    MESA_SHADER_CACHE_DISABLE: 'true',
    ...env,
  }
  return { dir, binary, programEnv }
}

// Lines of a child's standard output, awaited one pattern at a time.
function lineReader(stream) {
  const lines = []
  const waiters = []
  let rest = ''
  stream.setEncoding('utf8')
  stream.on('data', (data) => {
    rest += data
    let nl
    while ((nl = rest.indexOf('\n')) >= 0) {
      lines.push(rest.slice(0, nl))
      rest = rest.slice(nl + 1)
    }
    for (const w of [...waiters]) w()
  })
  return (pattern, timeoutMs = 60000) =>
    new Promise((resolveLine, reject) => {
      const check = () => {
        const i = lines.findIndex((l) => pattern.test(l))
        if (i < 0) return false
        const [line] = lines.splice(i, 1)
        waiters.splice(waiters.indexOf(check), 1)
        clearTimeout(timer)
        resolveLine(line)
        return true
      }
      const timer = setTimeout(() => {
        waiters.splice(waiters.indexOf(check), 1)
        reject(new Error(`no line matching ${pattern} (got: ${lines.join(' | ')})`))
      }, timeoutMs)
      waiters.push(check)
      check()
    })
}

// A stand-in tray host (tests/e2e/fake_tray.c); `refuseFirst` answers the first
// registration with an error.
export async function startFakeTray({ refuseFirst = false } = {}) {
  const child = spawn(join(buildDir, 'tests', 'hourwick-fake-tray'), refuseFirst ? ['--refuse-first'] : [], { stdio: ['pipe', 'pipe', 'inherit'] })
  const next = lineReader(child.stdout)
  await next(/^(ready|error)/).then((line) => {
    if (line !== 'ready') throw new Error(`fake tray: ${line}`)
  })
  return {
    registered: () => next(/^registered /),
    refused: () => next(/^refused$/),
    async click(label) {
      child.stdin.write(`click ${label}\n`)
      const line = await next(/^(clicked|error)/)
      if (!line.startsWith('clicked')) throw new Error(`fake tray: ${line}`)
    },
    // Ends the tray host; resolves once it is gone (and its bus name free).
    stop() {
      if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve()
      const gone = new Promise((r) => child.once('exit', r))
      child.kill('SIGTERM')
      return gone
    },
  }
}

// The engine's web process can crash under a virtual display's software GL
// without any fault of the page's; the program says so on its standard error,
// once per window (both windows' pages share one web process, so a crash
// names both). When the run asks for it, such a crash is written down, so that
// the run can tell a suite that failed with it from one that failed on its own.
const ENGINE_CRASH = /the web process of window \S+ crashed/

function noteEngineFault(line) {
  if (process.env.HOURWICK_E2E_CRASH_LOG) appendFileSync(process.env.HOURWICK_E2E_CRASH_LOG, `${line.trim()}\n`)
}

function noteEngineCrash(output) {
  const lines = [...new Set(output.split('\n').map((l) => l.match(ENGINE_CRASH)?.[0]).filter(Boolean))]
  if (lines.length) noteEngineFault(lines.join('; '))
}

// On a machine far busier than its cores, a program start now and then fails
// outside the program: WebKitWebDriver loses its session with a program still
// starting, before either page has answered ("session deleted because of page
// crash or hang"; no crash reported), or the program cannot open the virtual
// display (which the next start in the same display opens). Written down as
// an engine crash is.
const SESSION_LOST = /page crash or hang/
const NO_DISPLAY = /Failed to initialize GTK: no display could be opened/

// Who holds the port on which WebKitWebDriver told the program to take its
// connection, and what is connected to it, for the message of a lost session.
function inspectorSockets(pid) {
  try {
    const address = readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').find((l) => l.startsWith('WEBKIT_INSPECTOR_SERVER='))
    const port = address?.split(':').pop()
    if (!port) return 'the program has no inspector address'
    const sockets = execFileSync('ss', ['-Htanp', `( sport = :${port} or dport = :${port} )`], { encoding: 'utf8' })
    return `the program (${pid}) was told port ${port}; its sockets: ${sockets.trim().replace(/\s+/g, ' ') || 'none'}`
  } catch (error) {
    return `no word of the inspector port (${error.message.split('\n')[0]})`
  }
}

function startFault(error, output, running) {
  if (SESSION_LOST.test(String(error.message))) {
    return `a program start lost its WebDriver session (the program ${running ? 'was still running' : 'had ended'})`
  }
  return NO_DISPLAY.test(output) ? 'a program start could not open the virtual display' : null
}

// The program started directly (no WebDriver), in a fresh folder.
export async function launchProgram({ env = {} } = {}) {
  const { dir, binary, programEnv } = prepareFolder(env)
  const child = spawn(binary, [], { env: programEnv, stdio: ['ignore', 'ignore', 'pipe'] })
  const stderr = []
  child.stderr.on('data', (d) => stderr.push(String(d)))
  const exited = new Promise((resolveExit) => child.once('exit', (code, signal) => resolveExit({ code, signal })))
  return {
    child,
    dir,
    exited,
    stderr: () => stderr.join(''),
    async stop() {
      child.kill('SIGKILL')
      await exited
      noteEngineCrash(stderr.join(''))
      if (NO_DISPLAY.test(stderr.join(''))) noteEngineFault('a program start could not open the virtual display')
      await removeFolder(dir)
    },
  }
}

// WebKitWebDriver on a free port, once it answers. Programs started side by
// side (suites run at the same time) may pick the same free port: the one
// that loses ends at once, and starts again on another.
async function startDriver(env) {
  for (let attempt = 1; ; attempt++) {
    const port = await freePort()
    const driverLog = []
    const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'pipe', 'pipe'] })
    driverProcess.stdout.on('data', (d) => driverLog.push(String(d)))
    driverProcess.stderr.on('data', (d) => driverLog.push(String(d)))
    const server = `http://127.0.0.1:${port}`
    const ended = () => driverProcess.exitCode !== null || driverProcess.signalCode !== null
    await until('WebKitWebDriver', async () => ended() || (await orNot(async () => (await fetch(`${server}/status`)).ok)()), 60000)
      .catch((error) => {
        driverProcess.kill('SIGTERM')
        throw error
      })
    // The answer may have come from another run's driver on that port.
    if (!ended()) return { driverProcess, driverLog, server }
    if (attempt === 3) throw new Error(`WebKitWebDriver ended at start:\n${driverLog.join('')}`)
  }
}

export async function startApp({ seed = [], env = {}, sql = [] } = {}) {
  const { dir, binary, programEnv } = prepareFolder(env)

  if (seed.length || sql.length) {
    const runner = join(buildDir, 'hourwick-invoke')
    if (!existsSync(runner)) throw new Error('seeding needs build/hourwick-invoke')
    // A command first, so that the database and its schema exist for the SQL.
    // The commands go through one run of the headless runner, a line each.
    const commands = seed.length ? seed : [['get_settings', {}]]
    const answers = execFileSync(runner, [join(dir, 'data')], {
      input: commands.map(([name, args = {}]) => `${JSON.stringify([name, args])}\n`).join(''),
      encoding: 'utf8',
      stdio: ['pipe', 'pipe', 'pipe'],
    }).trim().split('\n')
    commands.forEach(([name], i) => {
      const answer = JSON.parse(answers[i] ?? '{"err":"no answer"}')
      if ('err' in answer) throw new Error(`seeding ${name}: ${answer.err}`)
    })
  }
  if (sql.length) {
    execFileSync('sqlite3', ['-bail', join(dir, 'data', 'timetracker.db')], {
      input: `${sql.map((s) => s.replace(/;\s*$/, '')).join(';\n')};\n`,
      stdio: ['pipe', 'pipe', 'pipe'],
    })
  }

  const { driverProcess, driverLog, server } = await startDriver(programEnv).catch(async (error) => {
    await removeFolder(dir)
    throw error
  })
  const app = new App({ dir, binary, driverProcess, driverLog })
  try {
    // The driver waits for ever on a program that could not start (no display, a
    // crash at start): give up after two minutes with what the program printed.
    let timer
    app.driver = await Promise.race([
      new Builder()
        .usingServer(server)
        .withCapabilities({
          browserName: 'hourwick',
          'webkitgtk:browserOptions': { binary, args: ['--automation'] },
        })
        .build(),
      new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error('Timed out waiting for the program to start under WebKitWebDriver')), 120000)
      }),
    ]).finally(() => clearTimeout(timer))
    await app.findWindows()
    await app.use('main')
    app.helpers = descendants(app.programPid()).map((pid) => [pid, startTime(pid)])
  } catch (error) {
    const pid = app.programPid()
    const running = pid !== null
    if (running && SESSION_LOST.test(String(error.message))) error.message += `; ${inspectorSockets(pid)}`
    await app.stop()
    const fault = startFault(error, driverLog.join(''), running)
    if (fault) {
      noteEngineFault(fault)
      error.message += `; ${fault}`
    }
    error.message += `\n--- driver and program output ---\n${driverLog.join('')}`
    throw error
  }
  return app
}

class App {
  constructor({ dir, binary, driverProcess, driverLog }) {
    this.dir = dir
    this.binary = binary
    this.driverProcess = driverProcess
    this.driverLog = driverLog
    this.driver = null
    this.handles = {}
  }

  // Both windows, by label, once each page has its bridge.
  async findWindows() {
    // What each window last answered, for the message of a start that never ends.
    const seen = {}
    await until('both windows with their pages', orNot(async () => {
      for (const handle of await this.driver.getAllWindowHandles()) {
        if (Object.values(this.handles).includes(handle)) continue
        try {
          await this.driver.switchTo().window(handle)
          const state = await this.driver.executeScript(
            'return [document.readyState, !!window.__hourwickBridge, window.__hourwick_window ?? null, location.href]',
          )
          seen[handle] = state
          if (state[0] === 'complete' && state[1] && state[2]) this.handles[state[2]] = handle
        } catch (error) {
          seen[handle] = `${error.name}: ${error.message}`.slice(0, 300)
        }
      }
      return LABELS.every((l) => this.handles[l])
    }), 120000).catch((error) => {
      error.message += `; the windows last answered ${JSON.stringify(seen)}`
      throw error
    })
  }

  async use(label) {
    if (!this.handles[label]) throw new Error(`no window ${label}`)
    await this.driver.switchTo().window(this.handles[label])
  }

  async script(source, ...args) {
    return this.driver.executeScript(source, ...args)
  }

  async asyncScript(source, ...args) {
    return this.driver.executeAsyncScript(source, ...args)
  }

  // Calls a command through the page's bridge: { ok, value } or { ok: false, error }.
  async invoke(name, args = {}, label = null) {
    if (label) await this.use(label)
    return this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1]
       window.__hourwickBridge.invoke(arguments[0], arguments[1]).then(
         (value) => done({ ok: true, value: value === undefined ? null : value }),
         (error) => done({ ok: false, error }))`,
      name,
      args,
    )
  }

  async screenshot(fileName) {
    mkdirSync(artifactsDir, { recursive: true })
    const path = join(artifactsDir, fileName)
    writeFileSync(path, Buffer.from(await this.driver.takeScreenshot(), 'base64'))
    return path
  }

  // The close request of the window manager, sent to the windows with this title.
  closeWindow(title) {
    execFileSync(join(buildDir, 'tests', 'hourwick-x-close'), [title])
  }

  programPid() {
    return pidOf(this.binary)
  }

  async waitForExit(timeoutMs = 60000) {
    await until('the program to end', () => this.programPid() === null, timeoutMs)
  }

  // Seeds or inspects the data directory through the headless runner (when built).
  runInvoke(name, args = {}) {
    const runner = join(buildDir, 'hourwick-invoke')
    if (!existsSync(runner)) throw new Error('needs build/hourwick-invoke')
    return JSON.parse(execFileSync(runner, [join(this.dir, 'data'), name, JSON.stringify(args)], { encoding: 'utf8' }))
  }

  async stop() {
    // The program's web and network processes, known while the program still
    // runs; those noted at its start may have ended since, and their ids gone
    // to other processes.
    const started = this.programPid()
    const helpers = [...(this.helpers ?? []), ...(started ? descendants(started) : []).map((pid) => [pid, startTime(pid)])]
    if (this.driver) {
      try {
        await this.driver.quit()
      } catch {
        // the program may have ended already
      }
      this.driver = null
    }
    const left = this.programPid()
    if (left) {
      try {
        process.kill(left, 'SIGKILL')
      } catch {
        // already gone
      }
    }
    killNoted(helpers)
    this.driverProcess.kill('SIGTERM')
    noteEngineCrash(this.driverLog.join(''))
    await removeFolder(this.dir)
  }
}
