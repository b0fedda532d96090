// The Timer screen in the real program over a real database: Start without a
// project, tags put on the run's own entry at Stop, the overlap advice, the
// quick switch, a stop that saves nothing keeping the tags chosen, and the
// tags of runs saved through the save dialog or stopped from the mini-timer.
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp } from './harness.mjs'
import { pageOf } from './entriesPage.mjs'
import {
  advancePageClock,
  clickButton,
  fakePrograms,
  fromStores,
  mondayOf,
  projectSeed,
  saveDialogTitle,
  snapshotSeed,
  storeAction,
  toasts,
  trackedProgram,
  until,
} from './timerPage.mjs'
import { clearUpMain, finders } from './finders.mjs'

const require = createRequire(join(repoRoot, 'web', 'package.json'))
const { Key } = require('selenium-webdriver')

const timerState = (app) => fromStores(app, "store('timer').timerState")
const entries = (app) => app.runInvoke('get_time_entries')

// Shows the Timer screen and waits until its data has arrived and the timer's
// fields are in its form. In a page just started, the router's own first
// navigation may still be under way and take the place of this one (the page
// then stays on "#/"): `go` makes it again.
async function openTimer(app) {
  try {
    await finders(app, until).go('/timer')
    await until('the timer screen', () =>
      app.script('return document.querySelector("[data-testid=timer-screen]")?.getAttribute("aria-busy") === "false"'),
    )
  } catch (error) {
    // Where the page stood: its address, the screen's busy mark and the toasts shown.
    const where = await app.script(`return [location.hash,
      document.querySelector("[data-testid=timer-screen]")?.getAttribute("aria-busy") ?? "no timer screen",
      [...document.querySelectorAll("[data-toast-id]")].map((t) => t.innerText.trim())]`)
    error.message += ` at ${JSON.stringify(where)}`
    throw error
  }
}

// Goes to the Clients screen and waits until the Timer screen has left, so
// that the next visit draws it anew with fresh data.
async function leaveTimer(app) {
  await app.script('location.hash = "#/clients"')
  await until('the timer screen gone', () => app.script('return !document.querySelector("[data-testid=timer-screen]")'))
}

// What a failed test left behind: dialogs and lists open over the screen are
// closed, a run still going is discarded, and the Timer screen is drawn anew
// (the tag picker empty).
async function clearUp(app) {
  if (!app) return
  await clearUpMain(app, until)
  await storeAction(app, 'timer', 'discard')
  await leaveTimer(app)
  await openTimer(app)
}

// Picks a choice of an open AppSelect or tag list by its text.
async function pickOption(app, text) {
  const option = await until(`the option "${text}"`, () =>
    app.script(
      `return [...document.querySelectorAll('[role="option"]')].find((o) => o.textContent.trim() === arguments[0] && o.offsetParent) ?? null`,
      text,
    ),
  )
  await option.click()
}

async function chooseProject(app, name) {
  const trigger = await app.script('return document.querySelector("[data-tour-id=timer-project] button")')
  await trigger.click()
  await pickOption(app, name)
  await until(`project ${name}`, async () => (await fromStores(app, "store('timer').selectedProjectId")) != null)
}

async function chooseTags(app, names) {
  for (const name of names) {
    await clickButton(app, 'Add tag')
    await pickOption(app, name)
    await app.script('document.activeElement?.blur(); document.body.click()')
    await until('the tag list to close', () => app.script('return !document.querySelector(\'[role="listbox"]\')'))
  }
}

const chosenTagNames = (app) =>
  app.script('return [...document.querySelectorAll("[aria-label^=\\"Remove tag \\"]")].map((b) => b.getAttribute("aria-label").slice(11))')

