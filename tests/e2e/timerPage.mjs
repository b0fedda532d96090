// Helpers of the timer's end-to-end tests: seeding a snapshot, reaching the
// page's stores, polling the page, fake helper programs first on PATH.
import { spawn } from 'node:child_process'
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

import { until } from './harness.mjs'
import { clickFound, finders } from './finders.mjs'

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

// The seed command that stores a run's snapshot (the state as the page writes it).
export function snapshotSeed({ state = 'RUNNING', startedMsAgo, projectId = 1, pausedMsAgo = null, description = '' }) {
  const now = Date.now()
  const snapshot = {
    timerState: state,
    startTime: new Date(now - startedMsAgo).toISOString(),
    selectedProjectId: projectId,
    selectedTaskId: null,
    description,
    billable: 1,
    totalPausedMs: 0,
    pausedAt: pausedMsAgo == null ? null : now - pausedMsAgo,
  }
  return ['update_settings', { key: 'timer_state_backup', value: JSON.stringify(snapshot) }]
}

export const projectSeed = (name, color = '#3B82F6') => [
  'create_project',
  { project: { name, hourly_rate: 0, color, archived: false } },
]

// Moves the clock of the current window's page `ms` ahead, in place of waiting
// that long: the timer takes every instant of a run (its start, pauses and stop)
// from Date.now. The page's timers keep their pace; the instants read from then
// on are later (the moves add up).
export const advancePageClock = (app, ms) =>
  app.script(`const [ms] = arguments
    const before = Date.now
    Date.now = () => before.call(Date) + ms`, ms)

// Runs a job that the main page runs on an interval (the end-of-day reminder
// "reminders" each minute, "recurring check", ...; see web/app/startup.js) once
// more at once, in place of waiting out its interval; answers once that run
// has ended.
export async function runPageJob(app, name) {
  const failure = await app.asyncScript(`const [name, done] = arguments
    window.__hourwickJobs.runNow(name).then(() => done(null), (error) => done(String(error)))`, name)
  if (failure) throw new Error(`the page's job ${name}: ${failure}`)
}

// The one polling helper, for the pages' tests that import it from here.
export { until }

const STORE = 'const store = (id) => document.getElementById("app").__vue_app__.config.globalProperties.$pinia._s.get(id);'

// Reads from the page's stores: `expression` sees store(id).
export const fromStores = (app, expression) => app.script(`${STORE} return ${expression}`)

// Runs an action of a page store, as a screen would, and answers its result.
export async function storeAction(app, id, action, ...args) {
  const answer = await app.asyncScript(
    `${STORE}
     const done = arguments[arguments.length - 1]
     const [id, name, args] = arguments
     Promise.resolve().then(() => store(id)[name](...args))
       .then((value) => done({ ok: true, value: value ?? null }), (error) => done({ ok: false, error: String(error) }))`,
    id,
    action,
    args,
  )
  if (!answer.ok) throw new Error(`${id}.${action}: ${answer.error}`)
  return answer.value
}

// The title bar's timer block: its status text, project and time.
export const titleBar = (app) =>
  app.script(`const block = document.querySelector('[data-testid="timer-status"]')
    const spans = block.querySelectorAll(':scope > span')
    return { status: spans[1].textContent.trim(), project: spans[2].textContent.trim(), time: spans[3].textContent.trim(),
      buttons: [...block.querySelectorAll('button')].map((b) => b.getAttribute('aria-label')) }`)

// Clicks the first button with this accessible name or text, in the current
// window. A toast standing over the title bar's middle, or a dialog still
// fading out, takes the click: the toasts are dismissed, as a user would, and
// the click is tried again.
export function clickButton(app, name) {
  return clickFound(
    until,
    `the button "${name}"`,
    () =>
      app.script(
        `return [...document.querySelectorAll('button')].find((b) =>
           (b.getAttribute('aria-label') === arguments[0] || b.textContent.trim() === arguments[0]) && b.offsetParent) ?? null`,
        name,
      ),
    () => app.script(`${STORE} const toast = store('toast'); toast?.toasts.forEach((t) => toast.removeToast(t.id))`),
  )
}

