// The Dashboard and a project's screen in the real program over a real
// database: goal progress, budget alerts, the week against last week, replay
// while a run is paused, the empty state and what one old entry brings; a
// project's figures, its fixed price, its entries beyond the latest hundred,
// a spent budget, its tracked apps and the way to its form.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp, until } from './harness.mjs'
import { finders } from './finders.mjs'
import { insertEntries } from './entriesPage.mjs'
import { clickButton, fromStores, snapshotSeed, storeAction, toastSeen } from './timerPage.mjs'

const now = new Date()
const todayAt = (hour) => new Date(now.getFullYear(), now.getMonth(), now.getDate(), hour)
const daysAgo = (days, hour = 9) => new Date(now.getFullYear(), now.getMonth(), now.getDate() - days, hour)
const project = (name, color, extra = {}) => [
  'create_project',
  { project: { name, hourly_rate: 50, color, archived: false, ...extra } },
]
const setting = (key, value) => ['update_settings', { key, value }]

const texts = (app, css) =>
  app.script('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.trim().replace(/\\s+/g, " "))', css)
const labels = (app, css) => app.script('return [...document.querySelectorAll(arguments[0])].map((e) => e.getAttribute("aria-label"))', css)
const pageText = (app) => app.script('return document.getElementById("main-content").textContent.replace(/\\s+/g, " ")')

// The Monday of this week, a day that is not today when it can be (so that
// "today" and "this week" can differ), and last week's Wednesday.
const back = (now.getDay() + 6) % 7
const weekDay = (hour) => daysAgo(back, hour)
const lastWeek = daysAgo(back + 5, 10)