describe('the Timer screen', () => {
  let app
  before(async () => {
    app = await startApp({
      seed: [
        projectSeed('Alpha'),
        projectSeed('Beta', '#10B981'),
        ['create_tag', { tag: { name: 't1', color: '#3B82F6' } }],
        ['create_tag', { tag: { name: 't2', color: '#EF4444' } }],
      ],
    })
    await openTimer(app)
  })
  after(() => app?.stop())
  afterEach(() => clearUp(app))

  test('Start without a project asks for one and stays stopped', async () => {
    await clickButton(app, 'Start')
    await until('the toast', async () => (await toasts(app)).includes('Please select a project before starting the timer'))
    assert.equal(await timerState(app), 'STOPPED')
  })

  test('a project with a 10-hour budget and 9.5 hours used shows "95%" in the error colour', async () => {
    const gamma = await app.runInvoke('create_project', {
      project: { name: 'Gamma', hourly_rate: 0, color: '#F59E0B', archived: false, budget_hours: 10 },
    })
    const start = Date.now() - 30 * 86_400_000
    await app.runInvoke('create_time_entry', {
      entry: { project_id: gamma, start_time: new Date(start).toISOString(), end_time: new Date(start + 34_200_000).toISOString(), duration: 34_200, billable: 1 },
    })
    await leaveTimer(app)
    await openTimer(app)
    await chooseProject(app, 'Gamma')
    const bar = await until('the budget bar', () =>
      app.script(`const percent = document.querySelector('[data-testid="timer-budget-percent"]')
        if (!percent) return null
        const probe = document.createElement('span')
        probe.style.color = 'var(--color-status-error)'
        document.body.appendChild(probe)
        const error = getComputedStyle(probe).color
        probe.remove()
        return { text: percent.textContent.trim(), used: percent.previousElementSibling.textContent.trim(),
          error: getComputedStyle(percent).color === error }`),
    )
    assert.deepEqual(bar, { text: '95%', used: '10h / 10h', error: true })
  })

  test('the chosen tags go onto the run’s entry at Stop and the picker empties', async () => {
    await chooseProject(app, 'Alpha')
    await chooseTags(app, ['t1', 't2'])
    assert.deepEqual(await chosenTagNames(app), ['t1', 't2'])
    await clickButton(app, 'Start')
    await until('running', async () => (await timerState(app)) === 'RUNNING')
    await advancePageClock(app, 1100)
    await clickButton(app, 'Stop')
    await until('the tags cleared', async () => (await chosenTagNames(app)).length === 0)
    const [entry] = await entries(app)
    const tags = await app.runInvoke('get_entry_tags', { entryId: entry.id })
    assert.deepEqual(tags.map((t) => t.name).sort(), ['t1', 't2'])
  })

  test('a run over two entries is told it overlaps with 2 other entries', async () => {
    const now = Date.now()
    for (const offset of [1, 3]) {
      await app.runInvoke('create_time_entry', {
        entry: {
          project_id: 1,
          start_time: new Date(now + offset * 1000).toISOString(),
          end_time: new Date(now + (offset + 60) * 1000).toISOString(),
          duration: 60,
          billable: 1,
        },
      })
    }
    await clickButton(app, 'Start')
    await until('running', async () => (await timerState(app)) === 'RUNNING')
    // Ten seconds of the run, past the starts of both entries.
    await advancePageClock(app, 10_000)
    await clickButton(app, 'Stop')
    await until('the overlap toast', async () => (await toasts(app)).includes('This entry overlaps with 2 other entries'))
  })

  test('a quick switch saves the Alpha run and runs on Beta without task or description', async () => {
    const before = (await entries(app)).length
    await app.script("document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('timer').setDescription('old work')")
    await clickButton(app, 'Start')
    await until('running', async () => (await timerState(app)) === 'RUNNING')
    await advancePageClock(app, 1100)
    await clickButton(app, 'Switch project')
    const trigger = await until('the switch list', () => app.script('return document.querySelector("[data-testid=quick-switch] button")'))
    await trigger.click()
    await pickOption(app, 'Beta')
    await until('the switch toast', async () => (await toasts(app)).includes('Switched to Beta'))
    const list = await entries(app)
    assert.equal(list.length, before + 1)
    assert.equal(list[0].project_id, 1)
    assert.equal(await timerState(app), 'RUNNING')
    assert.deepEqual(
      await fromStores(app, "[store('timer').selectedProjectId, store('timer').selectedTaskId, store('timer').description]"),
      [2, null, ''],
    )
    await clickButton(app, 'Stop')
    await until('stopped', async () => (await timerState(app)) === 'STOPPED')
  })

  test('an entry duplicated on the Entries screen during the run gets no tags at Stop; the run’s own entry does', async () => {
    await chooseTags(app, ['t2'])
    await clickButton(app, 'Start')
    await until('running', async () => (await timerState(app)) === 'RUNNING')
    await advancePageClock(app, 1100)
    // Duplicated while the timer runs, the copy starts now: after the run.
    const before = await entries(app)
    const page = pageOf(app)
    await page.go('#/entries')
    await page.rowButton(before.find((e) => e.project_id === 1).id, 'Duplicate')
    const copy = await until('the duplicate', async () => (await entries(app)).find((e) => !before.some((b) => b.id === e.id)))
    await openTimer(app)
    assert.deepEqual(await chosenTagNames(app), ['t2'])
    await clickButton(app, 'Stop')
    await until('the tags cleared', async () => (await chosenTagNames(app)).length === 0)
    const own = (await entries(app)).find((e) => !before.some((b) => b.id === e.id) && e.id !== copy.id)
    assert.equal(own.project_id, 2)
    assert.deepEqual((await app.runInvoke('get_entry_tags', { entryId: own.id })).map((t) => t.name), ['t2'])
    assert.deepEqual(await app.runInvoke('get_entry_tags', { entryId: copy.id }), [])
  })

  test('a stop refused by a locked week keeps the tags chosen and sets none', async () => {
    await chooseTags(app, ['t1'])
    await clickButton(app, 'Start')
    await until('running', async () => (await timerState(app)) === 'RUNNING')
    await advancePageClock(app, 1100)
    const count = (await entries(app)).length
    await app.runInvoke('lock_timesheet_week', { weekStart: mondayOf(new Date()) })
    await clickButton(app, 'Stop')
    await until('the failed save', async () => (await toasts(app)).includes('Failed to save time entry'))
    assert.equal(await timerState(app), 'RUNNING')
    assert.deepEqual(await chosenTagNames(app), ['t1'])
    assert.equal((await entries(app)).length, count)
    await app.screenshot('timer-screen-running.png')
  })
})

