// Calendar subscriptions from a server that sends no CORS headers: the main
// page fetches them through the native side, while its own fetch stays bound
// by web security. A subscription synced while the Calendar is open shows the
// feed as it now stands, without leaving the screen.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp, until } from './harness.mjs'
import { clearUpMain, finders } from './finders.mjs'
import { startCalendarServer } from './calendarServer.mjs'
import { runPageJob } from './timerPage.mjs'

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

describe('a subscription synced again while the Calendar is open', () => {
  let server
  let app
  let page
  const routes = {
    '/login': '<!DOCTYPE html>\n<html><head><title>Sign in</title></head><body><form>Password</form></body></html>\n',
  }
  before(async () => {
    server = await startCalendarServer(routes)
    const source = (name, url) => ['create_calendar_source', { source: { name, source_type: 'url', url } }]
    app = await startApp({
      seed: [source('Team', `${server.base}/team.ics`), source('Login', `${server.base}/login`)],
      env: { TZ: 'America/Los_Angeles' },
    })
    page = finders(app, until)
  })
  after(async () => {
    await app?.stop()
    await server?.stop()
  })

  // This week's dates as the page counts them: day(n) is n days after Monday, in the basic form.
  const weekDays = () =>
    app.script(`const pad = (n) => String(n).padStart(2, '0')
      const now = new Date()
      return [0, 1, 2, 3, 4, 5, 6].map((n) => {
        const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() - ((now.getDay() + 6) % 7) + n)
        return { basic: d.getFullYear() + pad(d.getMonth() + 1) + pad(d.getDate()), date: d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate()) }
      })`)
  // Each event block's accessible name with the dates of the columns it is drawn in.
  const drawn = () =>
    app.script(`const found = {}
      for (const column of document.querySelectorAll('[data-testid="calendar-column"]')) {
        for (const block of column.querySelectorAll('[data-testid="calendar-event"]')) {
          const name = block.getAttribute('aria-label')
          ;(found[name] ??= []).push(column.dataset.date)
        }
      }
      return found`)
  const feed = (events) => ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Example//Feed//EN', ...events.flat(), 'END:VCALENDAR', ''].join('\r\n')
  const vevent = (...lines) => ['BEGIN:VEVENT', ...lines, 'END:VEVENT']

  test('the Calendar shows each sync of the feed in place: moved, added and removed meetings, days covered, titles as written', async () => {
    const days = await weekDays()
    const d = (n) => days[n].basic
    const date = (n) => days[n].date
    routes['/team.ics'] = feed([
      vevent('UID:planning', 'SUMMARY;LANGUAGE=en-US:Planning', `DTSTART:${d(1)}T100000`, `DTEND:${d(1)}T110000`),
      vevent('UID:retro', 'SUMMARY:Retro', `DTSTART:${d(1)}T150000`, 'DURATION:PT1H'),
      vevent('SUMMARY:Focus', `DTSTART:${d(2)}T090000`, 'DURATION:PT1H'),
      vevent('UID:offsite', 'SUMMARY:Offsite', `DTSTART;VALUE=DATE:${d(2)}`, `DTEND;VALUE=DATE:${d(5)}`),
      vevent('UID:late', 'SUMMARY:Late', '  shift', `DTSTART:${d(3)}T200000`, `DTEND:${d(4)}T020000`),
      vevent('UID:lunch', 'SUMMARY:Lunch\\, team', `DTSTART:${d(4)}T120000`, 'DURATION:PT1H'),
    ])
    await page.go('/calendar')
    // The screen stays the one element throughout: a mark on it would go with a new one.
    await app.script('document.querySelector(\'[data-testid="calendar-title"]\').dataset.stayed = "yes"')
    await runPageJob(app, 'calendar sync')
    await page.el('[data-testid="calendar-event"][aria-label="Lunch, team at 12:00 PM"]')
    assert.deepEqual(await drawn(), {
      'Planning at 10:00 AM': [date(1)],
      'Retro at 3:00 PM': [date(1)],
      'Focus at 9:00 AM': [date(2)],
      'Offsite at 12:00 AM': [date(2), date(3), date(4)],
      'Late shift at 8:00 PM': [date(3), date(4)],
      'Lunch, team at 12:00 PM': [date(4)],
    })
    // A sign-in page is no calendar: that source stays unsynced, with no events.
    const login = (await app.invoke('get_calendar_sources')).value.find((s) => s.name === 'Login')
    assert.equal(login.last_synced, null)

    routes['/team.ics'] = feed([
      vevent('UID:planning', 'SUMMARY;LANGUAGE=en-US:Planning', `DTSTART:${d(1)}T113000`, `DTEND:${d(1)}T123000`),
      vevent('SUMMARY:Focus', `DTSTART:${d(2)}T090000`, 'DURATION:PT1H'),
      vevent('UID:offsite', 'SUMMARY:Offsite', `DTSTART;VALUE=DATE:${d(2)}`, `DTEND;VALUE=DATE:${d(5)}`),
      vevent('UID:late', 'SUMMARY:Late', '  shift', `DTSTART:${d(3)}T200000`, `DTEND:${d(4)}T020000`),
      vevent('UID:lunch', 'SUMMARY:Lunch\\, team', `DTSTART:${d(4)}T120000`, 'DURATION:PT1H'),
      vevent('UID:demo', 'SUMMARY:Demo', `DTSTART:${d(5)}T160000`, 'DURATION:PT30M'),
    ])
    await runPageJob(app, 'calendar sync')
    await page.el('[data-testid="calendar-event"][aria-label="Demo at 4:00 PM"]')
    assert.deepEqual(await drawn(), {
      'Planning at 11:30 AM': [date(1)],
      'Focus at 9:00 AM': [date(2)],
      'Offsite at 12:00 AM': [date(2), date(3), date(4)],
      'Late shift at 8:00 PM': [date(3), date(4)],
      'Lunch, team at 12:00 PM': [date(4)],
      'Demo at 4:00 PM': [date(5)],
    })
    assert.equal(await app.script('return document.querySelector(\'[data-testid="calendar-title"]\').dataset.stayed'), 'yes')
    const stored = await app.invoke('get_calendar_events', { startDate: date(0), endDate: date(6) })
    assert.deepEqual(stored.value.map((e) => e.summary).sort(), ['Demo', 'Focus', 'Late shift', 'Lunch, team', 'Offsite', 'Planning'])
  })
})