describe('the Dashboard with a working history', () => {
  let app, go, el
  before(async () => {
    app = await startApp({
      seed: [
        setting('daily_goal_hours', '6'),
        project('Alpha', '#EF4444', { budget_hours: 100 }),
        project('Beta', '#F59E0B', { budget_hours: 100 }),
        project('Gamma', '#10B981', { budget_hours: 100 }),
        project('Fixed', '#8B5CF6', { budget_hours: 10, budget_amount: 5000 }),
        project('Old', '#3B82F6'),
        project('Filler', '#6B7280'),
      ],
      sql: [
        insertEntries([
          { project: 1, start: daysAgo(400), duration: 92 * 3600 },
          { project: 2, start: daysAgo(400), duration: 80 * 3600 },
          { project: 3, start: daysAgo(400), duration: 70 * 3600 },
          { project: 4, start: daysAgo(400), duration: 12 * 3600 },
          { project: 5, start: daysAgo(500), duration: 9000, description: 'Long ago' },
          // A hundred short entries that push the old ones out of the latest hundred.
          ...Array.from({ length: 100 }, (_, i) => ({ project: 6, start: daysAgo(40 + i), duration: 60 })),
          { project: 6, start: todayAt(0), duration: 3 * 3600, description: 'Today' },
        ]),
        "INSERT INTO tracked_apps (project_id, exe_name, exe_path, display_name) VALUES (4, 'inkscape', '/usr/bin/inkscape', 'Inkscape'), (4, 'gimp', '/usr/bin/gimp', NULL)",
      ],
    })
    ;({ go, el } = finders(app, until))
    await go('/')
  })
  after(() => app?.stop())
  // Each test starts on the Dashboard, with nothing left open over it.
  afterEach(async () => {
    if (!app) return
    await finders(app, until).clearUp()
    await go('/')
  })

  test('3 hours today against a daily goal of 6 show 50 %, and no week comparison without last week', async () => {
    await el('[role="progressbar"][aria-label^="Daily goal progress"]')
    assert.ok((await labels(app, '[role="progressbar"]')).includes('Daily goal progress: 50%'))
    assert.deepEqual(await texts(app, '[data-testid="stat-today"] > div:nth-child(2)'), ['3h 0m'])
    assert.equal((await texts(app, '[data-testid="week-comparison"]')).length, 0)
    assert.match(await pageText(app), /Dashboard loaded/)
  })

  test('budget alerts list the projects above 75 %, over budget above 90 %', async () => {
    const rows = await app.script(`return [...document.querySelectorAll('[data-testid="budget-alert"]')].map((li) =>
      [...li.querySelectorAll('span')].map((s) => s.textContent.trim()).filter(Boolean).join(' '))`)
    assert.deepEqual(rows, ['Fixed 120% Over budget', 'Alpha 92% Over budget', 'Beta 80% Approaching budget limit'])
    await until('the weekly chart drawn', () => app.script('return document.querySelector(\'[aria-label="Weekly hours bar chart"] canvas\')?.height > 0'))
    await app.screenshot('dashboard-top.png')
    await app.script(`for (let e = document.querySelector('[data-testid="budget-alerts"]'); e; e = e.parentElement)
      if (/auto|scroll/.test(getComputedStyle(e).overflowY)) e.scrollTop = e.scrollHeight`)
    await app.screenshot('dashboard.png')
  })

  test('a project that does not exist shows "Project not found" and asks nothing', async () => {
    // A project's visit first, so that every store the screen asks through exists and can be watched.
    await go('/projects/1')
    for (const route of ['/projects/abc', '/projects/0']) {
      const watched = await app.script(`const pinia = document.getElementById("app").__vue_app__.config.globalProperties.$pinia
        window.__calls = []
        window.__unwatch = ['projects', 'clients', 'entries', 'reports', 'trackedApps'].filter((id) => pinia._s.has(id))
          .map((id) => pinia._s.get(id).$onAction(({ name }) => window.__calls.push(id + '.' + name)))
        return window.__unwatch.length`)
      assert.equal(watched, 5)
      await go(route)
      await el('[data-testid="project-not-found"]')
      assert.match(await pageText(app), /Project not found/)
      assert.deepEqual(await app.script('window.__unwatch.forEach((u) => u()); return window.__calls'), [])
    }
  })

  test('a fixed-price project shows its price, a spent budget and its tracked apps', async () => {
    await go('/projects/4')
    const figures = await texts(app, '[data-testid^="figure-"] > div:nth-child(2)')
    assert.deepEqual(figures, ['No client', '$5,000.00 fixed', '12.0h', '$5,000.00'])
    assert.deepEqual(await texts(app, '[data-testid="budget-remaining"]'), ['0.0h remaining - complete'])
    assert.deepEqual((await texts(app, '[data-testid="tracked-app-chip"]')).sort(), ['Inkscape', 'gimp'])
    assert.deepEqual(await texts(app, '[data-testid="entry-count"]'), ['1 entries'])
    await app.screenshot('project-detail.png')
  })

  test('a project worked on long ago keeps its whole total and lists its own entries', async () => {
    await go('/projects/5')
    const figures = await texts(app, '[data-testid^="figure-"] > div:nth-child(2)')
    assert.deepEqual(figures, ['No client', '$50.00/hr', '2.5h', '$125.00'])
    assert.deepEqual(await texts(app, '[data-testid="entry-count"]'), ['1 entries'])
    assert.doesNotMatch(await pageText(app), /No time entries for this project yet\./)
  })

  test('" Edit Project " opens the project\'s form on the Projects screen', async () => {
    await go('/projects/4')
    await clickButton(app, 'Edit Project')
    await until('the project form', async () => (await texts(app, '[role="dialog"] h2')).includes('Edit Project'))
    assert.equal(await app.script('return location.hash.split("?")[0]'), '#/projects')
    assert.equal(await app.script('return document.querySelector(\'[role="dialog"] input\').value'), 'Fixed')
  })
})