describe('the tags of a run that ends away from the Stop button', () => {
  let app
  before(async () => {
    app = await startApp({
      seed: [projectSeed('Alpha'), ['create_tag', { tag: { name: 'urgent', color: '#EF4444' } }]],
    })
    await openTimer(app)
    await chooseProject(app, 'Alpha')
  })
  after(() => app?.stop())
  afterEach(() => clearUp(app))

  const tagsOf = async (entryId) => (await app.runInvoke('get_entry_tags', { entryId })).map((t) => t.name)
  const newestRecent = () =>
    app.script('return document.querySelector("[data-testid=timer-recent] [data-newest]")?.textContent.replace(/\\s+/g, " ").trim() ?? ""')
  // Starts a run with this description and the tag "urgent" chosen.
  async function startTagged(description) {
    await storeAction(app, 'timer', 'setDescription', description)
    await chooseTags(app, ['urgent'])
    await clickButton(app, 'Start')
    await until('running', async () => (await timerState(app)) === 'RUNNING')
  }
  // A short run from the Timer screen's Start and Stop: its entry.
  async function shortRun(description) {
    const before = (await entries(app)).length
    await storeAction(app, 'timer', 'setDescription', description)
    await clickButton(app, 'Start')
    await until('running', async () => (await timerState(app)) === 'RUNNING')
    await advancePageClock(app, 1100)
    await clickButton(app, 'Stop')
    await until('stopped', async () => (await timerState(app)) === 'STOPPED')
    const list = await entries(app)
    assert.equal(list.length, before + 1)
    return list.find((e) => e.description === description)
  }

  test('a run over 8 hours saved through "Long Timer" has its tags; the next entry has none', async () => {
    await startTagged('long run')
    await advancePageClock(app, 8 * 3_600_000 + 5 * 60_000)
    await clickButton(app, 'Stop')
    await until('the "Long Timer" question', async () => (await saveDialogTitle(app)) === 'Long Timer')
    await clickButton(app, 'Stop & Save')
    await until('stopped', async () => (await timerState(app)) === 'STOPPED')
    const long = (await entries(app)).find((e) => e.description === 'long run')
    assert.ok(long.duration > 8 * 3600, String(long.duration))
    assert.deepEqual(await tagsOf(long.id), ['urgent'])
    await until('the picker emptied', async () => (await chosenTagNames(app)).length === 0)
    await until('the long run among the recent entries', async () => (await newestRecent()).includes('long run'))

    const next = await shortRun('after the long run')
    assert.deepEqual(await tagsOf(next.id), [])
  })

  test('a run stopped from the mini-timer has its tags and shows among the recent entries', async () => {
    await startTagged('stopped in the mini-timer')
    await advancePageClock(app, 1100)
    assert.deepEqual(await app.invoke('open_mini_timer', {}, 'main'), { ok: true, value: null })
    await app.use('mini-timer')
    await until('the run in the mini-timer', () =>
      app.script('return [...document.querySelectorAll("button")].some((b) => b.getAttribute("aria-label") === "Stop timer")'),
    )
    await clickButton(app, 'Stop timer')
    await app.use('main')
    await until('stopped', async () => (await timerState(app)) === 'STOPPED')
    // The screen stayed open all along: its list follows the stop made elsewhere.
    await until('the run among the recent entries', async () => (await newestRecent()).includes('stopped in the mini-timer'))
    const own = (await entries(app)).find((e) => e.description === 'stopped in the mini-timer')
    assert.deepEqual(await tagsOf(own.id), ['urgent'])
    await until('the picker emptied', async () => (await chosenTagNames(app)).length === 0)

    const next = await shortRun('after the mini-timer')
    assert.deepEqual(await tagsOf(next.id), [])
  })
})

