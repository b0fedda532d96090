// Links leave the pages for the desktop's handler, and only web, mail and
// phone links do. A stand-in handler records what it was given.
import assert from 'node:assert/strict'
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'

import { startApp } from './harness.mjs'

describe('links in a page', () => {
  let app
  let folder
  let record
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-links-'))
    record = join(folder, 'opened.txt')
    const handler = join(folder, 'handler.sh')
    writeFileSync(handler, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`)
    chmodSync(handler, 0o755)
    const data = join(folder, 'data')
    const config = join(folder, 'config')
    mkdirSync(join(data, 'applications'), { recursive: true })
    mkdirSync(config)
    writeFileSync(join(data, 'applications', 'recorder.desktop'),
      `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${handler} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;' +
      'x-scheme-handler/file;x-scheme-handler/ftp;\n')
    writeFileSync(join(config, 'mimeapps.list'), '[Default Applications]\n' +
      ['http', 'https', 'mailto', 'tel', 'file', 'ftp'].map((s) => `x-scheme-handler/${s}=recorder.desktop\n`).join(''))
    app = await startApp({ env: { XDG_DATA_HOME: data, XDG_CONFIG_HOME: config } })
  })
  after(async () => {
    await app?.stop()
    rmSync(folder, { recursive: true, force: true })
  })

  const opened = () => (existsSync(record) ? readFileSync(record, 'utf8').split('\n').filter(Boolean) : [])

  async function clickLink(href, target = null) {
    await app.use('main')
    await app.script(`const a = document.createElement('a')
      a.id = 'link'; a.href = arguments[0]; a.textContent = 'link'
      if (arguments[1]) a.target = arguments[1]
      document.body.appendChild(a)`, href, target)
    await app.driver.findElement({ id: 'link' }).click()
    await app.script('document.getElementById("link").remove()')
  }

  test('a followed web, mail or phone link opens in the desktop handler; the page stays', async () => {
    await clickLink('https://example.com/a?b=1')
    await clickLink('mailto:someone@example.com')
    await clickLink('tel:+15551234', '_blank')
    await app.driver.wait(async () => opened().length >= 3, 5000)
    assert.deepEqual(opened(), ['https://example.com/a?b=1', 'mailto:someone@example.com', 'tel:+15551234'])
    assert.equal(await app.script('return location.href'), 'app://localhost/index.html#/')
  })

  test('other links go nowhere', async () => {
    const before = opened().length
    await clickLink('file:///etc/passwd')
    await clickLink('ftp://example.com/')
    await new Promise((r) => setTimeout(r, 1000))
    assert.equal(opened().length, before)
    assert.equal(await app.script('return location.href'), 'app://localhost/index.html#/')
  })
})
