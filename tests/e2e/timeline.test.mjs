// The Timer screen's timeline strip in the real program: events written
// through the runner (the program records none on Linux), their segments,
// legend and read-outs, " Clear today ", and in Tokyo the local day that the
// strip shows and clears.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'

import { startApp } from './harness.mjs'
import { finders } from './finders.mjs'
import { projectSeed, storeAction, toastSeen, trackedProgram, until } from './timerPage.mjs'

const recordingOn = ['update_settings', { key: 'timeline_recording', value: 'on' }]
// A local time with two-digit hours and minutes, as the page's locale writes it.
const TIME = '\\d\\d:\\d\\d( [AP]M)?'
const EMPTY = 'No timeline events recorded today. Events appear as the timer runs.'

// The local calendar day of an instant in a time zone, as YYYY-MM-DD.
const dayIn = (timeZone, instant = new Date()) => new Intl.DateTimeFormat('en-CA', { timeZone }).format(instant)

// A zone in which it is about noon now, so that the last hour and a half
// falls on today's local day whatever the hour in UTC (Etc/GMT-N is N hours
// east of UTC).
function noonZone(now = new Date()) {
  const east = 12 - now.getUTCHours()
  return east === 0 ? 'Etc/GMT' : `Etc/GMT${east > 0 ? '-' : '+'}${Math.abs(east)}`
}

const event = (exe, startedAt, endedAt, more = {}) => ({
  project_id: 1,
  exe_name: exe.name,
  exe_path: exe.path,
  started_at: startedAt,
  ended_at: endedAt,
  duration: endedAt ? Math.round((Date.parse(endedAt) - Date.parse(startedAt)) / 1000) : 0,
  ...more,
})

// What the strip shows: segments (colour, left, width, read-out), legend,
// start and end times and the empty text.
const strip = (app) =>
  app.script(`
    const root = document.querySelector('[data-testid=timeline-strip]')
    return {
      segments: [...root.querySelectorAll('[role=img]')].map((s) => ({
        colour: s.style.background, left: parseFloat(s.style.left), width: parseFloat(s.style.width), label: s.getAttribute('aria-label'),
      })),
      legend: [...root.querySelectorAll('[data-testid=timeline-legend] li')].map((l) => l.textContent.trim()),
      start: root.querySelector('[data-testid=timeline-start]')?.textContent.trim() ?? null,
      end: root.querySelector('[data-testid=timeline-end]')?.textContent.trim() ?? null,
      empty: root.querySelector('p')?.textContent.trim() ?? null,
    }`)

// Opens the Timer screen on project 1 and opens the strip, which loads the day.
async function openStrip(app) {
  const { go, el } = finders(app, until)
  await storeAction(app, 'timer', 'setProject', 1)
  await go('/timer')
  const toggle = await el('[data-testid=timeline-strip] button[aria-expanded]')
  if ((await toggle.getAttribute('aria-expanded')) === 'true') await toggle.click()
  await toggle.click()
  await until('the strip loaded', async () => {
    const s = await strip(app)
    return s.segments.length > 0 || s.empty !== null
  })
}

async function clearToday(app) {
  const { el } = finders(app, until)
  await (await el('[data-testid=timeline-strip] button', 'Clear today')).click()
  await toastSeen(app, 'Timeline cleared')
}

