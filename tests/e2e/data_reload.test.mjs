// What a delete, a clear or a restore takes away in the real program is gone
// from every part of the page, and nothing else is: the Settings screen after
// a restore keeps the restored values when a control is edited; a run whose
// project is deleted is still saved; quick entry preselects only a project
// its list offers; the search and the recurring questions forget a deleted
// project.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp } from './harness.mjs'
import { advancePageClock, clickButton, fromStores, runPageJob, saveDialogTitle, startupDone, storeAction, toastSeen, until } from './timerPage.mjs'
import { clearUpMain, clickFound, finders } from './finders.mjs'

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')

const PROJECT_GONE = "The timer's project no longer exists: choose a project when you stop it"
const SEARCH = '[role="dialog"][aria-label="Search"]'

const stored = (app, key) => app.runInvoke('get_settings')[key]

const SEED = [
  "INSERT INTO clients (name) VALUES ('Acme')",
  `INSERT INTO projects (client_id, name, color, archived) VALUES
     (NULL, 'Website', '#3B82F6', 0), (NULL, 'Intranet', '#10B981', 0), (1, 'Legacy', '#EF4444', 0), (NULL, 'Shelved', '#6B7280', 1)`,
  "INSERT INTO tasks (project_id, name) VALUES (1, 'Design')",
  `INSERT OR REPLACE INTO settings (key, value) VALUES ('daily_goal_hours', '6'), ('reminder_interval', '20'), ('idle_timeout', '7'),
     ('hourly_rate', '80'), ('business_name', 'Old Co'), ('business_email', 'old@co.test')`,
]