describe('the Dashboard comparing weeks, with a paused run', () => {
  let app, go, el
  before(async () => {
    app = await startApp({
      seed: [project('Alpha', '#EF4444'), snapshotSeed({ state: 'PAUSED_MANUAL', startedMsAgo: 600000, pausedMsAgo: 60000 })],
      sql: [
        insertEntries([
          { project: 1, start: weekDay(8), duration: 6 * 3600 },
          { project: 1, start: todayAt(0), duration: 4 * 3600 },
          { project: 1, start: lastWeek, duration: 12 * 3600 },
        ]),
      ],
    })
    ;({ go, el } = finders(app, until))
    await go('/')
  })
  after(() => app?.stop())
  // Each test starts on the Dashboard, with nothing left open over it.
  afterEach(async () => {
    if (!app) return
    await finders(app, until).clearUp()
    await go('/')
  })

  test('10 hours this week against 12 last week read "2h 0m less" with a down arrow', async () => {
    // What is shown of it (its lead-in is for screen readers), once the screen has come in.
    const comparison = await el('[data-testid="week-comparison"]')
    const shown = async () => (await comparison.getText()).replace(/\s+/g, ' ').trim()
    await until('the week comparison shown', async () => (await shown()) !== '')
    assert.equal(await shown(), '2h 0m less')
    assert.equal(await app.script('return !!document.querySelector(\'[data-testid="week-comparison"] [data-arrow="down"]\')'), true)
    assert.deepEqual(await texts(app, '[data-testid="stat-week"] > div:nth-child(2)'), ['10h 0m'])
  })

  test('replay while the run is paused says to stop it first and starts nothing', async () => {
    assert.equal(await fromStores(app, "store('timer').timerState"), 'PAUSED_MANUAL')
    await app.script('document.querySelector(\'[aria-label="Start timer with this entry"]\').click()')
    await toastSeen(app, 'Timer is already running. Stop it first.')
    assert.equal(await fromStores(app, "store('timer').timerState"), 'PAUSED_MANUAL')
    assert.equal(await app.script('return location.hash'), '#/')
  })
})

describe('the Dashboard of an empty database', () => {
  let app, go, el
  before(async () => {
    app = await startApp({ seed: [project('Alpha', '#EF4444')] })
    ;({ go, el } = finders(app, until))
    await go('/')
  })
  after(() => app?.stop())

  test('shows "Start tracking your time", and one entry from last year brings the sections', async () => {
    await el('[data-testid="dashboard-empty"]')
    assert.match(await pageText(app), /Start tracking your time/)
    assert.equal((await texts(app, '[data-testid="stat-week"]')).length, 0)
    const start = new Date(now.getFullYear() - 1, 5, 1, 10)
    await storeAction(app, 'entries', 'createEntry', {
      project_id: 1,
      start_time: start.toISOString(),
      end_time: new Date(start.getTime() + 3600000).toISOString(),
      duration: 3600,
      billable: 1,
    })
    await go('/timer')
    await go('/')
    await el('[data-testid="stat-week"]')
    assert.equal((await texts(app, '[data-testid="dashboard-empty"]')).length, 0)
    assert.deepEqual(await texts(app, '[data-testid="recent-entry"] span.flex-1'), ['Alpha'])
  })
})

describe('a project\'s recent entries in Auckland', () => {
  let app
  after(() => app?.stop())

  test('show the local date of each start, as the Entries table does', async () => {
    // Today 00:30 in Auckland is still yesterday in UTC; a zone-less start
    // is on the date it is written with.
    const zone = 'Pacific/Auckland'
    const previous = process.env.TZ
    process.env.TZ = zone
    const here = new Date()
    const early = new Date(here.getFullYear(), here.getMonth(), here.getDate(), 0, 30)
    const today = early.toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' })
    const written = `${early.getFullYear()}-${String(early.getMonth() + 1).padStart(2, '0')}-${String(early.getDate()).padStart(2, '0')}T23:45:00`
    if (previous === undefined) delete process.env.TZ
    else process.env.TZ = previous
    assert.notEqual(early.toISOString().slice(0, 10), written.slice(0, 10))

    app = await startApp({
      env: { TZ: zone },
      seed: [project('Alpha', '#EF4444')],
      sql: [
        insertEntries([{ project: 1, start: early, duration: 600, description: 'early' }]),
        `INSERT INTO time_entries (project_id, description, start_time, duration) VALUES (1, 'written', '${written}', 600)`,
      ],
    })
    const { go, el } = finders(app, until)
    await go('/projects/1')
    await el('[data-testid="recent-entry-date"]')
    assert.deepEqual(await texts(app, '[data-testid="recent-entry-date"]'), [today, today])
    await go('/entries')
    await until('both entries listed', async () => (await texts(app, 'tr[data-entry-id] td:nth-child(2)')).length === 2)
    assert.deepEqual(await texts(app, 'tr[data-entry-id] td:nth-child(2)'), [today, today])
  })
})
