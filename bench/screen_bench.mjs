// Measures the screens of the real program: the time from opening a route to
// the first paint of its content, with databases of several sizes, beside the
// Clients screen measured the same way in the same run (the anchor).
//
//   bench/screen_bench.sh ROUTE [runs]     (runs this under dbus-run-session and xvfb-run)
//   bench/screen_bench.sh all [runs]       every screen below, then one table of them all
//   node bench/screen_bench.mjs ROUTE [runs]
//
// For each size of the screen's table below, one program is started on a fresh
// database filled by SQL; then, `runs` times, the page opens /clients (the
// anchor, leaving ROUTE) and then ROUTE again (leaving /clients), and the page
// itself times each from setting the route to the animation frame after the
// screen's readiness check first holds (the frame that paints it), and to the
// moment the screen before it is taken out of the document (its leave: the
// route's 150 ms fade and whatever the leaving screen costs). The first visit
// of ROUTE (which also loads the screen's code) is reported apart from the
// median of the later ones. A screen may add its own figures (`extra`). The
// machine's load average is printed beside each screen. HOURWICK_BINARY
// measures another build of the program.
//
// A screen is added as an entry of SCREENS: its sizes, the seed SQL for a size,
// the readiness check ({ selector, count, idle, every }: at least `count`
// elements match `selector` and, when given, an element matches `idle`; with
// `every`, the time until one element per record matches is printed too) and
// optional extras.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { join } from 'node:path'
import { pathToFileURL } from 'node:url'

import { startApp } from '../tests/e2e/harness.mjs'
import { median } from './pageTiming.mjs'

const asked = process.argv[2]
const runs = Number(process.argv[3] ?? 7)
const ms = (x) => `${x.toFixed(1)} ms`

// Local noon of today, in seconds since the epoch: generated entries go back
// from there, ten minutes apart, so that the newest ones lie on today.
const todayNoon = () => {
  const d = new Date()
  return Math.floor(new Date(d.getFullYear(), d.getMonth(), d.getDate(), 12).getTime() / 1000)
}

// 50 projects with two tasks each, five tags, and `count` entries spread over
// the projects: every other entry has a task, every fifth a tag.
function entriesSeed(count) {
  const noon = todayNoon()
  return [
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
     INSERT INTO projects (name, color) SELECT 'Project ' || i, '#3B82F6' FROM n`,
    `INSERT INTO tasks (project_id, name) SELECT id, 'Design ' || id FROM projects UNION ALL SELECT id, 'Build ' || id FROM projects`,
    `INSERT INTO tags (name, color) VALUES ('urgent', '#EF4444'), ('review', '#10B981'), ('call', '#3B82F6'),
       ('travel', '#F59E0B'), ('admin', '#8B5CF6')`,
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${count - 1})
     INSERT INTO time_entries (project_id, task_id, description, start_time, end_time, duration, billable)
     SELECT i % 50 + 1,
            CASE WHEN i % 2 = 0 THEN (SELECT id FROM tasks WHERE project_id = i % 50 + 1 ORDER BY id LIMIT 1) END,
            'Work item **' || i || '** for the client',
            strftime('%Y-%m-%dT%H:%M:%S.000Z', ${noon} - i * 600, 'unixepoch'),
            strftime('%Y-%m-%dT%H:%M:%S.000Z', ${noon} - i * 600 + 1500, 'unixepoch'),
            1500, i % 3 <> 0
     FROM n`,
    `INSERT INTO entry_tags (entry_id, tag_id) SELECT id, id / 5 % 5 + 1 FROM time_entries WHERE id % 5 = 0`,
  ]
}

