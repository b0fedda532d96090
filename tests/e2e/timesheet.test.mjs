// The Timesheet screen in the real program over a real database: typing hours
// into a day, the week locks, the rows of an empty week, and runs saved while
// the week is shown.
import assert from 'node:assert/strict'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp } from './harness.mjs'
import { advancePageClock, clickButton, fromStores, mondayOf, projectSeed, snapshotSeed, storeAction, until } from './timerPage.mjs'
import { clickFound, finders } from './finders.mjs'

const { By, Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')

const WEEK = '2024-03-04'
const EDITOR = 'input[aria-label="Enter hours (decimal or H:MM)"]'
const entrySeed = (projectId, start, duration) => [
  'create_time_entry',
  { entry: { project_id: projectId, start_time: start, end_time: start, duration, billable: 1 } },
]

const STORE = 'const store = (id) => document.getElementById("app").__vue_app__.config.globalProperties.$pinia._s.get(id);'

// Page helpers over one running app.
function pageOf(app) {
  const { go, settled, clearUp, caughtUp } = finders(app, until)
  const text = (css) => app.script('return document.querySelector(arguments[0])?.textContent.trim() ?? null', css)
  const buttonTexts = () =>
    app.script('return [...document.querySelectorAll("main button")].filter((b) => b.offsetParent).map((b) => b.textContent.trim())')
  // The first shown button with this text or accessible name, inside an open dialog when one is open.
  const button = (label) =>
    until(`the button "${label}"`, () =>
      app.script(
        `const scope = document.querySelector('[role="dialog"]') ?? document
         return [...scope.querySelectorAll('button')].find((b) =>
           (b.textContent.trim() === arguments[0] || b.getAttribute('aria-label') === arguments[0]) && b.offsetParent) ?? null`,
        label,
      ),
    )
  const cell = (project, day) => `[role="gridcell"][aria-label^="Hours for ${project} on ${day}: "]`
  const dismissToasts = () => app.script(`${STORE} const toast = store('toast'); toast.toasts.forEach((t) => toast.removeToast(t.id))`)
  return {
    go,
    settled,
    clearUp,
    caughtUp,
    text,
    buttonTexts,
    button,
    dismissToasts,
    // Clicks a button; a toast standing over it is dismissed, as a user would, and the click tried again.
    click: (label) => clickFound(until, `the button "${label}"`, () => button(label), dismissToasts),
    title: () => text('[data-testid="timesheet-week-title"]'),
    live: () => text('[data-testid="timesheet-live"]'),
    toasts: () => app.script('return [...document.querySelectorAll("[data-toast-id] > span.flex-1")].map((t) => t.textContent.trim())'),
    cellText: (project, day) => text(cell(project, day)),
    rowNames: () =>
      app.script('return [...document.querySelectorAll("tbody th[scope=row]")].map((th) => th.textContent.trim().replace(/\\s+/g, " "))'),
    // Opens a day's cell with a click and types into its editor.
    async typeInto(project, day, ...keys) {
      await app.driver.findElement(By.css(cell(project, day))).click()
      const input = await until('the cell editor', () => app.script('return document.activeElement?.matches(arguments[0]) ? document.activeElement : null', EDITOR))
      if (keys.length) await input.sendKeys(...keys)
    },
    editorOpen: () => app.script('return document.querySelector(arguments[0]) !== null', EDITOR),
    // Moves the screen to a week by its Monday: "This Week", then "Previous week" or
    // "Next week" as many times as the page's own (local) week lies away from it.
    async goToWeek(monday) {
      await app.script(
        `const button = (name) => [...document.querySelectorAll('button')].find((b) =>
           b.getAttribute('aria-label') === name || b.textContent.trim() === name)
         const d = new Date()
         const thisMonday = Date.UTC(d.getFullYear(), d.getMonth(), d.getDate() - ((d.getDay() + 6) % 7))
         const steps = Math.round((Date.parse(arguments[0] + 'T00:00:00Z') - thisMonday) / (7 * 86400000))
         button('This Week').click()
         for (let i = 0; i < Math.abs(steps); i++) button(steps < 0 ? 'Previous week' : 'Next week').click()`,
        monday,
      )
    },
  }
}

// Opens the Timesheet screen and waits for its week's title.
async function openTimesheet(page) {
  await page.go('#/timesheet')
  await until('the timesheet', () => page.text('[data-testid=timesheet-week-title]'))
}

describe('typing hours into the week of 2024-03-04', () => {
  let app
  let page
  const entries = () => app.runInvoke('get_time_entries')
  before(async () => {
    app = await startApp({
      seed: [
        projectSeed('Alpha'),
        projectSeed('Beta', '#10B981'),
        // Wednesday holds two entries of Alpha: 1800 s (the older) and 3600 s.
        entrySeed(1, '2024-03-06T10:00:00', 1800),
        entrySeed(1, '2024-03-06T14:00:00', 3600),
        entrySeed(2, '2024-03-07T09:00:00', 7200),
      ],
    })
    page = pageOf(app)
    await openTimesheet(page)
    await page.goToWeek(WEEK)
    await until('the week', async () => (await page.title()) === 'Mar 4 - 10, 2024' && (await page.rowNames()).length === 2)
  })
  after(() => app?.stop())
  // Each test starts on the week, whatever week a failed one left open.
  afterEach(async () => {
    await page?.clearUp()
    await page?.goToWeek(WEEK)
    await until('the week', async () => (await page.title()) === 'Mar 4 - 10, 2024')
  })

  test('"1:30" and Enter on an empty Tuesday saves 5400 s from 09:00 and says so', async () => {
    assert.equal(await page.cellText('Alpha', 'Tuesday'), '-')
    await page.typeInto('Alpha', 'Tuesday', '1:30', Key.ENTER)
    await until('the saved cell', async () => (await page.cellText('Alpha', 'Tuesday')) === '1:30')
    assert.equal(await page.live(), 'Saved 1.50 hours for Alpha on Tuesday')
    const tuesday = entries().filter((e) => e.start_time.startsWith('2024-03-05'))
    assert.deepEqual(tuesday.map((e) => [e.project_id, e.start_time, e.duration]), [[1, '2024-03-05T09:00:00', 5400]])
  })

  test('an invalid text, or leaving a cell unchanged, empty or filled, writes nothing', async () => {
    const before = JSON.stringify(entries())
    await page.typeInto('Alpha', 'Thursday', 'abc', Key.ENTER)
    await until('the editor to close', async () => !(await page.editorOpen()))
    assert.equal(await page.cellText('Alpha', 'Thursday'), '-')
    await page.typeInto('Alpha', 'Friday')
    await page.click('This Week') // leaves the empty cell
    await page.goToWeek(WEEK)
    await until('the week again', async () => (await page.cellText('Alpha', 'Wednesday')) === '1:30')
    await page.typeInto('Alpha', 'Wednesday', Key.TAB)
    await until('the editor to close', async () => !(await page.editorOpen()))
    await page.caughtUp()
    assert.equal(JSON.stringify(entries()), before)
  })

  test('a day of two entries set to 2:00 shows what is stored: 3:00', async () => {
    await page.typeInto('Alpha', 'Wednesday', '2:00', Key.ENTER)
    await until('the day read again', async () => (await page.cellText('Alpha', 'Wednesday')) === '3:00').catch(async (e) => {
      throw new Error(`${e.message}: ${await page.cellText('Alpha', 'Wednesday')} ${JSON.stringify(entries())}`)
    })
    const wednesday = entries().filter((e) => e.start_time.startsWith('2024-03-06')).map((e) => e.duration).sort()
    assert.deepEqual(wednesday, [3600, 7200])
    assert.equal(await page.text('[data-testid="timesheet-grand-total"]'), '6:30')
    await app.screenshot('timesheet-week.png')
  })

  test('under pt-BR "3,25" saves 3 h 15 min; "3,2x" saves nothing and says so', async () => {
    const locale = (tag) => fromStores(app, `(store('settings').updateSetting('locale', ${JSON.stringify(tag)}), null)`)
    const before = await fromStores(app, "store('settings').settings.locale ?? 'system'")
    await locale('pt-BR')
    try {
      await until('the locale', async () => (await fromStores(app, "store('settings').settings.locale")) === 'pt-BR')
      await page.typeInto('Beta', 'Monday', '3,25', Key.ENTER)
      await until('the saved cell', async () => (await page.cellText('Beta', 'Monday')) === '3:15')
      assert.equal(await page.live(), 'Saved 3.25 hours for Beta on Monday')
      const stored = () => entries().filter((e) => e.project_id === 2 && e.start_time.startsWith('2024-03-04')).map((e) => e.duration)
      assert.deepEqual(stored(), [11700])

      await page.typeInto('Beta', 'Monday', '3,2x', Key.ENTER)
      await until('the message', async () => (await page.toasts()).includes('Could not read "3,2x" as hours'))
      assert.equal(await page.cellText('Beta', 'Monday'), '3:15')
      await page.caughtUp()
      assert.deepEqual(stored(), [11700])
    } finally {
      await page.dismissToasts()
      await locale(before)
    }
  })

  test('a past week locks and unlocks; the current week offers neither', async () => {
    assert.ok((await page.buttonTexts()).includes('Lock Week'))
    await page.click('Lock Week')
    await until('the lock question', async () => (await page.text('#timesheet-lock-title')) === 'Lock Week')
    await page.click('Lock')
    await until('the locked week', async () => (await page.toasts()).includes('Week locked'))
    assert.equal(await page.text('[data-testid="timesheet-locked-badge"]'), 'Locked')
    assert.ok((await page.buttonTexts()).includes('Unlock'))
    assert.equal(app.runInvoke('is_week_locked', { weekStart: WEEK }), true)
    await until('the dialog to go', () => app.script('return !document.querySelector("[data-backdrop]")'))
    await page.dismissToasts()
    await page.settled()
    await app.screenshot('timesheet-locked.png')
    await app.driver.findElement(By.css('[role="gridcell"][aria-label^="Hours for Beta on Monday"]')).click()
    await page.settled()
    assert.equal(await page.editorOpen(), false)
    assert.equal(await app.script('return document.querySelector(\'button[aria-label="Cannot add rows to a locked week"]\').disabled'), true)

    await page.click('Unlock')
    await until('the unlock question', async () => (await page.text('#timesheet-unlock-title')) === 'Unlock Week')
    await page.click('Unlock')
    await until('the unlocked week', async () => (await page.toasts()).includes('Week unlocked'))
    assert.equal(app.runInvoke('is_week_locked', { weekStart: WEEK }), false)

    await page.click('This Week')
    await until('this week', async () => (await page.title()) !== 'Mar 4 - 10, 2024')
    await page.settled()
    const buttons = await page.buttonTexts()
    assert.ok(!buttons.includes('Lock Week') && !buttons.includes('Unlock'), buttons.join(', '))
  })
})

describe('rows of a week', () => {
  let app
  let page
  const layout = (weekStart) => app.runInvoke('get_timesheet_rows', { weekStart }).map((r) => [r.project_id, r.sort_order])
  before(async () => {
    app = await startApp({
      seed: [
        projectSeed('Alpha'),
        projectSeed('Beta', '#10B981'),
        projectSeed('Gamma', '#EF4444'),
        entrySeed(1, '2024-03-05T09:00:00', 3600),
        ['save_timesheet_rows', { weekStart: '2024-03-04', rows: [{ project_id: 2 }, { project_id: 1 }] }],
      ],
    })
    page = pageOf(app)
    await openTimesheet(page)
  })
  after(() => app?.stop())
  afterEach(() => page?.clearUp())

  test('an empty week shows the layout of the week before with zeros and saves nothing; Add Row saves the layout', async () => {
    await page.goToWeek('2024-03-11')
    await until('the rows of last week', async () => (await page.rowNames()).join() === 'Beta,Alpha')
    assert.equal(await page.cellText('Beta', 'Monday'), '-')
    assert.deepEqual(layout('2024-03-11'), [])

    await page.click('Add Row')
    await (await app.driver.findElement(By.css('[aria-labelledby="timesheet-add-project"]'))).click()
    const option = await until('Gamma in the list', () =>
      app.script('return [...document.querySelectorAll(\'[role="listbox"] [role="option"]\')].find((o) => o.textContent.trim() === "Gamma") ?? null'),
    )
    await option.click()
    await page.click('Add')
    await until('the new row', async () => (await page.rowNames()).join() === 'Beta,Alpha,Gamma')
    await until('the saved layout', () => layout('2024-03-11').length === 3)
    assert.deepEqual(layout('2024-03-11'), [[2, 0], [1, 1], [3, 2]])
  })

  test('Copy Last Week: nothing saved says so; saved rows are copied without duplicates', async () => {
    // The layout of the week before, as the test above leaves it.
    app.runInvoke('save_timesheet_rows', { weekStart: '2024-03-11', rows: [{ project_id: 2 }, { project_id: 1 }, { project_id: 3 }] })
    await page.goToWeek(WEEK)
    await until('the week of 2024-03-04', async () => (await page.title()) === 'Mar 4 - 10, 2024')
    await page.click('Copy Last Week')
    await until('the answer', async () => (await page.toasts()).includes('No rows found in previous week'))

    await page.goToWeek('2024-03-18')
    await until('the rows of last week', async () => (await page.rowNames()).join() === 'Beta,Alpha,Gamma')
    await page.click('Copy Last Week')
    await until('the copy', async () => (await page.toasts()).includes('Copied row structure from last week'))
    assert.equal((await page.rowNames()).join(), 'Beta,Alpha,Gamma')
    assert.deepEqual(layout('2024-03-18'), [[2, 0], [1, 1], [3, 2]])
  })

  test('a week without rows says so and leads to the timer', async () => {
    await page.goToWeek('2024-02-26')
    await until('the empty week', async () => (await page.text('.empty-state h2')) === 'No timesheet data for this week')
    assert.equal(await page.text('.empty-state a'), 'Go to Timer')
  })
})

describe('the days of the week in Tokyo', () => {
  let app
  let page
  before(async () => {
    app = await startApp({
      env: { TZ: 'Asia/Tokyo' },
      // A timer run that began at 08:00 on Tuesday in Tokyo: still Monday in UTC.
      seed: [projectSeed('Alpha'), entrySeed(1, '2024-03-04T23:00:00.000Z', 3600)],
    })
    page = pageOf(app)
    await openTimesheet(page)
  })
  after(() => app?.stop())
  afterEach(() => page?.clearUp())

  test('a run started at 08:00 local counts on that local day', async () => {
    await page.goToWeek(WEEK)
    await until('the week', async () => (await page.rowNames()).join() === 'Alpha')
    assert.deepEqual(
      [await page.cellText('Alpha', 'Monday'), await page.cellText('Alpha', 'Tuesday')],
      ['-', '1:00'],
    )
  })
})

describe('runs saved while the week is shown', () => {
  const DAYS = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday']
  const pad = (n) => String(n).padStart(2, '0')
  const localDay = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
  const hm = (seconds) => `${Math.floor(seconds / 3600)}:${pad(Math.floor((seconds % 3600) / 60))}`
  // The seconds of Alpha stored on a local day.
  const storedOn = (app, day) => app.runInvoke('get_time_entries', { startDate: day, endDate: day }).reduce((sum, e) => sum + e.duration, 0)
  const timerState = (app) => fromStores(app, "store('timer').timerState")
  // A 75-minute run of Alpha, restored at start; the day it began already holds an hour.
  const RUN_MS = 75 * 60_000
  const runStart = new Date(Date.now() - RUN_MS)
  const today = new Date()
  let app
  let page
  before(async () => {
    app = await startApp({
      seed: [
        projectSeed('Alpha'),
        entrySeed(1, `${localDay(runStart)}T00:00:00`, 3600),
        ['save_timesheet_rows', { weekStart: mondayOf(today), rows: [{ project_id: 1 }] }],
        snapshotSeed({ startedMsAgo: RUN_MS }),
      ],
    })
    page = pageOf(app)
    await openTimesheet(page)
  })
  after(() => app?.stop())
  afterEach(() => page?.clearUp())

  test('a run stopped from the title bar shows in its day at once', async () => {
    const day = DAYS[runStart.getDay()]
    await page.goToWeek(mondayOf(runStart))
    await until('the hour already stored', async () => (await page.cellText('Alpha', day)) === '1:00')
    await clickButton(app, 'Stop timer')
    await until('stopped', async () => (await timerState(app)) === 'STOPPED')
    const stored = storedOn(app, localDay(runStart))
    assert.ok(stored >= 3600 + 4500, String(stored))
    await until(`the day's ${hm(stored)}`, async () => (await page.cellText('Alpha', day)) === hm(stored))
  })

  test('a cell being typed into keeps its text while a run is saved elsewhere; Enter saves it', async () => {
    await page.goToWeek(mondayOf(today))
    const day = DAYS[today.getDay()]
    // Another day of the week than the run's.
    const other = DAYS[today.getDay() === 1 ? 2 : 1]
    await until('the week', async () => (await page.rowNames()).join() === 'Alpha')
    const before = await page.cellText('Alpha', day)
    await page.typeInto('Alpha', other, '0:45')

    await storeAction(app, 'timer', 'setProject', 1)
    await storeAction(app, 'timer', 'start')
    await advancePageClock(app, 30 * 60_000)
    // The timer's own stop, as the mini-timer and the shortcut ask for it: the focus stays in the cell.
    await storeAction(app, 'timer', 'stop')
    await until("the run in today's cell", async () => (await page.cellText('Alpha', day)) !== before)
    assert.equal(await page.cellText('Alpha', day), hm(storedOn(app, localDay(today))))
    assert.deepEqual(
      await app.script('const input = document.querySelector(arguments[0]); return [input?.value, document.activeElement === input]', EDITOR),
      ['0:45', true],
    )
    // The typed text stands out from the editor's background.
    const contrast = await app.script(`const style = getComputedStyle(document.querySelector(arguments[0]))
      const luminance = (colour) => {
        const [r, g, b] = colour.match(/[\\d.]+/g).slice(0, 3).map((c) => Number(c) / 255)
          .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
      }
      const [light, dark] = [luminance(style.color), luminance(style.backgroundColor)].sort((a, b) => b - a)
      return (light + 0.05) / (dark + 0.05)`, EDITOR)
    assert.ok(contrast >= 4.5, `contrast ${contrast}`)
    await app.screenshot('timesheet-run-saved-while-typing.png')
    await (await app.driver.switchTo().activeElement()).sendKeys(Key.ENTER)
    await until('the typed hours saved', async () => (await page.cellText('Alpha', other)) === '0:45')
    assert.equal(await page.live(), `Saved 0.75 hours for Alpha on ${other}`)
  })
})
