// The running timer's watch in the real program: idle time read through a fake
// gdbus, a tracked application whose process ends and comes back, and, in
// a zone east of UTC, the end-of-day reminder, the daily-goal sound and a
// timeline that stays unrecorded on Linux.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp } from './harness.mjs'
import {
  advancePageClock,
  fakePrograms,
  fromStores,
  projectSeed,
  runPageJob,
  sleep,
  snapshotSeed,
  storeAction,
  titleBar,
  trackedProgram,
  until,
} from './timerPage.mjs'
import { clearUpMain, finders } from './finders.mjs'

const MINUTE = 60_000
const setting = (key, value) => ['update_settings', { key, value }]
const timerState = (app) => fromStores(app, "store('timer').timerState")
// The lines a fake program has written to its file `name` (one per call).
const linesOf = (fakes, name) => (fakes.files(name).length ? fakes.read(name).toString().trim().split('\n').length : 0)
const snapshotOf = (app) => {
  const text = app.runInvoke('get_settings').timer_state_backup
  return text ? JSON.parse(text) : null
}

describe('idle time from the session bus', () => {
  let app
  let bus
  before(async () => {
    // Mutter's idle monitor as gdbus prints it: milliseconds since the last input.
    bus = fakePrograms({ gdbus: 'echo "$*" >> "$FAKE_DIR/calls"\nprintf "(uint64 %s,)\\n" "$(cat "$FAKE_DIR/idle_ms")"' })
    bus.write('idle_ms', '0')
    app = await startApp({
      env: { PATH: bus.path },
      seed: [
        projectSeed('Website'),
        setting('idle_timeout', '1'),
        setting('app_check_interval', '1'),
        snapshotSeed({ startedMsAgo: 5 * MINUTE }),
      ],
    })
    await until('the restored run', async () => (await timerState(app)) === 'RUNNING')
  })
  after(async () => {
    await app?.stop()
    bus?.remove()
  })
  afterEach(() => clearUpMain(app, until))

  test('an idle answer above the timeout pauses the run within the check interval', async () => {
    // The mini-timer, shown, follows the run (a hidden page gets no animation frames to speak in).
    assert.deepEqual(await app.invoke('open_mini_timer', {}, 'main'), { ok: true, value: null })
    // The queries go one at a time: once a third is asked, the second's
    // answer (no idle time) has been taken, and the run goes on.
    const queries = () => linesOf(bus, 'calls')
    await until('three idle queries', () => queries() >= 3)
    assert.equal(await timerState(app), 'RUNNING')
    bus.write('idle_ms', String(2 * MINUTE))
    await until('the paused title bar', async () => (await titleBar(app)).status === 'Timer paused')
    // The pause is dated back two minutes, to the last input.
    const time = (await titleBar(app)).time
    assert.match(time, /^00:0[23]:\d\d$/)
    assert.equal(snapshotOf(app).timerState, 'PAUSED_IDLE')
    await fromStores(app, "store('toast').toasts.forEach((t) => store('toast').removeToast(t.id))")
    await finders(app, until).settled()
    await app.screenshot('timer-idle-paused.png')
    await app.use('mini-timer')
    await until('the mini-timer to announce the pause', () =>
      app.script('return document.querySelector(\'[aria-live="assertive"]\').textContent === "Idle detected - timer paused"'),
    )
    await app.use('main')
  })

  test('with idle detection off nothing pauses', async () => {
    await app.use('main')
    await storeAction(app, 'settings', 'updateSetting', 'idle_detection', 'false')
    await storeAction(app, 'timer', 'handleIdleContinueKeep')
    assert.equal(await timerState(app), 'RUNNING')
    const asked = bus.read('calls').toString().split('\n').length
    // Three checks' time (one a second) with no query (a stretch measured).
    await sleep(3000)
    assert.equal(await timerState(app), 'RUNNING')
    assert.equal(bus.read('calls').toString().split('\n').length, asked)
  })
})

