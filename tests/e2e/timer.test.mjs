// The timer in the real program over a real database: a run restored from its
// snapshot, the title bar's buttons, the long-run question, a save refused by a
// locked week, the mini-timer window, and the sounds a fake player receives.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp, startFakeTray } from './harness.mjs'
import {
  advancePageClock,
  announcement,
  clickButton,
  fakePrograms,
  fromStores,
  mondayOf,
  projectSeed,
  saveDialogTitle,
  sleep,
  snapshotSeed,
  startupDone,
  storeAction,
  titleBar,
  toasts,
  until,
} from './timerPage.mjs'
import { clearUpMain, finders } from './finders.mjs'

const MINUTE = 60_000
const HOUR = 60 * MINUTE
const LONG_RUN_MS = 8 * HOUR + 5 * MINUTE
const ISO_MS_Z = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/

const entries = (app) => app.runInvoke('get_time_entries')
const timerState = (app) => fromStores(app, "store('timer').timerState")
const seconds = (time) => time.split(':').reduce((sum, part) => sum * 60 + Number(part), 0)

// Waits until no dialog stands over the page (also while it fades out).
const noDialog = (app) =>
  until('the dialog to go', () => app.script('return !document.querySelector("[data-backdrop]")'))

// Waits for a dialog title and for the dialog to hold the focus.
async function saveDialog(app, title) {
  await until(`the dialog "${title}"`, async () => (await saveDialogTitle(app)) === title)
  await until('the dialog to take the focus', () =>
    app.script('return document.querySelector(\'[role="alertdialog"]\').contains(document.activeElement)'),
  )
}

// Puts a long run back on the timer through its snapshot, as a restart would.
async function restoreLongRun(app) {
  const [, { value }] = snapshotSeed({ startedMsAgo: LONG_RUN_MS })
  await app.script(
    `document.getElementById("app").__vue_app__.config.globalProperties.$pinia._s.get('settings').settings.timer_state_backup = arguments[0]`,
    value,
  )
  await storeAction(app, 'timer', 'restoreState')
  assert.equal(await timerState(app), 'RUNNING')
}

