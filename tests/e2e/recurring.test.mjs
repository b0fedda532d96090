// Recurring entries and the quick entry dialog in the real program: entries
// created, asked about or pre-filled at start-up and at the minute's check;
// the editor on the Settings screen; the quick entry opened by its global
// shortcut over a hidden window.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { describe, test } from 'node:test'

import { repoRoot, startApp, startFakeTray } from './harness.mjs'
import { clickButton, fromStores, mondayOf, projectSeed, runPageJob, snapshotSeed, startupDone, toasts, until } from './timerPage.mjs'
import { finders } from './finders.mjs'

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')

const value = (answer) => {
  assert.equal(answer.ok, true, answer.error)
  return answer.value
}

const recurringSeed = (fields) => [
  'create_recurring_entry',
  { entry: { project_id: 1, duration: 1800, recurrence_rule: 'daily', time_of_day: '00:00', mode: 'auto_create', ...fields } },
]

// Toasts stay until dismissed, so that a busy machine cannot make a test miss one.
const persistentToasts = ['update_settings', { key: 'persistent_notifications', value: 'true' }]

const timeEntries = async (app) => value(await app.invoke('get_time_entries', { startDate: null, endDate: null }))
const recurringEntries = async (app) => value(await app.invoke('get_recurring_entries'))

// Local date and time of an instant, as the page (in the program's time zone) reads it.
const localParts = (app, iso) =>
  app.script(
    `const d = new Date(arguments[0]); const p = (n) => String(n).padStart(2, '0')
     return d.getFullYear() + '-' + p(d.getMonth() + 1) + '-' + p(d.getDate()) + ' ' + p(d.getHours()) + ':' + p(d.getMinutes())`,
    iso,
  )
const pageToday = (app) =>
  app.script("const d = new Date(); const p = (n) => String(n).padStart(2, '0'); return d.getFullYear() + '-' + p(d.getMonth() + 1) + '-' + p(d.getDate())")

// Waits for a toast with this text (toasts go after a few seconds: polled often).
const toastShown = (app, text, timeoutMs = 60000) => until(`the toast "${text}"`, async () => (await toasts(app)).includes(text), timeoutMs, 50)

// Waits for dialogs to finish coming in (on a busy machine frames come slowly).
const settledDialogs = (app) =>
  until('the dialogs to settle', () => app.script('return !document.querySelector(".modal-enter-active, .modal-leave-active")'))

const promptTitle = (app) => app.script('return document.getElementById("recurring-prompt-title")?.textContent.trim() ?? null')