describe('a tracked application', () => {
  let app
  let bus
  const tracked = trackedProgram()
  const { launch, end } = tracked
  before(async () => {
    launch()
    // The idle query (the user active), which counts the run's checks.
    bus = fakePrograms({ gdbus: 'echo "$*" >> "$FAKE_DIR/calls"\nprintf "(uint64 0,)\\n"' })
    app = await startApp({
      env: { PATH: bus.path },
      seed: [
        projectSeed('Website'),
        ['add_tracked_app', { app: { project_id: 1, exe_name: tracked.name, exe_path: tracked.path, display_name: 'Tracked' } }],
        setting('app_check_interval', '1'),
        setting('app_tracking_mode', 'auto'),
        snapshotSeed({ startedMsAgo: MINUTE }),
      ],
    })
    await until('the restored run', async () => (await timerState(app)) === 'RUNNING')
    await until('the tracked applications', () => fromStores(app, "store('timer').trackedApps.length === 1"))
  })
  after(async () => {
    await tracked.remove()
    await app?.stop()
    bus?.remove()
  })

  test('pauses when its process ends and, in mode "auto", resumes when it runs again; the entry leaves the gap out', async () => {
    // Two whole checks with the application running (each asks for the idle
    // time first, and the next begins once it has ended): the run goes on.
    const asked = linesOf(bus, 'calls')
    await until('two more checks of the run', () => linesOf(bus, 'calls') >= asked + 3)
    assert.equal(await timerState(app), 'RUNNING')
    await end()
    await until('the pause for the application', async () => (await timerState(app)) === 'PAUSED_APP')
    assert.equal((await titleBar(app)).status, 'Timer paused')
    assert.equal(snapshotOf(app).timerState, 'PAUSED_APP')
    // A pause of three seconds, on the page's clock, measured below.
    await advancePageClock(app, 3000)
    launch()
    await until('the automatic resume', async () => (await timerState(app)) === 'RUNNING')
    const paused = snapshotOf(app).totalPausedMs
    assert.ok(paused >= 2500 && paused < 10_000, `${paused} ms paused`)

    await storeAction(app, 'timer', 'stop')
    const [entry] = app.runInvoke('get_time_entries')
    const left = Date.parse(entry.end_time) - Date.parse(entry.start_time) - entry.duration * 1000
    assert.ok(Math.abs(left - paused) < 1000, `${left} ms left out, ${paused} ms paused`)
  })
})

// A zone east of UTC whose day does not change under the test: Tokyo, or
// Kolkata (midnight three and a half hours later) in the minutes around
// Tokyo's midnight. `date(ms)` is the local date of an instant, `time(date,
// hms)` the instant of a local wall time on it.
function zoneOfTheDay(now) {
  for (const [name, offset] of [['Asia/Tokyo', '+09:00'], ['Asia/Kolkata', '+05:30']]) {
    const shift = (offset.startsWith('-') ? -1 : 1) * (Number(offset.slice(1, 3)) * 60 + Number(offset.slice(4))) * MINUTE
    const date = (ms) => new Date(ms + shift).toISOString().slice(0, 10)
    const time = (day, hms) => new Date(`${day}T${hms}${offset}`).getTime()
    const midnight = time(date(now), '00:00:00')
    // At least two minutes into the local day and three before its end.
    if (now - midnight >= 2 * MINUTE && midnight + 24 * 60 * MINUTE - now >= 3 * MINUTE) return { name, date, time }
  }
  throw new Error('no zone whose day lasts through the test')
}

