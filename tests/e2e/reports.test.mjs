// The Reports screen in the real program over a real database: this month's
// report on opening, Generate's refusal, the billable filter, each tab with
// its data and its empty texts, and the CSV and PDF files written where the
// save dialog (answered from HOURWICK_AUTOMATION_DIALOGS) says.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { artifactsDir, startApp, until } from './harness.mjs'
import { finders } from './finders.mjs'
import { insertEntries } from './entriesPage.mjs'
import { clickButton, fromStores, storeAction } from './timerPage.mjs'

const pad = (n) => String(n).padStart(2, '0')
const localDay = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
const now = new Date()
const today = localDay(now)
const firstOfMonth = localDay(new Date(now.getFullYear(), now.getMonth(), 1))
const at = (hour, minute) => new Date(now.getFullYear(), now.getMonth(), now.getDate(), hour, minute)
const WEEKDAYS = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday']

const projectSeed = (name, rate, color) => ['create_project', { project: { name, hourly_rate: rate, color, archived: false } }]

const CSV = `Project,Hours,Rate,Earnings\n"A",1.50,80.00,120.00\n"x""y",0.50,0.00,0.00\n\nTotal,2.00,,120.00\n`

describe('the Reports screen', () => {
  let app, folder, answers, find, el
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-reports-'))
    answers = join(folder, 'answers')
    app = await startApp({
      env: { HOURWICK_AUTOMATION_DIALOGS: answers },
      seed: [projectSeed('A', 80, '#3B82F6'), projectSeed('x"y', 0, '#10B981')],
      sql: [
        insertEntries([
          { project: 1, start: at(9, 50), duration: 5400, billable: 1 },
          { project: 2, start: at(11, 0), duration: 1800, billable: 0 },
          // March 2024 holds A's time only, January 2024 x"y's only.
          { project: 1, start: new Date(2024, 2, 12, 10, 0), duration: 7200, billable: 1 },
          { project: 2, start: new Date(2024, 0, 16, 10, 0), duration: 3600, billable: 1 },
        ]),
        `INSERT INTO expenses (project_id, category, description, amount, date, invoiced) VALUES (1, 'travel', 'Train', 45.5, '${today}', 1)`,
      ],
    })
    let go
    ;({ find, el, go } = finders(app, until))
    await go('/reports')
  })
  after(async () => {
    await app?.stop()
    rmSync(folder, { recursive: true, force: true })
  })

  const texts = (css) => app.script('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.trim().replace(/\\s+/g, " "))', css)
  // A list's rows, each as the texts of its parts joined by spaces.
  const rows = (css) => app.script(`return [...document.querySelectorAll(arguments[0])].map((li) =>
    [...li.querySelectorAll('span')].map((s) => s.textContent.trim()).filter(Boolean).join(' '))`, css)
  const breakdown = () => rows('[aria-label="Hours breakdown"] li')
  const stats = () => texts('[data-testid="report-stat"] > div')
  const toasts = () => fromStores(app, "store('toast').toasts.map((t) => t.message)")
  const toastSeen = (text) => until(`the toast "${text}"`, async () => (await toasts()).includes(text))
  const clearToasts = () => fromStores(app, "(store('toast').toasts.splice(0), null)")
  const willChoose = (...paths) => writeFileSync(answers, paths.map((p) => `${JSON.stringify(p)}\n`).join(''))
  const tab = async (name) => {
    await (await el('[role="tab"]', name)).click()
    await until(`the ${name} tab`, async () => (await find('[role="tab"][aria-selected="true"]', name)) !== null)
  }
  const setRange = (start, end) => fromStores(app, `(Object.assign(store('reports'), { startDate: '${start}', endDate: '${end}' }), null)`)
  // Each test starts where the ones before it leave the screen: nothing open
  // over it, the Hours tab, this month's range and every entry.
  afterEach(async () => {
    if (!app) return
    await finders(app, until).clearUp()
    await tab('Hours')
    await setRange(firstOfMonth, today)
    await fromStores(app, "(store('reports').billableFilter = 'all', null)")
  })

  test('opening shows this month\'s report, its date pickers in the date range', async () => {
    await until('both projects in the breakdown', async () => (await breakdown()).length === 2)
    assert.deepEqual(await fromStores(app, "[store('reports').startDate, store('reports').endDate]"), [firstOfMonth, today])
    const shown = await stats()
    assert.deepEqual(shown.slice(0, 6), ['Total Hours', '2h 0m', 'Earnings', '$120.00', 'Projects', '2'])
    assert.deepEqual(await breakdown(), ['A 1h 30m $120.00', 'x"y 30m $0.00'])
    assert.ok((await texts('[role="tabpanel"] span')).includes('Billable: 1h 30m'))
    assert.ok((await texts('[role="tabpanel"] span')).includes('Non-billable: 30m'))
    assert.equal(await app.script('return document.querySelectorAll(\'[data-tour-id="reports-daterange"] button[aria-haspopup="dialog"]\').length'), 2)
    // The screen has faded in and the chart is drawn.
    await until('the drawn screen', () => app.script(`const canvas = document.querySelector('[role="img"][aria-label^="Hours by project chart"] canvas')
      return !!canvas && canvas.height > 0 && getComputedStyle(document.querySelector('section.screen')).opacity === '1'
        && [...document.querySelectorAll('.page-enter-active, .page-leave-active')].length === 0`))
    await app.screenshot('reports-hours.png')
  })

  test('an empty end date and Generate says "Please select a date range" and calls nothing', async () => {
    await clearToasts()
    await app.script(`const store = (id) => document.getElementById("app").__vue_app__.config.globalProperties.$pinia._s.get(id)
      window.__reportCalls = []
      window.__stopWatching = store('entries').$onAction(({ name }) => window.__reportCalls.push(name))
      store('reports').endDate = ''`)
    await clickButton(app, 'Generate')
    await toastSeen('Please select a date range')
    assert.deepEqual(await app.script('window.__stopWatching(); return window.__reportCalls'), [])
    assert.equal(await fromStores(app, "store('reports').hoursReport.totalSeconds"), 7200)
    await setRange(firstOfMonth, today)
  })

  test('"Billable only" changes the chart, the breakdown and the totals; the CSV still lists every project', async () => {
    const chart = () => app.script('return document.querySelector(\'[role="img"][aria-label^="Hours by project chart"]\')?.getAttribute("aria-label")')
    assert.equal(await chart(), 'Hours by project chart: A 1.5 hours, x"y 0.5 hours')
    await (await el('button[aria-labelledby="reports-billable-label"]')).click()
    await (await el('[role="option"]', 'Billable only')).click()
    await until('only the billable project', async () => (await breakdown()).length === 1)
    assert.deepEqual(await breakdown(), ['A 1h 30m $120.00'])
    assert.deepEqual((await stats()).slice(0, 6), ['Total Hours', '1h 30m', 'Earnings', '$120.00', 'Projects', '1'])
    assert.equal(await chart(), 'Hours by project chart: A 1.5 hours')

    const path = join(folder, 'report.csv')
    willChoose(path)
    await clickButton(app, 'Export CSV')
    await until('the CSV file', () => existsSync(path) && readFileSync(path, 'utf8').length > 0)
    assert.equal(readFileSync(path, 'utf8'), CSV)

    // A cancelled dialog writes nothing (the button's own action, awaited).
    rmSync(path)
    willChoose(null)
    assert.equal(await storeAction(app, 'reports', 'exportCsv'), false)
    assert.equal(readFileSync(answers, 'utf8'), '')
    assert.equal(existsSync(path), false)
    await fromStores(app, "store('reports').billableFilter = 'all'")
  })

  test('an export after a new start date, without Generate, is made for the dates it names', async () => {
    await setRange(today, today)
    assert.equal(await storeAction(app, 'reports', 'generate'), true)
    assert.equal(await fromStores(app, "store('reports').hoursReport.totalSeconds"), 7200)
    // A start date picked, Generate not pressed.
    await setRange('2024-03-01', today)
    const pdf = join(folder, 'changed.pdf')
    await clearToasts()
    willChoose(pdf)
    await clickButton(app, 'Export PDF')
    await toastSeen('Report PDF exported')
    const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' })
    assert.ok(text.includes(`2024-03-01 to ${today}`), text)
    assert.equal(await fromStores(app, "store('reports').hoursReport.totalSeconds"), 14400)
    const csv = join(folder, 'changed.csv')
    willChoose(csv)
    await clickButton(app, 'Export CSV')
    await until('the CSV file', () => existsSync(csv) && readFileSync(csv, 'utf8').length > 0)
    assert.equal(readFileSync(csv, 'utf8'), 'Project,Hours,Rate,Earnings\n"A",3.50,80.00,280.00\n"x""y",0.50,0.00,0.00\n\nTotal,4.00,,280.00\n')
  })

  test('each tab shows its data, and Export PDF writes its report', async () => {
    const exported = async (tabName, title) => {
      const path = join(folder, `${tabName}.pdf`)
      await clearToasts()
      willChoose(path)
      await clickButton(app, 'Export PDF')
      await toastSeen('Report PDF exported')
      assert.equal(readFileSync(path).subarray(0, 4).toString(), '%PDF')
      mkdirSync(artifactsDir, { recursive: true })
      copyFileSync(path, join(artifactsDir, `reports-${tabName}.pdf`)) // to be looked at
      const text = execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' })
      assert.ok(text.includes(title) && text.includes(`${firstOfMonth} to ${today}`), text)
      return text
    }
    assert.ok((await exported('hours', 'Hours Report')).includes('TOTAL HOURS'))

    await tab('Profitability')
    await until('the profitability rows', async () => (await texts('[role="tabpanel"] tbody tr')).length === 2)
    assert.deepEqual(await texts('[role="tabpanel"] tbody tr td:first-child'), ['A', 'x"y'])
    await app.screenshot('reports-profitability.png')
    assert.ok((await exported('profitability', 'Profitability Report')).includes('$120.00'))

    await tab('Expenses')
    await until('the expense by category', async () => (await rows('[aria-label="Expenses by category"] li')).length === 1)
    assert.deepEqual(await rows('[aria-label="Expenses by category"] li'), ['Travel $45.50 100%'])
    assert.deepEqual(await rows('[aria-label="Expenses by project"] li'), ['A $45.50 100%'])
    await app.screenshot('reports-expenses.png')
    assert.ok((await exported('expenses', 'Expenses Report')).includes('$45.50'))

    await tab('Patterns')
    const peaks = await until('the peaks', async () => {
      const shown = await texts('[role="tabpanel"] span')
      return shown.some((t) => t.startsWith('Peak hour:')) ? shown : null
    })
    assert.ok(peaks.includes(`Most productive: ${WEEKDAYS[now.getDay()]}`), JSON.stringify(peaks))
    assert.ok(peaks.includes('Peak hour: 9:00'))
    const day = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'][now.getDay()]
    assert.ok(await find(`[aria-label="${day} 9:00 - 1.5 hours"]`))
    assert.ok(await find(`[aria-label="${day} 11:00 - 0.5 hours"]`))
    await app.screenshot('reports-patterns.png')
    assert.ok((await exported('patterns', 'Work Patterns Report')).includes('Activity Heatmap'))

    // A cancelled dialog writes nothing and says nothing.
    await clearToasts()
    willChoose(null)
    assert.equal(await storeAction(app, 'reports', 'exportPdf'), false)
    assert.equal(readFileSync(answers, 'utf8'), '')
    assert.deepEqual(await toasts(), [])
  })

  test('Profitability for March, Hours, Generate for January: Profitability shows January\'s rows and its PDF holds them', async () => {
    const profitRows = () => texts('[role="tabpanel"] tbody tr td:nth-child(-n+3)')
    await setRange('2024-03-01', '2024-03-31')
    await tab('Profitability')
    await clickButton(app, 'Generate')
    await until('March\'s rows', async () => JSON.stringify(await profitRows()) === JSON.stringify(['A', '-', '2.0h', 'x"y', '-', '0.0h']))
    await tab('Hours')
    await setRange('2024-01-01', '2024-01-31')
    await clickButton(app, 'Generate')
    await until('January\'s hours', async () => JSON.stringify(await breakdown()) === JSON.stringify(['x"y 1h 0m $0.00']))
    await tab('Profitability')
    await until('January\'s rows', async () => JSON.stringify(await profitRows()) === JSON.stringify(['x"y', '-', '1.0h', 'A', '-', '0.0h']))

    const path = join(folder, 'profitability-january.pdf')
    await clearToasts()
    willChoose(path)
    await clickButton(app, 'Export PDF')
    await toastSeen('Report PDF exported')
    const text = execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' })
    assert.ok(text.includes('2024-01-01 to 2024-01-31'), text)
    assert.match(text, /x"y\s.*\s1\.0\s/, text)
    assert.ok(!/\b2\.0/.test(text), text)
  })

  test('a range without data shows each tab\'s empty texts', async () => {
    await setRange('2001-01-01', '2001-01-31')
    await tab('Hours')
    await clickButton(app, 'Generate')
    await until('the empty hours', async () => (await find('[role="tabpanel"] p', 'Generate a report to see your data')) !== null)
    assert.ok(await find('[role="tabpanel"] p', 'No data for selected date range'))
    await tab('Expenses')
    await clickButton(app, 'Generate')
    await until('the empty expenses', async () => (await texts('[role="tabpanel"] p')).filter((t) => t === 'No expense data for selected date range').length === 2)
    await tab('Patterns')
    await until('the empty patterns', async () => (await find('[role="tabpanel"] p', 'No time data for the selected period')) !== null)
    await clearToasts()
    await clickButton(app, 'Export PDF')
    await toastSeen('No data to export')
  })

  test('amounts in euros reach the PDF through the Unicode font', async () => {
    await fromStores(app, "(store('settings').settings.currency = 'EUR', null)")
    await setRange(firstOfMonth, today)
    await tab('Hours')
    await clickButton(app, 'Generate')
    await until('the report', async () => (await breakdown()).length === 2)
    const path = join(folder, 'euros.pdf')
    await clearToasts()
    willChoose(path)
    await clickButton(app, 'Export PDF')
    await toastSeen('Report PDF exported')
    assert.ok(execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' }).includes('€120.00'))
    assert.match(execFileSync('pdffonts', [path], { encoding: 'utf8' }), /DejaVuSans\s+CID TrueType/)
  })
})
