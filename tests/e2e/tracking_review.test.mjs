// The tracking screens as a new user meets them in the real program: an idle
// prompt that outlives a trip to another screen, the entry dialog's date
// picker inside the window at 100 % and 150 %, the Entries screen's first
// week, and a title bar whose hidden timer controls take no Tab stop.
import assert from 'node:assert/strict'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp } from './harness.mjs'
import { fakePrograms, fromStores, projectSeed, snapshotSeed, storeAction, until } from './timerPage.mjs'
import { insertEntries, pageOf, project, value } from './entriesPage.mjs'

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')
const MINUTE = 60_000
const setting = (key, value) => ['update_settings', { key, value }]
const SEARCH = '[role="dialog"][aria-label="Search"]'

describe('the idle prompt and a trip to another screen', () => {
  let app
  let bus
  let page
  before(async () => {
    bus = fakePrograms({ gdbus: 'printf "(uint64 %s,)\\n" "$(cat "$FAKE_DIR/idle_ms")"' })
    bus.write('idle_ms', String(2 * MINUTE))
    app = await startApp({
      env: { PATH: bus.path },
      seed: [projectSeed('Website'), setting('idle_timeout', '1'), setting('app_check_interval', '1'), snapshotSeed({ startedMsAgo: 5 * MINUTE })],
    })
    page = pageOf(app)
  })
  after(async () => {
    await app?.stop()
    bus?.remove()
  })

  test('leaving through the search keeps the run paused with nothing saved, and the prompt is back on return', async () => {
    // The prompt over the screen is what is waited for; the page's own first
    // navigation, still under way in a program just started, may take the
    // place of this one, which is then made again.
    await until('the idle prompt', async () => {
      if (!(await app.script('return location.hash.startsWith("#/timer")'))) await page.go('#/timer', { wait: false })
      return app.script('return !!document.getElementById("idle-prompt-title")')
    })
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform()
    const input = await page.el(`${SEARCH} input`)
    await input.sendKeys('Website')
    await until('a search result', () => app.script(`return document.querySelectorAll('${SEARCH} [role="option"]').length > 0`))
    await input.sendKeys(Key.ENTER)
    await until('another screen', () => app.script('return !location.hash.startsWith("#/timer")'))
    await until('the timer screen gone', () => app.script('return !document.getElementById("idle-prompt-title")'))
    assert.equal(await fromStores(app, "store('timer').timerState"), 'PAUSED_IDLE')
    assert.deepEqual(value(await app.invoke('get_time_entries', { startDate: null, endDate: null })), [])
    await page.go('#/timer', { wait: false })
    await until('the idle prompt again', () => app.script('return !!document.getElementById("idle-prompt-title")'))
    assert.equal(await fromStores(app, "store('timer').timerState"), 'PAUSED_IDLE')
    assert.deepEqual(value(await app.invoke('get_time_entries', { startDate: null, endDate: null })), [])
  })
})

const now = new Date()
const today = new Date(now.getFullYear(), now.getMonth(), now.getDate())
// Six short entries early today and one of last week.
const WEEK_ROWS = insertEntries([
  ...[1, 2, 3, 4, 5, 6].map((i) => ({ description: `today ${i}`, start: new Date(today.getTime() + i * 60e3), duration: 30 })),
  { description: 'last week', start: new Date(today.getTime() - 7 * 86400e3 + 9 * 3600e3), duration: 1800 },
])

