// The Entries screen in the real program over a real database: paging, the
// markdown of descriptions, replaying an entry in the timer, the bulk actions
// and the week locks, duplicating, deleting and the CSV export.
import assert from 'node:assert/strict'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp } from './harness.mjs'
import { clickButton, fromStores, mondayOf, toastSeen, toastsShown, until } from './timerPage.mjs'
import { finders } from './finders.mjs'
import { clickFound } from './entriesPage.mjs'

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')


const pad = (n) => String(n).padStart(2, '0')
const localDay = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
// Today's local midnight plus some minutes, as stored (ISO UTC).
const todayAt = (minutes) => {
  const d = new Date()
  return new Date(d.getFullYear(), d.getMonth(), d.getDate(), 0, minutes).toISOString()
}
const q = (text) => `'${String(text).replaceAll("'", "''")}'`
// One INSERT of entries [project_id, task_id, description, start_time, duration, billable].
const insertEntries = (rows) =>
  `INSERT INTO time_entries (project_id, task_id, description, start_time, end_time, duration, billable) VALUES ${rows
    .map(([p, t, d, s, dur, b]) =>
      [p, t ?? 'NULL', d == null ? 'NULL' : q(d), q(s), q(new Date(Date.parse(s) + dur * 1000).toISOString()), dur, b ?? 'NULL'].join(', '),
    )
    .map((v) => `(${v})`)
    .join(', ')}`

const project = (name, clientId = null) => ['create_project', { project: { name, client_id: clientId, hourly_rate: 0, color: '#3B82F6', archived: false } }]

const value = (answer) => {
  assert.equal(answer.ok, true, answer.error)
  return answer.value
}

// Page helpers over one running app.
function pageOf(app) {
  const { go, settled, clearUp } = finders(app, until)
  const rowIds = () => app.script('return [...document.querySelectorAll("tbody tr[data-entry-id]")].map((r) => Number(r.dataset.entryId))')
  return {
    rowIds,
    go,
    settled,
    clearUp,
    text: (css) => app.script('return document.querySelector(arguments[0])?.textContent.trim() ?? null', css),
    // Clicks a button with this accessible name in the row of an entry.
    rowButton: (entryId, label) =>
      clickFound(`${label} of entry ${entryId}`, () =>
        app.script(`return document.querySelector('tr[data-entry-id="${entryId}"] button[aria-label="${label}"]')`),
      ),
    async select(entryIds) {
      for (const id of entryIds) {
        await clickFound(`the box of entry ${id}`, () =>
          app.script(`return document.querySelector('tr[data-entry-id="${id}"] input[type="checkbox"]')`),
        )
      }
      await until('the bulk toolbar', () => app.script('return document.querySelector(\'[role="toolbar"]\')?.textContent.includes(arguments[0])', `${entryIds.length} selected`))
      // Its buttons are clicked once it has slid into place.
      await settled()
    },
    // Clicks a button of the bulk toolbar by its text.
    bulk: (text) =>
      clickFound(`the bulk button ${text}`, () =>
        app.script('return [...document.querySelectorAll(\'[role="toolbar"] button\')].find((b) => b.textContent.trim() === arguments[0])', text),
      ),
    // Chooses a project in the toolbar's searchable project list, by keyboard.
    async chooseBulkProject(name) {
      await this.bulk('Change Project')
      await clickFound('the project list', () => app.script('return document.querySelector(\'[aria-labelledby="entries-change-project"]\')'))
      const search = await until('the search field', () => app.script('const e = document.activeElement; return e?.tagName === "INPUT" && e.closest(\'[role="listbox"], .popover-panel\') ? e : null'))
      await search.sendKeys(name, Key.ARROW_DOWN, Key.ENTER)
    },
    // Whether a toast with this text has been shown (it may be leaving already).
    toastSeen: (text) => toastSeen(app, text),
    entries: async () => value(await app.invoke('get_time_entries', { startDate: null, endDate: null })),
  }
}

