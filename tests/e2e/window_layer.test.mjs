// The window layer of the real program, driven through WebKitWebDriver:
// pages, the command bridge and its checks, events, files, windows.
import assert from 'node:assert/strict'
import { existsSync, readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'

import { descendants, processName, repoRoot, startApp, until } from './harness.mjs'
import { fromStores, projectSeed, snapshotSeed } from './timerPage.mjs'

describe('the running program', () => {
  let app
  before(async () => {
    // The main page hides its window on a close request instead of ending the
    // program; without a tray host the window then stays, so the program runs
    // on through the tests below that close it.
    app = await startApp({ seed: [['update_settings', { key: 'close_to_tray', value: 'true' }]] })
  })
  after(async () => {
    await app?.stop()
  })

  // A window the native side hides is hidden before it answers a later call,
  // and the page learns its new visibility on the same channel as that answer,
  // so a hide carried out would show in the page once the answer is in.
  const hideReachedPage = async () => {
    assert.deepEqual(await app.invoke('get_platform'), { ok: true, value: 'linux' })
  }

  test('the main page loads from the app scheme and mounts', async () => {
    await app.use('main')
    const page = await app.script(`return { url: location.href, secure: isSecureContext, title: document.title,
      rail: !!document.querySelector('nav[aria-label="Main navigation"]') }`)
    // The router keeps the screen's path after the "#".
    assert.equal(page.url, 'app://localhost/index.html#/')
    assert.equal(page.secure, true)
    assert.equal(page.title, 'Dashboard - Hourwick')
    assert.equal(page.rail, true)

    await app.use('mini-timer')
    assert.equal(await app.script('return location.href'), 'app://localhost/mini-timer.html')
  })

  test('a command answers through the bridge in both windows', async () => {
    assert.deepEqual(await app.invoke('get_platform', {}, 'main'), { ok: true, value: 'linux' })
    assert.deepEqual(await app.invoke('get_platform', {}, 'mini-timer'), { ok: true, value: 'linux' })
  })

  test('get_settings answers an object of texts', async () => {
    const answer = await app.invoke('get_settings', {}, 'main')
    assert.equal(answer.ok, true)
    assert.equal(typeof answer.value, 'object')
  })

  test('an unknown command rejects with its error text as a string', async () => {
    assert.deepEqual(await app.invoke('nope_nope', {}, 'main'), { ok: false, error: 'Command nope_nope not found' })
  })

  test('framework commands outside the grants are refused and do nothing', async () => {
    await app.use('main')
    const title = await app.script('return document.title')
    for (const key of ['plugin:window|set_title', 'plugin:window|unminimize', 'plugin:fs|write_file',
      'plugin:shell|execute', 'plugin:global-shortcut|register_all']) {
      const answer = await app.invoke(key, { value: 'changed' })
      assert.equal(answer.ok, false, key)
      assert.match(answer.error, /not allowed/, key)
    }
    assert.equal(await app.script('return document.title'), title)
    // A granted one answers.
    assert.deepEqual(await app.invoke('plugin:window|is_maximized'), { ok: true, value: false })
  })

  test('calls from a frame of another origin, or past the page channel, are refused', async () => {
    await app.use('main')
    // The script-message handler itself, without the page's channel: the native side refuses.
    const direct = await app.asyncScript(`const done = arguments[arguments.length - 1]
      window.webkit.messageHandlers.ipc.postMessage('get_platform\\n{}').then(
        (v) => done({ ok: true, v }), (e) => done({ ok: false, e: String(e.message ?? e) }))`)
    assert.equal(direct.ok, false)
    assert.match(direct.e, /Refused/)

    // A sandboxed frame (an origin of its own) has no channel and cannot reach the page's.
    await app.script(`const f = document.createElement('iframe')
      f.id = 'foreign'; f.setAttribute('sandbox', 'allow-scripts'); f.src = '/mini-timer.html'
      document.body.appendChild(f)`)
    await app.driver.wait(async () => app.script('return !!document.getElementById("foreign").contentDocument || true'))
    await app.driver.switchTo().frame(await app.driver.findElement({ id: 'foreign' }))
    const framed = await app.asyncScript(`const done = arguments[arguments.length - 1]
      const attempts = []
      const tryCall = async (what, f) => {
        try { await f(); attempts.push(what + ': answered') } catch (e) { attempts.push(what + ': ' + String(e.message ?? e)) }
      }
      ;(async () => {
        await tryCall('own channel', () => window.__hourwick_ipc('get_platform', '{}'))
        await tryCall('parent channel', () => window.parent.__hourwick_ipc('get_platform', '{}'))
        await tryCall('handler', () => window.webkit.messageHandlers.ipc.postMessage('get_platform\\n{}'))
        done(attempts)
      })()`)
    await app.driver.switchTo().defaultContent()
    await app.script('document.getElementById("foreign").remove()')
    assert.equal(framed.length, 3)
    for (const attempt of framed) assert.doesNotMatch(attempt, /answered/)
    assert.match(framed[0], /__hourwick_ipc/) // no channel in the frame
    assert.match(framed[1], /cross-origin|Sandbox/) // the page's channel is out of reach
    assert.match(framed[2], /^handler: Refused/) // and the native side refuses the bare handler

    // A frame of the app's own origin is not the top frame: it gets no channel either.
    await app.script(`const g = document.createElement('iframe'); g.id = 'inner'; g.src = '/mini-timer.html'
      document.body.appendChild(g)`)
    await until('the inner frame loaded', () => app.script(
      'return document.getElementById("inner").contentDocument?.readyState === "complete"'))
    await app.driver.switchTo().frame(await app.driver.findElement({ id: 'inner' }))
    const inner = await app.asyncScript(`const done = arguments[arguments.length - 1]
      window.__hourwickBridge.invoke('get_platform').then((v) => done('answered ' + v), (e) => done(String(e)))`)
    await app.driver.switchTo().defaultContent()
    await app.script('document.getElementById("inner").remove()')
    assert.equal(inner, 'The native side is not available')
  })

  test('an event sent from one page reaches the other', async () => {
    await app.use('mini-timer')
    await app.asyncScript(`const done = arguments[arguments.length - 1]
      window.__received = []
      window.__hourwickBridge.listen('e2e-ping', (e) => window.__received.push(e)).then(() => done(true))`)
    await app.use('main')
    assert.deepEqual(await app.asyncScript(`const done = arguments[arguments.length - 1]
      window.__hourwickBridge.emit('e2e-ping', { n: 1, text: 'caf\\u00e9 "quoted" \\u2028' })
        .then(() => window.__hourwickBridge.emitTo('mini-timer', 'e2e-ping', [2]))
        .then(() => window.__hourwickBridge.emitTo('main', 'e2e-ping', [3]))
        .then(() => done(true), (e) => done(String(e)))`), true)
    await app.use('mini-timer')
    const received = await until('both events', async () => {
      const r = await app.script('return window.__received')
      return r.length >= 2 ? r : null
    })
    assert.deepEqual(received, [
      { event: 'e2e-ping', payload: { n: 1, text: 'caf\u00e9 "quoted" \u2028' } },
      { event: 'e2e-ping', payload: [2] },
    ])
  })

  test('hostile arguments and event payloads are refused with their error, and the next call answers', async () => {
    await app.use('mini-timer')
    await app.asyncScript(`const done = arguments[arguments.length - 1]
      window.__hostile = []
      window.__hourwickBridge.listen('e2e-hostile', (e) => window.__hostile.push(e.payload)).then(() => done(true))`)
    await app.use('main')
    // Raw texts through the page's channel, as a page that does not go through the bridge module could send them.
    const answers = await app.asyncScript(`const done = arguments[arguments.length - 1]
      const deep = (n) => '['.repeat(n) + ']'.repeat(n)
      const send = (name, text) => window.__hourwick_ipc(name, text).then(
        (value) => ({ ok: true, value }), (e) => ({ ok: false, error: typeof e === 'string' ? e : e.message }))
      const calls = [
        ['get_tasks', deep(1000000)],
        ['create_tag', '{"tag":' + deep(300000) + '}'],
        ['plugin:event|emit', '{"event":"e2e-hostile","payload":' + deep(100000) + '}'],
        ['get_tasks', '{"projectId":"\\\\ud800"}'],
        ['get_tasks', '{"projectId":"' + String.fromCharCode(0xd800) + '"}'],
        ['plugin:event|emit', '{"event":"e2e-hostile","payload":"after"}'],
      ]
      ;(async () => {
        const out = []
        for (const [name, text] of calls) out.push(await send(name, text), await send('get_platform', '{}'))
        return out
      })().then(done, (e) => done(String(e)))`)
    const platform = { ok: true, value: '"linux"' }
    const surrogate = 'invalid args for command `get_tasks`: parse error at line 1, column 21: syntax error while ' +
      "parsing value - invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '\"\\ud800\"'"
    assert.deepEqual(answers, [
      { ok: false, error: 'invalid args for command `get_tasks`: nested deeper than 512 levels' }, platform,
      { ok: false, error: 'invalid args for command `create_tag`: nested deeper than 512 levels' }, platform,
      { ok: false, error: 'invalid args for command `plugin:event|emit`: nested deeper than 512 levels' }, platform,
      { ok: false, error: surrogate }, platform,
      answers[8], platform,
      { ok: true, value: 'null' }, platform,
    ])
    // An unpaired surrogate in the page's own text reaches the native side as some text, and is answered.
    assert.equal(answers[8].ok, false)
    assert.match(answers[8].error, /^invalid args for command `get_tasks`: /)
    await app.use('mini-timer')
    const received = await until('the event after them', async () => {
      const r = await app.script('return window.__hostile')
      return r.length >= 1 ? r : null
    })
    assert.deepEqual(received, ['after'])
  })

  test('the embedded files are served with their types and the security policy', async () => {
    await app.use('main')
    const dist = join(repoRoot, 'web', 'dist')
    const script = readdirSync(join(dist, 'assets')).find((f) => f.endsWith('.js'))
    const result = await app.asyncScript(`const done = arguments[arguments.length - 1]
      const get = async (path) => {
        const r = await fetch(path)
        return { status: r.status, type: r.headers.get('content-type'), csp: r.headers.get('content-security-policy'),
                 body: await r.text() }
      }
      Promise.all([get('/index.html'), get('/assets/' + arguments[0]), get('/assets/no-such-file.js'), get('/')])
        .then(done, (e) => done(String(e)))`, script)
    const [html, js, missing, root] = result
    assert.equal(html.status, 200)
    assert.equal(html.type, 'text/html; charset=utf-8')
    assert.match(html.csp, /script-src 'self'/)
    assert.equal(html.body, readFileSync(join(dist, 'index.html'), 'utf8'))
    assert.equal(js.status, 200)
    assert.equal(js.type, 'text/javascript; charset=utf-8')
    assert.equal(js.body, readFileSync(join(dist, 'assets', script), 'utf8'))
    assert.equal(missing.status, 404)
    assert.equal(missing.body, '')
    assert.equal(root.status, 404)

    // The policy holds: a script written into the page does not run.
    assert.equal(await app.script(`const s = document.createElement('script')
      s.textContent = 'window.__inlineRan = true'; document.head.appendChild(s)
      return window.__inlineRan === true`), false)
  })

  test('the page cannot navigate away from the app', async () => {
    await app.use('main')
    const blob = await app.script(
      `return URL.createObjectURL(new Blob(['<p id="left">left</p>'], { type: 'text/html' }))`)
    for (const address of ['https://example.com/', 'about:blank', blob, 'about:srcdoc']) {
      await app.script('window.__stayed = true; location.href = arguments[0]', address)
      // A refused navigation leaves no trace to wait for: a navigation let
      // through would have replaced the page (and its mark) within this time.
      await new Promise((r) => setTimeout(r, 500))
      assert.equal(await app.script('return location.href'), 'app://localhost/index.html#/', address)
      assert.equal(await app.script('return window.__stayed === true'), true, address)
      assert.equal(await app.script('return !!document.querySelector("nav[aria-label=\'Main navigation\']")'), true)
    }
  })

  test('a screenshot shows the main page', async () => {
    await app.use('main')
    const file = await app.screenshot('main-window.png')
    const png = readFileSync(file)
    assert.equal(png.subarray(1, 4).toString(), 'PNG')
    assert.ok(png.length > 1000)
  })

  test('timers of a hidden page keep their pace', async () => {
    await app.use('mini-timer')
    assert.equal(await app.script('return document.visibilityState'), 'hidden')
    const ticks = await app.asyncScript(`const done = arguments[arguments.length - 1]
      let n = 0
      const id = setInterval(() => n++, 100)
      setTimeout(() => { clearInterval(id); done(n) }, 3000)`)
    // Throttled, a hidden page gets about one tick per second.
    assert.ok(ticks >= 15, `only ${ticks} ticks in 3 s`)
  })

  test('without a tray host the main window is never hidden (it could not come back)', async () => {
    await app.use('main')
    assert.deepEqual(await app.invoke('plugin:window|hide'), { ok: true, value: null })
    await hideReachedPage()
    assert.equal(await app.script('return document.visibilityState'), 'visible')
  })

  test('closing the mini-timer from the desktop hides it, and it can be shown again', async () => {
    await app.use('mini-timer')
    assert.deepEqual(await app.invoke('plugin:window|show'), { ok: true, value: null })
    const visibility = () => app.script('return document.visibilityState')
    await until('the mini-timer shown', async () => (await visibility()) === 'visible')
    app.closeWindow('Timer')
    await until('the mini-timer hidden', async () => (await visibility()) === 'hidden')
    assert.deepEqual(await app.invoke('plugin:window|show'), { ok: true, value: null })
    await until('the mini-timer shown again', async () => (await visibility()) === 'visible')
    assert.deepEqual(await app.invoke('plugin:window|hide'), { ok: true, value: null })
  })

  test("the main window's close request goes to its page, which decides", async () => {
    await app.use('main')
    await app.asyncScript(`const done = arguments[arguments.length - 1]
      window.__closeRequests = 0
      window.__hourwickBridge.getCurrentWindow().onCloseRequested(() => { window.__closeRequests++ }).then(() => done())`)
    app.closeWindow('Hourwick')
    await until('the close request in the page', async () => (await app.script('return window.__closeRequests')) === 1)
    // The page chose to hide the window (no tray host: it stays shown); nothing closed it.
    await hideReachedPage()
    assert.equal(await app.script('return document.visibilityState'), 'visible')
    assert.deepEqual(await app.invoke('get_platform'), { ok: true, value: 'linux' })
  })

  test('the program ends when the main page destroys its window', async () => {
    const pid = app.programPid()
    assert.ok(pid)
    await app.use('main')
    // After the script has answered: the window and the session go with it.
    await app.script('setTimeout(() => window.__hourwickBridge.getCurrentWindow().destroy(), 200)')
    await app.waitForExit()
  })
})

describe('a program whose page is gone', () => {
  test('closes its main window on request without asking the page', async () => {
    const app = await startApp()
    try {
      await app.use('main')
      await app.asyncScript(`const done = arguments[arguments.length - 1]
        window.__hourwickBridge.getCurrentWindow().onCloseRequested(() => {}).then(() => done())`)
      const web = descendants(app.programPid()).filter((p) => processName(p)?.startsWith('WebKitWebProc'))
      assert.ok(web.length >= 1)
      for (const pid of web) process.kill(pid, 'SIGKILL')
      // The program has taken note of its page's end once it has reaped the process.
      await until("the page's process reaped", () => web.every((pid) => !existsSync(`/proc/${pid}`)))
      app.closeWindow('Hourwick')
      await app.waitForExit()
    } finally {
      await app.stop()
    }
  })
})

describe('a page whose web process ends', () => {
  let app
  before(async () => {
    app = await startApp({
      env: { HOURWICK_LOG: 'error,hourwick=info' },
      seed: [projectSeed('Alpha'), snapshotSeed({ startedMsAgo: 90000, description: 'through the crash' })],
    })
  })
  after(async () => {
    await app?.stop()
  })

  // WebDriver ends its session with the page's process, so the program's own
  // log tells what happened to the windows from then on.
  const log = () => app.driverLog.join('')
  const loads = (page) => log().split('\n').filter((line) => line.includes(`page loaded in window main: app://localhost/${page}`)).length
  const webProcess = () => descendants(app.programPid()).find((pid) => processName(pid) === 'WebKitWebProces') ?? null
  // Ends the web process of both windows as a crash does. The engine takes a
  // SIGSEGV sent from outside for none of its own faults and goes on; a
  // SIGKILL ends it as a fault would.
  const crash = async () => {
    const ended = await until('the web process', webProcess)
    process.kill(ended, 'SIGKILL')
    await until('the web process reaped', () => !existsSync(`/proc/${ended}`))
  }

  test('is loaded again from its start, three times a minute at most; then the window says why it stays empty', async () => {
    await app.use('main')
    await until('the run restored at start', async () =>
      (await fromStores(app, "store('timer').timerState + ' ' + store('timer').description")) === 'RUNNING through the crash',
    )
    assert.equal(loads('index.html'), 1)
    for (let i = 1; i <= 3; i++) {
      await crash()
      await until(`the page loaded again after crash ${i}`, () => loads('index.html') === i + 1 && webProcess())
    }
    assert.equal((log().match(/the web process of window main crashed; its page is loaded again/g) ?? []).length, 3)
    await crash()
    await until('the reason shown', () => loads('page-stopped') === 1)
    assert.match(log(), /the web process of window main crashed; it ended too often, the window stays empty/)
    assert.equal(loads('index.html'), 4)
    // The program runs on, and the run is kept as it was.
    assert.equal(JSON.parse(app.runInvoke('get_settings').timer_state_backup).timerState, 'RUNNING')
    assert.ok(app.programPid())
  })
})