// Every toast message shown since the first call, in order (those still shown
// then among them): a toast leaves after a few seconds, the log keeps it.
export const toastsShown = (app) =>
  app.script(`${STORE} const toast = store('toast')
    if (!window.__toastsShown) {
      const seen = new Set()
      const note = () => toast.toasts.forEach((t) => {
        if (!seen.has(t.id)) window.__toastsShown.push(t.message)
        seen.add(t.id)
      })
      window.__toastsShown = []
      note()
      toast.$subscribe(note, { flush: 'sync', detached: true })
    }
    return window.__toastsShown`)

// Waits until a toast with this text has been shown (it may have left already).
export const toastSeen = (app, text) => until(`the toast "${text}"`, async () => (await toastsShown(app)).includes(text))

// The texts of the toasts shown now.
export const toasts = (app) =>
  app.script('return [...document.querySelectorAll("[data-toast-id] > span.flex-1")].map((t) => t.textContent.trim())')

// Waits until the main page's start-up has run to its end: the window's keys,
// installed last but for the close handler, answer ("?" shows the shortcut
// list; it is closed again), and the native side has carried out what the
// page sent up to then, the close handler's registration among it. Every job
// start-up launches has been started by then, and every step it awaits (the
// scheduled backup among them) is done.
export async function startupDone(app) {
  const shortcutList = () => app.script('return Boolean(document.getElementById("shortcuts-heading"))')
  const pressQuestionMark = () => app.script('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "?", bubbles: true }))')
  await until('the window keys installed', async () => {
    if (!(await shortcutList())) await pressQuestionMark()
    return shortcutList()
  })
  await pressQuestionMark()
  await until('the shortcut list closed', async () => !(await shortcutList()))
  await finders(app, until).caughtUp()
}

// The main page's assertive announcement.
export const announcement = (app) => app.script('return document.getElementById("announcer")?.textContent ?? ""')

// The open timer save dialog's title, or null.
export const saveDialogTitle = (app) =>
  app.script('return document.querySelector(\'[role="alertdialog"] #timer-save-title\')?.textContent.trim() ?? null')

// A folder of fake programs to put first on PATH; each script gets the folder as $FAKE_DIR.
export function fakePrograms(programs) {
  const dir = mkdtempSync(join(tmpdir(), 'hourwick-fakes-'))
  for (const [name, body] of Object.entries(programs)) {
    const path = join(dir, name)
    writeFileSync(path, `#!/bin/sh\nFAKE_DIR='${dir}'\n${body}\n`)
    chmodSync(path, 0o755)
  }
  return {
    dir,
    path: `${dir}:${process.env.PATH}`,
    read: (name) => readFileSync(join(dir, name)),
    files: (prefix) => readdirSync(dir).filter((f) => f.startsWith(prefix)).sort(),
    write: (name, text) => writeFileSync(join(dir, name), text),
    remove: () => rmSync(dir, { recursive: true, force: true }),
  }
}

// The local Monday (YYYY-MM-DD) of the week of an instant.
export function mondayOf(date) {
  const d = new Date(date.getFullYear(), date.getMonth(), date.getDate())
  d.setDate(d.getDate() - ((d.getDay() + 6) % 7))
  const pad = (n) => String(n).padStart(2, '0')
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
}

// A program to track: a copy of sleep under a user's .local/bin, where
// applications count as visible. `launch` runs it, `end` kills it and waits
// for its exit, `remove` ends it and deletes its folder.
export function trackedProgram(name = 'hwtracked') {
  const folder = mkdtempSync(join(tmpdir(), 'hourwick-tracked-'))
  mkdirSync(join(folder, '.local', 'bin'), { recursive: true })
  const path = join(folder, '.local', 'bin', name)
  copyFileSync('/bin/sleep', path)
  let child = null
  const end = async () => {
    if (!child) return
    const gone = new Promise((r) => child.once('exit', r))
    child.kill('SIGKILL')
    await gone
    child = null
  }
  return {
    name,
    path,
    launch: () => {
      child = spawn(path, ['600'], { stdio: 'ignore' })
    },
    end,
    remove: async () => {
      await end()
      rmSync(folder, { recursive: true, force: true })
    },
  }
}
