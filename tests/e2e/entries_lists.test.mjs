// Lists that act on what they show and follow what changes while they are
// open: the Entries screen's filter, selection, bulk actions, export and
// paging, while entries are written here and elsewhere.
import assert from 'node:assert/strict'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp } from './harness.mjs'
import { clickButton, startupDone, storeAction, toastsShown, until } from './timerPage.mjs'
import { insertEntries, pageOf, project, quickEntry, rowIds, untilCount, value } from './entriesPage.mjs'

// Toasts stay until dismissed, so that a busy machine cannot make a test miss one.
const persistentToasts = ['update_settings', { key: 'persistent_notifications', value: 'true' }]
// Today's local midnight plus some minutes.
const todayAt = (minutes) => {
  const d = new Date()
  return new Date(d.getFullYear(), d.getMonth(), d.getDate(), 0, minutes)
}
const stored = async (app) => value(await app.invoke('get_time_entries_paginated', { startDate: null, endDate: null, limit: -1, offset: 0 })).entries
const toastSeen = (app, text) => until(`the toast "${text}"`, async () => (await toastsShown(app)).includes(text), 60000, 50)

describe('the Entries screen with a project filter', () => {
  let app
  let page
  let folder
  let answers

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-lists-'))
    answers = join(folder, 'answers')
    // 120 of today's entries, ten minutes apart: odd ids on Alpha, even ids on Beta.
    const rows = Array.from({ length: 120 }, (_, i) => ({ project: i % 2 ? 2 : 1, description: `e${i + 1}`, start: todayAt(i * 10), duration: 60 }))
    app = await startApp({ env: { HOURWICK_AUTOMATION_DIALOGS: answers }, seed: [persistentToasts, project('Alpha'), project('Beta')], sql: [insertEntries(rows)] })
    page = pageOf(app)
    await page.go('#/entries')
    await untilCount(app, 'Showing 50 of 120 entries')
    await page.select('[aria-labelledby="entries-project-label"]', 'Alpha')
    await untilCount(app, 'Showing 50 of 60 entries')
  })
  afterEach(() => page?.clearUp())
  after(async () => {
    await app?.stop()
    rmSync(folder, { recursive: true, force: true })
  })

  test('the export writes every Alpha entry of the range, across both pages', async () => {
    const path = join(folder, 'alpha.csv')
    writeFileSync(answers, `${JSON.stringify(path)}\n`)
    await clickButton(app, 'Export CSV')
    await toastSeen(app, 'Entries exported')
    const lines = readFileSync(path, 'utf8').split('\n')
    assert.equal(lines.length, 61)
    assert.ok(lines.slice(1).every((line) => line.split(',')[1] === 'Alpha'), lines.join('\n'))
    const descriptions = new Set(lines.slice(1).map((line) => line.split(',')[4]))
    assert.equal(descriptions.size, 60)
  })

  test('"Select all" takes the rows shown, and a bulk change and a delete leave Beta untouched', async () => {
    const shown = await rowIds(app)
    assert.equal(shown.length, 50)
    await page.click('input[aria-label="Select all entries"]')
    await until('50 selected', () => app.script('return document.querySelector(\'[role="toolbar"]\')?.textContent.includes("50 selected")'))
    await page.settled()
    await page.click('[role="toolbar"] button', 'Toggle Billable')
    await until('the selection to clear', async () => !(await app.script('return document.querySelector(\'[role="toolbar"]\')')))
    let all = await stored(app)
    assert.deepEqual(
      all.filter((e) => e.billable === 0).map((e) => e.id).sort((a, b) => a - b),
      [...shown].sort((a, b) => a - b),
    )
    assert.ok(all.filter((e) => e.project_id === 2).every((e) => e.billable === 1))

    await page.click('input[aria-label="Select all entries"]')
    await until('50 selected', () => app.script('return document.querySelector(\'[role="toolbar"]\')?.textContent.includes("50 selected")'))
    await page.settled()
    await page.click('[role="toolbar"] button', 'Delete')
    await until('the question', async () => (await page.dialogTitle('entries-bulk-delete-title')) === 'Delete 50 entries?')
    await page.click('[role="alertdialog"] button', 'Confirm')
    await untilCount(app, 'Showing 10 of 10 entries')
    all = await stored(app)
    assert.deepEqual([all.length, all.filter((e) => e.project_id === 2).length], [70, 60])
    assert.ok(!all.some((e) => shown.includes(e.id)))
  })
})

describe('the Entries screen while entries are written elsewhere', () => {
  let app
  let page

  before(async () => {
    const rows = Array.from({ length: 60 }, (_, i) => ({ description: `e${i + 1}`, start: todayAt(i * 10), duration: 60 }))
    app = await startApp({
      seed: [persistentToasts, project('Alpha'), ['update_settings', { key: 'last_project_id', value: '1' }]],
      sql: [insertEntries(rows)],
    })
    page = pageOf(app)
    await startupDone(app)
    await page.go('#/entries')
    await untilCount(app, 'Showing 50 of 60 entries')
  })
  afterEach(() => page?.clearUp())
  after(async () => {
    await app?.stop()
  })

  test('a quick entry and a recurring entry show at once, and "Load More" shows every entry once', async () => {
    await quickEntry(app, page)
    await untilCount(app, 'Showing 50 of 61 entries')
    value(
      await app.invoke('create_recurring_entry', {
        entry: { project_id: 1, duration: 1800, recurrence_rule: 'daily', time_of_day: '00:00', mode: 'auto_create' },
      }),
    )
    await storeAction(app, 'recurring', 'fetchEntries')
    await storeAction(app, 'recurring', 'checkRecurrences')
    await untilCount(app, 'Showing 50 of 62 entries')
    await clickButton(app, 'Load More')
    await untilCount(app, 'Showing 62 of 62 entries')
    const ids = await rowIds(app)
    assert.deepEqual([ids.length, new Set(ids).size], [62, 62])
    assert.deepEqual([...ids].sort((a, b) => a - b), (await stored(app)).map((e) => e.id).sort((a, b) => a - b))
  })

  test('a row deleted leaves the count at the stored count', async () => {
    const [first] = await rowIds(app)
    await page.rowButton(first, 'Delete')
    await until('the question', async () => (await page.dialogTitle('entry-delete-title')) === 'Delete Entry')
    await page.click('[role="alertdialog"] button', 'Delete')
    await untilCount(app, 'Showing 61 of 61 entries')
    assert.equal((await stored(app)).length, 61)
  })
})
