// The Settings screen in the real program: its controls show the stored values
// or the page's defaults; appearance, region, zoom and shortcuts are stored and
// take effect at once; the Test buttons sound through the desktop's player;
// the logo is read from the file chosen in the open dialog.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp, startFakeTray } from './harness.mjs'
import { fakePrograms, fromStores, sleep, toastSeen, until } from './timerPage.mjs'
import { finders } from './finders.mjs'

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')

const value = (answer) => {
  assert.equal(answer.ok, true, answer.error)
  return answer.value
}

// Page helpers over one running app.
function pageOf(app) {
  const { find, el, go, settled, clearUp } = finders(app, until)
  return {
    find,
    el,
    async click(css, text = null) {
      await (await el(css, text)).click()
    },
    go,
    settled,
    clearUp,
    // Selects a tab and waits for its panel.
    async tab(label) {
      await (await el('[role="tab"]', label)).click()
      await until(`the ${label} tab`, () => app.script('return document.getElementById("settings-panel")?.dataset.tab === arguments[0]', label.toLowerCase()))
      await settled()
    },
    // Picks a choice of the AppSelect labelled by the element with `labelId`, searching first when asked.
    async select(labelId, optionText, search = null) {
      await (await el(`[aria-labelledby="${labelId}"]`)).click()
      if (search) await (await el('input[aria-label="Search options"]')).sendKeys(search)
      await (await el('[role="listbox"] [role="option"]', optionText)).click()
      await until('the list to close', () => app.script('return !document.querySelector(\'[role="listbox"]\')'))
    },
    switchState: (name) =>
      app.script('return document.querySelector(`button[role="switch"][aria-label="${arguments[0]}"]`)?.getAttribute("aria-checked")', name),
    // The value an AppNumberInput shows, without its prefix and suffix.
    numberShown: (label) =>
      app.script(
        'return document.querySelector(`[role="group"][aria-label="${arguments[0]}"] [aria-label^="Edit value: "]`)?.getAttribute("aria-label").slice(12)',
        label,
      ),
    text: (css) => app.script('return document.querySelector(arguments[0])?.textContent.trim() ?? null', css),
  }
}

// A stored setting, read through the headless runner.
const stored = (app, key) => app.runInvoke('get_settings')[key]