describe('the favorites strip', () => {
  let app
  const order = () => app.script('return [...document.querySelectorAll("[data-favorite]")].map((c) => c.querySelector("[data-testid=favorite-label]").textContent.trim())')
  before(async () => {
    app = await startApp({
      seed: [
        projectSeed('Alpha'),
        ['create_task', { task: { project_id: 1, name: 'Design' } }],
        ['create_favorite', { fav: { project_id: 1, description: 'A', sort_order: 0 } }],
        ['create_favorite', { fav: { project_id: 1, description: 'B', sort_order: 1 } }],
        ['create_favorite', { fav: { project_id: 1, task_id: 1, description: 'C', sort_order: 2 } }],
      ],
    })
    await openTimer(app)
    await until('the strip', async () => (await order()).length === 3)
  })
  after(() => app?.stop())
  afterEach(() => clearUp(app))

  test('dragging C onto the gap before A keeps C, A, B after a reload', async () => {
    const chip = await app.script('return document.querySelector("[data-favorite=\\"3\\"] [data-testid=favorite-label]")')
    const gap = await app.script('return document.querySelector("[data-gap=\\"0\\"]")')
    await app.driver.actions().move({ origin: chip }).press().move({ origin: chip, x: 5 }).move({ origin: gap }).release().perform()
    await until('the new order', async () => (await order()).join() === 'Alpha · C,Alpha · A,Alpha · B')
    await app.script('location.reload()')
    await openTimer(app)
    await until('the stored order', async () => (await order()).join() === 'Alpha · C,Alpha · A,Alpha · B')
  })

  test('Start timer on a favorite with a task saves an entry with it; deleting the task keeps the favorite', async () => {
    const start = await app.script('return document.querySelector("[data-favorite=\\"3\\"] [aria-label=\\"Start timer\\"]")')
    await start.click()
    await until('the toast', async () => (await toasts(app)).includes('Timer started for Alpha'))
    await advancePageClock(app, 1100)
    await clickButton(app, 'Stop')
    await until('stopped', async () => (await timerState(app)) === 'STOPPED')
    const [entry] = await entries(app)
    assert.equal(entry.task_id, 1)
    // A task that entries still use cannot go; the entry goes first.
    await app.runInvoke('delete_time_entry', { id: entry.id })
    await app.runInvoke('delete_task', { id: 1 })
    const favs = await app.runInvoke('get_favorites')
    assert.equal(favs.length, 3)
    assert.equal(favs.find((f) => f.id === 3).task_id, null)
    await app.screenshot('timer-favorites.png')
  })

  test('typing "re" in the description offers only the recent descriptions containing it', async () => {
    const now = Date.now()
    for (const [i, description] of ['Standup', 'Write REport', 'Review PR', 'lunch'].entries()) {
      const start = now - (i + 2) * 3_600_000
      await app.runInvoke('create_time_entry', {
        entry: { project_id: 1, start_time: new Date(start).toISOString(), end_time: new Date(start + 600_000).toISOString(), duration: 600, billable: 1, description },
      })
    }
    await leaveTimer(app)
    await openTimer(app)
    const field = await until('the description field', () => app.script('return document.getElementById("timer-description")'))
    await app.script('arguments[0].focus(); arguments[0].select()', field)
    await field.sendKeys('re')
    const offered = () => app.script('return [...document.querySelectorAll("#desc-suggestions [role=option]")].map((o) => o.textContent.trim())')
    assert.equal(await app.script('return document.getElementById("timer-description").value'), 're')
    await until('the filtered list', async () => (await offered()).sort().join('|') === 'Review PR|Write REport')
  })

  test('a description over several lines, repeated from a recent entry, keeps its lines as typed into; Shift+Enter breaks a line, Enter starts nothing', async () => {
    const start = Date.now() - 1_800_000
    await app.runInvoke('create_time_entry', {
      entry: { project_id: 1, start_time: new Date(start).toISOString(), end_time: new Date(start + 600_000).toISOString(), duration: 600, billable: 1, description: 'Line one\nLine two' },
    })
    await leaveTimer(app)
    await openTimer(app)
    const repeat = await until('the recent entry', () =>
      app.script('return [...document.querySelectorAll("li:has(button[aria-label=\'Repeat entry\'])")].find((li) => li.textContent.includes("Line one"))?.querySelector("button[aria-label=\'Repeat entry\']") ?? null'))
    await repeat.click()
    const shown = () => app.script('return document.getElementById("timer-description").value')
    await until('the repeated description', async () => (await shown()) === 'Line one\nLine two')
    const field = await app.script('return document.getElementById("timer-description")')
    await field.sendKeys(' ok')
    await app.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.ENTER).keyUp(Key.SHIFT).perform()
    await field.sendKeys('Line three', Key.ENTER)
    assert.equal(await shown(), 'Line one\nLine two ok\nLine three')
    assert.equal(await fromStores(app, "store('timer').description"), 'Line one\nLine two ok\nLine three')
    assert.equal(await timerState(app), 'STOPPED')
  })
})

