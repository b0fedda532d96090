// The frame's shared pieces in the real program, over a real database: the
// global search and the shortcut list with their keys, the focus trap of the
// dialogs, the feature tours, and the platform's formatting in WebKit itself.
// Components that only the screens host are checked on those screens: a
// drop-down inside the client form, the cascade-delete dialog of the Clients
// screen; the date picker and the invoice search run once the Reports screen
// and the invoice commands are in the build, and are skipped until then.
import assert from 'node:assert/strict'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'
import { isDeepStrictEqual } from 'node:util'

import { repoRoot, startApp, until } from './harness.mjs'
import { finders } from './finders.mjs'

const require = createRequire(join(repoRoot, 'web', 'package.json'))
const { By, Key } = require('selenium-webdriver')

const TIME_ZONE = 'Asia/Kolkata'
const CLIENT = 'Acme Corp'
const PROJECT = { name: 'Zephyr Redesign', color: '#3b82f6' }
const ARCHIVED = { name: 'Zephyr Archive', color: '#ef4444' }
const ENTRY = 'Zephyr wireframes review'
const INVOICE = 'INV-ZEPHYR-7'

const SEARCH = '[role="dialog"][aria-label="Search"]'
const SHORTCUTS = '[role="dialog"][aria-labelledby="shortcuts-heading"]'
const TOUR = '[role="dialog"][aria-label^="Feature tour"]'

// A page store by its id, through the store library the page installed.
const STORE = 'const store = (id) => document.getElementById("app").__vue_app__.config.globalProperties.$pinia._s.get(id);'

// Intl writes a narrow no-break space before a day period and in some groupings.
const plain = (text) => text.replace(/[\u202f\u00a0]/g, ' ')

