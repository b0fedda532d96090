// The Calendar screen in the real program over a real database: entries made,
// moved and resized with the pointer (WebDriver pointer actions in window
// pixels, also at a UI scale of 120 %), the keys on an entry, the locked week,
// the play button, the month view, the empty week and the calendar events, in
// a time zone east and one west of UTC; and a drag across the night the
// clocks go back.
import assert from 'node:assert/strict'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp } from './harness.mjs'
import { finders } from './finders.mjs'
import { announcement, fromStores, projectSeed, snapshotSeed, toasts, until } from './timerPage.mjs'

const { Key, Origin } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')

// The page's local dates and instants, computed in the program's own time zone.
// `day(n)`: the date n days after this week's Monday; `at(n, h, m)`: the ISO
// UTC text of that date's local h:m.
const LOCAL = `
  const pad = (n) => String(n).padStart(2, '0')
  const now = new Date()
  const monday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - ((now.getDay() + 6) % 7))
  const local = (n, h = 0, m = 0) => new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + n, h, m)
  const day = (n) => { const d = local(n); return d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate()) }
  const at = (n, h, m) => local(n, h, m).toISOString()`

function calendarPage(app) {
  const { el, find, go, clearUp, settled } = finders(app, until)
  const local = (expression, ...args) => app.script(`${LOCAL}\nreturn ${expression}`, ...args)
  const entries = () => app.runInvoke('get_time_entries', { startDate: null, endDate: null })

  // The window-pixel point of a local time in a day's column (scrolled into
  // sight first unless `scroll` is false): x in the column's middle.
  async function point(date, minutes, scroll = true) {
    return app.script(
      `const [date, minutes, scroll] = arguments
       const column = document.querySelector('[data-testid="calendar-column"][data-date="' + date + '"]')
       const scroller = document.querySelector('[data-testid="calendar-scroll"]')
       if (scroll) scroller.scrollTop = Math.max(minutes / 60 - 2, 0) * 48
       const probe = document.createElement('div')
       probe.style.cssText = 'position:fixed;top:0;left:0;right:0;bottom:0;visibility:hidden'
       document.getElementById('app').appendChild(probe)
       const perPixel = probe.getBoundingClientRect().width / window.innerWidth
       probe.remove()
       const r = column.getBoundingClientRect()
       return { x: Math.round((r.left + r.width / 2) / perPixel), y: (r.top + minutes / 60 * 48) / perPixel, perPixel }`,
      date,
      minutes,
      scroll,
    )
  }

  // Presses at one point and releases `dy` window pixels lower, in steps.
  async function drag(from, dy) {
    const y = Math.round(from.y)
    const x = from.x
    let actions = app.driver.actions({ async: true }).move({ origin: Origin.VIEWPORT, x, y }).press()
    for (const f of [0.25, 0.5, 0.75, 1]) actions = actions.move({ origin: Origin.VIEWPORT, x, y: y + Math.round(dy * f), duration: 20 })
    await actions.release().perform()
  }

  // Minutes of the grid as window pixels: floor or ceil, so that rounding
  // never carries a drag across a snapping boundary.
  const pixels = async (minutes, round) => round(((minutes / 60) * 48) / (await point(await local('day(0)'), 0, false)).perPixel)

  const blockTop = (id) =>
    app.script('return parseFloat(document.querySelector(`[data-entry-id="${arguments[0]}"]`)?.style.top ?? "NaN")', id)
  const blockDate = (id) =>
    app.script('return document.querySelector(`[data-entry-id="${arguments[0]}"]`)?.closest("[data-date]")?.dataset.date ?? null', id)
  const entryById = async (id) => (await entries()).find((e) => e.id === id)

  // Creates an entry through the bridge, then reloads the shown week.
  async function addEntry(dayIndex, h, m, duration, extra = {}) {
    const start = await local('at(arguments[0], arguments[1], arguments[2])', dayIndex, h, m)
    const answer = await app.invoke('create_time_entry', {
      entry: { project_id: 1, start_time: start, duration, billable: 1, ...extra },
    })
    assert.ok(answer.ok, answer.error)
    await reload()
    await el(`[data-entry-id="${answer.value}"]`)
    // The blocks out of sight are drawn a frame after the others.
    await until('every block drawn', () => app.script('return !document.querySelector("[data-testid=calendar-grid][aria-busy=true]")'))
    return answer.value
  }
  // Clicks an element through the page (the driver's own clicks miss under a UI scale).
  const press = async (css, text = null) => app.script('arguments[0].click()', await el(css, text))
  async function reload() {
    await press('button[aria-label="Next week"]')
    await press('button[aria-label="Previous week"]')
    await press('button', 'Today')
    await until('the week loaded', () => app.script('return !document.querySelector("[aria-busy=true]")'))
  }

  return { el, find, go, clearUp, settled, press, local, entries, point, drag, pixels, blockTop, blockDate, entryById, addEntry, reload }
}