describe('the idle prompt', () => {
  let app
  let bus
  const promptTitle = () => app.script('return document.querySelector(\'[role="alertdialog"] #idle-prompt-title\')?.textContent.trim() ?? null')
  // The idle queries asked so far.
  const queries = () => (bus.files('calls').length ? bus.read('calls').toString().trim().split('\n').length : 0)
  before(async () => {
    bus = fakePrograms({ gdbus: 'echo "$*" >> "$FAKE_DIR/calls"\nprintf "(uint64 %s,)\\n" "$(cat "$FAKE_DIR/idle_ms")"' })
    bus.write('idle_ms', '0')
    app = await startApp({
      env: { PATH: bus.path },
      seed: [
        projectSeed('Website'),
        ['update_settings', { key: 'idle_timeout', value: '1' }],
        ['update_settings', { key: 'app_check_interval', value: '1' }],
        snapshotSeed({ startedMsAgo: 10 * 60_000 }),
      ],
    })
    await openTimer(app)
    await until('the restored run', async () => (await timerState(app)) === 'RUNNING')
  })
  after(async () => {
    await app?.stop()
    bus?.remove()
  })
  // Each test begins with the user active and a run going.
  afterEach(async () => {
    if (!app) return
    bus.write('idle_ms', '0')
    await clearUpMain(app, until)
    if ((await timerState(app)) === 'STOPPED') {
      await storeAction(app, 'timer', 'setProject', 1)
      await storeAction(app, 'timer', 'start')
    }
  })

  async function goIdle() {
    bus.write('idle_ms', String(2 * 60_000))
    await until('the idle prompt', async () => (await promptTitle()) === "You've been idle")
    bus.write('idle_ms', '0')
    await until('the prompt to take the focus', () =>
      app.script('return document.querySelector(\'[role="alertdialog"]\').contains(document.activeElement)'),
    )
  }

  test('"Continue (keep time)" keeps the run going', async () => {
    await goIdle()
    await finders(app, until).settled()
    await app.screenshot('timer-idle-prompt.png')
    await clickButton(app, 'Continue (keep time)')
    await until('the prompt gone', async () => (await promptTitle()) === null)
    // The idle check runs every second, its queries one at a time: once two more are
    // asked, the one between has found the user back and left the run going.
    const asked = queries()
    await until('two more idle queries', () => queries() >= asked + 2)
    assert.equal(await timerState(app), 'RUNNING')
  })

  test('Escape stops and saves the run up to the idle start', async () => {
    await goIdle()
    const idleStart = Date.now() - 2 * 60_000
    await app.driver.actions().sendKeys(Key.ESCAPE).perform()
    await until('stopped', async () => (await timerState(app)) === 'STOPPED')
    const [entry] = await entries(app)
    // The worked time ends where the idle time began.
    const worked = (idleStart - Date.parse(entry.start_time)) / 1000
    assert.ok(Math.abs(entry.duration - worked) < 5, `${entry.duration} against ${worked}`)
  })
})