describe('the Settings screen in the real program', () => {
  let app, page, tray, folder, answers, player

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-settings-'))
    answers = join(folder, 'answers')
    player = fakePrograms({ paplay: 'cat > /dev/null\necho "$*" >> "$FAKE_DIR/calls"' })
    // The tray host lets the main window hide, for the shortcut that brings it back.
    tray = await startFakeTray()
    app = await startApp({
      env: { HOURWICK_AUTOMATION_DIALOGS: answers, PATH: player.path },
      seed: [
        ['update_settings', { key: 'idle_timeout', value: '0' }],
        ['update_settings', { key: 'timeline_recording', value: 'on' }],
      ],
    })
    await tray.registered()
    // Start-up stores the default reminder_interval again: it is taken away
    // while the program runs, before the screen opens and loads the settings.
    execFileSync('sqlite3', ['-cmd', '.timeout 5000', join(app.dir, 'data', 'timetracker.db'), "DELETE FROM settings WHERE key = 'reminder_interval'"])
    page = pageOf(app)
    await page.go('#/settings')
    await page.el('[role="tab"][aria-selected="true"]', 'General')
    await page.el('#settings-panel[data-tab="general"]')
  })
  // A test that failed half-way leaves nothing open over the next one.
  afterEach(() => page?.clearUp())
  after(async () => {
    await app?.stop()
    await tray?.stop()
    player?.remove()
    rmSync(folder, { recursive: true, force: true })
  })

  // The user's next choice in a dialog.
  const willChoose = (...lines) => writeFileSync(answers, lines.map((l) => JSON.stringify(l) + '\n').join(''))

  test('the controls show the stored values and the page defaults; the Linux timeline switch stays off and stores nothing', async () => {
    assert.equal(await page.text('[data-testid="ui-zoom"]'), '100%')
    assert.equal(await page.text('[aria-labelledby="setting-theme-label"]'), 'Dark')
    assert.equal(await page.text('[aria-labelledby="setting-locale-label"]'), 'System Default')
    assert.equal(await page.switchState('Close to tray'), 'false')

    await page.tab('Timer')
    assert.equal(await page.switchState('Idle detection'), 'true')
    assert.equal(await page.numberShown('Idle Timeout'), '5')
    assert.equal(await page.numberShown('Reminder Interval'), '15')
    assert.equal(await page.numberShown('Check Interval'), '5')
    assert.equal(await page.text('[aria-labelledby="setting-tracking-mode-label"]'), 'Auto-pause/resume')
    assert.match(await page.text('[data-testid="tracking-linux-note"]'), /^On Linux, window visibility cannot be detected\./)

    assert.equal(await page.switchState('Record app timeline'), 'false')
    assert.equal(await app.script('return document.querySelector(\'button[aria-label="Record app timeline"]\').disabled'), true)
    assert.equal(
      await page.text('[data-testid="timeline-linux-note"]'),
      "Timeline recording is not available on Linux — Wayland's security model prevents detecting the foreground window.",
    )
    // Clicks reach neither the dimmed row nor the switch.
    await app.script('document.querySelector(\'button[aria-label="Record app timeline"]\').click()')
    await (await page.el('[data-testid="timeline-row"]')).click().catch(() => {})
    // A command a click had sent would be answered before this one.
    value(await app.invoke('get_platform'))
    assert.equal(await page.switchState('Record app timeline'), 'false')
    assert.equal(stored(app, 'timeline_recording'), 'on')
    assert.equal(stored(app, 'idle_timeout'), '0')
  })

  test('theme, accent, locale and currency are stored and change the page at once', async () => {
    await page.tab('General')
    await page.select('setting-theme-label', 'Light')
    await until('the light theme', async () => (await app.script('return document.documentElement.dataset.theme')) === 'light')
    await page.click('button[data-accent-option="cyan"]')
    await until('the cyan accent', async () => (await app.script('return document.documentElement.dataset.accent')) === 'cyan')
    await until('the theme stored', () => stored(app, 'accent_color') === 'cyan')
    assert.equal(stored(app, 'theme_mode'), 'light')

    await page.select('setting-locale-label', 'Japanese (Japan)', 'Japanese')
    await page.select('setting-currency-label', 'JPY - Japanese Yen', 'JPY')
    await until('the region stored', () => stored(app, 'currency') === 'JPY')
    assert.equal(stored(app, 'locale'), 'ja-JP')
    // The rate field's prefix follows both at once: the yen sign as Japanese writes it.
    await page.tab('Billing')
    assert.equal(await page.text('[role="group"][aria-label="Default Hourly Rate"] [aria-label^="Edit value"] span'), '￥')

    await page.tab('General')
    await page.select('setting-locale-label', 'System Default')
    await page.select('setting-currency-label', 'USD - US Dollar', 'USD')
    await page.select('setting-theme-label', 'Dark')
    await until('the region stored again', () => stored(app, 'currency') === 'USD' && stored(app, 'theme_mode') === 'dark')
    assert.equal(stored(app, 'locale'), 'system')
  })

  test('a Test button plays its sound once through the desktop player, for an event switched off', async () => {
    await page.click('button[role="switch"][aria-label="Sound effects"]')
    await until('sounds on', () => stored(app, 'sound_enabled') === 'true')
    await (await page.el('label', 'Timer start')).click()
    await until('the event switched off', () => JSON.parse(stored(app, 'sound_events') ?? '{}').timer_start === false)
    await app.script('document.querySelector(\'button[aria-label="Test Timer start"]\').scrollIntoView({ block: "center" })')
    await app.screenshot('settings-general-sounds.png')
    await page.click('button[aria-label="Test Timer start"]')
    await until('the player called', () => player.files('calls').length === 1)
    // A second sound would come at no moment the page shows: a second's watch for it.
    await sleep(1000)
    assert.equal(player.read('calls').toString().trim().split('\n').length, 1)
    await page.click('button[role="switch"][aria-label="Sound effects"]')
    await until('sounds off again', () => stored(app, 'sound_enabled') === 'false')
    assert.equal(await page.find('button[aria-label="Test Timer start"]'), null)
  })

  test('the logo is read from the file chosen in the open dialog, refused above 2 MiB, removed, and shown only as an inline image', async () => {
    const png = join(folder, 'logo.PNG')
    const jpg = join(folder, 'logo.jpg')
    writeFileSync(png, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))
    writeFileSync(jpg, Buffer.from([0xff, 0xd8, 0xff, 0xe0]))
    await page.tab('Billing')

    willChoose(png)
    await page.click('button', 'Upload')
    const pngUrl = await until('the PNG stored', () => stored(app, 'business_logo'))
    assert.equal(pngUrl, 'data:image/png;base64,iVBORw0KGgo=')
    assert.equal(await app.script('return document.querySelector(\'[data-testid="logo-preview"]\')?.getAttribute("src")'), pngUrl)

    willChoose(jpg)
    await page.click('button', 'Change')
    await until('the JPEG stored', () => stored(app, 'business_logo') === 'data:image/jpeg;base64,/9j/4A==')

    // An image above 2 MiB is refused with its size, and the logo stays.
    const large = join(folder, 'large.png')
    writeFileSync(large, Buffer.alloc(3 * 1024 * 1024))
    willChoose(large)
    await page.click('button', 'Change')
    await toastSeen(app, 'Failed to upload logo: The file is 3 MiB, more than the 2 MiB allowed')
    assert.equal(stored(app, 'business_logo'), 'data:image/jpeg;base64,/9j/4A==')

    // A cancelled dialog changes nothing.
    willChoose(null)
    await page.click('button', 'Change')
    await until('the dialog answered', () => readFileSync(answers, 'utf8') === '')
    value(await app.invoke('get_platform'))
    assert.equal(stored(app, 'business_logo'), 'data:image/jpeg;base64,/9j/4A==')

    await page.click('button', 'Remove')
    await until('the logo removed', () => stored(app, 'business_logo') === '')
    assert.equal(await page.find('[data-testid="logo-preview"]'), null)

    // An address set from elsewhere is never shown as the logo.
    value(await app.invoke('update_settings', { key: 'business_logo', value: 'https://example.com/logo.png' }))
    await page.go('#/')
    await page.go('#/settings')
    await page.tab('Billing')
    await page.el('button', 'Change')
    assert.equal(await page.find('[data-testid="logo-preview"]'), null)
    assert.equal(await app.script('return document.querySelectorAll("#settings-panel img").length'), 0)
  })

  test('each tab shows its heading and its first control (a screenshot of each)', async () => {
    const tabs = [
      ['General', 'UI Scale', 'Zoom out'],
      ['Timer', 'Idle Detection', 'Idle detection'],
      ['Billing', 'Default Hourly Rate', 'Decrease value'],
      ['Calendar', 'Calendar', 'Add source'],
      ['Data', 'Export All Data', 'Export'],
    ]
    for (const [label, heading, control] of tabs) {
      await page.tab(label)
      await app.script('document.getElementById("main-content").scrollTop = 0')
      await page.settled()
      // The first title of the panel (a section heading or a setting's label)
      // and the accessible name of its first control, both in sight.
      const shown = await app.script(`const panel = document.getElementById('settings-panel')
        const inSight = (e) => { const r = e.getBoundingClientRect(); return r.height > 0 && r.top >= 0 && r.bottom <= innerHeight }
        const title = panel.querySelector('.settings-heading, .py-3 > .min-w-0 > div:first-child')
        const field = panel.querySelector('button, input, select, textarea, [role="switch"], [role="combobox"]')
        const name = field && (field.getAttribute('aria-label') || document.getElementById(field.getAttribute('aria-labelledby'))?.textContent.trim() || field.textContent.trim())
        return { tab: document.getElementById(panel.getAttribute('aria-labelledby'))?.textContent.trim(), heading: title?.textContent.trim(),
          control: name, inSight: !!title && inSight(title) && (!field || inSight(field)) }`)
      assert.deepEqual(shown, { tab: label, heading, control, inSight: true })
      await app.screenshot(`settings-${label.toLowerCase()}.png`)
      if (label === 'General' || label === 'Timer') {
        await app.script('const main = document.getElementById("main-content"); main.scrollTop = main.scrollHeight')
        await page.settled()
        await app.screenshot(`settings-${label.toLowerCase()}-end.png`)
        await app.script('document.getElementById("main-content").scrollTop = 0')
      }
    }
  })

  test('a shortcut recorded for "Show App" is stored and brings the hidden main window back', async () => {
    await page.tab('Timer')
    const recorder = '[role="group"][aria-label="Show App"]'
    await (await page.el(`${recorder} button`, 'Record')).click()
    await page.el(`${recorder} [data-recording]`, 'Press keys...')
    // A key alone is not a shortcut; then Ctrl+Alt+K.
    await app.driver.actions({ async: true }).sendKeys('k').perform()
    await page.el(`${recorder} [data-recording]`)
    await app.driver.actions({ async: true }).keyDown(Key.CONTROL).keyDown(Key.ALT).sendKeys('k').keyUp(Key.ALT).keyUp(Key.CONTROL).perform()
    await until('the shortcut stored', () => stored(app, 'shortcut_show_app') === 'CmdOrCtrl+Alt+K')
    assert.equal(stored(app, 'shortcut_toggle_timer'), 'CmdOrCtrl+Shift+T')
    assert.deepEqual(await app.script(`return [...document.querySelectorAll('${recorder} kbd')].map((k) => k.textContent.trim())`), ['Ctrl', 'Alt', 'K'])

    await until('the new shortcut registered', async () => {
      const r = await app.invoke('plugin:global-shortcut|is_registered', { shortcut: 'CmdOrCtrl+Alt+K' })
      return r.ok && r.value === true
    })
    value(await app.invoke('plugin:window|hide'))
    await until('the main window hidden', async () => (await app.script('return document.visibilityState')) === 'hidden')
    execFileSync(join(repoRoot, 'build', 'tests', 'hourwick-x-keys'), ['Control_L+Alt_L+k'])
    await until('the main window back', async () => (await app.script('return document.visibilityState')) === 'visible')
  })

  test('the UI Scale buttons zoom the page and store ui_zoom', async () => {
    await page.tab('General')
    const zoom = () => app.script('return document.getElementById("app").style.zoom')
    // Clicked from the page: WebDriver's own clicks miss inside a zoomed page.
    const press = (name) => app.script('document.querySelector(`button[aria-label="${arguments[0]}"]`).click()', name)
    await press('Zoom in')
    await until('110 %', async () => (await zoom()) === '110%' && stored(app, 'ui_zoom') === '110')
    assert.equal(await page.text('[data-testid="ui-zoom"]'), '110%')
    await press('Zoom out')
    await press('Zoom out')
    await until('90 %', async () => (await zoom()) === '90%' && stored(app, 'ui_zoom') === '90')
    await press('Zoom out')
    await until('80 %', async () => (await zoom()) === '80%')
    assert.equal(await app.script('return document.querySelector(\'button[aria-label="Zoom out"]\').disabled'), true)
    assert.equal(await fromStores(app, "store('settings').settings.ui_zoom"), '80')
  })
})
