// Screens that follow what happens over them: the Dashboard and its checklist
// after a quick entry, a feature tour left for another screen, and the
// project page of a project whose entries are older than everyone else's.
import assert from 'node:assert/strict'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp } from './harness.mjs'
import { startupDone, until } from './timerPage.mjs'
import { insertEntries, pageOf, project, quickEntry } from './entriesPage.mjs'

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')

const TOUR = '[role="dialog"][aria-label^="Feature tour"]'
const SEARCH = '[role="dialog"][aria-label="Search"]'
const persistentToasts = ['update_settings', { key: 'persistent_notifications', value: 'true' }]
const shown = (app, css) => app.script('return !!document.querySelector(arguments[0])', css)

describe('the Dashboard and a tour while things happen over them', () => {
  let app
  let page

  before(async () => {
    app = await startApp({ seed: [persistentToasts, project('Alpha'), ['update_settings', { key: 'last_project_id', value: '1' }]] })
    page = pageOf(app)
    await startupDone(app)
    await page.go('#/')
  })
  afterEach(() => page?.clearUp())
  after(async () => {
    await app?.stop()
  })

  test('a quick entry saved over the Dashboard fills it and ticks the checklist at once', async () => {
    const mark = () =>
      app.script(`const row = [...document.querySelectorAll('[aria-label="Onboarding steps"] li')].find((li) => li.textContent.includes('Track your first time entry'))
        return row?.querySelector('[role="img"]')?.getAttribute('aria-label') ?? null`)
    await until('the empty state', () => app.script('return document.body.textContent.includes("Start tracking your time")'), 60000)
    assert.equal(await mark(), 'Not completed')
    await quickEntry(app, page)
    await until('the sections', () => app.script('return !document.body.textContent.includes("Start tracking your time") && document.body.textContent.includes("Recent Entries")'), 60000)
    await until('the tick', async () => (await mark()) === 'Completed', 60000)
    assert.equal(await app.script('return location.hash'), '#/')
  })

  test('a tour started from "Show me" ends when the user goes elsewhere with Ctrl+K', async () => {
    await page.go('#/')
    await page.click('button[aria-label="Show me how to explore reports"]')
    await until('the tour', () => shown(app, TOUR), 60000)
    assert.equal(await app.script('return location.hash'), '#/reports')
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform()
    await until('the search', () => shown(app, SEARCH), 60000)
    await (await page.el(`${SEARCH} input`)).sendKeys('Alpha')
    await until('a result', () => app.script('return !!document.querySelector(arguments[0] + \' [role="option"]\')', SEARCH), 60000)
    await app.driver.actions().sendKeys(Key.ENTER).perform()
    await until('the Projects screen', async () => (await app.script('return location.hash')) === '#/projects', 60000)
    await until('the tour to end', async () => !(await shown(app, TOUR)), 60000)
    // The rail takes clicks again.
    await page.click('nav button[aria-label="Timer"]')
    await until('the Timer screen', async () => (await app.script('return location.hash')) === '#/timer', 60000)
  })
})

describe('the project page', () => {
  test('lists a project\'s own entries when they are older than the latest of all projects', async () => {
    const busy = Array.from({ length: 120 }, (_, i) => ({ project: 2, start: new Date(Date.now() - i * 3600000), duration: 60 }))
    const old = [1, 2, 3].map((day) => ({ project: 1, description: `old ${day}`, start: new Date(2020, 0, day, 10), duration: 3600 }))
    const app = await startApp({ seed: [project('Old'), project('Busy')], sql: [insertEntries([...old, ...busy])] })
    try {
      const page = pageOf(app)
      await page.go('#/projects/1')
      await until('the count', () => app.script('return document.querySelector(\'[data-testid="entry-count"]\')?.textContent.trim() === "3 entries"'), 60000)
      const rows = await app.script('return [...document.querySelectorAll("table tbody tr")].map((r) => r.textContent)')
      assert.equal(rows.length, 3)
      assert.ok(['old 3', 'old 2', 'old 1'].every((text, i) => rows[i].includes(text)), rows.join(' | '))
      assert.ok(await app.script('return document.body.textContent.includes("3.0h")'))
      assert.ok(!(await app.script('return document.body.textContent.includes("No time entries for this project yet.")')))
    } finally {
      await app.stop()
    }
  })
})
