// The whole-page zoom in the real program, at 80, 100, 120 and 150 %: the
// title bar, the rail and the screens scale together; the form dialogs are
// centred with their buttons inside the window and work with a real pointer;
// a drop-down opens below its field when there is room; the tour's spotlight
// surrounds its element. Pointer presses go to window coordinates (WebDriver's
// own element clicks take the page's zoomed rectangles for window ones).
import assert from 'node:assert/strict'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp, until } from './harness.mjs'
import { checkedClick } from './clicks.mjs'
import { finders, moving } from './finders.mjs'

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')


// Window pixels of the elements matching `css` (and, when given, whose text is
// `text`): WebKitGTK answers rectangles inside the zoomed #app in its own
// pixels, so they are scaled by the window's size over a window-covering probe's.
const WINDOW_RECTS = `
  const [css, text] = arguments
  const probe = document.createElement('div')
  probe.style.cssText = 'position:fixed;left:0;top:0;right:0;bottom:0;visibility:hidden'
  document.getElementById('app').appendChild(probe)
  const k = innerWidth / probe.getBoundingClientRect().width
  probe.remove()
  return [...document.querySelectorAll(css)]
    .filter((e) => text === null || e.textContent.trim() === text)
    .map((e) => {
      const r = e.getBoundingClientRect()
      return { left: r.left * k, top: r.top * k, right: r.right * k, bottom: r.bottom * k, width: r.width * k, height: r.height * k }
    })`

function pageOf(app) {
  const rects = (css, text = null) => app.script(WINDOW_RECTS, css, text)
  const { find, go, settled, clearUp } = finders(app, until)
  const rect = (css, text = null) => until(`${css}${text ? ` "${text}"` : ''}`, async () => (await rects(css, text))[0])
  return {
    until,
    rects,
    rect,
    // A press and release of the real pointer at the middle of the element,
    // once it stands still, until the page receives the click.
    async press(css, text = null) {
      const what = `${css}${text ? ` "${text}"` : ''}`
      const element = await until(what, () => find(css, text))
      await until(`${what} standing still`, async () => !(await moving(element)))
      await checkedClick(app.driver, element, async () => {
        const r = await rect(css, text)
        const x = Math.round(r.left + r.width / 2)
        const y = Math.round(r.top + r.height / 2)
        await app.driver.actions({ async: true }).move({ origin: 'viewport', x, y }).press().release().perform()
      })
    },
    go,
    settled,
    clearUp,
    // The dialog whose title has this id, once it holds the focus.
    dialog: (titleId) =>
      until(`the dialog ${titleId}`, () =>
        app.script(
          'const h = document.getElementById(arguments[0]); return !!h && h.closest("[role=dialog]").contains(document.activeElement)',
          titleId,
        ),
      ),
    // An open pop-up panel once its entrance transition is over.
    settledPanel: () =>
      until('the panel in place', () =>
        app.script('const p = document.querySelector("[data-popover-panel]"); return !!p && !/-enter-/.test(p.className)'),
      ),
    gone: (css) => until(`${css} to go`, () => app.script('return !document.querySelector(arguments[0])', css)),
    keys: async (...keys) => app.driver.switchTo().activeElement().then((e) => e.sendKeys(...keys)),
    windowSize: () => app.script('return [innerWidth, innerHeight]'),
  }
}