describe('recurring entries at start-up', () => {
  for (const tz of [null, 'Asia/Tokyo']) {
    test(`a daily automatic entry at 00:00 is created once per local day (${tz ?? 'test time zone'})`, async () => {
      const app = await startApp({ env: tz ? { TZ: tz } : {}, seed: [persistentToasts, projectSeed('Stand-up'), recurringSeed({})] })
      try {
        await toastShown(app, 'Recurring entry created', 120000)
        const [entry] = await timeEntries(app)
        const today = await pageToday(app)
        assert.equal(await localParts(app, entry.start_time), `${today} 00:00`)
        assert.equal(await localParts(app, entry.end_time), `${today} 00:30`)
        assert.equal(entry.duration, 1800)
        const [recurring] = await recurringEntries(app)
        assert.equal(await localParts(app, recurring.last_triggered).then((t) => t.slice(0, 10)), today)

        // The page starts again the same day: nothing more is created.
        await app.script('window.__before = true; location.reload()')
        // The new page, once mounted (a script that meets the page between the two answers nothing).
        const newPage = () =>
          app
            .script(`return !window.__before && Boolean(window.__hourwickBridge && document.getElementById("app")?.__vue_app__)
              && document.readyState === "complete"`)
            .catch(() => false)
        await until('the page again', newPage)
        await until('the entries loaded', () => fromStores(app, "store('recurring')?.entries.length === 1").catch(() => false))
        // The start-up check runs as soon as the entries are loaded, and its
        // commands go out before those of the steps that follow it.
        await startupDone(app)
        assert.equal((await timeEntries(app)).length, 1)
      } finally {
        await app.stop()
      }
    })
  }

  test('a prompt asks; Create Entry in a locked week fails and asks again within a minute; Skip marks it without an entry', async () => {
    const weekStart = mondayOf(new Date())
    const app = await startApp({
      seed: [persistentToasts, projectSeed('Reports'), recurringSeed({ mode: 'prompt', description: 'Weekly report' }), ['lock_timesheet_week', { weekStart }]],
    })
    try {
      await until('the question', async () => (await promptTitle(app)) === 'Recurring Entry Ready', 120000)
      assert.equal(await app.script('return document.querySelector(\'[data-testid="recurring-prompt-project"]\').textContent.trim()'), 'Reports')
      assert.equal(
        await app.script('return document.querySelector(\'[data-testid="recurring-prompt-announcer"]\').textContent'),
        'Recurring entry ready: Reports - Weekly report',
      )
      await settledDialogs(app)
      await app.screenshot('recurring-prompt.png')
      await clickButton(app, 'Create Entry')
      await toastShown(app, 'Failed to create recurring entry')
      await until('the question closed', async () => (await promptTitle(app)) === null)
      assert.equal((await recurringEntries(app))[0].last_triggered, null)
      // The next check, which its interval makes a minute on, made at once: it asks again.
      await runPageJob(app, 'recurring check')
      await until('the question again', async () => (await promptTitle(app)) === 'Recurring Entry Ready')
      await clickButton(app, 'Skip')
      await until('the question closed', async () => (await promptTitle(app)) === null)
      await until('the entry marked', async () => (await recurringEntries(app))[0].last_triggered !== null)
      assert.deepEqual(await timeEntries(app), [])
    } finally {
      await app.stop()
    }
  })

  test('a pre-fill entry fills a stopped timer, and changes nothing while a run is active', async () => {
    const entry = recurringSeed({ mode: 'prefill_timer', project_id: 2, description: 'Inbox' })
    const stopped = await startApp({ seed: [persistentToasts, projectSeed('Alpha'), projectSeed('Beta'), entry] })
    try {
      await toastShown(stopped, 'Timer pre-filled from recurring entry', 120000)
      assert.deepEqual(await fromStores(stopped, "[store('timer').selectedProjectId, store('timer').description]"), [2, 'Inbox'])
    } finally {
      await stopped.stop()
    }

    const running = await startApp({ seed: [persistentToasts, projectSeed('Alpha'), projectSeed('Beta'), entry, snapshotSeed({ startedMsAgo: 60000, projectId: 1 })] })
    try {
      await until('the entry marked', async () => (await recurringEntries(running))[0].last_triggered !== null, 120000)
      assert.deepEqual(await fromStores(running, "[store('timer').timerState, store('timer').selectedProjectId, store('timer').description]"), [
        'RUNNING',
        1,
        '',
      ])
      assert.equal((await toasts(running)).includes('Timer pre-filled from recurring entry'), false)
    } finally {
      await running.stop()
    }
  })
})

// Page helpers for the Settings editor and the quick entry dialog.
function pageOf(app) {
  const { find, el, go } = finders(app, until)
  return {
    find,
    el,
    go,
    click: async (css, text = null) => (await el(css, text)).click(),
    async select(labelId, optionText) {
      const trigger = await el(`[aria-labelledby="${labelId}"]`)
      // The list opens below (or above) its field: the field first comes to the middle of the window.
      await app.script('arguments[0].scrollIntoView({ block: "center" })', trigger)
      await trigger.click()
      await (await el('[role="listbox"] [role="option"]', optionText)).click()
      await until('the list to close', () => app.script('return !document.querySelector(\'[role="listbox"]\')'))
    },
    // Rows of the recurring editor: [first line, second line, switch state].
    rows: () =>
      app.script(`return [...document.querySelectorAll('[data-testid="recurring-list"] > li')].map((li) => {
        const lines = li.querySelectorAll(':scope > div:first-child > div')
        return [lines[0].textContent.trim().replace(/\\s+/g, ' '), lines[1].textContent.trim(), li.querySelector('[role="switch"]').getAttribute('aria-checked')]
      })`),
  }
}

