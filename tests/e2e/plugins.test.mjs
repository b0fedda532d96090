// The framework's plugins in the real program: files reach the page only
// through what the user chose in a dialog, the page's alert and confirm become
// desktop dialogs, global shortcuts report key presses made on the X display,
// links open only for the four schemes, and the main window keeps its state.
// Dialogs are answered from a file (HOURWICK_AUTOMATION_DIALOGS), which the
// program reads only when run with --automation.
import assert from 'node:assert/strict'
import { execFileSync, spawn } from 'node:child_process'
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'

import { launchProgram, repoRoot, startApp, until } from './harness.mjs'
import { startupDone } from './timerPage.mjs'

// Runs `body` (an async function's body, with the bridge as B and the call's
// arguments as args) in the page: { ok, value } or { ok: false, error }.
function inPage(app, body, ...args) {
  return app.asyncScript(
    `const done = arguments[arguments.length - 1]
     const B = window.__hourwickBridge
     const args = Array.from(arguments).slice(0, -1)
     ;(async () => { ${body} })().then(
       (value) => done({ ok: true, value: value === undefined ? null : value }),
       (error) => done({ ok: false, error: typeof error === 'string' ? error : String(error?.message ?? error) }))`,
    ...args,
  )
}

describe('files chosen in dialogs', () => {
  let app, folder, answers
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-files-'))
    answers = join(folder, 'answers')
    app = await startApp({ env: { HOURWICK_AUTOMATION_DIALOGS: answers } })
  })
  after(async () => {
    await app?.stop()
    rmSync(folder, { recursive: true, force: true })
  })
  // The user's next choice in a dialog.
  const willChoose = (...lines) => writeFileSync(answers, lines.map((l) => JSON.stringify(l) + '\n').join(''))

  test('a path no dialog answered is refused with a clear text and nothing is written', async () => {
    const pdf = join(folder, 'not-chosen.pdf')
    const json = join(folder, 'not-chosen.json')
    let r = await app.invoke('save_binary_file', { path: pdf, data: [37, 80, 68, 70] })
    assert.deepEqual(r, { ok: false, error: `Not allowed to write ${pdf}: only a file chosen in a save dialog can be written` })
    r = await inPage(app, 'return B.fs.writeTextFile(args[0], "{}")', json)
    assert.deepEqual(r, { ok: false, error: `Not allowed to write ${json}: only a file chosen in a save dialog can be written` })
    assert.equal(existsSync(pdf), false)
    assert.equal(existsSync(json), false)

    const secret = join(folder, 'secret.txt')
    writeFileSync(secret, 'secret')
    r = await inPage(app, 'return B.fs.readTextFile(args[0])', secret)
    assert.deepEqual(r, { ok: false, error: `Not allowed to read ${secret}: only a file chosen in an open dialog can be read` })
    r = await inPage(app, 'return Array.from(await B.fs.readFile(args[0]))', secret)
    assert.equal(r.ok, false)
  })

  test('a path chosen in a save dialog is written, by save_binary_file and by the text-file writing', async () => {
    const pdf = join(folder, 'INV-1.pdf')
    const json = join(folder, 'export.json')
    willChoose(pdf)
    let r = await inPage(app, 'return B.dialog.save({ defaultPath: "INV-1.pdf", filters: [{ name: "PDF", extensions: ["pdf"] }] })')
    assert.deepEqual(r, { ok: true, value: pdf })
    r = await app.invoke('save_binary_file', { path: pdf, data: [37, 80, 68, 70, 0, 255] })
    assert.deepEqual(r, { ok: true, value: null })
    assert.deepEqual([...readFileSync(pdf)], [37, 80, 68, 70, 0, 255])

    willChoose(json)
    r = await inPage(app, 'const p = await B.dialog.save({}); await B.fs.writeTextFile(p, "{\\"a\\": 1}"); return p')
    assert.deepEqual(r, { ok: true, value: json })
    assert.equal(readFileSync(json, 'utf8'), '{"a": 1}')

    // A cancelled dialog answers null and allows nothing.
    willChoose(null)
    assert.deepEqual(await inPage(app, 'return B.dialog.save({})'), { ok: true, value: null })
    // A file chosen to write is not one the page may read.
    assert.equal((await inPage(app, 'return B.fs.readTextFile(args[0])', json)).ok, false)
  })

  test('a file chosen in an open dialog is read as text and as Base64', async () => {
    const ics = join(folder, 'cal.ics')
    const png = join(folder, 'logo.png')
    writeFileSync(ics, 'BEGIN:VCALENDAR\nEND:VCALENDAR\n')
    writeFileSync(png, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 255]))
    willChoose(ics, [png])
    let r = await inPage(app, 'return B.fs.readTextFile(await B.dialog.open({ filters: [{ name: "ICS Calendar Files", extensions: ["ics"] }] }))')
    assert.deepEqual(r, { ok: true, value: 'BEGIN:VCALENDAR\nEND:VCALENDAR\n' })
    r = await inPage(app, 'const [p] = await B.dialog.open({ multiple: true }); return await B.fs.readFile(p)')
    assert.deepEqual(r, { ok: true, value: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 255]).toString('base64') })
    // Chosen to read is not chosen to write.
    r = await app.invoke('save_binary_file', { path: ics, data: [1] })
    assert.equal(r.ok, false)
    assert.equal(readFileSync(ics, 'utf8'), 'BEGIN:VCALENDAR\nEND:VCALENDAR\n')
  })

  test("the page's confirm and alert are dialogs of the desktop, and ask answers the user's choice", async () => {
    willChoose(true, false, true, false)
    assert.deepEqual(await inPage(app, 'return window.confirm("Discard?")'), { ok: true, value: true })
    assert.deepEqual(await inPage(app, 'return window.confirm("Discard?")'), { ok: true, value: false })
    assert.deepEqual(await inPage(app, 'return B.dialog.ask("Restore?", { kind: "warning" })'), { ok: true, value: true })
    assert.deepEqual(await inPage(app, 'return B.dialog.confirm("Delete?")'), { ok: true, value: false })
    assert.deepEqual(await inPage(app, 'window.alert("Saved"); return 1'), { ok: true, value: 1 })
  })

  test('plugin commands outside the grants are refused from both windows', async () => {
    for (const label of ['main', 'mini-timer']) {
      await app.use(label)
      for (const [name, args] of [['plugin:fs|write_file', { path: join(folder, 'w') }], ['plugin:fs|exists', { path: folder }],
        ['plugin:global-shortcut|register_all', { shortcuts: ['Ctrl+F1'] }], ['plugin:shell|execute', { program: 'sh' }]]) {
        const r = await inPage(app, 'return window.__hourwick_ipc(args[0], JSON.stringify(args[1]))', name, args)
        assert.equal(r.ok, false, `${name} from ${label}`)
        assert.equal(r.error, `${name} not allowed on window "${label}": the command is not in its permission grants`)
      }
    }
    await app.use('main')
    assert.equal(existsSync(join(folder, 'w')), false)
  })
})