const APPS = [
  { name: 'east of UTC at 100 %', env: { TZ: 'Asia/Tokyo' }, zoom: null },
  { name: 'west of UTC at 120 %', env: { TZ: 'America/Los_Angeles' }, zoom: '120' },
]

for (const setup of APPS) {
  describe(`the calendar ${setup.name}`, () => {
    let app
    let page
    before(async () => {
      const seed = [projectSeed('Acme Design', '#3B82F6'), projectSeed('Beacon', '#10B981')]
      if (setup.zoom) seed.push(['update_settings', { key: 'ui_zoom', value: setup.zoom }])
      app = await startApp({ seed, env: setup.env })
      page = calendarPage(app)
      await page.go('/calendar')
    })
    after(async () => {
      await app?.stop()
    })
    // Each test starts on this week's view, whatever view a failed one left,
    // with the screen come to rest (a drag reads where the grid stands).
    afterEach(async () => {
      if (!page) return
      await page.clearUp()
      await page.go('/clients')
      await page.go('/calendar')
      await page.settled()
    })

    test('an empty week offers the timer; an evening and an early entry are drawn on their local day', async () => {
      await page.el('h2', 'No events this week')
      await page.el('a', 'Go to Timer')
      const evening = await page.addEntry(2, 21, 0, 3600)
      const early = await page.addEntry(3, 7, 0, 1800)
      assert.equal(await page.blockDate(evening), await page.local('day(2)'))
      assert.equal(await page.blockTop(evening), 21 * 48)
      assert.equal(await page.blockDate(early), await page.local('day(3)'))
      assert.equal(await page.blockTop(early), 7 * 48)
    })

    test('dragging 09:00 to 10:30 on Wednesday and saving stores a 90-minute entry, not billable, without end', async () => {
      const wednesday = await page.local('day(2)')
      const from = await page.point(wednesday, 540)
      const to = await page.point(wednesday, 630, false)
      await page.drag(from, to.y - from.y)
      await page.el('[data-testid="calendar-quick-add-range"]', '9:00am - 10:30am (90min)')
      await page.press('[data-testid="calendar-quick-add"] [role="combobox"]')
      await page.press('[role="listbox"] [role="option"]', 'Acme Design')
      await page.el('[data-testid="calendar-quick-add"] input[placeholder="What are you working on?"]')
      await page.press('[data-testid="calendar-quick-add"] button', 'Save')
      await until('"Entry created"', async () => (await toasts(app)).includes('Entry created'))
      const stored = (await page.entries()).find((e) => e.duration === 5400)
      assert.ok(stored)
      assert.equal(stored.start_time, await page.local('at(2, 9, 0)'))
      assert.deepEqual([stored.billable, stored.end_time ?? null, stored.project_id], [0, null, 1])
      await page.el(`[data-entry-id="${stored.id}"]`)
    })

    test('a block dragged 7 minutes stays; one dragged 8 minutes moves 15', async () => {
      const id = await page.addEntry(1, 13, 0, 3600)
      const before = (await page.entryById(id)).start_time
      const seven = await page.pixels(7, Math.floor)
      await page.drag(await page.point(await page.local('day(1)'), 13 * 60 + 20), seven)
      await until('the block back at 13:00', async () => (await page.blockTop(id)) === 13 * 48)
      assert.equal((await page.entryById(id)).start_time, before)

      const eight = await page.pixels(8, Math.ceil)
      await page.drag(await page.point(await page.local('day(1)'), 13 * 60 + 20), eight)
      await until('the announcement', async () => (await announcement(app)) === 'Entry moved to 1:15 PM')
      assert.equal((await page.entryById(id)).start_time, await page.local('at(1, 13, 15)'))
    })

    test('a block moved an hour down and one resized are stored ending at start plus duration; the overlap check finds the moved one', async () => {
      const sunday = await page.local('day(6)')
      const end = (h) => page.local(`at(6, ${h}, 0)`)
      const moved = await page.addEntry(6, 9, 0, 3600, { end_time: await end(10) })
      const resized = await page.addEntry(6, 12, 0, 3600, { end_time: await end(13) })
      const hour = await page.pixels(60, Math.round)
      await page.drag(await page.point(sunday, 9 * 60 + 20), hour)
      await until('the move', async () => (await page.entryById(moved)).start_time === (await end(10)))
      const half = await page.pixels(30, Math.ceil)
      await page.drag(await page.point(sunday, 12 * 60 + 59), half)
      await until('the resize', async () => (await page.entryById(resized)).duration === 5400)
      for (const id of [moved, resized]) {
        const stored = await page.entryById(id)
        assert.equal(Date.parse(stored.end_time), Date.parse(stored.start_time) + stored.duration * 1000, JSON.stringify(stored))
      }
      // 10:30 to 10:45 lies inside the moved entry's new hour only.
      const overlap = await app.runInvoke('check_entry_overlap', { startTime: await page.local('at(6, 10, 30)'), endTime: await page.local('at(6, 10, 45)') })
      assert.deepEqual(overlap.map((e) => e.id), [moved])
    })

    if (setup.zoom) return

    test('a selection of 10 minutes opens no popover; a 20-minute entry resized up by 30 minutes keeps 900 s', async () => {
      const thursday = await page.local('day(3)')
      const ten = await page.pixels(10, Math.floor)
      await page.drag(await page.point(thursday, 14 * 60 - 7), ten)
      await until('the selection gone', async () => !(await page.find('[data-testid="calendar-selection"]')))
      assert.equal(await page.find('[data-testid="calendar-quick-add"]'), null)

      const id = await page.addEntry(3, 16, 0, 1200)
      const thirty = await page.pixels(30, Math.ceil)
      await page.drag(await page.point(thursday, 16 * 60 + 19), -thirty)
      await until('the announcement', async () => (await announcement(app)) === 'Entry resized to 15m')
      assert.equal((await page.entryById(id)).duration, 900)
    })

    test('Arrow Down at 23:50 is refused at the day boundary; Shift+Arrow Down lengthens by 15 minutes', async () => {
      const id = await page.addEntry(4, 23, 50, 600)
      const block = await page.el(`[data-entry-id="${id}"]`)
      await app.script('arguments[0].focus()', block)
      await app.driver.actions().sendKeys(Key.ARROW_DOWN).perform()
      await until('the refusal', async () => (await announcement(app)) === 'Cannot move entry past day boundary')
      assert.equal((await page.entryById(id)).start_time, await page.local('at(4, 23, 50)'))

      const early = await page.addEntry(4, 8, 0, 1800)
      await app.script('arguments[0].focus()', await page.el(`[data-entry-id="${early}"]`))
      await app.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.ARROW_DOWN).keyUp(Key.SHIFT).perform()
      await until('the announcement', async () => (await announcement(app)) === 'Entry duration changed to 45m')
      assert.equal((await page.entryById(early)).duration, 2700)
    })

    test('the month shows one chip and " +2 more " for five entries of one project, and a click opens the day', async () => {
      for (let i = 0; i < 5; i++) await page.addEntry(5, 9 + i, 0, 1800)
      await page.press('button', 'Month')
      const saturday = await page.local('day(5)')
      const cell = `[data-testid="calendar-month-day"][data-date="${saturday}"]`
      await page.el(`${cell} [data-testid="calendar-more"]`, '+2 more')
      const chips = await app.script(`return [...document.querySelectorAll(arguments[0] + ' [data-testid="calendar-chip"]')].map((c) => c.textContent.trim())`, cell)
      assert.deepEqual(chips, ['Acme Design'])
      await app.screenshot('calendar-month.png')
      await page.press(cell)
      await until('the day view', async () => (await app.script('return document.querySelector("[data-testid=calendar-title]").textContent.trim()')).startsWith(
        (await page.local('local(5).toLocaleDateString("en-US", { weekday: "long" })'))))
      await app.screenshot('calendar-day.png')
      await page.press('button', 'Week')
    })

    test('events of an enabled source are drawn, also on the week\'s last day; a disabled source\'s are not', async () => {
      const ics = (summary, start) => `BEGIN:VEVENT\r\nUID:${summary}\r\nSUMMARY:${summary}\r\nDTSTART:${start}\r\nDURATION:PT1H\r\nEND:VEVENT\r\n`
      const stamp = (iso) => iso.replace(/[-:]/g, '').replace(/\.\d+Z$/, 'Z')
      const sunday = stamp(await page.local('at(6, 15, 0)'))
      const tuesday = stamp(await page.local('at(1, 10, 0)'))
      for (const [name, enabled, body] of [['Team', 1, ics('Planning', tuesday) + ics('Retro', sunday)], ['Old', 0, ics('Hidden', tuesday)]]) {
        const created = await app.invoke('create_calendar_source', { source: { name, source_type: 'file', enabled } })
        assert.ok(created.ok, created.error)
        const imported = await app.invoke('import_ics_file', { sourceId: created.value, content: `BEGIN:VCALENDAR\r\nVERSION:2.0\r\n${body}END:VCALENDAR\r\n` })
        assert.ok(imported.ok, imported.error)
      }
      await page.reload()
      await page.el('[data-testid="calendar-event"][aria-label="Retro at 3:00 PM"]')
      await page.el('[data-testid="calendar-event"][aria-label="Planning at 10:00 AM"]')
      assert.equal(await page.find('[data-testid="calendar-event"][aria-label^="Hidden"]'), null)
      await app.script('document.querySelector("[data-testid=calendar-scroll]").scrollTop = 7 * 48')
      await app.screenshot('calendar-week.png')
    })

    test('a move in a locked week shows "Failed to move entry" and the block returns', async () => {
      const id = await page.addEntry(0, 11, 0, 3600)
      const locked = await app.invoke('lock_timesheet_week', { weekStart: await page.local('day(0)') })
      assert.ok(locked.ok, locked.error)
      const hour = await page.pixels(60, Math.round)
      await page.drag(await page.point(await page.local('day(0)'), 11 * 60 + 20), hour)
      await until('"Failed to move entry"', async () => (await toasts(app)).includes('Failed to move entry'))
      await until('the block back at 11:00', async () => (await page.blockTop(id)) === 11 * 48)
      assert.equal((await page.entryById(id)).start_time, await page.local('at(0, 11, 0)'))
      await app.invoke('unlock_timesheet_week', { weekStart: await page.local('day(0)') })
    })
  })
}