describe('a day east of UTC (Tokyo, or Kolkata around midnight in Tokyo)', () => {
  const EOD = 'End of day: 5.5h logged today, 2.5h remaining to reach your 8h goal'
  let app
  let fakes
  let started
  before(async () => {
    const now = Date.now()
    const zone = zoneOfTheDay(now)
    const today = zone.date(now)
    const iso = (ms) => new Date(ms).toISOString()
    // One entry a minute into the local day (still the previous day in UTC), one
    // ending a few minutes ago, and one of the previous local evening that must not count.
    const early = zone.time(today, '00:01:00')
    const recent = Math.max(early, now - 5 * MINUTE - 60_000)
    const evening = zone.time(today, '00:00:00') - 2 * 3600_000
    const entry = (start, duration) => [
      'create_time_entry',
      { entry: { project_id: 1, start_time: iso(start), end_time: iso(start + 60_000), duration, billable: 1 } },
    ]
    // The sound player, and the idle query (the user active), which counts the run's checks.
    fakes = fakePrograms({
      paplay: 'cat > /dev/null\necho "$*" >> "$FAKE_DIR/calls"',
      gdbus: 'echo "$*" >> "$FAKE_DIR/idle_calls"\nprintf "(uint64 0,)\\n"',
    })
    const onlyGoal = { timer_start: false, timer_stop: false, timer_pause: false, timer_resume: false, idle_alert: false, break_reminder: false }
    started = Date.now()
    app = await startApp({
      env: { PATH: fakes.path, TZ: zone.name },
      seed: [
        projectSeed('Website'),
        setting('eod_reminder_enabled', 'true'),
        setting('eod_reminder_time', '00:00'),
        setting('sound_enabled', 'true'),
        setting('sound_events', JSON.stringify(onlyGoal)),
        setting('timeline_recording', 'on'),
        setting('app_check_interval', '1'),
        snapshotSeed({ startedMsAgo: 10_000 }),
        entry(early, 3600),
        entry(recent, 16200),
        entry(evening, 7200),
      ],
    })
  })
  after(async () => {
    await app?.stop()
    fakes?.remove()
  })

  const goalSounds = () => linesOf(fakes, 'calls')
  // Waits until the run has been checked `n` more times (a check asks for the idle time first).
  const checks = async (n) => {
    const asked = linesOf(fakes, 'idle_calls')
    await until(`${n} more checks of the run`, () => linesOf(fakes, 'idle_calls') >= asked + n)
  }

  const eodToasts = () =>
    fromStores(app, `store('toast').toasts.filter((t) => t.message === ${JSON.stringify(EOD)}).map((t) => t.id)`)

  test('the end-of-day reminder counts the local day, early morning included, and shows once', async () => {
    const shown = await until('the end-of-day reminder', async () => (await eodToasts()).length && eodToasts(), MINUTE)
    assert.equal(shown.length, 1)
    assert.ok(Date.now() - started < MINUTE + 10_000)
    // The job's next run, which its interval makes a minute on (the same local
    // day), made at once: it shows no second reminder (one would be shown before
    // the run ends, and stay for seconds).
    await runPageJob(app, 'reminders')
    assert.deepEqual((await eodToasts()).filter((id) => !shown.includes(id)), [])
  })

  test('the goal sounds once per run; a minute with timeline recording "on" writes no timeline event', async () => {
    await until('the page start-up', () => fromStores(app, "store('timer').timerState === 'RUNNING'"))
    await storeAction(app, 'settings', 'updateSetting', 'daily_goal_hours', '0.001')
    await until('the goal sound of the restored run', () => goalSounds() === 1)
    // A minute of the run, on the page's clock: the ticks after it find the goal reached already.
    const elapsed = await fromStores(app, "store('timer').elapsedSeconds")
    await advancePageClock(app, MINUTE)
    await until('a tick a minute on', async () => (await fromStores(app, "store('timer').elapsedSeconds")) >= elapsed + 60)
    // A stretch of ticks and checks (one a second each) in which a second sound would be played.
    await checks(3)
    assert.equal(goalSounds(), 1)
    assert.equal(await timerState(app), 'RUNNING')
    // Timeline recording stays off on Linux, whatever is stored.
    const events = execFileSync('sqlite3', [join(app.dir, 'data', 'timetracker.db'), 'SELECT count(*) FROM timeline_events'])
    assert.equal(String(events).trim(), '0')

    await storeAction(app, 'timer', 'stop')
    await storeAction(app, 'timer', 'start')
    await until('the goal sound of the next run', () => goalSounds() === 2)
    await checks(3)
    assert.equal(goalSounds(), 2)
  })
})