describe('global shortcuts on the X display', () => {
  let app
  before(async () => {
    app = await startApp()
  })
  after(async () => {
    await app?.stop()
  })
  const press = (keys) => execFileSync(join(repoRoot, 'build', 'tests', 'hourwick-x-keys'), [keys])

  test("the main page registers its three shortcuts at start-up", async () => {
    // Start-up runs its registration pass twice (its settings and its own
    // step), each beginning by unregistering every shortcut: both have begun
    // once start-up is through, and the three are registered once they end.
    await startupDone(app)
    await until('the start-up shortcuts', async () => {
      const r = await inPage(app, `return Promise.all(["CmdOrCtrl+Shift+T", "CmdOrCtrl+Shift+Z", "CmdOrCtrl+Shift+N"]
        .map((s) => B.globalShortcut.isRegistered(s)))`)
      return r.ok && r.value.every(Boolean)
    })
  })

  test("a registered shortcut reports its press and release to the page's handler", async () => {
    let r = await inPage(app, `window.__reports = []
      await B.globalShortcut.register("CmdOrCtrl+Alt+J", (report) => window.__reports.push(report))`)
    assert.deepEqual(r, { ok: true, value: null })
    assert.deepEqual(await inPage(app, 'return B.globalShortcut.isRegistered("CmdOrCtrl+Alt+J")'), { ok: true, value: true })
    press('Control_L+Alt_L+j')
    const reports = await until('the reports', async () => {
      const got = await app.script('return window.__reports')
      return got.length >= 2 && got
    })
    assert.deepEqual(reports.map((x) => [x.shortcut, x.state]), [['CmdOrCtrl+Alt+J', 'Pressed'], ['CmdOrCtrl+Alt+J', 'Released']])
    assert.equal(typeof reports[0].id, 'number')

    // Without Alt it is another combination: nothing is reported. The keys
    // come in order, so once a later press of the registered keys is
    // reported, a report of this one would be in before it.
    press('Control_L+j')
    press('Control_L+Alt_L+j')
    const after = await until('the reports of the later press', async () => {
      const got = await app.script('return window.__reports')
      return got.length >= 4 && got
    })
    assert.deepEqual(after.slice(2).map((x) => [x.shortcut, x.state]), [['CmdOrCtrl+Alt+J', 'Pressed'], ['CmdOrCtrl+Alt+J', 'Released']])

    // The same keys again are refused; once unregistered, a press reports nothing.
    r = await inPage(app, 'return B.globalShortcut.register("Ctrl+Alt+J", () => {})')
    assert.deepEqual(r, { ok: false, error: 'The shortcut Ctrl+Alt+J is already registered (as CmdOrCtrl+Alt+J)' })
    await inPage(app, 'return B.globalShortcut.unregister("CmdOrCtrl+Alt+J")')
    // Another registered combination, pressed after, marks where a report would have come.
    r = await inPage(app, 'await B.globalShortcut.register("CmdOrCtrl+Alt+K", (report) => window.__reports.push(report))')
    assert.deepEqual(r, { ok: true, value: null })
    press('Control_L+Alt_L+j')
    press('Control_L+Alt_L+k')
    const last = await until('the reports of the other keys', async () => {
      const got = await app.script('return window.__reports')
      return got.length >= 6 && got
    })
    assert.deepEqual(last.slice(4).map((x) => x.shortcut), ['CmdOrCtrl+Alt+K', 'CmdOrCtrl+Alt+K'])
    await inPage(app, 'return B.globalShortcut.unregister("CmdOrCtrl+Alt+K")')
  })

  test('keys that another program holds cannot be registered', async () => {
    const second = await startApp()
    try {
      const r = await inPage(second, 'return B.globalShortcut.register("CmdOrCtrl+Shift+T", () => {})')
      assert.deepEqual(r, { ok: false,
        error: 'Failed to register the shortcut CmdOrCtrl+Shift+T: the key combination is taken by another program' })
      assert.deepEqual(await inPage(second, 'return B.globalShortcut.isRegistered("CmdOrCtrl+Shift+T")'), { ok: true, value: false })
    } finally {
      await second.stop()
    }
  })

  test('an accelerator that names no key is refused', async () => {
    const r = await inPage(app, 'return B.globalShortcut.register("CmdOrCtrl+Shift", () => {})')
    assert.deepEqual(r, { ok: false, error: 'Invalid shortcut "CmdOrCtrl+Shift": it names no key after the modifiers' })
  })
})