describe('the frame\'s shared pieces in the running program', () => {
  let app

  before(async () => {
    app = await startApp({
      env: { TZ: TIME_ZONE },
      seed: [
        ['create_client', { client: { name: CLIENT } }],
        ['create_project', { project: { client_id: 1, name: PROJECT.name, hourly_rate: 100, color: PROJECT.color, archived: false } }],
        ['create_project', { project: { client_id: 1, name: ARCHIVED.name, hourly_rate: 0, color: ARCHIVED.color, archived: true } }],
        ['create_time_entry', { entry: { project_id: 1, description: ENTRY, start_time: '2025-03-09T10:00:00.000Z',
          end_time: '2025-03-09T11:00:00.000Z', duration: 3600, billable: 1 } }],
        ['create_invoice', { invoice: { client_id: 1, invoice_number: INVOICE, date: '2025-03-01', due_date: '2025-03-31',
          subtotal: 1200, tax_rate: 0, tax_amount: 0, discount: 0, total: 1200, status: 'draft' } }],
      ],
    })
    await app.use('main')
    await settled('Dashboard')
  })
  after(async () => {
    await app?.stop()
  })
  // A test that failed half-way leaves no dialog or tour over the next one.
  afterEach(() => finders(app, until).clearUp())


  // Polls a script of the page until it answers something truthy.
  const untilPage = (what, source, timeoutMs = 60000, ...args) => until(what, () => app.script(source, ...args), timeoutMs)

  const keys = (...sequence) => app.driver.actions().sendKeys(...sequence).perform()
  const shiftTab = () => app.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform()
  const ctrl = (key) => app.driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform()
  const shown = (selector) => app.script('return !!document.querySelector(arguments[0])', selector)
  const pause = (ms) => new Promise((r) => setTimeout(r, ms))

  // What has the focus: its aria-label or text, and whether it lies inside `selector`.
  const focused = (selector = 'body') =>
    app.script(`const el = document.activeElement
      return { label: el.getAttribute('aria-label') || el.textContent.trim().slice(0, 40), tag: el.tagName,
               inside: !!el.closest(arguments[0]) }`, selector)

  // Opens a screen through the navigation rail, and waits for the frame to
  // settle the focus on the main region after the navigation.
  // The frame's focus move and announcement of the navigation, 300 ms after it.
  const settled = (name) => untilPage(`the ${name} screen to settle`,
    `return document.getElementById('route-announcer')?.textContent === 'Navigated to ' + arguments[0]
       && document.activeElement?.id === 'main-content'`, 60000, name)

  async function openScreen(name, path) {
    await app.driver.findElement(By.css(`nav button[aria-label="${name}"]`)).click()
    await untilPage(`the ${name} screen`, `return location.hash === arguments[0] && document.title.startsWith(arguments[1])`,
      5000, `#${path}`, name)
    await settled(name)
  }

  // Puts the focus on a button of the navigation rail (not a text field).
  async function focusNavButton(name) {
    await app.script('document.querySelector(`nav button[aria-label="${arguments[0]}"]`).focus()', name)
    assert.equal((await focused()).label, name)
  }

  const searchResults = () =>
    app.script(`return [...document.querySelectorAll(arguments[0] + ' [role="option"]')].map((li) => {
      const texts = li.querySelectorAll(':scope > span.flex-1 > span')
      const dot = li.querySelector('span.rounded-full')
      return { label: texts[0].textContent.trim(), sublabel: texts[1].textContent.trim(),
               type: li.lastElementChild.textContent.trim(), selected: li.getAttribute('aria-selected') === 'true',
               dot: dot ? getComputedStyle(dot).backgroundColor : null }
    })`, SEARCH)

  // Waits until the search shows these results. The project and invoice
  // results follow the text at once; the entry results come from the native
  // search 200 ms after the last key, and a slow machine, which types a key
  // more than 200 ms after the one before, may have shown those of a part of
  // the text typed (a single "i") until then.
  async function untilResults(expected) {
    await until('these results', async () => isDeepStrictEqual(await searchResults(), expected)).catch(async (error) => {
      assert.deepEqual(await searchResults(), expected)
      throw error
    })
  }

  async function typeInSearch(text) {
    const input = await app.driver.findElement(By.css(`${SEARCH} input`))
    await input.clear()
    await input.sendKeys(text)
  }

  test('the program runs in the time zone it was given', async () => {
    // Every date check below relies on the page's local time being this zone's.
    // (WebKit's ICU names the zone by its older canonical id.)
    assert.match(await app.script('return Intl.DateTimeFormat().resolvedOptions().timeZone'), /^Asia\/(Kolkata|Calcutta)$/)
    assert.equal(await app.script('return new Date(2025, 2, 9).getTimezoneOffset()'), -330)
  })

  test('Ctrl+K opens the search, which finds seeded projects and entries and opens the chosen one\'s screen', async () => {
    // Ctrl+K right after a click in the rail: the search keeps the focus when
    // the frame moves it to the new screen's main region 300 ms after the click.
    await app.driver.findElement(By.css('nav button[aria-label="Projects"]')).click()
    await ctrl('k')
    await untilPage('the search dialog', 'return !!document.querySelector(arguments[0])', 60000, SEARCH)
    await untilPage('the navigation\'s announcement', 'return document.getElementById("route-announcer").textContent === "Navigated to Projects"')
    // The focus staying put leaves nothing to wait for: a short watch after the announcement.
    await pause(100)
    assert.deepEqual(await focused(SEARCH), { label: 'Search', tag: 'INPUT', inside: true })
    assert.match(await app.script('return document.querySelector(arguments[0]).textContent', SEARCH), /Type to search\.\.\./)

    // The search reads the project list as the store holds it. The Projects
    // screen loads it when it opens; until that screen is built, the store's
    // own load stands in for it.
    await app.asyncScript(`${STORE} const done = arguments[arguments.length - 1]
      const projects = store('projects')
      if (projects.projects.length) done(true)
      else projects.fetchProjects().then(done, () => done(false))`)

    await typeInSearch('zephyr')
    // In the store's order (the projects by name), then invoices, then entries.
    const expected = [
      { label: ARCHIVED.name, sublabel: 'Archived', type: 'project', selected: true, dot: 'rgb(239, 68, 68)' },
      { label: PROJECT.name, sublabel: 'Active', type: 'project', selected: false, dot: 'rgb(59, 130, 246)' },
      { label: INVOICE, sublabel: 'draft', type: 'invoice', selected: false, dot: null },
      { label: ENTRY, sublabel: PROJECT.name, type: 'entry', selected: false, dot: 'rgb(59, 130, 246)' },
    ]
    await untilResults(expected)

    // Software rendering under a virtual display can lag: the picture waits
    // for the page's and the dialog's transitions to end and two more frames.
    await finders(app, until).settled()
    await app.screenshot('frame-search.png')

    // ArrowUp from the first result selects the last; Enter opens its screen.
    await keys(Key.ARROW_UP)
    assert.deepEqual((await searchResults()).map((r) => r.selected), expected.map((_, i) => i === expected.length - 1))
    await keys(Key.ARROW_DOWN, Key.ARROW_DOWN)
    assert.equal((await searchResults()).findIndex((r) => r.selected), 1)
    await keys(Key.ARROW_UP, Key.ARROW_UP)
    await keys(Key.ENTER)
    await untilPage('the Entries screen', 'return location.hash === "#/entries" && document.title === "Entries - Hourwick"')
    await untilPage('the search to close', 'return !document.querySelector(arguments[0])', 60000, SEARCH)
  })

  test('the search finds a seeded invoice by its number', async () => {
    await ctrl('k')
    await untilPage('the search dialog', 'return !!document.querySelector(arguments[0])', 60000, SEARCH)
    await typeInSearch('inv-zephyr')
    await untilResults([{ label: INVOICE, sublabel: 'draft', type: 'invoice', selected: true, dot: null }])
    await keys(Key.ENTER)
    await untilPage('the Invoices screen', 'return location.hash === "#/invoices"')
  })

  test('the search asks for text, says when nothing matches, and gives the focus back on Escape', async () => {
    await openScreen('Timesheet', '/timesheet')
    await focusNavButton('Calendar')
    await ctrl('k')
    await untilPage('the search dialog', 'return !!document.querySelector(arguments[0])', 60000, SEARCH)
    await untilPage('the focus in the search field', 'return document.activeElement?.tagName === "INPUT"')

    await typeInSearch('   ')
    await pause(400) // past the entry search's delay
    assert.match(await app.script('return document.querySelector(arguments[0]).textContent', SEARCH), /Type to search\.\.\./)

    await typeInSearch('qqq zz')
    await untilPage('the empty answer', 'return document.querySelector(arguments[0]).textContent.includes(\'No results for "qqq zz"\')',
      3000, SEARCH)
    // With no results the arrows keep the first index and Enter stays put.
    await keys(Key.ARROW_DOWN, Key.ENTER)
    assert.equal(await app.script('return location.hash'), '#/timesheet')
    assert.equal(await shown(SEARCH), true)

    await keys(Key.ESCAPE)
    await untilPage('the search to close', 'return !document.querySelector(arguments[0])', 60000, SEARCH)
    assert.equal((await focused()).label, 'Calendar')
  })

  test('"?" opens and closes the shortcut list outside text fields; in a text field it is typed', async () => {
    await focusNavButton('Reports')
    await keys('?')
    await untilPage('the shortcut list', 'return !!document.querySelector(arguments[0])', 60000, SHORTCUTS)
    const rows = await app.script(`return [...document.querySelectorAll(arguments[0] + ' li')].map((li) =>
      [li.querySelector('span').textContent.trim(), li.querySelector('kbd').textContent.trim()])`, SHORTCUTS)
    assert.deepEqual(rows, [
      ['Show keyboard shortcuts', '?'], ['Toggle timer', 'Ctrl+Shift+T'], ['Show/focus app', 'Ctrl+Shift+Z'],
      ['Quick entry', 'Ctrl+Shift+N'], ['Start/stop timer (when focused)', 'Space'],
      ['Navigate tabs, calendar, lists', 'Arrow keys'], ['Open/select focused item', 'Enter'],
      ['Close dialog/popover', 'Escape'],
    ])
    // The trap takes the focus to the only control, Close, and keeps it inside.
    await untilPage('the focus on Close', 'return document.activeElement?.textContent.trim() === "Close"')
    for (const press of [() => keys(Key.TAB), () => keys(Key.TAB), shiftTab]) {
      await press()
      assert.deepEqual(await focused(SHORTCUTS), { label: 'Close', tag: 'BUTTON', inside: true })
    }
    // A second "?" closes it; the focus goes back to where it was.
    await keys('?')
    await untilPage('the shortcut list to close', 'return !document.querySelector(arguments[0])', 60000, SHORTCUTS)
    assert.equal((await focused()).label, 'Reports')

    // Escape closes it too, with the focus back.
    await keys('?')
    await untilPage('the shortcut list', 'return !!document.querySelector(arguments[0])', 60000, SHORTCUTS)
    await untilPage('the focus on Close', 'return document.activeElement?.textContent.trim() === "Close"')
    await keys(Key.ESCAPE)
    await untilPage('the shortcut list to close', 'return !document.querySelector(arguments[0])', 60000, SHORTCUTS)
    assert.equal((await focused()).label, 'Reports')

    // In the search field "?" is a character, while Ctrl+K there is the frame's and types nothing.
    await ctrl('k')
    await untilPage('the focus in the search field', 'return document.activeElement?.getAttribute("aria-label") === "Search"')
    await keys('?')
    await ctrl('k')
    // Ctrl+K typing nothing and opening nothing leaves nothing to wait for: a short watch.
    await pause(300)
    assert.equal(await app.script('return document.activeElement.value'), '?')
    assert.equal(await shown(SHORTCUTS), false)
    assert.equal(await shown(SEARCH), true)
    // Tab stays inside the search as well.
    await keys(Key.TAB)
    assert.equal((await focused(SEARCH)).inside, true)
    await keys(Key.ESCAPE)
    await untilPage('the search to close', 'return !document.querySelector(arguments[0])', 60000, SEARCH)
  })

  test('a tour steps through its targets with the arrow keys and skips a target that is not on the screen', async () => {
    await openScreen('Dashboard', '/')
    // The checklist ticked what the seeded data shows.
    const marks = await untilPage('the checklist', `const rows = [...document.querySelectorAll('[aria-label="Onboarding steps"] li')]
      return rows.length === 6 && Object.fromEntries(rows.map((li) =>
        [li.querySelector(':scope > span.flex-1 > span').textContent.trim(), li.querySelector('[role="img"]').getAttribute('aria-label')]))`)
    delete marks['Review your entries'] // ticked by a visit, which earlier tests may or may not have made
    assert.deepEqual(marks, {
      'Create your first client': 'Completed',
      'Create a project': 'Completed',
      'Track your first time entry': 'Completed',
      'Create an invoice': 'Completed',
      'Explore reports': 'Not completed',
    })

    await app.driver.findElement(By.css('button[aria-label="Show me how to explore reports"]')).click()
    const step = async (n, title) => {
      await untilPage(`tour step ${n}`, `const d = document.querySelector(arguments[0])
        return d?.getAttribute('aria-label') === arguments[1] && d.querySelector('h2')?.textContent.trim() === arguments[2]`,
      3000, TOUR, `Feature tour: step ${n} of 3`, title)
    }
    await step(1, 'Set your date range')
    assert.equal(await app.script('return location.hash'), '#/reports')
    await app.script(`${STORE} window.__reportsTour = store('tour').activeTour`)

    // Once placed, the card has the focus, stands in the window at once (it
    // does not glide in from where it waited unseen), and the spotlight
    // surrounds the target by 6 px.
    await untilPage('the card focused', 'return document.activeElement?.hasAttribute("data-tour-tooltip")')
    const card = await app.script(`const r = document.querySelector('[data-tour-tooltip]').getBoundingClientRect()
      return { left: r.left, right: r.right, width: r.width, inner: innerWidth }`)
    assert.equal(Math.round(card.width), 280)
    assert.ok(card.left >= 12 && card.right <= card.inner - 12, JSON.stringify(card))
    const spotlightAround = (target) => untilPage(`the spotlight around ${target}`, `const t = document.querySelector(arguments[0]).getBoundingClientRect()
      const s = document.querySelector('[data-tour-spotlight]')?.getBoundingClientRect()
      return !!s && [s.top - (t.top - 6), s.left - (t.left - 6), s.width - (t.width + 12), s.height - (t.height + 12)]
        .every((d) => Math.abs(d) < 1)`, 60000, `[data-tour-id="${target}"]`)
    await spotlightAround('reports-daterange')
    const buttons = () => app.script('return [...document.querySelectorAll("[data-tour-tooltip] button")].map((b) => b.textContent.trim())')
    assert.deepEqual(await buttons(), ['Skip', 'Next'])

    await keys(Key.ARROW_RIGHT)
    await step(2, 'Generate the report')
    assert.deepEqual(await buttons(), ['Skip', 'Back', 'Next'])
    // Tab cycles among the card's buttons. The card kept the focus from the
    // first step, and placing this one focuses it again (late on a busy
    // machine): the keys wait until the spotlight has come to this step's
    // target, which it does just before that focus.
    await spotlightAround('reports-generate')
    await untilPage('the card focused', 'return document.activeElement?.hasAttribute("data-tour-tooltip")')
    await app.script('[...document.querySelectorAll("[data-tour-tooltip] button")].at(-1).focus()')
    await keys(Key.TAB)
    assert.equal((await focused()).label, 'Skip')
    await shiftTab()
    assert.equal((await focused()).label, 'Next')

    await keys(Key.ARROW_DOWN)
    await step(3, 'Explore report types')
    assert.deepEqual(await buttons(), ['Skip', 'Back', 'Done'])
    await keys(Key.ARROW_LEFT)
    await step(2, 'Generate the report')
    await keys(Key.ARROW_UP)
    await step(1, 'Set your date range')
    await keys(Key.ARROW_UP) // nothing before the first step
    // The card staying on its step leaves nothing to wait for: a short watch.
    await pause(200)
    await step(1, 'Set your date range')

    // The second step's target leaves the screen: the tour goes from the first to the third.
    await app.script('document.querySelector(\'[data-tour-id="reports-generate"]\').remove()')
    await keys(Key.ARROW_RIGHT)
    await step(3, 'Explore report types')
    // "Done" on the last step ends the tour.
    await keys(Key.ARROW_RIGHT)
    await untilPage('the tour to end', 'return !document.querySelector(arguments[0])', 60000, TOUR)

    // Escape ends a running tour: the same tour again, through the tour store.
    await app.script(`${STORE} store('tour').start(window.__reportsTour)`)
    await step(1, 'Set your date range')
    await keys(Key.ESCAPE)
    await untilPage('the tour to end', 'return !document.querySelector(arguments[0])', 60000, TOUR)
  })

  test('a tour whose targets are all missing ends without showing a step', async () => {
    // The timer tour started on a screen without its targets.
    await openScreen('Calendar', '/calendar')
    await app.script(`${STORE} store('tour').start({ id: 'timer', route: '/timer', steps: [
      { target: '[data-tour-id="timer-project"]', title: 'a', content: '' },
      { target: '[data-tour-id="timer-start"]', title: 'b', content: '' }] })`)
    await untilPage('the tour to end', `${STORE} return !store('tour').isActive && !document.querySelector(arguments[0])`, 60000, TOUR)
  })

  test('an open drop-down inside a dialog closes alone on Escape', async () => {
    // The client form is a dialog with a drop-down (its currency).
    await openScreen('Clients', '/clients')
    await untilPage('the new-client button',
      'return document.querySelector(\'[data-tour-id="new-client"]\')?.tagName === "BUTTON"')
    await app.driver.findElement(By.css('[data-tour-id="new-client"]')).click()
    const combo = await untilPage('a drop-down in the form dialog',
      'return document.querySelector(\'[role="dialog"] button[role="combobox"]\') ? true : null')
    assert.ok(combo)
    // The dialog moves the focus into itself once it has come in: a click
    // before that (a busy machine draws it late) would have its focus taken
    // away, and the Escape below would reach the dialog instead of the list.
    await untilPage('the focus in the dialog', 'return !!document.activeElement?.closest(\'[role="dialog"]\')')
    await app.driver.findElement(By.css('[role="dialog"] button[role="combobox"]')).click()
    // The list takes the focus into its search field as it opens (the currency list is searchable).
    await untilPage('the open list with the focus in its search field', `const combo = document.querySelector('[role="dialog"] button[role="combobox"]')
      return combo.getAttribute("aria-expanded") === "true" && !!document.activeElement?.matches('input[aria-label="Search options"]')`)
    await keys(Key.ESCAPE)
    await untilPage('the list to close', 'return document.querySelector(\'[role="dialog"] button[role="combobox"]\')?.getAttribute("aria-expanded") === "false"')
    // The list leaves with its transition; the dialog stays.
    await untilPage('the list to leave', 'return document.querySelector(\'[role="listbox"]\') ? null : true')
    assert.equal(await shown('[role="dialog"] button[role="combobox"]'), true, 'the dialog stays open')
    await keys(Key.ESCAPE)
    await untilPage('the dialog to close', 'return !document.querySelector(\'[role="dialog"] button[role="combobox"]\')')
  })

  test('the date picker shows 42 days from a Monday', async () => {
    // The report's date range has date pickers.
    await openScreen('Reports', '/reports')
    const trigger = '[data-tour-id="reports-daterange"] button[aria-haspopup="dialog"]'
    await untilPage('the date picker\'s trigger', 'return !!document.querySelector(arguments[0])?.offsetParent', 60000, trigger)
    await app.driver.findElement(By.css(trigger)).click()
    const panel = '[role="dialog"][aria-label="Date picker"]'
    await untilPage('the date picker', 'return !!document.querySelector(arguments[0])', 60000, panel)
    for (let page = 0; page < 3; page++) {
      const grid = await app.script(`const cells = [...document.querySelectorAll(arguments[0] + ' [aria-label="Calendar days"] button')]
        return cells.map((c) => ({ date: c.dataset.date, inMonth: !c.disabled }))`, panel)
      assert.equal(grid.length, 42)
      const dates = grid.map((c) => new Date(`${c.date}T12:00:00`))
      assert.equal(dates[0].getDay(), 1, `the first cell ${grid[0].date} is a Monday`)
      // Consecutive days; the shown month's days all enabled, the others not.
      dates.slice(1).forEach((d, i) => assert.equal(Math.round((d - dates[i]) / 86400000), 1))
      const firstIn = grid.findIndex((c) => c.inMonth)
      assert.equal(grid[firstIn].date.slice(8), '01')
      assert.equal(firstIn, (dates[firstIn].getDay() + 6) % 7)
      const month = grid[firstIn].date.slice(0, 7)
      assert.deepEqual(grid.map((c) => c.inMonth), grid.map((c) => c.date.startsWith(month)))
      await app.driver.findElement(By.css(`${panel} button[aria-label="Next month"]`)).click()
    }
    await keys(Key.ESCAPE)
    await untilPage('the date picker to close', 'return !document.querySelector(arguments[0])', 60000, panel)
  })

  test('the cascade-delete dialog counts down before its delete button works', async () => {
    await openScreen('Clients', '/clients')
    await untilPage('a delete button on the Clients screen', `return [...document.querySelectorAll('#main-content button')]
      .some((b) => /^Delete\\b/.test(b.getAttribute('aria-label') ?? ''))`)
    await app.script(`[...document.querySelectorAll('#main-content button')]
      .find((b) => /^Delete\\b/.test(b.getAttribute('aria-label') ?? '')).click()`)
    const dialog = '[role="alertdialog"][aria-labelledby="cascade-delete-title"]'
    await untilPage('the cascade-delete dialog', 'return !!document.querySelector(arguments[0])', 60000, dialog)
    const button = () => app.script(`const b = document.querySelector(arguments[0] + ' button[aria-label^="Permanently delete"]')
      return { text: b.textContent.trim(), disabled: b.disabled }`, dialog)
    assert.deepEqual(await button(), { text: 'Wait 3s...', disabled: true })
    assert.equal(await app.script('return document.querySelector(arguments[0] + " #cascade-delete-title").textContent.trim()', dialog),
      `Delete ${CLIENT}?`)
    await untilPage('the count to reach 2', 'return document.querySelector(arguments[0]).textContent.includes("Wait 2s...")', 60000, dialog)
    await untilPage('the delete button to arm', 'return document.querySelector(arguments[0]).textContent.includes("Delete Everything")',
      3000, dialog)
    assert.deepEqual(await button(), { text: 'Delete Everything', disabled: false })
    // Escape cancels; the client stays.
    await keys(Key.ESCAPE)
    await untilPage('the dialog to close', 'return !document.querySelector(arguments[0])', 60000, dialog)
    const clients = await app.invoke('get_clients')
    assert.deepEqual(clients.value.map((c) => c.name), [CLIENT])
  })

  test('the formatters\' platform formatting gives the expected text in WebKit', async () => {
    // The page's formatters are not reachable from outside; these are the
    // platform calls they make, with their options, over the rows their page
    // tests expect (those run on Node's engine, not WebKit's).
    const out = await app.script(`
      const SHORT = { month: 'short', day: 'numeric', year: 'numeric' }
      const LONG = { weekday: 'long', year: 'numeric', month: 'long', day: 'numeric' }
      const TIME = { month: 'short', day: 'numeric', year: 'numeric', hour: 'numeric', minute: 'numeric' }
      const calendarDate = (t) => { const [y, m, d] = t.slice(0, 10).split('-').map(Number); return new Date(y, m - 1, d) }
      const money = (locale, currency, n) => new Intl.NumberFormat(locale, { style: 'currency', currency }).format(n)
      const symbol = (locale, currency) => new Intl.NumberFormat(locale, { style: 'currency', currency })
        .formatToParts(0).find((p) => p.type === 'currency')?.value
      const number = (locale, n, digits) =>
        new Intl.NumberFormat(locale, { minimumFractionDigits: digits, maximumFractionDigits: digits }).format(n)
      const supported = (tag) => { try { return Intl.NumberFormat.supportedLocalesOf([tag]) } catch (e) { return e.name } }
      const currencyOk = (code) => { try { new Intl.NumberFormat('en-US', { style: 'currency', currency: code }); return true } catch { return false } }
      const codes = Intl.supportedValuesOf('currency')
      const names = new Intl.DisplayNames(['en'], { type: 'currency' })
      return {
        money: arguments[0].map(([l, c]) => [money(l, c, 1234.5), money(l, c, -5), symbol(l, c)]),
        zero: money('en-US', 'USD', 0),
        numbers: arguments[1].map(([l, n, d]) => number(l, n, d)),
        dates: arguments[2].map((l) => [new Intl.DateTimeFormat(l, SHORT).format(calendarDate('2025-03-09')),
          new Intl.DateTimeFormat(l, LONG).format(calendarDate('2025-03-09'))]),
        stamp: new Intl.DateTimeFormat('en-US', SHORT).format(calendarDate('2025-03-09T23:30:00.000Z')),
        instant: new Intl.DateTimeFormat('en-US', TIME).format(new Date('2025-03-09T23:30:00.000Z')),
        supported: ['en-US', 'de-DE', 'zz-ZZ', 'not a locale!', '@@'].map(supported),
        currencies: ['EUR', 'dollars', '1'].map(currencyOk),
        engineLanguage: navigator.language,
        currencyCount: codes.length,
        euro: names.of('EUR'),
        sortedNames: ['Zulu (South Africa)', 'Māori (New Zealand)', 'Norwegian Bokmål (Norway)', 'Afrikaans (South Africa)',
          'Chinese (Traditional, Taiwan)', 'Chinese (Simplified, China)'].sort((a, b) => a.localeCompare(b)),
      }`,
    [['en-US', 'USD'], ['en-US', 'JPY'], ['en-US', 'CAD'], ['de-DE', 'EUR'], ['fr-FR', 'EUR'], ['ja-JP', 'JPY'], ['en-IN', 'INR']],
    [['en-US', 2.25, 1], ['en-US', 1234.5, 0], ['en-US', 3, 2], ['de-DE', 1234.5, 2], ['en-IN', 1234567.891, 1]],
    ['en-US', 'en-GB', 'de-DE'])

    assert.deepEqual(out.money.map((row) => row.map(plain)), [
      ['$1,234.50', '-$5.00', '$'],
      ['¥1,235', '-¥5', '¥'],
      ['CA$1,234.50', '-CA$5.00', 'CA$'],
      ['1.234,50 €', '-5,00 €', '€'],
      ['1 234,50 €', '-5,00 €', '€'],
      ['￥1,235', '-￥5', '￥'],
      ['₹1,234.50', '-₹5.00', '₹'],
    ])
    assert.equal(out.zero, '$0.00')
    assert.deepEqual(out.numbers, ['2.3', '1,235', '3.00', '1.234,50', '12,34,567.9'])
    assert.deepEqual(out.dates, [
      ['Mar 9, 2025', 'Sunday, March 9, 2025'],
      ['9 Mar 2025', 'Sunday, 9 March 2025'],
      ['9. März 2025', 'Sonntag, 9. März 2025'],
    ])
    // The calendar date of a timestamp does not move; an instant shows in local time.
    assert.equal(out.stamp, 'Mar 9, 2025')
    assert.equal(plain(out.instant), 'Mar 10, 2025, 5:00 AM')
    // What the fallbacks to en-US and USD rest on.
    assert.deepEqual(out.supported, [['en-US'], ['de-DE'], [], 'RangeError', 'RangeError'])
    assert.deepEqual(out.currencies, [true, false, false])
    assert.notEqual(out.engineLanguage, '')
    // The currency list comes from the engine, named in English.
    assert.ok(out.currencyCount > 100, `${out.currencyCount} currencies`)
    assert.equal(out.euro, 'Euro')
    assert.deepEqual(out.sortedNames, ['Afrikaans (South Africa)', 'Chinese (Simplified, China)',
      'Chinese (Traditional, Taiwan)', 'Māori (New Zealand)', 'Norwegian Bokmål (Norway)', 'Zulu (South Africa)'])
  })
})