describe('the recurring entries editor', () => {
  test('adds, edits a switched-off entry, toggles and deletes, as the list and the stored entries show', async () => {
    const app = await startApp({
      seed: [projectSeed('Atlas'), projectSeed('Zephyr'), recurringSeed({ mode: 'prompt', description: 'Off', enabled: 0, time_of_day: '23:59' })],
    })
    const page = pageOf(app)
    try {
      await page.go('#/settings')
      await page.click('[role="tab"]', 'Timer')
      await until('the list', async () => (await page.rows()).length === 1)
      assert.deepEqual(await page.rows(), [['Atlas - Off', 'Daily at 23:59 - 30m - Notify', 'false']])

      // Add: weekly on Wednesday and Monday, in that order, auto-create.
      await page.click('button', 'Add recurring entry')
      await page.el('[data-testid="recurring-form"]')
      await page.select('recurring-project-label', 'Zephyr')
      await (await page.el('#recurring-description')).sendKeys('Planning')
      await page.select('recurring-schedule-label', 'Weekly')
      await page.click('[aria-label="Days"] button', 'Wed')
      await page.click('[aria-label="Days"] button', 'Mon')
      await page.select('recurring-mode-label', 'Auto-create entry')
      await app.script('document.getElementById("main-content").scrollTop = 1e6')
      await app.screenshot('recurring-editor.png')
      await page.click('[data-testid="recurring-form"] button[type="submit"]', 'Add')
      await until('two rows', async () => (await page.rows()).length === 2)
      assert.deepEqual((await page.rows())[1], ['Zephyr - Planning', 'Weekly: Wed, Mon at 09:00 - 1h - Auto-create', 'true'])
      const added = (await recurringEntries(app))[1]
      assert.deepEqual(
        [added.project_id, added.description, added.duration, added.recurrence_rule, added.time_of_day, added.mode, added.enabled],
        [2, 'Planning', 3600, 'weekly:wed,mon', '09:00', 'auto_create', 1],
      )

      // Editing the switched-off entry and pressing Update switches it on.
      await page.click('button[aria-label="Edit Off"]')
      await page.el('[data-testid="recurring-form"] button[type="submit"]', 'Update')
      await page.click('[data-testid="recurring-form"] button[type="submit"]', 'Update')
      await until('the entry switched on', async () => (await recurringEntries(app))[0].enabled === 1)
      assert.deepEqual((await page.rows())[0], ['Atlas - Off', 'Daily at 23:59 - 30m - Notify', 'true'])
      assert.equal(await page.find('[data-testid="recurring-form"]'), null)

      // The switch turns it off again; the delete removes the other at once.
      await page.click('button[role="switch"][aria-label="Toggle Off"]')
      await until('the entry switched off', async () => (await recurringEntries(app))[0].enabled === 0)
      assert.equal((await page.rows())[0][2], 'false')
      await page.click('button[aria-label="Delete Planning"]')
      await until('one row', async () => (await page.rows()).length === 1)
      assert.deepEqual((await recurringEntries(app)).map((e) => e.description), ['Off'])
    } finally {
      await app.stop()
    }
  })
})

