// The main page's frame in the real program, over a real database: what a
// person sees of the theme, the title bar, the rail, the toasts and closing.
import assert from 'node:assert/strict'
import { execFileSync, spawn } from 'node:child_process'
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp, startFakeTray, until } from './harness.mjs'
import { clearUpMain, clickUntil } from './finders.mjs'
import { startupDone } from './timerPage.mjs'

const helpers = join(repoRoot, 'build', 'tests')

// Calls an action of one of the page's stores, as its screens do: { ok, value } or { ok: false, error }.
function storeAction(app, store, action, ...args) {
  return app.asyncScript(
    `const done = arguments[arguments.length - 1]
     const [id, name, args] = arguments
     const s = document.querySelector('#app').__vue_app__.config.globalProperties.$pinia._s.get(id)
     Promise.resolve().then(() => s[name](...args))
       .then((value) => done({ ok: true, value: value ?? null }), (error) => done({ ok: false, error: String(error) }))`,
    store,
    action,
    args,
  )
}

// What the page looks like: the root's attributes, token values and the computed colours of real elements.
const look = (app) =>
  app.script(`const root = document.documentElement
    const token = (name) => getComputedStyle(root).getPropertyValue(name).trim()
    const color = (selector, property) => getComputedStyle(document.querySelector(selector))[property]
    return {
      theme: root.getAttribute('data-theme'), accent: root.getAttribute('data-accent'),
      accentToken: token('--color-accent'), bgToken: token('--color-bg-base'),
      page: color('body', 'backgroundColor'), text: color('body', 'color'),
      titleBar: color('header', 'backgroundColor'), productName: color('header > span', 'color'),
      currentMark: color('nav button[aria-current="page"] > span', 'backgroundColor'),
    }`)

const DARK_AMBER = {
  accentToken: '#d97706',
  bgToken: '#1a1a18',
  page: 'rgb(26, 26, 24)',
  text: 'rgb(245, 245, 240)',
  titleBar: 'rgb(34, 34, 32)',
  productName: 'rgb(251, 191, 36)',
  currentMark: 'rgb(217, 119, 6)',
}

const TOAST_STORE = "const toast = document.querySelector('#app').__vue_app__.config.globalProperties.$pinia._s.get('toast');"
const toasts = (app) =>
  app.script(`return [...document.querySelectorAll('[aria-label="Notifications"] > [data-toast-id]')].map((t) => ({
    role: t.getAttribute('role'), text: t.innerText.replace(/\\s+/g, ' ').trim(),
    actions: [...t.querySelectorAll('button')].map((b) => b.getAttribute('aria-label')) }))`)

const visibility = (app) => app.script('return document.visibilityState')

// The settings in the database file, read by the headless runner beside the running program.
const storedSettings = (app) => app.runInvoke('get_settings')