// Times an action in the page: from running `start` to the moment the check
// first holds (polled every few milliseconds) and to the end of the animation
// frame after it (the frame that paints it). Opening a route (`start.hash`),
// the check holds only once the screen shown before has been taken out of the
// document, and `left` is when that happened. Answers { ready, painted, left }
// in ms.
export async function timeInPage(app, start, ready) {
  const answer = await app.asyncScript(
    `const [start, ready] = arguments
     const done = arguments[arguments.length - 1]
     const main = document.getElementById('main-content')
     const old = start.hash ? main.querySelector(':scope > *') : null
     let left = null
     if (old) {
       // The route's transition takes the leaving screen out through its parent.
       main.removeChild = function (child) {
         if (child === old && left === null) {
           left = performance.now() - t0
           delete main.removeChild
         }
         return Node.prototype.removeChild.call(this, child)
       }
     }
     const probe = window.__screenProbe
     if (probe) probe.begin()
     const holds = () => (!old || left !== null) && document.querySelectorAll(ready.selector).length >= ready.count &&
       (!ready.idle || document.querySelector(ready.idle) !== null)
     const t0 = performance.now()
     if (start.hash) location.hash = start.hash
     if (start.click) [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === start.click).click()
     const limit = t0 + 100000
     // With ready.every, once painted, the time until every one is there too
     // (the frame after), as { all }.
     const whole = (answer) => {
       if (!ready.every) return done(answer)
       const again = () => {
         if (document.querySelectorAll(ready.selector).length >= ready.every)
           requestAnimationFrame(() => setTimeout(() => done({ ...answer, all: performance.now() - t0 })))
         else if (performance.now() > limit) done(null)
         else setTimeout(again, 2)
       }
       again()
     }
     const check = () => {
       if (holds()) {
         const readyAt = performance.now() - t0
         requestAnimationFrame(() =>
           setTimeout(() => whole({ ready: readyAt, painted: performance.now() - t0, left, probe: probe?.end(t0) })),
         )
       } else if (performance.now() > limit) done(null)
       else setTimeout(check, 2)
     }
     check()`,
    start,
    ready,
  )
  if (answer == null) {
    const seen = await app.script('return [location.hash, document.querySelectorAll(arguments[0].selector).length, document.querySelector("main")?.innerText.slice(0, 300)]', ready)
    throw new Error(`the screen was not ready within 100 s (${JSON.stringify(ready)}; seen ${JSON.stringify(seen)})`)
  }
  return answer
}

// SCREEN_BENCH_PROBE=1 prints, for the last visit of each screen, what the page
// did from the navigation on: each store action run (store and action, when
// it started and when it ended), each stretch of more than 20 ms in which the
// page's thread ran without a break (script, style, layout, paint), when the
// screen was put into the document, the calls that brought style or layout up
// to date out of turn and took more than 8 ms, and the frames whose drawing (from their
// animation frame callbacks to the next task) took more than 8 ms.
export const PROBE = `
  if (!window.__screenProbe) {
    const pinia = document.getElementById('app').__vue_app__.config.globalProperties.$pinia
    let calls = null
    let stalls = null
    const watch = (store) =>
      store.$onAction(({ name, after, onError }) => {
        if (!calls) return
        const call = { name: store.$id + '.' + name, started: performance.now() }
        calls.push(call)
        const ended = () => (call.ended = performance.now())
        after(ended)
        onError(ended)
      })
    for (const store of pinia._s.values()) watch(store)
    pinia.use(({ store }) => watch(store))
    // When the new screen is put into the document, and each frame: when it
    // began (its animation frame callbacks) and when its drawing was over.
    let inserted = null
    let frames = null
    // Work forced out of turn: a focus, a computed style, an element's box or
    // size (each brings the page's style, or style and layout, up to date).
    let forced = null
    const timed = (owner, name) => {
      const original = owner[name]
      owner[name] = function (...args) {
        const t = performance.now()
        const answer = original.apply(this, args)
        if (forced) forced.push([name, t, performance.now()])
        return answer
      }
    }
    timed(HTMLElement.prototype, 'focus')
    timed(window, 'getComputedStyle')
    timed(Element.prototype, 'getBoundingClientRect')
    timed(Element.prototype, 'getClientRects')
    new MutationObserver((records) => {
      if (inserted && records.some((r) => r.addedNodes.length)) inserted.push(performance.now())
    }).observe(document.getElementById('main-content'), { childList: true })
    const frame = (at) => {
      if (frames) {
        const f = [performance.now()]
        frames.push(f)
        setTimeout(() => f.push(performance.now()))
      }
      requestAnimationFrame(frame)
    }
    requestAnimationFrame(frame)
    let last = performance.now()
    const tick = () => {
      const now = performance.now()
      if (now - last > 20) stalls?.push([last, now])
      last = now
      setTimeout(tick, 0)
    }
    tick()
    window.__screenProbe = {
      begin() { calls = []; stalls = []; inserted = []; frames = []; forced = [] },
      end(t0) {
        const r = (x) => Math.round(x - t0)
        const answer = {
          calls: calls.map((c) => [c.name, r(c.started), c.ended == null ? null : r(c.ended)]),
          stalls: stalls.map(([a, b]) => [r(a), r(b)]),
          inserted: inserted.map(r),
          forced: forced.filter(([, a, b]) => b - a > 8).map(([what, a, b]) => [what, r(a), r(b)]),
          frames: frames.filter(([a, b]) => b - a > 8).map(([a, b]) => [r(a), r(b)]),
        }
        calls = null
        stalls = null
        inserted = null
        frames = null
        forced = null
        return answer
      },
    }
  }`

