// The Settings screen's Calendar tab in the real program over a real
// database: a file chosen in the open dialog, subscriptions synced by hand
// from a local server without CORS headers (on the loopback address and on
// the machine's own network address), the switch, the delete, and a failed
// import just after the source was created.
import assert from 'node:assert/strict'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp } from './harness.mjs'
import { finders } from './finders.mjs'
import { cutHalfway, startCalendarServer } from './calendarServer.mjs'
import { toasts, until } from './timerPage.mjs'

const event = (uid, start) => ['BEGIN:VEVENT', `UID:${uid}`, `SUMMARY:${uid}`, `DTSTART:${start}`, 'DURATION:PT1H', 'END:VEVENT']
const ICS = ['BEGIN:VCALENDAR', 'VERSION:2.0', ...event('a', '20240311T090000Z'), ...event('b', '20240312T090000Z'),
  ...event('c', '20240313T090000Z'), 'END:VCALENDAR', ''].join('\r\n')

describe('the Calendar tab', () => {
  let server
  let routes
  let app
  let folder
  let answers
  let el
  let find
  const press = async (css, text = null) => app.script('arguments[0].click()', await el(css, text))
  const type = async (css, text) => {
    const field = await el(css)
    await field.clear()
    await field.sendKeys(text)
  }
  const sources = () => app.runInvoke('get_calendar_sources')
  const eventsOf = async (id) =>
    (await app.invoke('get_calendar_events', { startDate: '2024-03-01', endDate: '2024-03-31' })).value.filter((e) => e.source_id === id)
  const toastSeen = (text) => until(`"${text}"`, async () => (await toasts(app)).includes(text))
  const addButton = () => find('[role="dialog"] button[type="submit"]', 'Add')
  const addEnabled = async () => !(await app.script('return arguments[0].disabled', await addButton()))

  before(async () => {
    routes = { '/work.ics': ICS, '/flaky.ics': ICS, '/login': '<html><head><title>Sign in</title></head><body>Password</body></html>' }
    server = await startCalendarServer(routes)
    folder = mkdtempSync(join(tmpdir(), 'hourwick-calendar-'))
    writeFileSync(join(folder, 'cal.ics'), ICS)
    answers = join(folder, 'answers')
    writeFileSync(answers, `${JSON.stringify(join(folder, 'cal.ics'))}\n`)
    app = await startApp({ env: { HOURWICK_AUTOMATION_DIALOGS: answers } })
    ;({ el, find } = finders(app, until))
    await openTab()
    await el('p', 'No calendar sources added yet.')
  })
  // The tab drawn anew, with the sources stored now.
  async function openTab() {
    const { go } = finders(app, until)
    await go('/clients')
    await go('/settings')
    await press('[role="tab"]', 'Calendar')
    await el('#settings-calendar-heading', 'Calendar')
  }
  // What a failed test left open (the form) closes; the tab is drawn anew.
  afterEach(async () => {
    if (!app) return
    await finders(app, until).clearUp()
    await openTab()
  })
  after(async () => {
    await app?.stop()
    await server?.stop()
    if (folder) rmSync(folder, { recursive: true, force: true })
  })

  test('a file chosen in the open dialog is imported at once; " Add " waits for a name and, for a URL, an address', async () => {
    await press('button', 'Add source')
    await type('#calendar-source-name', 'Holidays')
    assert.equal(await addEnabled(), false)
    await press('[role="dialog"] button', 'URL')
    assert.equal(await addEnabled(), false)
    await press('[role="dialog"] button', 'File')
    await press('[role="dialog"] button', 'Choose File')
    await el('[data-testid="calendar-source-file"]', 'cal.ics')
    assert.equal(await addEnabled(), true)
    await press('[role="dialog"] button[type="submit"]', 'Add')
    await toastSeen('Imported 3 events from cal.ics')
    const [stored] = await sources()
    assert.deepEqual([stored.name, stored.source_type, stored.sync_interval, stored.enabled], ['Holidays', 'file', 30, 1])
    assert.equal((await eventsOf(stored.id)).length, 3)
    await el('[data-testid="calendar-source"]')
  })

  test('a subscription synced by hand from the loopback and the network address; a 404, a sign-in page, a file address and a feed cut halfway fail, each saying why', async () => {
    const subscribe = async (name, url) => {
      await press('button', 'Add source')
      await type('#calendar-source-name', name)
      await press('[role="dialog"] button', 'URL')
      await type('#calendar-source-url', url)
      await press('[role="dialog"] button[type="submit"]', 'Add')
      await until(`the source ${name}`, () => find(`button[aria-label="Sync ${name}"]`))
    }
    await subscribe('Work', `${server.base}/work.ics`)
    await press('button[aria-label="Sync Work"]')
    await toastSeen('Synced 3 events from Work')
    await until('the age', () => app.script('return document.body.textContent.includes(" - synced just now")'))

    if (server.networkBase) {
      await subscribe('Office', `${server.networkBase}/work.ics`)
      await press('button[aria-label="Sync Office"]')
      await toastSeen('Synced 3 events from Office')
    }

    await subscribe('Gone', `${server.base}/gone.ics`)
    await press('button[aria-label="Sync Gone"]')
    await toastSeen('Failed to sync Gone: nothing was found at the address (HTTP 404)')

    // A sign-in page answered with 200 is no calendar: the sync fails and the source stays unsynced.
    await subscribe('Login', `${server.base}/login`)
    await press('button[aria-label="Sync Login"]')
    await toastSeen('Failed to sync Login: the answer is an HTML page, not a calendar')
    assert.equal((await sources()).find((s) => s.name === 'Login').last_synced, null)

    await subscribe('Disk', `file://${join(folder, 'cal.ics')}`)
    await press('button[aria-label="Sync Disk"]')
    await toastSeen('Failed to sync Disk: the address is not an http or https address')
    const disk = (await sources()).find((s) => s.name === 'Disk')
    assert.equal((await eventsOf(disk.id)).length, 0)

    // A feed whose connection drops halfway, before its last chunk: the sync
    // fails as cut short, and the source keeps its events and its last sync.
    await subscribe('Flaky', `${server.base}/flaky.ics`)
    await press('button[aria-label="Sync Flaky"]')
    await toastSeen('Synced 3 events from Flaky')
    const flaky = (await sources()).find((s) => s.name === 'Flaky')
    routes['/flaky.ics'] = cutHalfway(ICS)
    await press('button[aria-label="Sync Flaky"]')
    await toastSeen('Failed to sync Flaky: the answer was cut short')
    assert.equal((await eventsOf(flaky.id)).length, 3)
    assert.equal((await sources()).find((s) => s.name === 'Flaky').last_synced, flaky.last_synced)

    // Switched off, a subscription still syncs by its button.
    await press('button[aria-label="Toggle Work"]')
    await until('Work switched off', async () => (await sources()).find((s) => s.name === 'Work').enabled === 0)
    const fetched = server.requests.length
    await press('button[aria-label="Sync Work"]')
    await until('a second sync of Work', () => server.requests.slice(fetched).includes('/work.ics'))
    await toastSeen('Synced 3 events from Work')
    await until('no dialog', () => app.script('return !document.querySelector("[role=dialog]")'))
    await app.script(`const toast = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('toast')
      toast.toasts.forEach((t) => toast.removeToast(t.id))`)
    await until('no toast', async () => (await toasts(app)).length === 0)
    await app.screenshot('calendar-sources.png')
  })

  test('delete removes the source and its events', async () => {
    const created = await app.invoke('create_calendar_source', { source: { name: 'Old work', source_type: 'file', enabled: 1 } })
    assert.ok(created.ok, created.error)
    const imported = await app.invoke('import_ics_file', { sourceId: created.value, content: ICS })
    assert.ok(imported.ok, imported.error)
    assert.equal((await eventsOf(created.value)).length, 3)
    await openTab()
    await press('button[aria-label="Delete Old work"]')
    await toastSeen('Calendar source removed')
    assert.equal((await sources()).some((s) => s.name === 'Old work'), false)
    assert.equal((await eventsOf(created.value)).length, 0)
  })

  test('a failed import just after the source was created keeps the form open and stores no event; " Add " again stores the changed form over that source', async () => {
    const sql = `CREATE TRIGGER refuse_events BEFORE INSERT ON calendar_events BEGIN SELECT RAISE(ABORT, 'disk full'); END`
    const { execFileSync } = await import('node:child_process')
    execFileSync('sqlite3', [join(app.dir, 'data', 'timetracker.db'), sql])
    writeFileSync(answers, `${JSON.stringify(join(folder, 'cal.ics'))}\n`)
    await press('button', 'Add source')
    await type('#calendar-source-name', 'Broken')
    await press('[role="dialog"] button', 'Choose File')
    await el('[data-testid="calendar-source-file"]', 'cal.ics')
    await press('[role="dialog"] button[type="submit"]', 'Add')
    await toastSeen('Failed to add calendar source')
    assert.ok(await find('#calendar-source-name'))
    const stored = await sources()
    const broken = stored.find((s) => s.name === 'Broken')
    assert.ok(broken)
    assert.equal((await eventsOf(broken.id)).length, 0)

    // Another name, a subscription in place of the file: the same source changes.
    await type('#calendar-source-name', 'Team')
    await press('[role="dialog"] button', 'URL')
    await type('#calendar-source-url', `${server.base}/work.ics`)
    await press('[role="dialog"] button[type="submit"]', 'Add')
    await until('the form to close', async () => !(await find('#calendar-source-name')))
    await until('the source Team listed', () => find('button[aria-label="Sync Team"]'))
    const now = await sources()
    assert.equal(now.length, stored.length)
    const team = now.find((s) => s.id === broken.id)
    assert.deepEqual([team.name, team.source_type, team.url, team.sync_interval, team.enabled], ['Team', 'url', `${server.base}/work.ics`, 60, 1])
    execFileSync('sqlite3', [join(app.dir, 'data', 'timetracker.db'), 'DROP TRIGGER refuse_events'])
  })
})