describe('the frame on a fresh database', () => {
  let app
  before(async () => {
    app = await startApp()
    await app.use('main')
  })
  after(async () => {
    await app?.stop()
  })
  afterEach(() => clearUpMain(app, until))

  test('shows the dark theme with the amber accent, at 100% with the default timer font', async () => {
    assert.deepEqual(await look(app), { theme: 'dark', accent: 'amber', ...DARK_AMBER })
    const rest = await app.script(`return { zoom: document.getElementById('app').style.zoom,
      timerFont: document.documentElement.style.getPropertyValue('--font-timer'),
      uiFont: document.documentElement.style.getPropertyValue('--font-ui'),
      reduceMotion: document.documentElement.classList.contains('reduce-motion') }`)
    assert.deepEqual(rest, { zoom: '100%', timerFont: '"JetBrains Mono", monospace', uiFont: '', reduceMotion: false })
    const stored = await storedSettings(app)
    assert.equal(stored.theme_mode, 'dark')
    assert.equal(stored.accent_color, 'amber')
  })

  test('starts on the Dashboard, with the focus in the main region and the arrival announced', async () => {
    await until('the focus in the main region', async () =>
      (await app.script('return document.activeElement?.id')) === 'main-content')
    const state = await app.script(`return { title: document.title, hash: location.hash,
      current: [...document.querySelectorAll('nav [aria-current="page"]')].map((e) => e.getAttribute('aria-label')),
      announced: document.getElementById('route-announcer').textContent,
      rail: document.querySelector('nav').getBoundingClientRect().width,
      ring: [getComputedStyle(document.activeElement).outlineStyle, getComputedStyle(document.activeElement).boxShadow] }`)
    assert.deepEqual(state, {
      title: 'Dashboard - Hourwick',
      hash: '#/',
      current: ['Dashboard'],
      announced: 'Navigated to Dashboard',
      rail: 48, // collapsed: nav_expanded is not stored on a first start
      ring: ['none', 'none'], // the focused region is not outlined like a control
    })
  })

  test('a click on a rail item shows its screen, titles the window after it and moves the focus', async () => {
    for (const [item, path] of [
      ['Timer', '/timer'],
      ['Clients', '/clients'],
      ['Entries', '/entries'],
      ['Calendar', '/calendar'],
      ['Invoices', '/invoices'],
      ['Reports', '/reports'],
      ['Settings', '/settings'],
      ['Dashboard', '/'],
    ]) {
      await app.driver.findElement({ css: `nav button[aria-label="${item}"]` }).click()
      await until(`the title of ${item}`, async () => (await app.script('return document.title')) === `${item} - Hourwick`)
      await until(`the focus after ${item}`, async () =>
        (await app.script('return document.activeElement?.id')) === 'main-content')
      const state = await app.script(`return { hash: location.hash,
        current: [...document.querySelectorAll('nav [aria-current="page"]')].map((e) => e.getAttribute('aria-label')),
        announced: document.getElementById('route-announcer').textContent }`)
      assert.deepEqual(state, { hash: `#${path}`, current: [item], announced: `Navigated to ${item}` }, item)
    }
  })

  test('the rail expands and collapses, and the database keeps the choice', async () => {
    const rail = () => app.script(`const nav = document.querySelector('nav')
      return { toggle: nav.querySelector('button[aria-expanded]').getAttribute('aria-label'),
        expanded: nav.querySelector('button[aria-expanded]').getAttribute('aria-expanded'),
        labels: [...nav.querySelectorAll('[aria-hidden="true"].uppercase')].map((e) => e.innerText.trim()).filter(Boolean) }`)
    const width = () => app.script("return document.querySelector('nav').getBoundingClientRect().width")

    await app.driver.findElement({ css: 'nav button[aria-label="Expand navigation"]' }).click()
    await until('the wide rail', async () => (await width()) === 180)
    assert.deepEqual(await rail(), {
      toggle: 'Collapse navigation',
      expanded: 'true',
      labels: ['TRACK', 'MANAGE', 'VIEWS', 'BUSINESS'],
    })
    await until('the stored choice', () => storedSettings(app).nav_expanded === 'true')
    await app.screenshot('frame-rail-expanded.png')

    await app.driver.findElement({ css: 'nav button[aria-label="Collapse navigation"]' }).click()
    await until('the narrow rail', async () => (await width()) === 48)
    assert.equal((await rail()).toggle, 'Expand navigation')
    await until('the stored choice', () => storedSettings(app).nav_expanded === 'false')
  })

  test('a screenshot of the shown main window', async () => {
    assert.deepEqual(await app.invoke('plugin:window|show'), { ok: true, value: null })
    await until('the window shown', async () => (await visibility(app)) === 'visible')
    const png = readFileSync(await app.screenshot('frame-main.png'))
    assert.equal(png.subarray(1, 4).toString(), 'PNG')
  })

  test('accent and theme changed through the settings store recolour the page and are stored', async () => {
    assert.deepEqual(await storeAction(app, 'settings', 'updateSetting', 'accent_color', 'blue'), { ok: true, value: true })
    await until('the blue accent', async () => (await look(app)).accent === 'blue')
    assert.deepEqual(await look(app), {
      ...DARK_AMBER,
      theme: 'dark',
      accent: 'blue',
      accentToken: '#3b82f6',
      productName: 'rgb(96, 165, 250)',
      currentMark: 'rgb(59, 130, 246)',
    })

    assert.deepEqual(await storeAction(app, 'settings', 'updateSetting', 'theme_mode', 'light'), { ok: true, value: true })
    await until('the light theme', async () => (await look(app)).theme === 'light')
    assert.deepEqual(await look(app), {
      theme: 'light',
      accent: 'blue',
      accentToken: '#3b82f6',
      bgToken: '#fafaf9',
      page: 'rgb(250, 250, 249)',
      text: 'rgb(28, 25, 23)',
      titleBar: 'rgb(255, 255, 255)',
      productName: 'rgb(96, 165, 250)',
      currentMark: 'rgb(59, 130, 246)',
    })
    await app.screenshot('frame-light-blue.png')

    // In the page's own copy and on disk alike.
    const mirror = await app.script(
      "return document.querySelector('#app').__vue_app__.config.globalProperties.$pinia._s.get('settings').settings")
    assert.equal(mirror.theme_mode, 'light')
    assert.equal(mirror.accent_color, 'blue')
    const stored = await storedSettings(app)
    assert.equal(stored.theme_mode, 'light')
    assert.equal(stored.accent_color, 'blue')

    // "system" follows the desktop's preference.
    await storeAction(app, 'settings', 'updateSetting', 'theme_mode', 'system')
    const desktop = (await app.script("return matchMedia('(prefers-color-scheme: dark)').matches")) ? 'dark' : 'light'
    assert.equal((await look(app)).theme, desktop)

    // An accent outside the list is kept as stored and shows as amber.
    await storeAction(app, 'settings', 'updateSetting', 'accent_color', 'teal')
    await storeAction(app, 'settings', 'updateSetting', 'theme_mode', 'dark')
    await until('the dark theme', async () => (await look(app)).theme === 'dark')
    assert.deepEqual(await look(app), { theme: 'dark', accent: 'teal', ...DARK_AMBER })
    assert.equal(storedSettings(app).accent_color, 'teal')
  })

  test('a setting the native side refuses changes nothing and says so', async () => {
    const before = await look(app)
    const answer = await storeAction(app, 'settings', 'updateSetting', 'theme_mode', null)
    assert.deepEqual(answer, { ok: true, value: false })
    assert.deepEqual(await look(app), before)
    assert.equal(storedSettings(app).theme_mode, 'dark')
    const shown = (await toasts(app)).filter((t) => t.text.includes('Failed to save setting'))
    assert.deepEqual(shown, [{ role: 'alert', text: 'Error: Failed to save setting', actions: ['Dismiss'] }])
  })

  test('a list load that fails on a locked database shows the error toast; Retry loads again', async () => {
    // Toasts stay until dismissed, as the user may choose, so that none leaves on its own
    // while the test looks: the Retry toast of a load on a loaded machine may come
    // seconds before the click, and a WebDriver click presses at once, with no pointer
    // resting on the stack before it (which holds the stack): a toast leaving above the
    // Retry toast between the click's aim and its press would move the button away, and
    // the press would land on the page below.
    assert.deepEqual(await storeAction(app, 'settings', 'updateSetting', 'persistent_notifications', 'true'), { ok: true, value: true })
    await until('toasts that stay', () => app.script(TOAST_STORE + 'return toast.persistent'))
    await app.script(TOAST_STORE + 'toast.toasts.forEach((t) => toast.removeToast(t.id))')
    await until('no toast', async () => (await toasts(app)).length === 0)
    const lock = spawn(join(helpers, 'hourwick-db-lock'), [join(app.dir, 'data', 'timetracker.db')], {
      stdio: ['pipe', 'pipe', 'inherit'],
    })
    const released = new Promise((r) => lock.once('exit', r))
    try {
      const first = await new Promise((resolveLine) => lock.stdout.once('data', (d) => resolveLine(String(d).trim())))
      assert.equal(first, 'locked')
      // The load waits out the database's busy time, then fails and reports.
      assert.deepEqual(await storeAction(app, 'projects', 'fetchProjects'), { ok: true, value: false })
      const failed = (await toasts(app)).filter((t) => t.text.includes('Failed to fetch projects'))
      assert.deepEqual(failed, [
        { role: 'alert', text: 'Error: Failed to fetch projects. Tap Retry to try again. Retry', actions: ['Retry', 'Dismiss'] },
      ])
    } finally {
      lock.stdin.end()
      await released
    }

    // Errors the page logs from here on, for the message of a Retry that brings no success toast.
    await app.script(`window.__errors = []
      const logError = console.error
      console.error = (...args) => { window.__errors.push(args.map(String).join(' ')); logError(...args) }`)
    const success = async () => (await toasts(app)).some((t) => t.text === 'Success: Operation completed successfully')
    const retry = () => app.script('return document.querySelector(\'[role="alert"]:not(.animate-toast-exit) button[aria-label="Retry"]\')')
    // A Retry that took sends its toast out at once, whatever its load then does.
    const took = async () => (await success()) || !(await retry())
    await clickUntil(until, 'Retry', retry, took)
    await until('the success toast', success).catch(async (error) => {
      error.message += `; the toasts shown: ${JSON.stringify(await toasts(app))}; the page logged ${JSON.stringify(await app.script('return window.__errors'))}`
      throw error
    })
    await until('the error toast to leave', async () =>
      !(await toasts(app)).some((t) => t.text.includes('Failed to fetch projects')))
    await storeAction(app, 'settings', 'updateSetting', 'persistent_notifications', 'false')
  })
})