const printProbe = (probe) => {
  if (!probe) return
  // Runs of one action are shown once, with their count.
  const runs = []
  for (const [name, a, b] of probe.calls) {
    const last = runs.at(-1)
    if (last && last.name === name) Object.assign(last, { count: last.count + 1, b: b ?? last.b })
    else runs.push({ name, a, b, count: 1 })
  }
  console.log(`  actions: ${runs.map(({ name, a, b, count }) => `${name}${count > 1 ? ` x${count}` : ''} ${a}-${b}`).join(', ')}`)
  console.log(`  busy stretches: ${probe.stalls.map(([a, b]) => `${a}-${b}`).join(', ')}`)
  console.log(`  forced (more than 8 ms): ${probe.forced.map(([what, a, b]) => `${what} ${a}-${b}`).join(', ')}`)
  console.log(`  screen put in: ${probe.inserted.join(', ')}; frames drawn for more than 8 ms: ${probe.frames.map(([a, b]) => `${a}-${b}`).join(', ')}`)
}

// "median M ms (min A, max B)" of a list of times.
const summary = (xs) => `median ${ms(median(xs))} (min ${ms(Math.min(...xs))}, max ${ms(Math.max(...xs))})`

const STORE = 'const store = (id) => document.getElementById("app").__vue_app__.config.globalProperties.$pinia._s.get(id);'

// Exporting 1,000 held entries as CSV: the entries store holds them (paged in),
// the save dialog is answered with a path, and the time runs from the click on
// "Export CSV" to the frame after the toast "Entries exported".
async function entriesExport(app, answersFile, folder) {
  // "Load More" until 1,000 are held, one page per call.
  for (;;) {
    const more = await app.asyncScript(
      `${STORE}
       const done = arguments[arguments.length - 1]
       const entries = store('entries')
       if (entries.entries.length >= 1000 || !entries.hasMore) done(false)
       else entries.fetchMore().then(() => done(true))`,
    )
    if (!more) break
  }
  const times = []
  for (let i = 0; i < runs; i++) {
    writeFileSync(answersFile, `${JSON.stringify(join(folder, `export-${i}.csv`))}\n`)
    await app.script(`${STORE} const t = store('toast'); t.toasts.forEach((x) => t.removeToast(x.id))`)
    await new Promise((r) => setTimeout(r, 400))
    times.push((await timeInPage(app, { click: 'Export CSV' }, { selector: '[data-toast-id]', count: 1 })).ready)
  }
  const held = await app.script(`${STORE} return store('entries').entries.length`)
  return [`CSV export of ${held} held entries (click to the toast "Entries exported"): ${summary(times)} over ${runs} runs`]
}

