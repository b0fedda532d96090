// The tray icon's menu, clicked through a stand-in tray host on the session bus.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'

import { launchProgram, startApp, startFakeTray, until } from './harness.mjs'

const visibility = (app) => app.script('return document.visibilityState')

describe('with a tray host', () => {
  let tray
  before(async () => {
    tray = await startFakeTray()
  })
  after(() => tray?.stop())

  test('"Show Window" brings back the main window hidden into the tray', async () => {
    const app = await startApp()
    try {
      await tray.registered()
      await app.use('main')
      assert.equal(await app.script('return document.visibilityState'), 'visible')
      assert.deepEqual(await app.invoke('plugin:window|hide'), { ok: true, value: null })
      await until('the window hidden', async () => (await visibility(app)) === 'hidden')
      // The page keeps running while hidden, its timers at their pace.
      assert.deepEqual(await app.invoke('get_platform'), { ok: true, value: 'linux' })
      const ticks = await app.asyncScript(`const done = arguments[arguments.length - 1]
        let n = 0
        const id = setInterval(() => n++, 100)
        setTimeout(() => { clearInterval(id); done(n) }, 2000)`)
      assert.ok(ticks >= 10, `only ${ticks} ticks in 2 s`)
      await tray.click('Show Window')
      await until('the window visible', async () => (await visibility(app)) === 'visible')
      // On a shown window it changes nothing.
      await tray.click('Show Window')
      assert.equal(await app.script('return document.visibilityState'), 'visible')
    } finally {
      await app.stop()
    }
  })

  test('a window hidden into the tray comes back when the tray host goes away', async () => {
    const app = await startApp()
    try {
      await tray.registered()
      await app.use('main')
      assert.deepEqual(await app.invoke('plugin:window|hide'), { ok: true, value: null })
      await until('the window hidden', async () => (await visibility(app)) === 'hidden')
      await tray.stop()
      await until('the window visible', async () => (await visibility(app)) === 'visible')
    } finally {
      await app.stop()
      tray = await startFakeTray()
    }
  })

  test('"Quit" ends the program with exit code 0', async () => {
    const program = await launchProgram()
    try {
      await tray.registered().catch((error) => {
        error.message += `\n--- program output ---\n${program.stderr()}`
        throw error
      })
      await tray.click('Quit')
      assert.deepEqual(await program.exited, { code: 0, signal: null })
    } finally {
      await program.stop()
    }
  })
})

describe('with a tray host that misses the first registration', () => {
  let tray
  before(async () => {
    tray = await startFakeTray({ refuseFirst: true })
  })
  after(() => tray?.stop())

  test('the indicator registers again, and its menu works', async () => {
    const app = await startApp()
    try {
      await tray.refused()
      await tray.registered()
      await app.use('main')
      assert.deepEqual(await app.invoke('plugin:window|hide'), { ok: true, value: null })
      await until('the window hidden', async () => (await visibility(app)) === 'hidden')
      await tray.click('Show Window')
      await until('the window visible', async () => (await visibility(app)) === 'visible')
    } finally {
      await app.stop()
    }
  })
})