const near = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`)

for (const zoom of [80, 100, 120, 150]) {
  describe(`the page at a zoom of ${zoom} %`, () => {
    const z = zoom / 100
    let app
    let page
    before(async () => {
      app = await startApp({
        seed: [
          ['update_settings', { key: 'ui_zoom', value: String(zoom) }],
          ['create_client', { client: { name: 'Acme Corp' } }],
        ],
      })
      page = pageOf(app)
    })
    // A test that failed half-way leaves nothing open over the next one.
    afterEach(() => page?.clearUp())
    after(async () => {
      await app?.stop()
    })

    test('title bar, rail, screen and its padding scale together', async () => {
      await page.go('#/clients')
      const header = await page.rect('header')
      // The rail's width eases to its zoomed size after start-up.
      const rail = await page.until('the rail at its size', async () => {
        const r = await page.rect('nav')
        return Math.abs(r.width - 48 * z) <= 1 ? r : null
      })
      const main = await page.rect('#main-content')
      const title = await page.rect('#main-content h1')
      near(header.height, 44 * z, 1, 'title bar height')
      near(rail.width, 48 * z, 1, 'rail width')
      near(main.left, 48 * z, 1, 'screen left edge')
      near(main.top, 44 * z, 1, 'screen top edge')
      near(title.left - main.left, 24 * z, 1, 'screen padding')
      const [W, H] = await page.windowSize()
      near(main.right, W, 1, 'screen right edge')
      near(main.bottom, H, 1, 'screen bottom edge')
    })

    test('the Create Client dialog is centred, its backdrop covers the window, and it works with the pointer', async () => {
      await page.go('#/clients')
      await page.press('[data-tour-id="new-client"]')
      await page.dialog('client-form-title')
      const [W, H] = await page.windowSize()
      const dialog = await page.rect('[role="dialog"]')
      near((dialog.left + dialog.right) / 2, W / 2, 2, 'dialog centre across')
      near((dialog.top + dialog.bottom) / 2, H / 2, 2, 'dialog centre down')
      const backdrop = await page.rect('[data-backdrop]')
      for (const [edge, value, expected] of [
        ['left', backdrop.left, 0],
        ['top', backdrop.top, 0],
        ['right', backdrop.right, W],
        ['bottom', backdrop.bottom, H],
      ]) {
        near(value, expected, 1, `backdrop ${edge}`)
      }
      for (const label of ['Cancel', 'Create']) {
        const button = await page.rect('[role="dialog"] button', label)
        assert.ok(button.left >= 0 && button.top >= 0 && button.right <= W && button.bottom <= H, `${label} inside the window`)
      }

      // The currency list opens below its field when there is room below.
      await page.press('[aria-labelledby="client-currency-label"]')
      await page.settledPanel()
      const field = await page.rect('[aria-labelledby="client-currency-label"]')
      const panel = await page.rect('[data-popover-panel]')
      if (H - field.bottom >= panel.height + 4) assert.ok(panel.top >= field.bottom, 'the list opens below its field')
      else assert.ok(panel.bottom <= field.top, `without room below, the list opens above its field: ${JSON.stringify({ field, panel, H })}`)
      await page.keys(Key.ESCAPE)
      await page.gone('[role="listbox"]')

      await app.driver.findElement({ css: '#client-name' }).sendKeys('Zoomed Co')
      await page.press('[role="dialog"] button', 'Create')
      await page.gone('#client-form-title')
      assert.deepEqual(app.runInvoke('get_clients', {}).map((c) => c.name), ['Acme Corp', 'Zoomed Co'])
    })

    // Before a project exists: the Dashboard marks the checklist's step done once one does.
    test('the projects tour from the checklist puts its spotlight 6 px around "+ Add"', async () => {
      await page.go('#/')
      await page.press('button[aria-label="Show me how to create a project"]')
      // The screen slides in and the spotlight glides into place once the step is placed.
      let add
      let seen
      const spot = await page.until('the spotlight around "+ Add"', async () => {
        add = (await page.rects('[data-tour-id="new-project"]'))[0]
        const r = (await page.rects('[data-tour-spotlight]'))[0]
        seen = { add, spotlight: r }
        return add && r && Math.abs(r.left - (add.left - 6)) <= 1 && Math.abs(r.top - (add.top - 6)) <= 1 ? r : null
      }).catch(async (error) => {
        // Where the page stood: its screen, whether a tour runs, and the last rectangles.
        const where = await app.script(`return { hash: location.hash, tour: document.querySelector('[aria-label^="Feature tour"]')?.getAttribute('aria-label') ?? null,
          screen: document.getElementById('main-content')?.firstElementChild?.className ?? null }`)
        error.message += `; ${JSON.stringify({ ...where, ...seen })}`
        throw error
      })
      near(spot.right, add.right + 6, 1, 'spotlight right')
      near(spot.bottom, add.bottom + 6, 1, 'spotlight bottom')
      const [W] = await page.windowSize()
      const card = await page.rect('[data-tour-tooltip]')
      assert.ok(card.right <= W - 12 + 1, 'the card keeps 12 px from the right edge')
      near(card.width, 280 * z, 1, 'card width')
      await page.keys(Key.ESCAPE)
      await page.gone('[data-tour-tooltip]')
    })

    test('the Create Project dialog is centred, its client list opens below, and it works with the pointer', async () => {
      await page.go('#/projects')
      await page.press('[data-tour-id="new-project"]')
      await page.dialog('project-form-title')
      const [W, H] = await page.windowSize()
      const dialog = await page.rect('[role="dialog"]')
      near((dialog.left + dialog.right) / 2, W / 2, 2, 'dialog centre across')
      near((dialog.top + dialog.bottom) / 2, H / 2, 2, 'dialog centre down')
      assert.ok(dialog.left >= 0 && dialog.right <= W && dialog.top >= 0 && dialog.bottom <= H, 'the dialog inside the window')

      await page.press('[aria-labelledby="project-client-label"]')
      await page.settledPanel()
      const field = await page.rect('[aria-labelledby="project-client-label"]')
      const panel = await page.rect('[data-popover-panel]')
      near(panel.top, field.bottom + 4, 3, 'the client list just below its field')
      await page.press('[role="option"]', 'Acme Corp')
      await page.gone('[role="listbox"]')
      if (zoom === 80 || zoom === 150) await app.screenshot(`zoom-${zoom}-project-form.png`)

      await app.driver.findElement({ css: '#project-name' }).sendKeys('Zoomed Project')
      for (const label of ['Cancel', 'Create']) {
        const button = await page.rect('[role="dialog"] button', label)
        assert.ok(button.left >= 0 && button.top >= 0 && button.right <= W && button.bottom <= H, `${label} inside the window`)
      }
      await page.press('[role="dialog"] button', 'Create')
      await page.gone('#project-form-title')
      const [project] = app.runInvoke('get_projects', {})
      assert.deepEqual([project.name, project.client_id], ['Zoomed Project', 1])
      // The card's client line is never cut: it wraps in a narrow card.
      const line = await page.until('the card', () =>
        app.script('const p = document.querySelector("article p"); return p && [p.textContent, p.scrollWidth <= p.clientWidth]'),
      )
      assert.deepEqual(line, ['Acme Corp · $50.00/hr', true])
      if (zoom === 80 || zoom === 150) {
        await page.settled()
        await app.screenshot(`zoom-${zoom}-projects.png`)
      }
    })

    test('a checklist tour on a screen that shows none of its targets ends at once', async () => {
      await page.go('#/')
      // The Timer screen is drawn without the elements its tour points at.
      // The tour store's actions, to see the tour begin and end.
      await app.script(`const tour = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('tour')
        window.tourActions = []
        tour.$onAction(({ name }) => window.tourActions.push(name))`)
      await app.script(`window.stripTourTargets = new MutationObserver(() =>
        document.querySelectorAll('[data-tour-id^="timer-"]').forEach((el) => el.removeAttribute('data-tour-id')))
        window.stripTourTargets.observe(document.body, { subtree: true, childList: true, attributes: true })`)
      await page.press('button[aria-label="Show me how to track your first time entry"]')
      await page.until('the timer screen', async () => (await app.script('return location.hash')) === '#/timer')
      // The tour waits for a target to show (at most a few seconds), starts, and ends.
      await page.until('the tour to begin and end', () =>
        app.script(`const tour = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('tour')
          return window.tourActions.includes('start') && !tour.isActive`))
      await page.settled()
      const state = await app.script(
        'return { card: !!document.querySelector("[data-tour-tooltip]"), text: document.getElementById("app").innerText.includes("Pick a project") }',
      )
      await app.script('window.stripTourTargets.disconnect()')
      assert.deepEqual(state, { card: false, text: false })
    })
  })
}

// What leaves its place on a screen at the window's smallest sizes: the
// screen or the page wider than the window, the title bar or the rail moved
// when the screen is scrolled to its far corner, and each select named (by its
// label's id) past its card or over a text of its row.
const SMALL_WINDOW_FAULTS = `
  const faults = []
  const box = (e) => e.getBoundingClientRect()
  const meets = (a, b) => a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1
  const inside = (a, b) => a.left >= b.left - 1 && a.right <= b.right + 1 && a.top >= b.top - 1 && a.bottom <= b.bottom + 1
  const main = document.getElementById('main-content')
  const app = document.getElementById('app')
  if (main.scrollWidth > main.clientWidth + 1) faults.push('the screen is ' + main.scrollWidth + ' px wide in ' + main.clientWidth)
  for (const e of [document.documentElement, document.body, app]) {
    if (e.scrollWidth > e.clientWidth + 1) faults.push((e.id || e.tagName) + ' is ' + e.scrollWidth + ' px wide in ' + e.clientWidth)
  }
  const header = box(document.querySelector('header'))
  const rail = box(document.querySelector('nav'))
  main.scrollTo(main.scrollWidth, main.scrollHeight)
  for (const e of main.querySelectorAll('th:last-child, button:last-of-type')) e.scrollIntoView({ block: 'end', inline: 'end' })
  for (const e of [document.documentElement, document.body, app]) {
    if (e.scrollLeft || e.scrollTop) faults.push((e.id || e.tagName) + ' scrolled to ' + e.scrollLeft + ',' + e.scrollTop)
  }
  const [h, r] = [box(document.querySelector('header')), box(document.querySelector('nav'))]
  if (h.left !== header.left || h.top !== header.top || h.right !== header.right) faults.push('the title bar moved')
  if (r.left !== rail.left || r.top !== rail.top) faults.push('the rail moved')
  for (const e of [document.documentElement, document.body, app]) e.scrollTo(0, 0)
  main.scrollTo(0, 0)
  for (const id of arguments[0]) {
    const select = document.querySelector('[aria-labelledby="' + id + '"]')
    const row = select.closest('.py-3')
    if (!inside(box(select), box(select.closest('.card')))) faults.push(id + ' leaves its card')
    for (const text of row.querySelectorAll('.text-xs, .text-sm')) {
      if (!select.contains(text) && meets(box(select), box(text))) faults.push(id + ' lies over "' + text.textContent.trim() + '"')
    }
  }
  return faults`

describe('Settings and Entries at 130 and 150 % in 800x600 and 900x600', () => {
  let app
  const now = new Date()
  const at = (hours) => new Date(now.getFullYear(), now.getMonth(), now.getDate(), hours, 15).toISOString()
  before(async () => {
    app = await startApp({
      seed: [
        ['create_project', { project: { name: 'Website redesign for Acme Corporation', hourly_rate: 0, color: '#3B82F6', archived: false } }],
        ['create_task', { task: { project_id: 1, name: 'Design review and sign-off' } }],
        ['create_tag', { tag: { name: 'client-visible', color: '#EF4444' } }],
        ['update_settings', { key: 'shortcut_toggle_timer', value: 'CmdOrCtrl+Shift+Alt+T' }],
      ],
      sql: [
        `INSERT INTO time_entries (project_id, task_id, description, start_time, end_time, duration, billable) VALUES
          (1, 1, 'Reworked the **navigation** of the landing page after the review', '${at(0)}', '${at(1)}', 3600, 0),
          (1, NULL, 'Call', '${at(0)}', '${at(0)}', 60, 1)`,
        'INSERT INTO entry_tags (entry_id, tag_id) VALUES (1, 1)',
      ],
    })
  })
  after(async () => {
    await app?.stop()
  })

  test('each Settings tab and the Entries screen stay in the window under a still title bar and rail; Locale and Currency keep to their card', async () => {
    const { go } = finders(app, until)
    const shown = {}
    // Until the layout has followed a change (a frame or two), then what is still wrong.
    const faultsOf = async (name, selects = []) => {
      let faults
      await until(name, async () => (faults = await app.script(SMALL_WINDOW_FAULTS, selects)).length === 0, 5000).catch(() => {})
      shown[name] = faults
    }
    for (const [width, height] of [[800, 600], [900, 600]]) {
      await app.driver.manage().window().setRect({ width, height })
      await until(`the window at ${width}x${height}`, async () => {
        const [w, h] = await app.script('return [innerWidth, innerHeight]')
        return w === width && h === height
      })
      for (const zoom of [130, 150]) {
        await app.script('document.getElementById("app").style.zoom = arguments[0]', `${zoom}%`)
        const where = `at ${zoom} % in ${width}x${height}`
        await go('#/settings')
        for (const tab of ['timer', 'billing', 'calendar', 'data', 'general']) {
          await until(`Settings ${tab}`, () => app.script('return !!document.getElementById(arguments[0])', `settings-tab-${tab}`))
          await app.script('document.getElementById(arguments[0]).click()', `settings-tab-${tab}`)
          await until(`the ${tab} tab`, () => app.script('return document.getElementById("settings-panel")?.dataset.tab === arguments[0]', tab))
          await faultsOf(`Settings → ${tab} ${where}`, tab === 'general' ? ['setting-locale-label', 'setting-currency-label'] : [])
        }
        if (zoom === 150 && width === 800) await app.screenshot('zoom-150-settings-800x600.png')
        await go('#/entries')
        await until('the rows', () => app.script('return document.querySelectorAll("tbody tr[data-entry-id]").length === 2'))
        await faultsOf(`Entries ${where}`)
      }
    }
    await app.script('document.getElementById("app").style.zoom = "100%"')
    assert.deepEqual(shown, Object.fromEntries(Object.keys(shown).map((k) => [k, []])))
  })
})