describe('the entries list: paging, markdown and replay', () => {
  let app
  let page
  const MARKDOWN = '**bold** <script>x</script> [l](javascript:alert(1))'

  before(async () => {
    const rows = Array.from({ length: 120 }, (_, i) => [1, null, i === 119 ? MARKDOWN : `entry ${i + 1}`, todayAt(i * 10), 600, 1])
    app = await startApp({ seed: [project('Alpha')], sql: [insertEntries(rows)] })
    page = pageOf(app)
    await page.go('#/entries')
  })
  // A test that failed half-way leaves nothing open over the next one.
  afterEach(() => page?.clearUp())
  after(async () => {
    await app?.stop()
  })

  test('shows 50 of 120 entries, and "Load More" twice reaches all 120 and goes away', async () => {
    await until('the count', async () => (await page.text('[data-testid="entries-count"]')) === 'Showing 50 of 120 entries')
    assert.equal((await page.rowIds()).length, 50)
    await clickButton(app, 'Load More')
    await until('100 held', async () => (await page.text('[data-testid="entries-count"]')) === 'Showing 100 of 120 entries')
    await clickButton(app, 'Load More')
    await until('120 held', async () => (await page.text('[data-testid="entries-count"]')) === 'Showing 120 of 120 entries')
    const ids = await page.rowIds()
    assert.deepEqual([ids.length, new Set(ids).size], [120, 120])
    await until('the button to go', async () => !(await app.script('return [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Load More")')))
  })

  test('a description shows its markdown bold, without the script element or the script link', async () => {
    const cell = await app.script(`const span = document.querySelector('tr[data-entry-id="120"] .markdown-inline')
      return { bold: span.querySelector('strong')?.textContent, scripts: span.querySelectorAll('script').length,
               links: [...span.querySelectorAll('a')].map((a) => a.getAttribute('href')), html: span.innerHTML }`)
    assert.equal(cell.bold, 'bold', cell.html)
    assert.equal(cell.scripts, 0, cell.html)
    assert.ok(cell.links.every((href) => !String(href).startsWith('javascript:')), cell.html)
    assert.equal(await app.script('return document.querySelectorAll("#app script, #app a[href^=\'javascript:\']").length'), 0)
  })

  test('Replay starts the timer on the entry\'s project and opens the Timer screen', async () => {
    await page.rowButton(120, 'Start timer with this entry')
    await until('the timer screen', async () => (await app.script('return location.hash')) === '#/timer')
    assert.deepEqual(await fromStores(app, "[store('timer').timerState, store('timer').selectedProjectId, store('timer').description]"), [
      'RUNNING',
      1,
      MARKDOWN,
    ])
  })
})