describe('the tracked application prompt and notification', () => {
  let app
  let service = null
  const tracked = trackedProgram()
  const { launch, end } = tracked
  const promptTitle = () => app.script('return document.querySelector(\'[role="alertdialog"] #app-prompt-title\')?.textContent.trim() ?? null')
  before(async () => {
    launch()
    app = await startApp({
      seed: [
        projectSeed('Website'),
        ['add_tracked_app', { app: { project_id: 1, exe_name: tracked.name, exe_path: tracked.path, display_name: 'Tracked' } }],
        ['update_settings', { key: 'app_check_interval', value: '1' }],
        ['update_settings', { key: 'app_tracking_mode', value: 'prompt' }],
        snapshotSeed({ startedMsAgo: 60_000 }),
      ],
    })
    await openTimer(app)
    await until('the restored run', async () => (await timerState(app)) === 'RUNNING')
    await until('the tracked applications', () => fromStores(app, "store('timer').trackedApps.length === 1"))
  })
  after(async () => {
    await tracked.remove()
    service?.kill('SIGTERM')
    await app?.stop()
  })
  afterEach(() => clearUpMain(app, until))

  test('in mode "prompt" asks "Tracked app not visible"; Continue Timer runs on', async () => {
    await end()
    await until('the app prompt', async () => (await promptTitle()) === 'Tracked app not visible')
    launch()
    await clickButton(app, 'Continue Timer')
    await until('running again', async () => (await timerState(app)) === 'RUNNING')
    await until('the prompt gone', async () => (await promptTitle()) === null)
  })

  test('in mode "notify" the desktop notification says the timer paused', async () => {
    service = spawn(join(repoRoot, 'build', 'tests', 'hourwick-fake-notifications'), [], { stdio: ['ignore', 'pipe', 'inherit'] })
    let output = ''
    service.stdout.on('data', (d) => {
      output += d
    })
    await until('the notification service', () => output.includes('ready\n'))
    await storeAction(app, 'settings', 'updateSetting', 'app_tracking_mode', 'notify')
    await end()
    await until('the pause for the application', async () => (await timerState(app)) === 'PAUSED_APP')
    await until('the notification', () => output.includes('notify '))
    assert.match(output, /^notify Hourwick\|Tracked app is no longer visible\. Timer paused\.$/m)
    assert.equal(await promptTitle(), null)
  })
})

describe('the recent entries in Auckland', () => {
  let app
  before(async () => {
    app = await startApp({
      env: { TZ: 'Pacific/Auckland' },
      seed: [projectSeed('Alpha')],
      // A Timesheet cell's entry at 09:00, written zone-less, and a Timer run at
      // 09:30 the same morning, written in UTC: as texts the run sorts first.
      sql: [
        `INSERT INTO time_entries (project_id, description, start_time, end_time, duration, billable) VALUES
           (1, 'timesheet cell', '2026-12-14T09:00:00', '2026-12-14T09:15:00', 900, 1),
           (1, 'timer run', '2026-12-13T20:30:00.000Z', '2026-12-13T20:45:00.000Z', 900, 1)`,
      ],
    })
    await openTimer(app)
  })
  after(() => app?.stop())

  test('stand in the order of their clock times, the 09:30 run newest', async () => {
    const rows = () =>
      app.script(`return [...document.querySelectorAll('[data-testid="timer-recent"] li')].map((li) =>
        [li.hasAttribute('data-newest'), li.querySelector('.text-xs').textContent.trim()])`)
    await until('both entries', async () => (await rows()).length === 2)
    assert.deepEqual(await rows(), [
      [true, 'timer run'],
      [false, 'timesheet cell'],
    ])
    await finders(app, until).settled()
    await app.screenshot('timer-recent-auckland.png')
  })
})