describe('a run restored at start and driven from the title bar', () => {
  let app
  before(async () => {
    app = await startApp({ seed: [projectSeed('Website'), snapshotSeed({ startedMsAgo: 2 * MINUTE })] })
  })
  after(() => app?.stop())
  afterEach(() => clearUpMain(app, until))

  test('is announced with its project and time and counts on', async () => {
    await until('the restore announcement', async () => (await announcement(app)) === 'Timer restored: Website, 2m')
    const first = await titleBar(app)
    assert.equal(first.status, 'Timer running')
    assert.equal(first.project, 'Website')
    assert.ok(seconds(first.time) >= 120 && seconds(first.time) < 180, first.time)
    // Two seconds on the page's clock: the next tick shows them.
    await advancePageClock(app, 2100)
    await until('the clock two seconds on', async () => seconds((await titleBar(app)).time) >= seconds(first.time) + 2)
  })

  test('Pause, Resume and Stop save one entry whose duration leaves the pause out', async () => {
    const beforePause = Date.now()
    await clickButton(app, 'Pause timer')
    const paused = Date.now()
    await until('the paused title bar', async () => (await titleBar(app)).status === 'Timer paused')
    assert.deepEqual((await titleBar(app)).buttons, ['Resume timer', 'Stop timer'])
    // Three seconds of the pause on the page's clock, beside the time the clicks take.
    const PAUSE = 3000
    await advancePageClock(app, PAUSE)
    const beforeResume = Date.now()
    await clickButton(app, 'Resume timer')
    const resumed = Date.now()
    await until('the running title bar', async () => (await titleBar(app)).status === 'Timer running')
    await advancePageClock(app, 1000)
    await clickButton(app, 'Stop timer')
    await until('the stop', async () => (await timerState(app)) === 'STOPPED')

    const saved = entries(app)
    assert.equal(saved.length, 1)
    const [entry] = saved
    assert.match(entry.start_time, ISO_MS_Z)
    assert.match(entry.end_time, ISO_MS_Z)
    assert.equal(entry.project_id, 1)
    // The run's span less its worked seconds is the pause (to the second below).
    const left = Date.parse(entry.end_time) - Date.parse(entry.start_time) - entry.duration * 1000
    assert.ok(left > beforeResume - paused + PAUSE && left < resumed - beforePause + PAUSE + 1000, `${left} ms left out`)
    assert.equal(app.runInvoke('get_settings').timer_state_backup, '')
    await until('the stop announcement', async () => /^Timer stopped - 2 minutes logged$/.test(await announcement(app)))
  })

  test('with the week locked, Stop keeps the run; unlocked, Stop saves the whole time once', async () => {
    const saved = entries(app).length
    await storeAction(app, 'timer', 'setProject', 1)
    await storeAction(app, 'timer', 'start')
    const started = new Date(Date.parse(await fromStores(app, "store('timer').startTime.toISOString()")))
    const weekStart = mondayOf(started)
    assert.equal(typeof app.runInvoke('lock_timesheet_week', { weekStart }), 'number')
    await advancePageClock(app, 1500)
    await clickButton(app, 'Stop timer')
    await until('the failure toast', async () => (await toasts(app)).includes('Failed to save time entry'))
    const kept = (await titleBar(app)).time
    // The run goes on: its clock counts past the time of the refused stop.
    const later = await until('the clock counting on', async () => {
      const bar = await titleBar(app)
      return seconds(bar.time) > seconds(kept) && bar
    })
    assert.equal(later.status, 'Timer running')
    assert.notEqual(app.runInvoke('get_settings').timer_state_backup, '')
    assert.equal(entries(app).length, saved)

    app.runInvoke('unlock_timesheet_week', { weekStart })
    await clickButton(app, 'Stop timer')
    await until('the stop', async () => (await timerState(app)) === 'STOPPED')
    const now = entries(app)
    assert.equal(now.length, saved + 1)
    const entry = now.find((e) => Date.parse(e.start_time) === started.getTime())
    const span = (Date.parse(entry.end_time) - started.getTime()) / 1000
    assert.ok(entry.duration >= 3 && Math.abs(entry.duration - span) <= 1, `${entry.duration} of ${span} s`)
  })
})

describe('a run of more than 8 hours', () => {
  let app
  before(async () => {
    app = await startApp({ seed: [projectSeed('Website'), snapshotSeed({ startedMsAgo: LONG_RUN_MS, description: 'Migration' })] })
    await until('the restored run', async () => (await timerState(app)) === 'RUNNING')
  })
  after(() => app?.stop())
  afterEach(() => clearUpMain(app, until))

  test('asks "Long Timer" on Stop: Keep Running, Stop & Save and Discard', async () => {
    await clickButton(app, 'Stop timer')
    await saveDialog(app, 'Long Timer')
    assert.match(await app.script('return document.querySelector(\'[data-testid="timer-save-duration"]\').textContent'),
      /^8 hours and 5 minutes$/)
    await finders(app, until).settled()
    await app.screenshot('timer-long-timer.png')
    await clickButton(app, 'Keep Running')
    await noDialog(app)
    assert.equal(await timerState(app), 'RUNNING')
    assert.equal(entries(app).length, 0)

    await clickButton(app, 'Stop timer')
    await saveDialog(app, 'Long Timer')
    await clickButton(app, 'Stop & Save')
    await until('the stop', async () => (await timerState(app)) === 'STOPPED')
    await noDialog(app)
    const [entry] = entries(app)
    assert.equal(entry.description, 'Migration')
    assert.ok(entry.duration >= LONG_RUN_MS / 1000 && entry.duration < LONG_RUN_MS / 1000 + 60, String(entry.duration))

    await restoreLongRun(app)
    await clickButton(app, 'Stop timer')
    await saveDialog(app, 'Long Timer')
    await clickButton(app, 'Discard')
    await until('the discard', async () => (await timerState(app)) === 'STOPPED')
    assert.equal(entries(app).length, 1)
    assert.equal(app.runInvoke('get_settings').timer_state_backup, '')
  })
})