describe('the timeline strip', () => {
  let app
  const editor = trackedProgram('hweditor')
  const shell = trackedProgram('hwshell')
  // The strip shows today's events and the test's start an hour and a half
  // back: the program and the runner work in a zone where that is still today.
  const zone = noonZone()
  const previousTz = process.env.TZ
  before(async () => {
    process.env.TZ = zone
    app = await startApp({ env: { TZ: zone }, seed: [projectSeed('Alpha'), recordingOn] })
  })
  after(async () => {
    if (previousTz === undefined) delete process.env.TZ
    else process.env.TZ = previousTz
    await app?.stop()
    await editor.remove()
    await shell.remove()
  })

  test('shows the segments, read-outs and legend as recorded, and " Clear today " empties it', async () => {
    // Three closed events over the last hour and a half, and one still open.
    const now = Date.now()
    const ago = (min) => new Date(now - min * 60_000).toISOString()
    const events = [
      event(editor, ago(90), ago(60), { window_title: 'notes.txt' }),
      event(shell, ago(60), ago(45)),
      event(editor, ago(45), ago(30), { window_title: 'todo.txt' }),
      event(shell, ago(30), null),
    ]
    for (const e of events) app.runInvoke('create_timeline_event', { event: e })
    await openStrip(app)
    await finders(app, until).settled()
    await app.screenshot('timeline-strip.png')
    const s = await strip(app)
    assert.equal(s.segments.length, 4)
    assert.deepEqual(s.legend, ['hweditor', 'hwshell'])
    // One colour per application.
    assert.equal(s.segments[0].colour, s.segments[2].colour)
    assert.notEqual(s.segments[0].colour, s.segments[1].colour)
    // Laid out over the span from the first start to now.
    const near = (a, b) => Math.abs(a - b) < 1
    assert.ok(near(s.segments[0].left, 0) && near(s.segments[0].width, 100 / 3), JSON.stringify(s.segments[0]))
    assert.ok(near(s.segments[3].left, 200 / 3) && near(s.segments[3].width, 100 / 3), JSON.stringify(s.segments[3]))
    const lines = s.segments.map((seg) => seg.label.split('\n'))
    assert.deepEqual(lines[0][0], 'hweditor')
    assert.deepEqual(lines[0][1], 'notes.txt')
    assert.match(lines[0][2], new RegExp(`^${TIME} - ${TIME}$`))
    assert.equal(lines[0][3], '30m 0s')
    assert.equal(lines[1][1], '')
    assert.match(lines[3][2], new RegExp(`^${TIME} - now$`))
    assert.match(lines[3][3], /^(29|30|31)m \d+s$/)
    assert.equal(s.start, lines[0][2].split(' - ')[0])
    assert.equal(s.end, 'now')

    await clearToday(app)
    assert.equal((await strip(app)).empty, EMPTY)
    assert.deepEqual(app.runInvoke('get_timeline_events', { projectId: 1, date: dayIn(zone) }), [])
  })
})

describe('the timeline strip in Tokyo', () => {
  // The runner files and finds events by the local day of its own zone.
  const inTokyo = (name, args) => {
    const previous = process.env.TZ
    process.env.TZ = 'Asia/Tokyo'
    try {
      return app.runInvoke(name, args)
    } finally {
      if (previous === undefined) delete process.env.TZ
      else process.env.TZ = previous
    }
  }
  let app
  const program = trackedProgram('hwtokyo')
  before(async () => {
    app = await startApp({ env: { TZ: 'Asia/Tokyo' }, seed: [projectSeed('Alpha'), recordingOn] })
  })
  after(async () => {
    await app?.stop()
    await program.remove()
  })

  test('shows and clears the local day: 08:00 today (the previous UTC day) goes, yesterday stays', async () => {
    const today = dayIn('Asia/Tokyo')
    const yesterday = dayIn('Asia/Tokyo', new Date(Date.parse(`${today}T12:00:00+09:00`) - 86_400_000))
    const at = (day, hm) => new Date(`${day}T${hm}:00+09:00`).toISOString()
    app.runInvoke('create_timeline_event', { event: event(program, at(today, '08:00'), at(today, '08:20')) })
    app.runInvoke('create_timeline_event', { event: event(program, at(yesterday, '10:00'), at(yesterday, '10:30')) })
    assert.ok(at(today, '08:00').startsWith(yesterday), 'the event falls on the previous UTC day')

    await openStrip(app)
    const s = await strip(app)
    assert.equal(s.segments.length, 1)
    assert.match(`${s.start} ${s.end}`, /^08:00( AM)? 08:20( AM)?$/)

    await clearToday(app)
    assert.equal((await strip(app)).empty, EMPTY)
    assert.deepEqual(inTokyo('get_timeline_events', { projectId: 1, date: today }), [])
    assert.equal(inTokyo('get_timeline_events', { projectId: 1, date: yesterday }).length, 1)
  })
})