describe('the calendar in Los Angeles the week the clocks go back', () => {
  let app
  before(async () => {
    // Sunday 1 November 2026: at 02:00 PDT the clocks go back to 01:00 PST.
    // One entry at 00:30 stored with "Z" (07:30 UTC), one at 01:00 zone-less.
    app = await startApp({
      env: { TZ: 'America/Los_Angeles' },
      seed: [projectSeed('Acme Design')],
      sql: [
        `INSERT INTO time_entries (project_id, description, start_time, end_time, duration, billable) VALUES
           (1, 'zoned', '2026-11-01T07:30:00.000Z', '2026-11-01T08:30:00.000Z', 3600, 1),
           (1, 'written', '2026-11-01T01:00:00', '2026-11-01T02:00:00', 3600, 1)`,
      ],
    })
  })
  after(async () => {
    await app?.stop()
  })

  test('a block dragged three rows down lands on the row it is dropped on, its start and end in its own form', async () => {
    const page = calendarPage(app)
    await page.go('/calendar')
    await page.settled()
    // Back (or on) to the week of Monday 26 October 2026.
    const weeks = await page.local('Math.round((monday - new Date(2026, 9, 26)) / (7 * 86400000))')
    for (let i = 0; i < Math.abs(weeks); i++) await page.press(`button[aria-label="${weeks > 0 ? 'Previous' : 'Next'} week"]`)
    const byDescription = async (text) => (await page.entries()).find((e) => e.description === text)
    const zoned = (await byDescription('zoned')).id
    const written = (await byDescription('written')).id
    await page.el(`[data-entry-id="${zoned}"]`)
    await page.el(`[data-entry-id="${written}"]`)
    await until('every block drawn', () => app.script('return !document.querySelector("[data-testid=calendar-grid][aria-busy=true]")'))
    assert.deepEqual([await page.blockTop(zoned), await page.blockTop(written)], [0.5 * 48, 48])

    const { perPixel } = await page.point('2026-11-01', 0, false)
    const threeHours = Math.round(144 / perPixel)
    // Pressed where only that block lies: 00:40 and 01:45.
    await page.drag(await page.point('2026-11-01', 40), threeHours)
    await until('the announcement', async () => (await announcement(app)) === 'Entry moved to 3:30 AM')
    await until('the block on the 03:30 row', async () => (await page.blockTop(zoned)) === 3.5 * 48)
    const movedZoned = await byDescription('zoned')
    assert.deepEqual([movedZoned.start_time, movedZoned.end_time], ['2026-11-01T11:30:00.000Z', '2026-11-01T12:30:00.000Z'])

    await page.drag(await page.point('2026-11-01', 105), threeHours)
    await until('the announcement', async () => (await announcement(app)) === 'Entry moved to 4:00 AM')
    await until('the block on the 04:00 row', async () => (await page.blockTop(written)) === 4 * 48)
    const movedWritten = await byDescription('written')
    assert.deepEqual([movedWritten.start_time, movedWritten.end_time], ['2026-11-01T04:00:00', '2026-11-01T05:00:00'])
    assert.deepEqual(await page.blockDate(written), '2026-11-01')
  })
})