// Generate on each tab of the Reports screen for the year up to today: the
// time from running Generate (what the button runs) to the frame after the
// report and the tab's data arrived.
async function reportsTabs(app) {
  const lines = []
  for (const tab of ['hours', 'profitability', 'expenses', 'patterns']) {
    const times = []
    for (let i = 0; i < runs; i++) {
      times.push(
        await app.asyncScript(
          `${STORE}
           const done = arguments[arguments.length - 1]
           const reports = store('reports')
           const end = new Date()
           const pad = (n) => String(n).padStart(2, '0')
           const day = (d) => d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate())
           reports.startDate = day(new Date(end.getFullYear() - 1, end.getMonth(), end.getDate() + 1))
           reports.endDate = day(end)
           reports.selectTab(arguments[0]).then(() => {
             const t0 = performance.now()
             reports.generate().then(() => requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0))))
           })`,
          tab,
        ),
      )
    }
    lines.push(`Generate on the ${tab} tab for one year: ${summary(times)} over ${runs} runs`)
  }
  return lines
}

// 50 projects with two tasks each and `count` entries spread evenly over the
// three years before today's noon (the newest on today, so the week shown at
// start holds entries): every other entry has a task.
function timesheetSeed(count) {
  const noon = todayNoon()
  const step = Math.floor((3 * 365 * 86400) / count)
  return [
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
     INSERT INTO projects (name, color) SELECT 'Project ' || i, '#3B82F6' FROM n`,
    `INSERT INTO tasks (project_id, name) SELECT id, 'Design ' || id FROM projects UNION ALL SELECT id, 'Build ' || id FROM projects`,
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${count - 1})
     INSERT INTO time_entries (project_id, task_id, description, start_time, end_time, duration, billable)
     SELECT i % 50 + 1,
            CASE WHEN i % 2 = 0 THEN (SELECT id FROM tasks WHERE project_id = i % 50 + 1 ORDER BY id LIMIT 1) END,
            'Work item ' || i,
            strftime('%Y-%m-%dT%H:%M:%S.000Z', ${noon} - i * ${step}, 'unixepoch'),
            strftime('%Y-%m-%dT%H:%M:%S.000Z', ${noon} - i * ${step} + 1500, 'unixepoch'),
            1500, 1
     FROM n`,
  ]
}