describe('bulk actions, week locks, duplicate, delete and export', () => {
  let app
  let page
  let folder
  let answers
  const thisWeek = mondayOf(new Date())
  const lastWeekDate = new Date(Date.parse(`${thisWeek}T12:00:00`) - 7 * 86400000)
  const lastWeek = mondayOf(lastWeekDate)

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-entries-'))
    answers = join(folder, 'answers')
    const rows = [
      [1, 1, 'say "hi", x', todayAt(60), 5400, null], // id 1
      [1, 1, 'plain', todayAt(120), 600, 1], // id 2
      [1, 1, null, todayAt(180), 1800, 0], // id 3
      [1, 1, 'four', todayAt(240), 3600, 1], // id 4
      [1, null, 'locked', lastWeekDate.toISOString(), 3600, 1], // id 5, last week
    ]
    app = await startApp({
      env: { HOURWICK_AUTOMATION_DIALOGS: answers },
      seed: [
        ['create_client', { client: { name: 'Acme' } }],
        project('Alpha', 1),
        project('Beta'),
        ['create_task', { task: { project_id: 1, name: 'Design' } }],
        ['lock_timesheet_week', { weekStart: lastWeek }],
      ],
      sql: [insertEntries(rows)],
    })
    page = pageOf(app)
    await page.go('#/entries')
    // The preset shows this week only; the locked entry is last week's.
    await until('this week\'s rows', async () => (await page.rowIds()).length === 4)
    await clickButton(app, 'Clear')
    await until('all rows', async () => (await page.rowIds()).length === 5)
  })
  // A test that failed half-way leaves nothing open over the next one.
  afterEach(() => page?.clearUp())
  after(async () => {
    await app?.stop()
    rmSync(folder, { recursive: true, force: true })
  })

  test('an entry of a locked week shows the lock and no row actions', async () => {
    const row = await app.script(`const row = document.querySelector('tr[data-entry-id="5"]')
      return { lock: !!row.querySelector('[aria-label="This entry is in a locked week"]'), buttons: row.querySelectorAll('button').length }`)
    assert.deepEqual(row, { lock: true, buttons: 0 })
    assert.equal(await app.script('return document.querySelectorAll(\'tr[data-entry-id="4"] button\').length'), 5)
  })

  test('the lock and each row button draw an icon of their own', async () => {
    const buttons = ['Start timer with this entry', 'Duplicate', 'Split', 'Edit', 'Delete'].map((label) => `tr[data-entry-id="4"] button[aria-label="${label}"]`)
    const places = ['tr[data-entry-id="5"] [role="img"]', ...buttons]
    // Shows or hides one icon, then lets two frames be drawn.
    const iconShown = (css, shown) =>
      app.asyncScript(
        `const [css, visibility, done] = arguments
         document.querySelector(css).querySelector('[aria-hidden="true"]').style.visibility = visibility
         requestAnimationFrame(() => requestAnimationFrame(() => done()))`,
        css,
        shown ? '' : 'hidden',
      )
    await page.settled()
    // Each button looks unlike the others.
    const looks = []
    for (const css of buttons) looks.push(await (await app.script('return document.querySelector(arguments[0])', css)).takeScreenshot())
    assert.equal(new Set(looks).size, buttons.length, 'two buttons look the same')
    // Each icon is a shape, not a filled square, and the window changes when
    // any one of them is hidden.
    for (const css of places) {
      const mask = await app.script(
        'const s = getComputedStyle(document.querySelector(arguments[0]).querySelector(\'[aria-hidden="true"]\')); return s.webkitMaskImage || s.maskImage',
        css,
      )
      assert.match(mask, /^url\("data:image\/svg\+xml,/, css)
    }
    const window = await app.driver.takeScreenshot()
    for (const css of places) {
      await iconShown(css, false)
      try {
        assert.notEqual(await app.driver.takeScreenshot(), window, `${css} draws nothing`)
      } finally {
        await iconShown(css, true)
      }
    }
  })

  test('"Export CSV" writes the held entries to the chosen file', async () => {
    const path = join(folder, 'out.csv')
    writeFileSync(answers, `${JSON.stringify(path)}\n`)
    await clickButton(app, 'Export CSV')
    await page.toastSeen('Entries exported')
    const today = localDay(new Date())
    assert.equal(
      readFileSync(path, 'utf8'),
      [
        'Date,Project,Client,Task,Description,Duration (hours),Billable,Tags',
        `${today},Alpha,Acme,Design,four,1.00,Yes,`,
        `${today},Alpha,Acme,Design,,0.50,No,`,
        `${today},Alpha,Acme,Design,plain,0.17,Yes,`,
        `${today},Alpha,Acme,Design,"say ""hi"", x",1.50,No,`,
        `${localDay(lastWeekDate)},Alpha,Acme,,locked,1.00,Yes,`,
      ].join('\n'),
    )
  })

  test('the bulk toolbar rises straight into place, centred in the window', async () => {
    // The slide held at its start (made long, then rewound) and at its end.
    await app.script(`const style = document.createElement('style')
      style.id = 'slow-slide'
      style.textContent = '.slide-up-enter-active { transition-duration: 60s !important }'
      document.head.append(style)`)
    try {
      await clickFound('the box of entry 1', () => app.script('return document.querySelector(\'tr[data-entry-id="1"] input[type="checkbox"]\')'))
      await until('the toolbar to slide', () => app.script('return document.querySelector(\'[role="toolbar"]\')?.getAnimations().length > 0'))
      const [start, end] = await app.script(`const bar = document.querySelector('[role="toolbar"]')
        const slide = bar.getAnimations()
        slide.forEach((a) => { a.pause(); a.currentTime = 0 })
        const start = bar.getBoundingClientRect()
        slide.forEach((a) => a.finish())
        const end = bar.getBoundingClientRect()
        return [start, end]`)
      assert.ok(Math.abs(start.left - end.left) < 0.5, `it moves sideways: from ${start.left} to ${end.left}`)
      assert.ok(start.top > end.top, 'it does not rise')
      assert.ok(Math.abs(end.left + end.width / 2 - (await app.script('return window.innerWidth')) / 2) < 1, 'it is not centred')
    } finally {
      await app.script('document.getElementById("slow-slide")?.remove()')
    }
    await page.bulk('Deselect')
    await until('the toolbar to go', async () => !(await app.script('return document.querySelector(\'[role="toolbar"]\')')))
  })

  test('Toggle Billable on four entries of which two are billable makes all four billable', async () => {
    await page.select([1, 2, 3, 4])
    await page.bulk('Toggle Billable')
    await until('the selection to clear', async () => !(await app.script('return document.querySelector(\'[role="toolbar"]\')')))
    const byId = Object.fromEntries((await page.entries()).map((e) => [e.id, e]))
    assert.deepEqual([1, 2, 3, 4].map((id) => byId[id].billable), [1, 1, 1, 1])
  })

  test('a selection with an entry of a locked week is refused with the locked-week toast and changes nothing', async () => {
    const before = await page.entries()
    const earlier = (await toastsShown(app)).length
    await page.select([4, 5])
    await page.bulk('Toggle Billable')
    await page.toastSeen('Cannot modify entries in a locked week')
    await page.bulk('Delete')
    await until('the question', async () => (await page.text('#entries-bulk-delete-title')) === 'Delete 2 entries?')
    await clickButton(app, 'Confirm')
    await page.toastSeen('Cannot delete entries in a locked week')
    await until('the question to go', () => app.script('return !document.getElementById("entries-bulk-delete-title")'))
    await page.chooseBulkProject('Beta')
    await until('the second locked-week toast', async () =>
      (await toastsShown(app)).slice(earlier).filter((t) => t === 'Cannot modify entries in a locked week').length === 2)
    assert.deepEqual(await page.entries(), before)
    await page.settled()
    await app.screenshot('entries-selection.png')
    await page.bulk('Deselect')
  })

  test('Change Project moves four entries and keeps their tasks', async () => {
    await page.select([1, 2, 3, 4])
    await page.chooseBulkProject('Beta')
    await page.toastSeen('Updated 4 entries')
    const byId = Object.fromEntries((await page.entries()).map((e) => [e.id, e]))
    assert.deepEqual([1, 2, 3, 4].map((id) => [byId[id].project_id, byId[id].task_id]), [[2, 1], [2, 1], [2, 1], [2, 1]])
    await until('the rows to show Beta', () =>
      app.script('return [1, 2, 3, 4].every((id) => document.querySelector(`tr[data-entry-id="${id}"]`).textContent.includes("Beta"))'),
    )
  })

  test('Delete asks "Delete Entry" and removes the row', async () => {
    await page.rowButton(2, 'Delete')
    await until('the question', async () => (await page.text('#entry-delete-title')) === 'Delete Entry')
    await app.script('return [...document.querySelectorAll(\'[role="alertdialog"] button\')].find((b) => b.textContent.trim() === "Delete").click()')
    await until('the row to go', async () => !(await page.rowIds()).includes(2))
    assert.ok(!(await page.entries()).some((e) => e.id === 2))
  })

  test('Duplicate into a locked current week shows both failure toasts and adds nothing', async () => {
    value(await app.invoke('lock_timesheet_week', { weekStart: thisWeek }))
    const count = (await page.entries()).length
    await page.rowButton(4, 'Duplicate')
    await page.toastSeen('Failed to create time entry')
    await page.toastSeen('Cannot add entries to a locked week')
    assert.equal((await page.entries()).length, count)
  })

  test('with no entries left the list shows its empty state', async () => {
    for (const week of [thisWeek, lastWeek]) value(await app.invoke('unlock_timesheet_week', { weekStart: week }))
    value(await app.invoke('bulk_delete_entries', { ids: (await page.entries()).map((e) => e.id) }))
    await page.go('#/clients')
    await page.go('#/entries')
    await until('the empty list', async () => (await page.text('.empty-state h2')) === 'No entries found')
    assert.equal(await app.script('return document.querySelector(\'.empty-state a[href="#/timer"]\')?.textContent.trim()'), 'Go to Timer')
    // The toasts of the earlier steps are dismissed, as a user would.
    await app.script(`const toast = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('toast')
      toast.toasts.forEach((t) => toast.removeToast(t.id))`)
    await page.settled()
    await app.screenshot('entries-empty.png')
  })
})