describe('the mini-timer window', () => {
  let app
  let tray
  before(async () => {
    // A tray host lets the main window hide (without one it never hides).
    tray = await startFakeTray()
    app = await startApp({ seed: [projectSeed('Website', '#10B981'), snapshotSeed({ startedMsAgo: 5 * MINUTE })] })
    // Until its icon has registered, a hide only minimises the main window.
    await tray.registered()
    await until('the restored run', async () => (await timerState(app)) === 'RUNNING')
  })
  after(async () => {
    await app?.stop()
    await tray?.stop()
  })
  afterEach(() => clearUpMain(app, until))

  const mini = async () => {
    await app.use('mini-timer')
    return app.script(`const q = (s) => document.querySelector(s)
      return { project: q('[data-testid="mini-timer-project"]').textContent.trim(),
        time: q('[role="timer"]').textContent.trim(), visible: document.visibilityState,
        buttons: [...document.querySelectorAll('button')].map((b) => b.getAttribute('aria-label')) }`)
  }

  test('follows the run; its Pause and Resume change the title bar; Expand hides it', async () => {
    assert.deepEqual(await app.invoke('open_mini_timer', {}, 'main'), { ok: true, value: null })
    const shown = await until('the run in the mini-timer', async () => {
      const view = await mini()
      return view.visible === 'visible' && view.project === 'Website' && seconds(view.time) >= 300 && view
    })
    assert.deepEqual(shown.buttons, ['Pause', 'Stop timer', 'Expand to main window'])
    await app.screenshot('mini-timer.png')

    await clickButton(app, 'Pause')
    await app.use('main')
    await until('the paused title bar', async () => (await titleBar(app)).status === 'Timer paused')
    await until('Resume in the mini-timer', async () => (await mini()).buttons.includes('Resume'))
    await clickButton(app, 'Resume')
    await app.use('main')
    await until('the running title bar', async () => (await titleBar(app)).status === 'Timer running')

    await until('Pause in the mini-timer', async () => (await mini()).buttons.includes('Pause'))
    await clickButton(app, 'Expand to main window')
    await until('the mini-timer to hide', async () => (await mini()).visible === 'hidden')
    await app.use('main')
    assert.equal(await app.script('return document.visibilityState'), 'visible')
  })

  test('names a project made after start-up, and its Stop saves', async () => {
    const id = app.runInvoke('create_project', { project: { name: 'Brand New', hourly_rate: 0, color: '#EF4444', archived: false } })
    await app.use('main')
    await storeAction(app, 'timer', 'setProject', id)
    await app.invoke('open_mini_timer', {}, 'main')
    await until('the new project in the mini-timer', async () => (await mini()).project === 'Brand New')
    await clickButton(app, 'Stop timer')
    await app.use('main')
    await until('the stop', async () => (await timerState(app)) === 'STOPPED')
    assert.deepEqual(entries(app).map((e) => e.project_id), [id])
  })

  test('with the main window hidden, its Stop of a long run brings the main window with "Long Timer"', async () => {
    await app.use('main')
    await restoreLongRun(app)
    assert.deepEqual(await app.invoke('plugin:window|hide'), { ok: true, value: null })
    await until('the main window to hide', async () => (await app.script('return document.visibilityState')) === 'hidden')
    await app.invoke('open_mini_timer', {}, 'mini-timer')
    await until('the run in the mini-timer', async () => seconds((await mini()).time) >= LONG_RUN_MS / 1000)
    await clickButton(app, 'Stop timer')
    await app.use('main')
    await until('the main window to show', async () => (await app.script('return document.visibilityState')) === 'visible')
    await saveDialog(app, 'Long Timer')
    await clickButton(app, 'Discard')
    await until('the discard', async () => (await timerState(app)) === 'STOPPED')
  })

  test('with the main window hidden, its Stop of a run the locked week refuses brings the main window with the error', async () => {
    await app.use('main')
    await storeAction(app, 'timer', 'setProject', 1)
    await storeAction(app, 'timer', 'start')
    const weekStart = mondayOf(new Date(Date.parse(await fromStores(app, "store('timer').startTime.toISOString()"))))
    app.runInvoke('lock_timesheet_week', { weekStart })
    await advancePageClock(app, 1500)
    assert.deepEqual(await app.invoke('plugin:window|hide'), { ok: true, value: null })
    await until('the main window to hide', async () => (await app.script('return document.visibilityState')) === 'hidden')
    await app.invoke('open_mini_timer', {}, 'mini-timer')
    await until('the run in the mini-timer', async () => (await mini()).buttons.includes('Stop timer'))
    await clickButton(app, 'Stop timer')
    await app.use('main')
    await until('the main window to show', async () => (await app.script('return document.visibilityState')) === 'visible')
    await until('the failure toast', async () => (await toasts(app)).includes('Failed to save time entry'))
    assert.equal(await timerState(app), 'RUNNING')
    app.runInvoke('unlock_timesheet_week', { weekStart })
    await storeAction(app, 'timer', 'discard')
  })
})