// 20 clients with two projects each, `count` invoices spread over the clients
// and the last year, and 100,000 billable entries over the year before today's
// noon on the 40 projects.
function invoicesSeed(count) {
  const noon = todayNoon()
  const step = Math.floor((365 * 86400) / 100000)
  return [
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
     INSERT INTO clients (name) SELECT 'Client ' || i FROM n`,
    `INSERT INTO projects (name, client_id, hourly_rate, color)
     SELECT 'Project ' || id || 'a', id, 80, '#3B82F6' FROM clients UNION ALL SELECT 'Project ' || id || 'b', id, 60, '#10B981' FROM clients`,
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${count - 1})
     INSERT INTO invoices (client_id, invoice_number, date, due_date, subtotal, tax_rate, tax_amount, discount, total, status)
     SELECT i % 20 + 1, 'INV-' || printf('%05d', i + 1), date(${noon} - i * 6000, 'unixepoch'), date(${noon} - i * 6000 + 30 * 86400, 'unixepoch'),
            100 + i % 900, 10, (100 + i % 900) / 10.0, 0, (100 + i % 900) * 1.1,
            CASE i % 4 WHEN 0 THEN 'draft' WHEN 1 THEN 'sent' WHEN 2 THEN 'paid' ELSE 'partial' END
     FROM n`,
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
     INSERT INTO time_entries (project_id, description, start_time, end_time, duration, billable)
     SELECT i % 40 + 1, 'Work item ' || i,
            strftime('%Y-%m-%dT%H:%M:%S.000Z', ${noon} - i * ${step}, 'unixepoch'),
            strftime('%Y-%m-%dT%H:%M:%S.000Z', ${noon} - i * ${step} + 300, 'unixepoch'),
            300, i % 5 <> 0
     FROM n`,
  ]
}

// What the Create view's hours import reads for one project over the year up
// to today (100,000 entries stored, 2,500 of them the project's): the count
// and seconds of its billable entries through the entries store, to the frame
// after.
async function invoicesHoursImport(app) {
  const times = []
  for (let i = 0; i < runs; i++) {
    const answer = await app.asyncScript(
      `${STORE}
       const done = arguments[arguments.length - 1]
       const end = new Date()
       const pad = (n) => String(n).padStart(2, '0')
       const day = (d) => d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate())
       const t0 = performance.now()
       store('entries').billableTime(2, day(new Date(end.getFullYear() - 1, end.getMonth(), end.getDate() + 1)), day(end)).then(({ count, seconds }) => {
         requestAnimationFrame(() => setTimeout(() => done({ ms: performance.now() - t0, counted: count, hours: seconds / 3600 })))
       })`,
    )
    times.push(answer.ms)
    if (i === 0) console.log(`  (counted ${answer.counted} entries, ${answer.hours.toFixed(1)} h)`)
  }
  return [`Hours import of one project over a year of 100,000 stored entries: ${summary(times)} over ${runs} runs`]
}

// The Calendar: its month (the entries of about five weeks drawn as day
// totals and chips) and steps back week by week, each to the frame that
// draws the week's blocks: one step right after the other, and then each
// from a screen at rest (the week before wholly drawn, and 800 ms more).
async function calendarMonthAndSteps(app) {
  const step = () =>
    app.asyncScript(
      `${STORE}
         const done = arguments[arguments.length - 1]
         const title = () => document.querySelector('[data-testid="calendar-title"]').textContent
         const before = title()
         const t0 = performance.now()
         document.querySelector('button[aria-label="Previous week"]').click()
         const check = () => {
           if (title() !== before && !store('entries').loading && document.querySelector('[data-testid="calendar-entry"]'))
             requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0)))
           else setTimeout(check, 2)
         }
         check()`,
    )
  const restTimes = []
  for (let i = 0; i < runs; i++) {
    await app.asyncScript(
      `const done = arguments[arguments.length - 1]
       const rest = () => (document.querySelector('[data-testid="calendar-grid"][aria-busy="true"]') ? setTimeout(rest, 10) : setTimeout(done, 800))
       rest()`,
    )
    restTimes.push(await step())
  }
  const stepTimes = []
  for (let i = 0; i < runs; i++) stepTimes.push(await step())
  const monthTimes = []
  let held = 0
  for (let i = 0; i < runs; i++) {
    await app.script(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Week').click()`)
    await app.script(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Today').click()`)
    await new Promise((r) => setTimeout(r, 800))
    monthTimes.push((await timeInPage(app, { click: 'Month' }, { selector: '[data-testid="calendar-more"]', count: 8 })).painted)
    held = await app.script(`${STORE} return store('entries').entries.length`)
  }
  return [
    `Month view with ${held} entries: ${summary(monthTimes)} over ${runs} runs`,
    `Previous week: ${summary(stepTimes)} over ${runs} steps`,
    `Previous week from rest: ${summary(restTimes)} over ${runs} steps`,
  ]
}

// 30 projects with hour budgets and `count` entries over them, ten minutes
// apart back from today's noon (so that today and this week hold entries).
function budgetsSeed(count) {
  const noon = todayNoon()
  return [
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)
     INSERT INTO projects (name, color, hourly_rate, budget_hours) SELECT 'Project ' || i, '#3B82F6', 60, 400 + i * 20 FROM n`,
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${count - 1})
     INSERT INTO time_entries (project_id, description, start_time, end_time, duration, billable)
     SELECT i % 30 + 1, 'Work item ' || i,
            strftime('%Y-%m-%dT%H:%M:%S.000Z', ${noon} - i * 600, 'unixepoch'),
            strftime('%Y-%m-%dT%H:%M:%S.000Z', ${noon} - i * 600 + 1500, 'unixepoch'),
            1500, 1
     FROM n`,
  ]
}