describe('notifications', () => {
  let app, service
  before(async () => {
    app = await startApp()
  })
  after(async () => {
    service?.kill('SIGTERM')
    await app?.stop()
  })

  test('go to the desktop notification service, and fail plainly without one', async () => {
    const send = () => inPage(app, 'return B.notification.sendNotification({ title: "Hourwick", body: "Tracked app is no longer visible. Timer paused." })')
    const without = await send()
    assert.equal(without.ok, false)
    assert.match(without.error, /^Failed to show the notification: /)

    service = spawn(join(repoRoot, 'build', 'tests', 'hourwick-fake-notifications'), [], { stdio: ['ignore', 'pipe', 'inherit'] })
    let output = ''
    service.stdout.on('data', (d) => { output += d })
    await until('the notification service', () => output.includes('ready\n'))
    assert.deepEqual(await send(), { ok: true, value: null })
    await until('the notification', () => output.includes('notify '))
    assert.match(output, /^notify Hourwick\|Tracked app is no longer visible\. Timer paused\.$/m)
    assert.deepEqual(await inPage(app, 'return B.notification.isPermissionGranted()'), { ok: true, value: true })
  })
})

describe('link opening', () => {
  let app, folder, record
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-open-'))
    record = join(folder, 'opened.txt')
    const handler = join(folder, 'handler.sh')
    writeFileSync(handler, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`)
    chmodSync(handler, 0o755)
    const data = join(folder, 'data')
    const config = join(folder, 'config')
    mkdirSync(join(data, 'applications'), { recursive: true })
    mkdirSync(config)
    const schemes = ['http', 'https', 'mailto', 'tel', 'file', 'ftp']
    writeFileSync(join(data, 'applications', 'recorder.desktop'),
      `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${handler} %u\n` +
      `MimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join('')}\n`)
    writeFileSync(join(config, 'mimeapps.list'), '[Default Applications]\n' +
      schemes.map((s) => `x-scheme-handler/${s}=recorder.desktop\n`).join(''))
    app = await startApp({ env: { XDG_DATA_HOME: data, XDG_CONFIG_HOME: config } })
  })
  after(async () => {
    await app?.stop()
    rmSync(folder, { recursive: true, force: true })
  })
  const opened = () => (existsSync(record) ? readFileSync(record, 'utf8').split('\n').filter(Boolean) : [])

  test('opens web, mail and phone links, the mail address percent-encoded; refuses the rest', async () => {
    for (const url of ['https://example.com/?a=1', 'mailto:ann@example.com&bcc=eve@example.com?subject=Invoice%20INV-1', 'tel:+15551234']) {
      assert.deepEqual(await inPage(app, 'return B.openLink(args[0])', url), { ok: true, value: null }, url)
    }
    for (const url of ['file:///etc/passwd', 'ftp://example.com/', '/usr/bin/xterm']) {
      const r = await inPage(app, 'return B.openLink(args[0])', url)
      assert.deepEqual(r, { ok: false, error: `Not allowed to open ${url}: only http, https, mailto and tel links are opened` })
    }
    await until('the handler to run three times', () => opened().length >= 3)
    // A refused link leaves nothing to wait for: a handler started for one
    // would have written its line within this time.
    await new Promise((r) => setTimeout(r, 500))
    assert.deepEqual(opened().sort(), ['https://example.com/?a=1',
      'mailto:ann@example.com%26bcc%3Deve@example.com?subject=Invoice%20INV-1', 'tel:+15551234'])
  })
})

describe('window state', () => {
  let folder
  before(() => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-state-'))
  })
  after(() => rmSync(folder, { recursive: true, force: true }))

  test('the main window comes back at its saved size; the mini-timer is never saved', async () => {
    const file = join(folder, 'app.hourwick.timetracker', '.window-state.json')
    mkdirSync(join(folder, 'app.hourwick.timetracker'))
    const saved = (w, h) => ({ width: w, height: h, x: 30, y: 40, maximized: false, fullscreen: false, visible: true, decorated: false })
    writeFileSync(file, JSON.stringify({ main: saved(1000, 700), 'mini-timer': saved(500, 500) }))

    const app = await startApp({ env: { XDG_CONFIG_HOME: folder } })
    try {
      assert.deepEqual(await app.script('return [window.innerWidth, window.innerHeight]'), [1000, 700])
      // Ended by the program itself, which saves the state on its way out. On a
      // busy machine it may end before the script's answer has reached
      // WebKitWebDriver, which then answers an empty error: the exit decides.
      await app.script('setTimeout(() => window.__hourwickBridge.invoke("quit_app"), 100); return 1').catch((error) => {
        if (error.name !== 'WebDriverError') throw error
      })
      await app.waitForExit()
    } finally {
      await app.stop()
    }
    const state = JSON.parse(readFileSync(file, 'utf8'))
    assert.deepEqual(Object.keys(state), ['main'])
    assert.equal(state.main.width, 1000)
    assert.equal(state.main.height, 700)
    assert.equal(state.main.visible, true)
  })

  test('without a saved state the program starts and writes one when it ends', async () => {
    const config = join(folder, 'fresh')
    const program = await launchProgram({ env: { XDG_CONFIG_HOME: config } })
    const file = join(config, 'app.hourwick.timetracker', '.window-state.json')
    try {
      // The desktop's close request, again until the program ends: one that
      // comes before the window is there, or before its page has taken up
      // close requests, goes unanswered.
      const close = join(repoRoot, 'build', 'tests', 'hourwick-x-close')
      await until('the program to end on a close request', () => {
        if (program.child.exitCode !== null) return true
        try {
          execFileSync(close, ['Hourwick'], { stdio: 'ignore' })
        } catch {
          // no window yet
        }
        return false
      }, 60000, 1000)
      assert.equal(program.child.exitCode, 0, `the program's output:\n${program.stderr()}`)
    } finally {
      await program.stop()
    }
    const state = JSON.parse(readFileSync(file, 'utf8'))
    assert.deepEqual(Object.keys(state), ['main'])
    assert.equal(state.main.width, 1200)
    assert.equal(state.main.height, 800)
  })
})