describe('the calendar with a paused timer', () => {
  let app
  before(async () => {
    app = await startApp({
      seed: [projectSeed('Acme Design'), snapshotSeed({ state: 'PAUSED_MANUAL', startedMsAgo: 600000, pausedMsAgo: 60000 })],
    })
  })
  after(async () => {
    await app?.stop()
  })

  test('the play button of an entry says the timer is already running', async () => {
    const page = calendarPage(app)
    await page.go('/calendar')
    await until('the paused timer', () => fromStores(app, 'store("timer").timerState === "PAUSED_MANUAL"'))
    const id = await page.addEntry(2, 10, 0, 3600)
    await app.script('arguments[0].click()', await page.el(`[data-entry-id="${id}"] button[aria-label="Start timer with this entry"]`))
    await until('the toast', async () => (await toasts(app)).includes('Timer is already running. Stop it first.'))
    assert.equal(await fromStores(app, 'store("timer").timerState'), 'PAUSED_MANUAL')
  })
})

describe('the calendar with the timer stopped', () => {
  let app
  before(async () => {
    app = await startApp({ seed: [projectSeed('Acme Design')] })
  })
  after(async () => {
    await app?.stop()
  })

  test('the first hour reads "12am"; Enter on an entry\'s play button starts the timer with it and opens the Timer screen', async () => {
    const page = calendarPage(app)
    await page.go('/calendar')
    const id = await page.addEntry(2, 10, 0, 3600, { description: 'Replayed', billable: 0 })
    await page.el('[data-testid="calendar-hour"]', '12am')
    const first = await app.script(`const label = document.querySelector('[data-testid="calendar-hour"]')
      const scroller = document.querySelector('[data-testid="calendar-scroll"]')
      scroller.scrollTop = 0
      const header = scroller.querySelector('.sticky').getBoundingClientRect()
      const r = label.getBoundingClientRect()
      return [label.textContent.trim(), r.top >= header.bottom - 0.5, r.height > 0]`)
    assert.deepEqual(first, ['12am', true, true])
    await page.settled()
    await app.screenshot('calendar-first-hour.png')

    await app.script('arguments[0].focus()', await page.el(`[data-entry-id="${id}"] button[aria-label="Start timer with this entry"]`))
    await app.driver.actions().sendKeys(Key.ENTER).perform()
    await until('the Timer screen', () => app.script('return location.hash === "#/timer"'))
    assert.deepEqual(
      await fromStores(app, '[store("timer").timerState, store("timer").selectedProjectId, store("timer").description, store("timer").billable]'),
      ['RUNNING', 1, 'Replayed', 0],
    )
    assert.equal(await app.script('return !!document.querySelector("[data-testid=calendar-quick-add], #calendar-quick-add-title")'), false)
  })
})
