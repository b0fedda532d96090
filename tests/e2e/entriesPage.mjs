// Helpers of the Entries screen's end-to-end tests: seeding entries, and a
// page object over a running app (clicks that wait out fading dialogs, the
// "Add" menu, number inputs, drop-down lists, toasts and the stored entries).
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { createRequire } from 'node:module'
import { join } from 'node:path'

import { repoRoot } from './harness.mjs'
import { toastSeen, until } from './timerPage.mjs'
import { clickFound as clickWhenFree, clickUntil, finders } from './finders.mjs'

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')

const q = (text) => (text == null ? 'NULL' : `'${String(text).replaceAll("'", "''")}'`)
// One INSERT of entries { project, task, description, start (Date), duration, billable }.
export const insertEntries = (rows) =>
  `INSERT INTO time_entries (project_id, task_id, description, start_time, end_time, duration, billable) VALUES ${rows
    .map(({ project = 1, task = null, description = null, start, duration, billable = 1 }) =>
      `(${project}, ${task ?? 'NULL'}, ${q(description)}, ${q(start.toISOString())}, ${q(new Date(start.getTime() + duration * 1000).toISOString())}, ${duration}, ${billable})`,
    )
    .join(', ')}`
export const project = (name) => ['create_project', { project: { name, hourly_rate: 0, color: '#3B82F6', archived: false } }]
export const value = (answer) => {
  assert.equal(answer.ok, true, answer.error)
  return answer.value
}

// Clicks the element that `find` answers, again while something fades over it.
export const clickFound = (what, find) => clickWhenFree(until, what, find)

// The Entries screen's "Showing N of M entries", and the ids of its rows in order.
export const countText = (app) => app.script('return document.querySelector(\'[data-testid="entries-count"]\')?.textContent.trim() ?? null')
export const rowIds = (app) => app.script('return [...document.querySelectorAll("tbody tr[data-entry-id]")].map((r) => Number(r.dataset.entryId))')
export const untilCount = (app, text) => until(`"${text}"`, async () => (await countText(app)) === text, 60000)

export function pageOf(app) {
  const { find, el, go, settled, clearUp } = finders(app, until)
  return {
    el,
    click: (css, text = null) => clickFound(`${css}${text ? ` "${text}"` : ''}`, () => find(css, text)),
    // Clicks until `done()` answers true (see clickUntil).
    clickUntil: (css, done) => clickUntil(until, css, () => find(css), done),
    go,
    settled,
    clearUp,
    rowButton: (entryId, label) =>
      clickFound(`${label} of entry ${entryId}`, () => find(`tr[data-entry-id="${entryId}"] button[aria-label="${label}"]`)),
    dialogTitle: (id) => app.script('return document.getElementById(arguments[0])?.textContent.trim() ?? null', id),
    // The role of the dialog this title heads and the text that describes it.
    dialogRole: (id) =>
      app.script(
        `const dialog = document.querySelector('[aria-labelledby="' + arguments[0] + '"]')
         return dialog ? [dialog.getAttribute('role'), document.getElementById(dialog.getAttribute('aria-describedby'))?.textContent.trim() ?? null] : null`,
        id,
      ),
    // Whether a toast with this text has been shown (it may be leaving already).
    toastSeen: (text) => toastSeen(app, text),
    entries: async () => value(await app.invoke('get_time_entries', { startDate: null, endDate: null })),
    async addMenu(label) {
      await this.click('button[aria-haspopup="menu"]')
      await this.click('[role="menu"] [role="menuitem"]', label)
    },
    // Types a number into the AppNumberInput with this accessible name inside `scope`.
    async number(scope, label, number) {
      await this.click(`${scope} [role="group"][aria-label="${label}"] [role="button"]`)
      const field = await el(`${scope} [role="group"][aria-label="${label}"] input`)
      await app.script('arguments[0].select()', field)
      await field.sendKeys(String(number), Key.ENTER)
    },
    // Picks an option of the AppSelect triggered by the element matching `trigger`.
    async select(trigger, option) {
      await this.click(trigger)
      await this.click('[role="listbox"] [role="option"]', option)
      await until('the list to close', () => app.script('return !document.querySelector(\'[role="listbox"]:not(#template-picker-list)\')'))
    },
  }
}

// Opens the quick entry with its global shortcut and saves 1 hour on the remembered project.
export async function quickEntry(app, page) {
  await until('the shortcuts registered', async () => {
    const r = await app.invoke('plugin:global-shortcut|is_registered', { shortcut: 'CmdOrCtrl+Shift+N' })
    return r.ok && r.value === true
  })
  execFileSync(join(repoRoot, 'build', 'tests', 'hourwick-x-keys'), ['Control_L+Shift_L+n'])
  await until('the quick entry', async () => (await page.dialogTitle('quick-entry-title')) === 'Quick Entry')
  await until('the dialogs to settle', () => app.script('return !document.querySelector(".modal-enter-active, .modal-leave-active")'))
  await page.click('[data-testid="quick-entry-form"] button[type="submit"]', 'Save')
  await toastSeen(app, 'Entry created')
  await until('the quick entry to close', async () => (await page.dialogTitle('quick-entry-title')) === null)
}