describe('a database with stored appearance', () => {
  test('the page starts in the stored theme, accent, zoom and rail width', async () => {
    const app = await startApp({
      seed: [
        ['update_settings', { key: 'theme_mode', value: 'light' }],
        ['update_settings', { key: 'accent_color', value: 'green' }],
        ['update_settings', { key: 'ui_zoom', value: '110' }],
        ['update_settings', { key: 'nav_expanded', value: 'true' }],
      ],
    })
    try {
      await app.use('main')
      const page = await look(app)
      assert.equal(page.theme, 'light')
      assert.equal(page.accent, 'green')
      assert.equal(page.accentToken, '#10b981')
      assert.equal(page.page, 'rgb(250, 250, 249)')
      assert.equal(page.productName, 'rgb(52, 211, 153)')
      assert.equal(await app.script("return document.getElementById('app').style.zoom"), '110%')
      assert.equal(await app.script("return document.querySelector('nav').style.width"), '180px')
    } finally {
      await app.stop()
    }
  })
})

// A window manager carries out maximise and minimise; bare Xvfb has none.
// On a machine far busier than its cores a start now and then ends at once
// (as the program's own start now and then cannot open the virtual display):
// it is started again, up to three times, each such end written to the output
// with what the window manager said.
async function startWindowManager() {
  const ended = []
  for (let attempt = 1; attempt <= 3; attempt++) {
    const home = mkdtempSync(join(tmpdir(), 'hourwick-wm-'))
    const ready = join(home, 'ready')
    const wm = spawn('openbox', ['--sm-disable', '--startup', `touch ${ready}`], {
      env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config') },
      stdio: ['ignore', 'ignore', 'pipe'],
    })
    let said = ''
    wm.stderr.on('data', (chunk) => (said += chunk))
    // Once its output is read to the end too.
    const closed = new Promise((r) => wm.once('close', r))
    const started = await until('the window manager', () => wm.exitCode !== null || existsSync(ready), 60000, 50)
      .then(() => existsSync(ready))
    if (started) {
      return {
        async stop() {
          wm.kill('SIGTERM')
          await closed
          rmSync(home, { recursive: true, force: true })
        },
      }
    }
    await closed
    rmSync(home, { recursive: true, force: true })
    ended.push(`start ${attempt} ended with status ${wm.exitCode}: ${JSON.stringify(said.trim())}`)
    console.log(`# the window manager's ${ended.at(-1)}`)
  }
  throw new Error(`the window manager did not start: ${ended.join('; ')}`)
}