export const SCREENS = {
  // This week's blocks over entries ten minutes apart up to today's noon.
  '/calendar': {
    sizes: [100000],
    seed: entriesSeed,
    ready: { selector: '[data-testid="calendar-entry"]', count: 1, idle: 'section[aria-busy="false"]' },
    extra: calendarMonthAndSteps,
  },
  // Every figure of the start screen over 30 budgets: the five latest entries
  // shown, the weekly chart drawn and the loading over.
  '/': {
    sizes: [100000],
    seed: budgetsSeed,
    ready: { selector: '[data-testid="recent-entry"]', count: 5, idle: '[aria-label="Weekly hours bar chart"] canvas' },
  },
  // One budgeted project: its latest entries and its budget progress.
  '/projects/1': {
    sizes: [100000],
    seed: budgetsSeed,
    ready: { selector: '[data-testid="entry-count"]', count: 1, idle: '[data-testid="budget-progress"]' },
  },
  // Every project card with its budget figures.
  '/projects': {
    sizes: [100000],
    seed: budgetsSeed,
    ready: { selector: 'article[role="link"]', count: 30 },
  },
  // The General tab, once the settings are in.
  '/settings': {
    sizes: [100000],
    seed: budgetsSeed,
    ready: { selector: '#settings-panel', count: 1 },
  },
  '/timesheet': {
    sizes: [10000, 100000],
    seed: timesheetSeed,
    // The filled grid: at least one row of seven day cells.
    ready: { selector: 'tbody [role="gridcell"]', count: 7 },
  },
  '/entries': {
    sizes: [10000, 100000],
    seed: entriesSeed,
    ready: { selector: 'tbody tr[data-entry-id]', count: 50, idle: 'table[aria-busy="false"]' },
    extra: entriesExport,
  },
  // The 100 latest entries and the recent descriptions over all of them: the
  // Recent column's five rows.
  '/timer': {
    sizes: [10000, 100000],
    seed: entriesSeed,
    ready: { selector: '[data-testid="timer-recent"] li', count: 5 },
  },
  // This month's report (entries ten minutes apart up to today): the Hours
  // tab's breakdown of the 50 projects, with its chart.
  '/reports': {
    sizes: [10000, 100000],
    seed: entriesSeed,
    ready: { selector: '[aria-label="Hours breakdown"] li', count: 50, idle: '[role="img"][aria-label^="Hours by project chart"] canvas' },
    extra: reportsTabs,
  },
  // The invoices the window shows (the list does not page; it draws the rows
  // its window shows and more as it is scrolled), after the design catalogue
  // and the recurring generation.
  '/invoices': {
    sizes: [1000, 5000],
    seed: invoicesSeed,
    ready: { selector: 'tr[data-invoice-id]', count: 25, idle: 'table[aria-label="Invoices"][aria-busy="false"]' },
    extra: invoicesHoursImport,
  },
}

// The anchor: the Clients screen, its cards or its empty state.
const ANCHOR = { route: '/clients', ready: { selector: '#main-content .card-in, #main-content .empty-state', count: 1 } }

const loadNow = () => loadavg()[0].toFixed(2)

