// Calendar subscriptions from a server that sends no CORS headers: the main
// page fetches them through the native side, while its own fetch stays bound
// by web security.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp, until } from './harness.mjs'
import { clearUpMain } from './finders.mjs'
import { startCalendarServer } from './calendarServer.mjs'

const TEAM_ICS = ['BEGIN:VCALENDAR', 'VERSION:2.0',
  'BEGIN:VEVENT', 'UID:standup', 'SUMMARY:Stand-up', 'DTSTART:20240311T090000Z', 'DTEND:20240311T091500Z', 'END:VEVENT',
  'BEGIN:VEVENT', 'UID:review', 'SUMMARY:Review', 'DTSTART:20240312T140000Z', 'DURATION:PT1H', 'END:VEVENT',
  'BEGIN:VEVENT', 'SUMMARY:Offsite', 'DTSTART;VALUE=DATE:20240315', 'DTEND;VALUE=DATE:20240316', 'END:VEVENT',
  'END:VCALENDAR', ''].join('\r\n')

describe('calendar subscriptions without CORS headers', () => {
  let server
  let app
  before(async () => {
    server = await startCalendarServer({ '/team.ics': TEAM_ICS })
    // Subscriptions seeded before the program starts; the start-up sync reads them.
    const source = (name, url) => ['create_calendar_source', { source: { name, source_type: 'url', url } }]
    app = await startApp({
      seed: [
        source('Team', `${server.base}/team.ics`),
        source('Gone', `${server.base}/gone.ics`),
        source('Local', 'file:///etc/hostname'),
      ],
    })
  })
  after(async () => {
    await app?.stop()
    await server?.stop()
  })
  afterEach(() => clearUpMain(app, until))

  // Runs the bridge's native fetch in a page: { status, text } or { error }.
  const nativeFetch = (url, label = 'main') =>
    app.use(label).then(() =>
      app.asyncScript(`const done = arguments[arguments.length - 1]
        window.__hourwickBridge.nativeFetch(arguments[0])
          .then(async (r) => done({ ok: r.ok, status: r.status, text: await r.text() }))
          .catch((e) => done({ error: String(e) }))`, url))

  test('the start-up sync imports the three events of the subscription; a 404 and a file address import nothing', async () => {
    const range = { startDate: '2024-03-01', endDate: '2024-03-31' }
    let events
    await until('the three events', async () => {
      events = await app.invoke('get_calendar_events', range)
      return events.ok && events.value.length === 3
    })
    assert.deepEqual(events.value.map((e) => [e.source_id, e.uid, e.summary, e.start_time, e.end_time, e.duration]), [
      [1, 'standup', 'Stand-up', '2024-03-11T09:00:00Z', '2024-03-11T09:15:00Z', 900],
      [1, 'review', 'Review', '2024-03-12T14:00:00Z', null, 3600],
      [1, null, 'Offsite', '2024-03-15', '2024-03-16', 0],
    ])
    const sources = await app.invoke('get_calendar_sources')
    assert.deepEqual(sources.value.map((s) => [s.name, s.last_synced === null]),
      [['Gone', true], ['Local', true], ['Team', false]])
    assert.ok(server.requests.includes('/gone.ics'))
  })

  test('the native fetch reads the server, and answers its status for a missing file', async () => {
    assert.deepEqual(await nativeFetch(`${server.base}/team.ics`), { ok: true, status: 200, text: TEAM_ICS })
    assert.deepEqual(await nativeFetch(`${server.base}/gone.ics`), { ok: false, status: 404, text: 'not here' })
  })

  test('file: and data: addresses are refused by the native fetch, and the mini-timer may not fetch', async () => {
    for (const url of ['file:///etc/hostname', 'data:text/calendar,BEGIN:VCALENDAR']) {
      assert.deepEqual(await nativeFetch(url),
        { error: `Not allowed to fetch ${url}: only http and https addresses are fetched` })
    }
    assert.deepEqual(await nativeFetch(`${server.base}/team.ics`, 'mini-timer'), {
      error: 'plugin:http|fetch not allowed on window "mini-timer": the command is not in its permission grants',
    })
  })

  test("the page's own fetch of that server still fails (web security stays on)", async () => {
    await app.use('main')
    const result = await app.asyncScript(`const done = arguments[arguments.length - 1]
      fetch(arguments[0]).then((r) => done('read ' + r.status)).catch((e) => done(e.name))`, `${server.base}/team.ics`)
    assert.equal(result, 'TypeError')
  })
})