describe('the title bar under a window manager', () => {
  let wm
  let app
  before(async () => {
    wm = await startWindowManager()
    app = await startApp()
    await app.use('main')
  })
  after(async () => {
    await app?.stop()
    await wm?.stop()
  })
  afterEach(() => clearUpMain(app, until))

  const windowButton = (label) => app.driver.findElement({ css: `header button[aria-label="${label}"]` })
  const maximized = async () => (await app.invoke('plugin:window|is_maximized')).value
  const hasButton = (label) => app.script(`return !!document.querySelector('header button[aria-label="${label}"]')`)
  // A double click with the real pointer on an empty stretch of the bar, `offset` pixels right of the window's edge.
  const doubleClickBar = async (offset) => {
    const [x, y] = await app.script('return [screenX + arguments[0], screenY + 20]', offset)
    execFileSync(join(helpers, 'hourwick-x-pointer'), [String(x), String(y), '2'])
  }
  // From here on the page notes each press on the bar (its click count and
  // time) and counts the releases anywhere.
  const notePresses = () => app.script(`window.__barPresses = []
    window.__releases = 0
    if (!window.__barListening) {
      window.__barListening = true
      document.querySelector('header').addEventListener('mousedown', (e) => window.__barPresses.push({ detail: e.detail, at: Math.round(e.timeStamp) }), true)
      document.addEventListener('mouseup', () => window.__releases++, true)
    }`)
  const barPresses = () => app.script('return window.__barPresses')
  // A double click on the bar until the window is as `check` expects: the
  // real pointer's presses get their times as the X server takes them, and a
  // busy machine may take the second more than the desktop's double-click time
  // after the first (two single clicks, which change nothing): as a person
  // would, it double-clicks again (three tries, each given 20 s), each time
  // after `before`.
  // The presses that the bar received in each try are written to the output
  // when it is tried again, and to the failure.
  const doubleClickBarUntil = async (offset, what, check, before = async () => {}) => {
    for (let attempt = 1; ; attempt++) {
      await before()
      await notePresses()
      await doubleClickBar(offset)
      try {
        return await until(what, check, 20000)
      } catch (error) {
        const presses = JSON.stringify(await barPresses())
        if (attempt === 3) {
          error.message += `; the bar's presses in the last try: ${presses}`
          throw error
        }
        console.log(`# a double click on the bar did not bring ${what} (its presses: ${presses}): it is made again`)
      }
    }
  }

  test('Maximize fills the screen and becomes Restore; Restore brings the window back', async () => {
    const normal = await app.script('return [innerWidth, innerHeight]')
    await windowButton('Maximize').click()
    await until('the button to read Restore', () => hasButton('Restore'))
    assert.equal(await maximized(), true)
    // The page learns its new size a moment after the window manager's answer.
    const size = () => app.script('return [innerWidth, innerHeight]')
    const screenSize = await app.script('return [screen.width, screen.height]')
    await until('the page to fill the screen', async () => `${await size()}` === `${screenSize}`)

    await windowButton('Restore').click()
    await until('the button to read Maximize', () => hasButton('Maximize'))
    assert.equal(await maximized(), false)
    await until('the page back at its size', async () => `${await size()}` === `${normal}`)
  })

  test('a double click on the bar with the real pointer maximises, and another restores', async () => {
    const size = () => app.script('return innerWidth')
    const screenWidth = await app.script('return screen.width')
    const normalWidth = await size()
    await doubleClickBarUntil(300, 'the window maximised', async () => (await hasButton('Restore')) && (await size()) === screenWidth)
    assert.equal(await maximized(), true)
    // Elsewhere on the bar: presses at the same place within the desktop's double-click time count on as a third and fourth.
    await doubleClickBarUntil(400, 'the window restored', async () => (await hasButton('Maximize')) && (await size()) === normalWidth)
    assert.equal(await maximized(), false)
  })

  test('a move asked for once the press was released (a late request) leaves the next double click to the page', async () => {
    const normalWidth = await app.script('return innerWidth')
    // The late request is made again before each double click that is tried again.
    const lateRequest = async () => assert.deepEqual(await app.invoke('plugin:window|start_dragging'), { ok: true, value: null })
    await doubleClickBarUntil(500, 'the window maximised', async () => (await hasButton('Restore')) && (await maximized()), lateRequest)
    await windowButton('Restore').click()
    await until('the window restored', async () => (await hasButton('Maximize')) && (await app.script('return innerWidth')) === normalWidth)
  })

  test('a move asked for while the second press of a double click is held leaves the double click to the page', async () => {
    const pointer = join(helpers, 'hourwick-x-pointer')
    const normalWidth = await app.script('return innerWidth')
    const [x, y] = await app.script('return [screenX + 600, screenY + 20]')
    // A request for a move that comes late, while the second press is still
    // held: the page has toggled for that press and must have its release. A
    // busy machine may take the presses as two single clicks (no toggle): the
    // double click is then made again, up to three tries.
    for (let attempt = 1; ; attempt++) {
      await notePresses()
      let presses
      try {
        execFileSync(pointer, [String(x), String(y), '2', 'held'])
        presses = await until('the bar to take both presses', async () => {
          const p = await barPresses()
          return p.length >= 2 ? p : null
        })
        // The first press's move (begun in time) took its release: only the second's counts.
        await app.script('window.__releases = 0')
        assert.deepEqual(await app.invoke('plugin:window|start_dragging'), { ok: true, value: null })
      } finally {
        execFileSync(pointer, ['release'])
      }
      if (presses[1].detail === 2) break
      assert.ok(attempt < 3, `two presses apart, not a double click, in three tries: ${JSON.stringify(presses)}`)
      console.log(`# the bar took two single clicks (${JSON.stringify(presses)}): the double click is made again`)
    }
    await until('the page to take the second release', async () => (await app.script('return window.__releases')) >= 1)
    await until('the window maximised', async () => (await hasButton('Restore')) && (await maximized()))
    await windowButton('Restore').click()
    await until('the window restored', async () => (await hasButton('Maximize')) && (await app.script('return innerWidth')) === normalWidth)
  })

  test('Minimize iconifies the window, and showing it brings it back', async () => {
    // With the real pointer: WebDriver's click on a button that iconifies its window may
    // never answer (a loaded machine iconifies before the driver has seen the click through).
    const [x, y] = await app.script(`const r = document.querySelector('header button[aria-label="Minimize"]').getBoundingClientRect()
      return [Math.round(screenX + r.x + r.width / 2), Math.round(screenY + r.y + r.height / 2)]`)
    execFileSync(join(helpers, 'hourwick-x-pointer'), [String(x), String(y), '1'])
    await until('the window minimised', async () => (await visibility(app)) === 'hidden')
    assert.deepEqual(await app.invoke('plugin:window|show'), { ok: true, value: null })
    await until('the window shown', async () => (await visibility(app)) === 'visible')
  })
})