describe('what a delete, a clear or a restore takes away', { timeout: 240000 }, () => {
  let app, folder, answers, page

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-reload-'))
    answers = join(folder, 'answers')
    writeFileSync(answers, '')
    app = await startApp({ env: { HOURWICK_AUTOMATION_DIALOGS: answers }, sql: SEED })
    page = finders(app, until)
    await startupDone(app)
  })
  afterEach(() => clearUpMain(app, until))
  after(async () => {
    await app?.stop()
    rmSync(folder, { recursive: true, force: true })
  })

  const tab = async (label) => {
    await (await page.el('[role="tab"]', label)).click()
    await until(`the ${label} tab`, () => app.script('return document.getElementById("settings-panel")?.dataset.tab === arguments[0]', label.toLowerCase()))
    await page.settled()
  }
  // A click that a toast or a dialog fading in takes is made again once they moved.
  const dismissToasts = () => app.script('document.querySelectorAll("[data-toast-id] button[aria-label=Dismiss]").forEach((b) => b.click())')
  const click = (css, text = null) => clickFound(until, `${css}${text ? ` "${text}"` : ''}`, () => page.find(css, text), dismissToasts)
  // Restores the backup file `backup` through the Data tab's wizard, every kind it holds.
  async function restoreFrom(backup) {
    await page.go('#/settings')
    await tab('Data')
    await clickButton(app, 'Restore from Backup')
    writeFileSync(answers, `${JSON.stringify(backup)}\n`)
    await clickButton(app, 'Select JSON File')
    await page.el('[data-step="2"]')
    await clickButton(app, 'Import')
    await until('the wizard closed', async () => !(await app.script('return document.querySelector("[data-step]")')))
  }
  const numberShown = (label) =>
    app.script(
      'return document.querySelector(`[role="group"][aria-label="${arguments[0]}"] [aria-label^="Edit value: "]`)?.getAttribute("aria-label").slice(12)',
      label,
    )

  test('after a restore the Settings screen shows the restored values, and an edit keeps them', async () => {
    const backup = join(folder, 'backup.json')
    const restoredSettings = {
      daily_goal_hours: '0',
      reminder_interval: '45',
      idle_timeout: '9',
      hourly_rate: '120',
      business_name: 'New Co',
      business_email: 'new@co.test',
    }
    writeFileSync(backup, JSON.stringify({ settings: Object.entries(restoredSettings).map(([key, value]) => ({ key, value })) }))

    await page.go('#/settings')
    await tab('Timer')
    assert.deepEqual([await numberShown('Daily Goal'), await numberShown('Reminder Interval')], ['6.0', '20'])

    await restoreFrom(backup)

    await tab('Timer')
    await until('the restored values shown', async () => (await numberShown('Daily Goal')) === '0.0')
    assert.deepEqual([await numberShown('Reminder Interval'), await numberShown('Idle Timeout')], ['45', '9'])
    await (await page.el('[role="group"][aria-label="Weekly Goal"] button[aria-label="Increase value"]')).click()
    await until('the weekly goal stored', () => stored(app, 'weekly_goal_hours') === '41')
    await tab('Billing')
    assert.equal(await app.script('return document.getElementById("business-name").value'), 'New Co')
    // The rate's field, edited and left: only its own key is written.
    await (await page.el('[role="group"][aria-label="Default Hourly Rate"] button[aria-label="Increase value"]')).click()
    await until('the rate stored', () => stored(app, 'hourly_rate') === '121')
    for (const [key, value] of Object.entries({ ...restoredSettings, hourly_rate: '121' })) assert.equal(stored(app, key), value, key)
  })

  test('a run whose project is deleted while it runs asks for a project at Stop and is saved', async () => {
    await page.go('#/timer')
    await storeAction(app, 'timer', 'setProject', 1)
    await storeAction(app, 'timer', 'setTask', 1)
    await storeAction(app, 'timer', 'setDescription', 'Maquette accueil')
    await storeAction(app, 'timer', 'start')
    await until('the run on', async () => (await fromStores(app, "store('timer').timerState")) === 'RUNNING')

    assert.equal(await storeAction(app, 'projects', 'deleteProject', 1), true)
    await toastSeen(app, PROJECT_GONE)
    assert.deepEqual(await fromStores(app, "[store('timer').selectedProjectId, store('timer').selectedTaskId]"), [null, null])
    assert.equal(JSON.parse(stored(app, 'timer_state_backup')).selectedProjectId, null)
    await until('the screen showing no project', async () =>
      (await app.script('return document.querySelector(\'[aria-labelledby="timer-project-label"]\')?.textContent.trim()')) === 'Select project',
    )

    // A minute's work, without waiting a minute.
    await advancePageClock(app, 60_000)
    await clickButton(app, 'Stop')
    await until('the save dialog', async () => (await saveDialogTitle(app)) === 'Save Entry')
    assert.equal(await app.script('return document.getElementById("timer-save-description").value'), 'Maquette accueil')
    await click('[aria-labelledby="timer-save-project-label"]')
    await click('[role="listbox"] [role="option"]', 'Intranet')
    await click('[role="alertdialog"] button', 'Save')
    await until('the run saved', async () => (await fromStores(app, "store('timer').timerState")) === 'STOPPED')
    const entries = app.runInvoke('export_data').time_entries
    assert.deepEqual(
      entries.map((e) => [e.project_id, e.task_id ?? null, e.description, e.duration >= 60]),
      [[2, null, 'Maquette accueil', true]],
    )
  })

  test('quick entry preselects neither an archived nor a deleted remembered project, and offers Save only once one is chosen', async () => {
    const dialogShown = () => app.script('return !!document.getElementById("quick-entry-title")')
    const registered = async () => {
      const r = await app.invoke('plugin:global-shortcut|is_registered', { shortcut: 'CmdOrCtrl+Shift+N' })
      return r.ok && r.value === true
    }
    // Shelved is archived; no project 99 is stored (as after a delete).
    for (const remembered of ['4', '99']) {
      app.runInvoke('update_settings', { key: 'last_project_id', value: remembered })
      await storeAction(app, 'settings', 'fetchSettings')
      // The settings just read register the shortcuts again: a press between
      // their unregistering and registering is lost, so one is made again
      // while no dialog has come.
      let pressedAt = 0
      await until('the quick entry dialog', async () => {
        if (await dialogShown()) return true
        if (Date.now() - pressedAt > 3000 && (await registered())) {
          execFileSync(join(repoRoot, 'build', 'tests', 'hourwick-x-keys'), ['Control_L+Shift_L+n'])
          pressedAt = Date.now()
        }
        return false
      })
      await page.settled()
      assert.equal(await app.script('return document.querySelector(\'[aria-labelledby="quick-entry-project-label"]\').textContent.trim()'), 'Select project')
      const save = () => app.script('return [...document.querySelectorAll(\'[data-testid="quick-entry-form"] button[type="submit"]\')].find((b) => b.textContent.trim() === "Save").disabled')
      assert.equal(await save(), true, remembered)
      await click('[aria-labelledby="quick-entry-project-label"]')
      await click('[role="listbox"] [role="option"]', 'Intranet')
      await until('Save offered', async () => (await save()) === false)
      await app.driver.actions().sendKeys(Key.ESCAPE).perform()
      await until('the dialog closed', async () => !(await dialogShown()))
    }
  })

  const searchLabels = () => app.script('return [...document.querySelectorAll(arguments[0] + " li")].map((li) => li.textContent.trim())', SEARCH)
  async function searchFor(text) {
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform()
    await page.el(`${SEARCH} input`)
    await (await app.driver.findElement({ css: `${SEARCH} input` })).sendKeys(text)
  }

  test('a deleted client\'s project leaves the search, and its recurring question is no longer asked', async () => {
    app.runInvoke('create_recurring_entry', {
      entry: { project_id: 3, description: 'Legacy sync', duration: 1800, recurrence_rule: 'daily', time_of_day: '00:00', mode: 'prompt', enabled: 1 },
    })
    await storeAction(app, 'projects', 'fetchProjects')
    await searchFor('Legacy')
    await until('the project found', async () => (await searchLabels()).some((l) => l.startsWith('Legacy')))
    await app.driver.actions().sendKeys(Key.ESCAPE).perform()
    await until('the search closed', async () => !(await app.script('return !!document.querySelector(arguments[0])', SEARCH)))

    await storeAction(app, 'recurring', 'fetchEntries')
    await runPageJob(app, 'recurring check')
    await until('the question asked', async () => (await fromStores(app, "store('recurring').pendingPrompt?.description")) === 'Legacy sync')

    assert.equal(await storeAction(app, 'clients', 'deleteClient', 1), true)
    await until('the question gone', async () => (await fromStores(app, "store('recurring').pendingPrompt")) === null)
    await runPageJob(app, 'recurring check')
    assert.equal(await fromStores(app, "store('recurring').pendingPrompt"), null)

    await searchFor('Legacy')
    await until('nothing found', async () =>
      (await app.script('return document.querySelector(arguments[0])?.textContent ?? ""', SEARCH)).includes('No results for "Legacy"'),
    )
  })

  test('a restore and a clear leave the stored run the one that is on', async () => {
    await storeAction(app, 'timer', 'setProject', 2)
    await storeAction(app, 'timer', 'setDescription', 'Relecture')
    await storeAction(app, 'timer', 'start')
    const storedRun = () => JSON.parse(stored(app, 'timer_state_backup') || 'null')
    await until('the run stored', () => storedRun()?.description === 'Relecture')
    const { startTime } = storedRun()

    // A backup made while another run was on carries that run.
    const olderRun = { timerState: 'RUNNING', startTime: '2026-01-05T08:00:00.000Z', selectedProjectId: 2, selectedTaskId: null, description: 'Old run', billable: true, totalPausedMs: 0, pausedAt: null }
    const backup = join(folder, 'with-run.json')
    writeFileSync(backup, JSON.stringify({ settings: [{ key: 'timer_state_backup', value: JSON.stringify(olderRun) }] }))
    await restoreFrom(backup)
    await until('the run that is on stored again', () => storedRun()?.description !== 'Old run')
    assert.deepEqual([storedRun().startTime, storedRun().description], [startTime, 'Relecture'])

    assert.equal(await storeAction(app, 'dataExchange', 'clearAllData'), true)
    assert.deepEqual([storedRun().startTime, storedRun().description, storedRun().selectedProjectId], [startTime, 'Relecture', null])
    assert.equal(await fromStores(app, "store('timer').timerState"), 'RUNNING')
    assert.equal(await storeAction(app, 'timer', 'discard'), true)
    assert.equal(stored(app, 'timer_state_backup'), '')
  })
})