describe('the quick entry dialog', () => {
  test('opens over the hidden window with its shortcut, keeps its values when the week is locked, saves, and remembers the project', async () => {
    const tray = await startFakeTray()
    const app = await startApp({ seed: [persistentToasts, projectSeed('Other'), projectSeed('P'), ['lock_timesheet_week', { weekStart: '2025-03-03' }]] })
    const page = pageOf(app)
    const dialogTitle = () => app.script('return document.getElementById("quick-entry-title")?.textContent.trim() ?? null')
    const press = () => execFileSync(join(repoRoot, 'build', 'tests', 'hourwick-x-keys'), ['Control_L+Shift_L+n'])
    try {
      await tray.registered()
      await until('the shortcuts registered', async () => {
        const r = await app.invoke('plugin:global-shortcut|is_registered', { shortcut: 'CmdOrCtrl+Shift+N' })
        return r.ok && r.value === true
      })
      await startupDone(app)
      // The window hides only once the program knows the tray host: asked again until it does.
      await until('the main window hidden', async () => {
        value(await app.invoke('plugin:window|hide'))
        return (await app.script('return document.visibilityState')) === 'hidden'
      }, 60000, 500)
      press()
      await until('the main window back', async () => (await app.script('return document.visibilityState')) === 'visible')
      await until('the dialog', async () => (await dialogTitle()) === 'Quick Entry')
      await settledDialogs(app)

      await page.select('quick-entry-project-label', 'P')
      // 4 March 2025 from the calendar, then 30 minutes on the minute wheel.
      await page.click('[data-testid="quick-entry-form"] button[aria-haspopup="dialog"]')
      for (let i = 0; i < 60; i++) {
        if (await page.find('[aria-label="Calendar days"] [aria-label="Tuesday, March 4, 2025"]')) break
        await page.click('button[aria-label="Previous month"]')
      }
      await page.click('[aria-label="Calendar days"] [aria-label="Tuesday, March 4, 2025"]')
      const durationTrigger = await app.script('return document.querySelectorAll(\'[data-testid="quick-entry-form"] button[aria-haspopup="dialog"]\')[1]')
      await durationTrigger.click()
      const minuteWheel = await page.el('[role="spinbutton"][aria-label="Minute"]')
      const minute = () => app.script('return Number(arguments[0].getAttribute("aria-valuenow"))', minuteWheel)
      // One key at a time: the wheel takes its value from where it has scrolled
      // to, and a key that comes while it still scrolls may be lost.
      const end = Date.now() + 60000
      while ((await minute()) !== 30 && Date.now() < end) {
        const before = await minute()
        await minuteWheel.sendKeys(before < 30 ? Key.ARROW_DOWN : Key.ARROW_UP)
        await until('the wheel to move', async () => (await minute()) !== before, 1500).catch(() => {})
      }
      assert.equal(await minute(), 30)
      // A click elsewhere in the dialog closes the wheels.
      await page.click('#quick-entry-title')
      await until('the wheels closed', async () => (await page.find('[role="spinbutton"][aria-label="Minute"]')) === null)
      await (await page.el('#quick-entry-description')).sendKeys('Release notes')
      await settledDialogs(app)
      await app.screenshot('quick-entry.png')

      // The week of 4 March is locked: two toasts, and the dialog keeps its values.
      await page.click('[data-testid="quick-entry-form"] button[type="submit"]', 'Save')
      await toastShown(app, 'Failed to create time entry')
      await toastShown(app, 'Failed to create entry')
      assert.equal(await dialogTitle(), 'Quick Entry')
      assert.equal(await app.script('return document.getElementById("quick-entry-description").value'), 'Release notes')
      assert.deepEqual(await timeEntries(app), [])

      app.runInvoke('unlock_timesheet_week', { weekStart: '2025-03-03' })
      await page.click('[data-testid="quick-entry-form"] button[type="submit"]', 'Save')
      await toastShown(app, 'Entry created')
      await until('the dialog closed', async () => (await dialogTitle()) === null)
      const [entry] = await timeEntries(app)
      assert.equal(await localParts(app, entry.start_time), '2025-03-04 09:00')
      assert.equal(await localParts(app, entry.end_time), '2025-03-04 10:30')
      assert.deepEqual([entry.project_id, entry.duration, entry.description], [2, 5400, 'Release notes'])
      assert.equal(app.runInvoke('get_settings').last_project_id, '2')

      // The next opening preselects P.
      press()
      await until('the dialog again', async () => (await dialogTitle()) === 'Quick Entry')
      assert.equal(await app.script('return document.querySelector(\'[aria-labelledby="quick-entry-project-label"]\').textContent.trim()'), 'P')
    } finally {
      await app.stop()
      await tray.stop()
    }
  })
})
