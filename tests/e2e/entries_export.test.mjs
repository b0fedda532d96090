// The Entries screen's CSV export of what its fields show: a day picked in
// the filter applies at once, the file holds every entry of the range across
// all its pages (written by the program itself), and a file that cannot be
// written says so.
import assert from 'node:assert/strict'
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp } from './harness.mjs'
import { clickButton, toastsShown, until } from './timerPage.mjs'
import { insertEntries, pageOf, project, untilCount } from './entriesPage.mjs'

// Toasts stay until dismissed, so that a busy machine cannot make a test miss one.
const persistentToasts = ['update_settings', { key: 'persistent_notifications', value: 'true' }]
const toastSeen = (app, text) => until(`the toast "${text}"`, async () => (await toastsShown(app)).includes(text), 60000, 50)
const pad = (n) => String(n).padStart(2, '0')
const localDay = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`

describe('the Entries export', () => {
  let app
  let page
  let folder
  let answers
  const now = new Date()
  // The first day of the month two months back: 150 entries from it on (130
  // over its first 13 days, 20 of today), 10 on the days before it.
  const from = new Date(now.getFullYear(), now.getMonth() - 2, 1)
  const inRange = [
    ...Array.from({ length: 130 }, (_, i) => ({
      project: 1 + (i % 2),
      description: `old ${i}`,
      start: new Date(from.getFullYear(), from.getMonth(), from.getDate() + Math.floor(i / 10), 8 + (i % 10)),
    })),
    ...Array.from({ length: 20 }, (_, i) => ({
      project: 1 + (i % 2),
      description: `today ${i}`,
      start: new Date(now.getFullYear(), now.getMonth(), now.getDate(), 0, i),
    })),
  ]
  const before_ = Array.from({ length: 10 }, (_, i) => ({
    description: `before ${i}`,
    start: new Date(from.getFullYear(), from.getMonth(), from.getDate() - 1 - i, 12),
  }))

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-export-'))
    answers = join(folder, 'answers')
    writeFileSync(answers, '')
    const rows = [...inRange, ...before_].map((row) => ({ duration: 1800, ...row }))
    app = await startApp({
      env: { HOURWICK_AUTOMATION_DIALOGS: answers },
      seed: [persistentToasts, project('Alpha'), project('Beta')],
      sql: [insertEntries(rows)],
    })
    page = pageOf(app)
    await page.go('#/entries')
    await untilCount(app, 'Showing 20 of 20 entries')
  })
  afterEach(() => page?.clearUp())
  after(async () => {
    await app?.stop()
    rmSync(folder, { recursive: true, force: true })
  })

  test('a Start Date picked applies at once: the export right after it writes every entry from that day on', async () => {
    await page.click('[aria-labelledby="entries-start-label"] button')
    const months = (now.getFullYear() - from.getFullYear()) * 12 + now.getMonth() - from.getMonth()
    for (let i = 0; i < months; i++) await page.click('[aria-label="Previous month"]')
    await page.click(`[aria-label="Date picker"] button[data-date="${localDay(from)}"]:not([disabled])`)
    // Exported at once, with no Apply: the file holds the range the field shows.
    const path = join(folder, 'picked.csv')
    writeFileSync(answers, `${JSON.stringify(path)}\n`)
    await clickButton(app, 'Export CSV')
    await toastSeen(app, 'Entries exported')
    const lines = readFileSync(path, 'utf8').split('\n')
    assert.equal(lines[0], 'Date,Project,Client,Task,Description,Duration (hours),Billable,Tags')
    assert.equal(lines.length, 1 + inRange.length)
    assert.deepEqual(
      lines.slice(1).map((line) => line.split(',')[4]).sort(),
      inRange.map((row) => row.description).sort(),
    )
    // Newest first, each on its own local day.
    assert.deepEqual(lines.slice(1, 3).map((line) => line.split(',').slice(0, 2)), [[localDay(now), 'Beta'], [localDay(now), 'Alpha']])
    assert.equal(lines.at(-1).split(',')[0], localDay(from))

    // The list, its count and the project filter describe the same range.
    await untilCount(app, `Showing 50 of ${inRange.length} entries`)
    await page.select('[aria-labelledby="entries-project-label"]', 'Beta')
    await untilCount(app, `Showing 50 of ${inRange.length / 2} entries`)
    await page.select('[aria-labelledby="entries-project-label"]', 'All Projects')
    await untilCount(app, `Showing 50 of ${inRange.length} entries`)
  })

  test('an export to a file that cannot be written says "Failed to export CSV"', async () => {
    const path = join(folder, 'no-such-folder', 'out.csv')
    writeFileSync(answers, `${JSON.stringify(path)}\n`)
    const earlier = (await toastsShown(app)).length
    await clickButton(app, 'Export CSV')
    await toastSeen(app, 'Failed to export CSV')
    assert.deepEqual((await toastsShown(app)).slice(earlier), ['Failed to export CSV'])
    assert.equal(existsSync(path), false)
  })
})