// What does not stand whole on the Timer screen: the clock cut or out of its
// card, a control out of its card or under the Recent card, a select whose
// text is cut short, the screen wider than the window.
const LAYOUT_FAULTS = `
  const faults = []
  const box = (e) => e.getBoundingClientRect()
  const inside = (inner, outer) => inner.left >= outer.left - 1 && inner.right <= outer.right + 1 && inner.top >= outer.top - 1 && inner.bottom <= outer.bottom + 1
  const meets = (a, b) => a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1
  const screen = document.querySelector('[data-testid=timer-screen]')
  const recent = box(document.querySelector('[data-testid=timer-recent]'))
  const clock = document.querySelector('[data-testid=timer-clock]')
  if (clock.scrollWidth > clock.clientWidth + 1) faults.push('the clock is cut')
  const controls = [clock, ...clock.closest('.rounded-xl').querySelectorAll('button')]
  for (const e of controls) {
    const name = e.getAttribute('aria-label') || e.textContent.trim()
    if (!inside(box(e), box(e.closest('.rounded-xl')))) faults.push(name + ' leaves its card')
    if (meets(box(e), recent)) faults.push(name + ' lies under Recent')
  }
  for (const id of ['timer-project', 'timer-task']) {
    const select = document.querySelector('[aria-labelledby="' + id + '-label"]')
    const text = select.querySelector('.truncate')
    if (!inside(box(select), box(select.closest('.rounded-xl')))) faults.push(id + ' leaves its card')
    if (meets(box(select), recent)) faults.push(id + ' lies under Recent')
    if (text.scrollWidth > text.clientWidth + 1) faults.push(id + ' shows "' + text.textContent.trim() + '" cut')
  }
  if (screen.scrollWidth > screen.clientWidth + 1) faults.push('the screen is wider than the window')
  return faults`

describe('the Timer screen in the smallest windows', () => {
  let app
  before(async () => {
    app = await startApp({
      seed: [projectSeed('Website redesign'), ['create_task', { task: { project_id: 1, name: 'Design review' } }]],
    })
    await openTimer(app)
    await chooseProject(app, 'Website redesign')
    await (await app.script('return document.querySelector(\'[aria-labelledby="timer-task-label"]\')')).click()
    await pickOption(app, 'Design review')
    await clickButton(app, 'Start')
    await until('the run', async () => (await timerState(app)) === 'RUNNING')
  })
  after(async () => {
    if (app) await storeAction(app, 'timer', 'discard')
    await app?.stop()
  })

  test('at 110, 120 and 150 % in 800x600 and 900x600 the clock, the buttons and the fields stand whole in their cards', async () => {
    const shown = {}
    for (const [width, height] of [[800, 600], [900, 600]]) {
      await app.driver.manage().window().setRect({ width, height })
      await until(`the window at ${width}x${height}`, async () => {
        const [w, h] = await app.script('return [innerWidth, innerHeight]')
        return w === width && h === height
      })
      for (const zoom of [110, 120, 150]) {
        await app.script('document.getElementById("app").style.zoom = arguments[0]', `${zoom}%`)
        let faults
        // The layout follows the zoom within a frame or two.
        await until(`${zoom} % in ${width}x${height}`, async () => (faults = await app.script(LAYOUT_FAULTS)).length === 0, 5000).catch(() => {})
        shown[`${zoom} % in ${width}x${height}`] = faults
        if (zoom === 150) await app.screenshot(`timer-${zoom}-${width}x${height}.png`)
      }
    }
    await app.script('document.getElementById("app").style.zoom = "100%"')
    assert.deepEqual(shown, Object.fromEntries(Object.keys(shown).map((k) => [k, []])))
    // Whole, the clock shows its hours.
    assert.match(await app.script('return document.querySelector("[data-testid=timer-clock]").textContent.trim()'), /^\d+:\d\d:\d\d$/)
  })
})