for (const zoom of [100, 150]) {
  describe(`the Entries screen at ${zoom} %`, () => {
    let app
    let page
    before(async () => {
      app = await startApp({ seed: [project('Alpha'), setting('ui_zoom', String(zoom))], sql: [WEEK_ROWS] })
      page = pageOf(app)
    })
    after(() => app?.stop())
    afterEach(() => page?.clearUp())

    const rowCount = () => app.script('return document.querySelectorAll("table[aria-label=\\"Time entries\\"] tbody tr[data-entry-id]").length')
    const heldText = () =>
      app.script('return [...document.querySelectorAll("p, span, div")].map((e) => e.textContent.trim()).find((t) => /^Showing \\d+ of \\d+ entries$/.test(t)) ?? null')

    // The labels of the elements of `css` that pass an edge of the window (in
    // the units of rectangles inside the zoomed page, from a probe that covers
    // the window).
    const outsideWindow = (css) =>
      app.script(
        `const probe = document.createElement('div')
         probe.style.cssText = 'position:fixed;inset:0;visibility:hidden;pointer-events:none'
         document.getElementById('app').appendChild(probe)
         const view = probe.getBoundingClientRect()
         probe.remove()
         return [...document.querySelectorAll(arguments[0])].filter((e) => {
           const r = e.getBoundingClientRect()
           return r.top < view.top - 0.5 || r.bottom > view.bottom + 0.5 || r.left < view.left - 0.5 || r.right > view.right + 0.5
         }).map((e) => e.getAttribute('aria-label') || e.textContent.trim())`,
        css,
      )

    test('opening shows this week: six rows under "Showing 6 of 6 entries"', async () => {
      await page.go('#/entries')
      await until('the six rows of this week', async () => (await rowCount()) === 6)
      await until('the held count', async () => (await heldText()) === 'Showing 6 of 6 entries')
      assert.equal(await rowCount(), 6)
    })

    test('the entry dialog\'s date picker shows every day and "Today" inside the window', async () => {
      await page.go('#/entries')
      await until('the rows', async () => (await rowCount()) === 6)
      // Clicked in the page: the driver's own clicks take the zoomed page's
      // rectangles for window ones.
      await app.script('document.querySelector(\'tr[data-entry-id="1"] button[aria-label="Edit"]\').click()')
      await until('the entry dialog', async () => (await page.dialogTitle('entry-dialog-title')) === 'Edit Entry')
      await page.el('[role="dialog"] button[aria-haspopup="dialog"]')
      await app.script('document.querySelector(\'[role="dialog"] button[aria-haspopup="dialog"]\').click()')
      await page.el('[aria-label="Date picker"] button', 'Today')
      // Placed once drawn: it ends inside the window.
      await until('the panel inside the window', async () => (await outsideWindow('[aria-label="Date picker"]')).length === 0)
      await until('the panel faded in', () =>
        app.script(`const panel = document.querySelector('[aria-label="Date picker"]')
          return !panel.matches('.dropdown-enter-active') && getComputedStyle(panel).opacity === '1'`),
      )
      await app.screenshot(`entry-date-picker-${zoom}.png`)
      assert.deepEqual(await outsideWindow('[aria-label="Date picker"] button'), [])
      await app.driver.actions().sendKeys(Key.ESCAPE).perform()
      await until('the picker closed', async () => !(await app.script('return !!document.querySelector(\'[aria-label="Date picker"]\')')))
      await app.driver.actions().sendKeys(Key.ESCAPE).perform()
      await until('the dialog closed', async () => (await page.dialogTitle('entry-dialog-title')) === null)
    })

    test('every row action of the table is in sight without scrolling sideways', async () => {
      await page.go('#/entries')
      await until('the rows', async () => (await rowCount()) === 6)
      const hidden = await app.script(
        `const box = document.querySelector('table[aria-label="Time entries"]').parentElement.getBoundingClientRect()
         return [...document.querySelectorAll('table[aria-label="Time entries"] tbody tr[data-entry-id] td:last-child button')]
           .filter((b) => { const r = b.getBoundingClientRect(); return r.left < box.left - 0.5 || r.right > box.right + 0.5 })
           .map((b) => b.getAttribute('aria-label'))`,
      )
      await app.screenshot(`entries-table-${zoom}.png`)
      assert.deepEqual(hidden, [])
    })
  })
}

describe('the title bar while the timer is stopped', () => {
  let app
  before(async () => {
    app = await startApp({ seed: [projectSeed('Website')] })
  })
  after(() => app?.stop())

  test('Tab from the page\'s start never lands on an invisible control', async () => {
    await pageOf(app).go('#/timer')
    await app.script('document.activeElement?.blur(); window.getSelection()?.removeAllRanges()')
    for (let i = 0; i < 6; i++) {
      await app.driver.actions().sendKeys(Key.TAB).perform()
      const seen = await app.script(`const el = document.activeElement
        if (!el || el === document.body) return { label: null, visible: true }
        let visible = el.getClientRects().length > 0
        for (let e = el; e && visible; e = e.parentElement) if (getComputedStyle(e).opacity === '0') visible = false
        return { label: el.getAttribute('aria-label') || el.textContent.trim().slice(0, 30), visible }`)
      assert.ok(seen.visible, `Tab ${i + 1} landed on the invisible "${seen.label}"`)
    }
  })
})