// Measures one screen over one database size: prints its figures and answers
// its row of the table.
async function measure(route, screen, size) {
  const folder = mkdtempSync(join(tmpdir(), 'hourwick-screen-bench-'))
  const answersFile = join(folder, 'answers')
  writeFileSync(answersFile, '')
  const loadBefore = loadNow()
  const app = await startApp({ sql: screen.seed(size), env: { HOURWICK_AUTOMATION_DIALOGS: answersFile } })
  const settle = () => new Promise((r) => setTimeout(r, 800))
  try {
    await app.driver.manage().setTimeouts({ script: 120000 })
    if (process.env.SCREEN_BENCH_PROBE) await app.script(PROBE)
    // The anchor shown, after the start screen has left (its own start-up
    // may still hold the page when the program is up).
    await timeInPage(app, { hash: `#${ANCHOR.route}` }, ANCHOR.ready)
    await settle()
    // A screen whose readiness is a part of its rows also times every row (one per record).
    const ready = screen.ready.every ? { ...screen.ready, every: size } : screen.ready
    const first = await timeInPage(app, { hash: `#${route}` }, ready)
    const visits = []
    const anchors = []
    for (let i = 0; i < runs; i++) {
      await settle()
      anchors.push(await timeInPage(app, { hash: `#${ANCHOR.route}` }, ANCHOR.ready))
      await settle()
      visits.push(await timeInPage(app, { hash: `#${route}` }, ready))
    }
    const painted = median(visits.map((t) => t.painted))
    const anchor = median(anchors.map((t) => t.painted))
    const row = {
      route,
      size,
      ready: median(visits.map((t) => t.ready)),
      painted,
      anchor,
      ratio: painted / anchor,
      left: median(anchors.map((t) => t.left)),
      anchorLeft: median(visits.map((t) => t.left)),
      first: first.painted,
      extras: [],
    }
    console.log(`${route} with ${size} records, over ${runs} visits after the first (load ${loadBefore}):`)
    console.log(`  content ready: ${summary(visits.map((t) => t.ready))}; first visit ${ms(first.ready)}`)
    console.log(`  painted:       ${summary(visits.map((t) => t.painted))}; first visit ${ms(first.painted)}`)
    console.log(`  ${ANCHOR.route} painted (the anchor, leaving ${route}): ${summary(anchors.map((t) => t.painted))}`)
    console.log(`  ratio to the anchor: ${row.ratio.toFixed(2)}x`)
    if (ready.every) {
      row.all = median(visits.map((t) => t.all))
      console.log(`  every one of the ${size} drawn: ${summary(visits.map((t) => t.all))} (${(row.all / anchor).toFixed(2)}x)`)
    }
    if (visits[visits.length - 1].probe) {
      console.log(`  ${ANCHOR.route}, leaving ${route}:`)
      printProbe(anchors[anchors.length - 1].probe)
      console.log(`  ${route}:`)
      printProbe(visits[visits.length - 1].probe)
    }
    console.log(`  leaving ${route}: ${summary(anchors.map((t) => t.left))}; leaving ${ANCHOR.route}: ${summary(visits.map((t) => t.left))}`)
    if (screen.extra && size === sizesOf(screen)[0]) {
      for (const line of await screen.extra(app, answersFile, folder)) {
        console.log(line)
        row.extras.push(line)
      }
    }
    row.load = `${loadBefore}-${loadNow()}`
    return row
  } finally {
    await app.stop()
    rmSync(folder, { recursive: true, force: true })
  }
}

// SCREEN_BENCH_SIZES (comma-separated) replaces the screens' sizes, for a quick look.
const sizesOf = (screen) => (process.env.SCREEN_BENCH_SIZES ? process.env.SCREEN_BENCH_SIZES.split(',').map(Number) : screen.sizes)

// Run as a program (not imported for its seeds and timing helpers).
if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const routes = asked === 'all' ? Object.keys(SCREENS) : [asked]
  for (const route of routes) {
    if (!SCREENS[route]) {
      console.error(`No benchmark for the route ${route}; known: all, ${Object.keys(SCREENS).join(', ')}`)
      process.exit(2)
    }
  }

  const rows = []
  for (const route of routes) {
    for (const size of sizesOf(SCREENS[route])) rows.push(await measure(route, SCREENS[route], size))
  }

  // The whole table: each screen's painted median beside the anchor's of the same run.
  console.log('')
  console.log(`| screen | records | ready | painted | ${ANCHOR.route} | ratio | leaving it | leaving ${ANCHOR.route} | first visit | load |`)
  console.log('|---|---|---|---|---|---|---|---|---|---|')
  const f = (x) => x.toFixed(0)
  for (const r of rows) {
    console.log(
      `| ${r.route} | ${r.size} | ${f(r.ready)} | ${f(r.painted)} | ${f(r.anchor)} | ${r.ratio.toFixed(2)}x | ${f(r.left)} | ${f(r.anchorLeft)} | ${f(r.first)} | ${r.load} |`,
    )
  }
  for (const r of rows) if (r.all != null) console.log(`${r.route}: every one of the ${r.size} drawn at ${f(r.all)} ms (${(r.all / r.anchor).toFixed(2)}x)`)
  for (const r of rows) for (const line of r.extras) console.log(`${r.route}: ${line.trim()}`)
}