describe('closing the main window with a tray host and close_to_tray "true"', () => {
  let tray
  let app
  before(async () => {
    tray = await startFakeTray()
    app = await startApp({
      seed: [
        ['update_settings', { key: 'close_to_tray', value: 'true' }],
        ['update_settings', { key: 'minimize_to_tray', value: 'true' }],
      ],
    })
    await tray.registered()
    await app.use('main')
    // A close request before the page has taken them up ends the program.
    await startupDone(app)
  })
  after(async () => {
    await app?.stop()
    await tray?.stop()
  })
  afterEach(() => clearUpMain(app, until))

  async function hiddenThenShown(what) {
    await until(`the window hidden by ${what}`, async () => (await visibility(app)) === 'hidden')
    // The program and its page run on in the tray.
    assert.ok(app.programPid())
    assert.deepEqual(await app.invoke('get_platform'), { ok: true, value: 'linux' })
    await tray.click('Show Window')
    await until(`the window back after ${what}`, async () => (await visibility(app)) === 'visible')
  }

  test("the desktop's close request hides the window into the tray", async () => {
    app.closeWindow('Hourwick')
    await hiddenThenShown('the close request')
  })

  test("the title bar's Close and Minimize hide it too", async () => {
    // Clicked from the page: a WebDriver click waits on a window that it hides, for ever.
    const press = (label) =>
      app.script(`setTimeout(() => document.querySelector('header button[aria-label="${label}"]').click(), 100)`)
    await press('Close')
    await hiddenThenShown('Close')
    await press('Minimize')
    await hiddenThenShown('Minimize')
  })
})

describe('closing the main window without close_to_tray', () => {
  test("the desktop's close request with close_to_tray \"false\" ends the program", async () => {
    const app = await startApp({ seed: [['update_settings', { key: 'close_to_tray', value: 'false' }]] })
    try {
      await app.use('main')
      app.closeWindow('Hourwick')
      await app.waitForExit()
    } finally {
      await app.stop()
    }
  })

  test("the title bar's Close ends the program", async () => {
    const app = await startApp()
    try {
      await app.use('main')
      // The program may end before the click is answered.
      await app.driver.findElement({ css: 'header button[aria-label="Close"]' }).click().catch(() => {})
      await app.waitForExit()
    } finally {
      await app.stop()
    }
  })
})