describe('the timer sounds', () => {
  let app
  let player
  before(async () => {
    // A player that logs each call and keeps each sound it is fed.
    player = fakePrograms({ paplay: 'n=$(ls "$FAKE_DIR" | grep -c "^sound-")\ncat > "$FAKE_DIR/sound-$n.wav"\necho "$*" >> "$FAKE_DIR/calls"' })
    app = await startApp({
      env: { PATH: player.path },
      seed: [
        projectSeed('Website'),
        ['update_settings', { key: 'sound_enabled', value: 'true' }],
        ['update_settings', { key: 'sound_events', value: '{"timer_pause":false}' }],
      ],
    })
  })
  after(async () => {
    await app?.stop()
    player?.remove()
  })
  afterEach(() => clearUpMain(app, until))

  test('start, pause, resume and stop sound three times, the pause switched off', async () => {
    await until('the page start-up', () => fromStores(app, "store('settings').settings.sound_enabled === 'true'"))
    // The sound engine takes its settings at start-up.
    await startupDone(app)
    await storeAction(app, 'timer', 'setProject', 1)
    const calls = () => player.files('sound-').length
    await storeAction(app, 'timer', 'start')
    await until('the start sound', () => calls() === 1)
    await clickButton(app, 'Pause timer')
    // A pause sound (switched off) would go out as the run pauses: the count at the end tells.
    await until('the paused title bar', async () => (await titleBar(app)).status === 'Timer paused')
    await clickButton(app, 'Resume timer')
    await until('the resume sound', () => calls() === 2)
    await clickButton(app, 'Stop timer')
    await until('the stop sound', () => calls() === 3)
    // No fourth sound follows within this time (a stretch measured, not a condition).
    await sleep(800)
    assert.equal(calls(), 3)
    assert.equal(player.read('calls').toString().trim().split('\n').length, 3)
    // The stop's WAV: a 250 ms glide and 100 ms of silence, 16-bit mono at 44100 Hz.
    const wav = await until('the whole stop sound', () => {
      const bytes = player.read('sound-2.wav')
      return bytes.length >= 44 && bytes.length === 8 + bytes.readUInt32LE(4) && bytes
    })
    assert.equal(wav.toString('latin1', 36, 40), 'data')
    assert.equal(wav.readUInt32LE(40), 30870)
  })
})
