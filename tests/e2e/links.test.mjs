// Links leave the pages for the desktop's handler, and only web, mail and
// phone links do. A stand-in handler records what it was given.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp, until } from './harness.mjs'
import { clearUpMain } from './finders.mjs'
import { linkRecorder } from './linkRecorder.mjs'

describe('links in a page', () => {
  let app
  let links
  before(async () => {
    links = linkRecorder()
    app = await startApp({ env: links.env })
  })
  after(async () => {
    await app?.stop()
    links?.remove()
  })
  afterEach(() => clearUpMain(app, until))

  const opened = () => links.opened()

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
    await until('the three links opened', () => opened().length >= 3)
    assert.deepEqual(opened(), ['https://example.com/a?b=1', 'mailto:someone@example.com', 'tel:+15551234'])
    assert.equal(await app.script('return location.href'), 'app://localhost/index.html#/')
  })

  test('other links go nowhere', async () => {
    const before = opened().length
    await clickLink('file:///etc/passwd')
    await clickLink('ftp://example.com/')
    // A web link followed after them marks where they would have been handed on.
    await clickLink('https://example.com/after')
    await until('the web link opened', () => opened().length > before)
    assert.deepEqual(opened().slice(before), ['https://example.com/after'])
    assert.equal(await app.script('return location.href'), 'app://localhost/index.html#/')
  })
})
