// The Invoices screen in the real program over a real database: creating an
// invoice with typed lines, the hours import of billable entries, the expense
// import with its ties, the recurring schedules and their generation, and the
// list with its filters and row actions.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { join } from 'node:path'
import { createRequire } from 'node:module'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp } from './harness.mjs'
import { fromStores, until } from './timerPage.mjs'
import { insertEntries, pageOf, value } from './entriesPage.mjs'

const pad = (n) => String(n).padStart(2, '0')
const localDay = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
const now = new Date()
const today = localDay(now)
const yesterday = localDay(new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1))
// Earlier today (local), as an instant.
const earlierToday = (minutes) => new Date(now.getFullYear(), now.getMonth(), now.getDate(), 0, minutes)

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')
const SEARCH = '[role="dialog"][aria-label="Search"]'

const toasts = (app) => fromStores(app, "store('toast').toasts.map((t) => t.message)")
const lineCount = (app) => app.script('return document.querySelectorAll(\'[data-testid="invoice-line"]\').length')

// Page helpers of this screen.
function invoicesPage(app) {
  const page = pageOf(app)
  return {
    ...page,
    tab: (label) => page.click('[role="tab"]', label),
    settled: () => until('the dialogs to settle', () => app.script('return !document.querySelector(".modal-enter-active, .modal-leave-active")')),
    toastSeen: (text) => until(`the toast "${text}"`, async () => (await toasts(app)).includes(text)),
    async chooseClient(name) {
      await page.select('button[aria-labelledby="invoice-client-label"]', name)
    },
    async typeLine(index, description, quantity, rate) {
      await page.click('button', '+ Add Row')
      const field = await page.el(`input[aria-label="Description of line ${index}"]`)
      await field.sendKeys(description)
      await page.number('form', `Quantity of line ${index}`, quantity)
      await page.number('form', `Rate of line ${index}`, rate)
    },
    async create() {
      await page.click('form button[type="submit"]', 'Create Invoice')
      await page.el('[data-testid="picker-number"]')
    },
    async backToList() {
      await page.click('button[aria-label="Back to invoice list"]')
      await page.el('[role="tab"]', 'List')
    },
    invoices: async () => value(await app.invoke('get_invoices', {})),
    items: async (invoiceId) => value(await app.invoke('get_invoice_items', { invoiceId })),
    expenses: async () => value(await app.invoke('get_expenses', {})),
  }
}

describe('the Invoices screen', () => {
  let app
  let page

  before(async () => {
    app = await startApp({
      seed: [
        ['create_client', { client: { name: 'C', email: 'c@example.com', company: 'C Ltd' } }],
        ['create_client', { client: { name: 'D' } }],
        ['create_project', { project: { name: 'Site', client_id: 1, hourly_rate: 80, color: '#10B981', archived: false } }],
        ['create_project', { project: { name: 'Unbilled', client_id: 1, hourly_rate: 50, color: '#3B82F6', archived: false } }],
        ['create_expense', { expense: { project_id: 1, client_id: 1, category: 'travel', description: 'Taxi', amount: 20, date: today } }],
        ['create_expense', { expense: { project_id: 1, client_id: 1, category: 'meals', amount: 12.5, date: today } }],
        ['create_expense', { expense: { project_id: 1, client_id: 1, category: 'office', description: 'Ink', amount: 8, date: today } }],
        ['create_invoice', { invoice: { client_id: 2, invoice_number: 'OLD-1', date: yesterday, due_date: yesterday, subtotal: 10, tax_rate: 0, tax_amount: 0, discount: 0, total: 10, status: 'sent' } }],
        ['create_recurring_invoice', { invoice: { id: 0, client_id: 2, template_id: 'clean', line_items_json: '[]', tax_rate: 0, discount: 0, notes: '', recurrence_rule: 'monthly', next_due_date: today, enabled: 1 } }],
      ],
      sql: [
        insertEntries([
          { project: 1, start: earlierToday(30), duration: 3000, billable: 1 },
          { project: 1, start: earlierToday(90), duration: 1450, billable: 1 },
          { project: 1, start: earlierToday(150), duration: 7200, billable: 0 },
          { project: 2, start: earlierToday(300), duration: 3600, billable: 0 },
        ]),
      ],
    })
    page = invoicesPage(app)
  })
  after(async () => {
    await app?.stop()
  })
  // What a failed test left open (a form, a dialog) closes before the next.
  afterEach(() => page?.clearUp())

  test('at start a sent invoice due yesterday becomes overdue, with its toast, badge and search', async () => {
    await page.toastSeen('1 invoice(s) now overdue')
    assert.equal((await page.invoices()).find((i) => i.invoice_number === 'OLD-1').status, 'overdue')
    await page.el('#nav-overdue-badge', '1')

    // The global search finds it by its number.
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform()
    const input = await page.el(`${SEARCH} input`)
    await input.sendKeys('old-1')
    await until('the invoice found', () =>
      app.script(`return [...document.querySelectorAll(arguments[0] + ' [role="option"]')].some((o) => o.textContent.includes('OLD-1') && o.textContent.includes('overdue'))`, SEARCH))
    await input.sendKeys(Key.ESCAPE)
    await until('the search to close', async () => !(await app.script('return !!document.querySelector(arguments[0])', SEARCH)))
  })

  test('opening the screen makes the invoice of a schedule due today', async () => {
    await page.go('#/invoices')
    await page.toastSeen('1 recurring invoice(s) created')
    await until('both listed', async () => (await app.script('return document.querySelectorAll("tr[data-invoice-id]").length')) === 2)
  })

  test('an invoice made of two typed lines is stored as a draft with its totals and lines, then its design picker shows', async () => {
    await page.tab('Create')
    await page.chooseClient('C')
    await page.el('[data-testid="bill-to"]')
    await page.typeLine(1, 'Design', 2, 50)
    await page.typeLine(2, 'Host', 1, 20)
    await page.number('form', 'Tax Rate (%)', 10)
    await page.number('form', 'Discount ($)', 5)
    await until('the totals', () => app.script('return document.querySelector(\'[data-testid="invoice-totals"]\').textContent.replace(/\\s+/g, "").includes("Tax(10%):$12.00Discount:-$5.00Total:$127.00")'))
    await page.settled()
    await app.screenshot('invoices-create.png')
    await page.create()

    const year = String(now.getFullYear())
    const stored = (await page.invoices()).find((i) => i.client_id === 1)
    assert.deepEqual(
      [stored.invoice_number, stored.status, stored.template_id, stored.subtotal, stored.tax_amount, stored.total],
      [`INV-${year}-003`, 'draft', null, 120, 12, 127],
    )
    assert.deepEqual((await page.items(stored.id)).map((i) => [i.description, i.quantity, i.rate]), [['Design', 2, 50], ['Host', 1, 20]])
    await page.backToList()
  })

  test('the hours import counts billable entries only and adds one line at the project\'s rate', async () => {
    // The range's From and To are shown only while a project is chosen.
    const rangeShown = () => app.script('return [...document.querySelectorAll(\'[aria-labelledby^="import-"][role="group"]\')].filter((g) => g.offsetParent !== null).length')
    await page.tab('Create')
    assert.equal(await rangeShown(), 0)
    await page.select('button[aria-labelledby="import-project-label"]', 'Site')
    await page.el('[data-testid="hours-preview"]', '2 entries, 1.2 hours, $99.20')
    assert.equal(await rangeShown(), 2)
    await page.click('button', 'Import')
    await until('the line', async () => (await lineCount(app)) === 1)
    await until('the range hidden with the choice undone', async () => (await rangeShown()) === 0)
    assert.equal(await app.script('return document.querySelector(\'input[aria-label="Description of line 1"]\').value'), 'Site - 1.2h tracked')

    await page.select('button[aria-labelledby="import-project-label"]', 'Unbilled')
    await page.click('button', 'Import')
    await page.toastSeen('No time entries found for this project in the selected date range')
    assert.equal(await lineCount(app), 1)

    await page.chooseClient('D')
    await page.create()
    const stored = (await page.invoices()).find((i) => i.client_id === 2 && i.subtotal > 0)
    assert.deepEqual((await page.items(stored.id)).map((i) => [i.description, i.quantity, i.rate]), [['Site - 1.2h tracked', 1.24, 80]])
    await page.backToList()
  })

  test('expenses imported twice give one line each; a removed line leaves its expense unbilled; after a visit to the list, creating marks the rest', async () => {
    await page.tab('Create')
    await page.chooseClient('C')
    for (let round = 0; round < 2; round++) {
      await fromStores(app, "store('toast').toasts.splice(0).length")
      await page.click('button', 'Import Expenses')
      await page.toastSeen('Imported 3 expense(s)')
      assert.equal(await lineCount(app), 3)
    }
    await page.click('button[aria-label="Remove line item 3"]')
    await until('two lines', async () => (await lineCount(app)) === 2)
    await page.tab('List')
    await page.tab('Create')
    assert.equal(await lineCount(app), 2)
    await page.create()
    const invoiced = Object.fromEntries((await page.expenses()).map((e) => [e.description ?? e.category, e.invoiced]))
    assert.deepEqual(invoiced, { Taxi: 1, meals: 1, Ink: 0 })
    await page.backToList()
  })

  test('a line save the database refuses marks no expense', async () => {
    const database = join(app.dir, 'data', 'timetracker.db')
    execFileSync('sqlite3', [database, "CREATE TRIGGER refuse BEFORE INSERT ON invoice_items BEGIN SELECT RAISE(ABORT, 'refused'); END"])
    try {
      await page.tab('Create')
      await page.chooseClient('C')
      await page.click('button', 'Import Expenses')
      await until('the line of Ink', async () => (await lineCount(app)) === 1)
      await page.create()
      await page.toastSeen('Invoice created but line items failed to save')
    } finally {
      execFileSync('sqlite3', [database, 'DROP TRIGGER refuse'])
    }
    assert.equal((await page.expenses()).find((e) => e.description === 'Ink').invoiced, 0)
    await page.backToList()
  })

  test('the list filters by status with counts, marks an invoice sent and deletes one', async () => {
    await page.settled()
    await app.screenshot('invoices-list.png')
    await page.click('[aria-label="Filter by status"] button', 'Partial (0)')
    await page.el('h2', 'No partial invoices')
    await page.click('button', 'Show All')
    const draft = (await page.invoices()).find((i) => i.status === 'draft')
    await page.click(`tr[data-invoice-id="${draft.id}"] button[aria-label="Mark invoice ${draft.invoice_number} as sent"]`)
    await until('sent', async () => (await page.invoices()).find((i) => i.id === draft.id).status === 'sent')
    await page.click(`tr[data-invoice-id="${draft.id}"] button[aria-label="Delete invoice"]`)
    await until('the question', async () => (await page.dialogTitle('invoice-delete-title')) === 'Delete Invoice')
    assert.deepEqual(await page.dialogRole('invoice-delete-title'), [
      'alertdialog',
      `Are you sure you want to delete invoice "${draft.invoice_number}"? This action cannot be undone.`,
    ])
    await page.click('[role="alertdialog"] button', 'Delete')
    await until('gone', async () => !(await page.invoices()).some((i) => i.id === draft.id))
  })

  test('a schedule saved with "Enabled" off is stored paused, with the clean design and no lines', async () => {
    await page.tab('Recurring')
    await page.click('button', '+ Add')
    await page.select('button[aria-labelledby="recurring-client-label"]', 'C')
    await page.select('button[aria-labelledby="recurring-frequency-label"]', 'Weekly')
    // The next due date is typed as the picker offers it: today.
    await page.click('[aria-labelledby="recurring-due-label"] button')
    await page.click('[role="dialog"] button', 'Today')
    await page.click('[role="dialog"] input[type="checkbox"]')
    await page.click('[role="dialog"] button[type="submit"]', 'Create')
    await page.toastSeen('Recurring invoice created')
    const schedules = value(await app.invoke('get_recurring_invoices', {}))
    const made = schedules.find((s) => s.client_id === 1)
    assert.deepEqual([made.enabled, made.template_id, made.line_items_json, made.recurrence_rule], [0, 'clean', '[]', 'weekly'])
    await until('listed paused', () => app.script(`return document.querySelector('tr[data-schedule-id="${made.id}"]')?.textContent.includes('Paused')`))
    await page.settled()
    await app.screenshot('invoices-recurring.png')
  })

  test('under de-DE a line typed as 1,5 at 87,50 is stored so, and 1.500 changes nothing and says so', async () => {
    const locale = (tag) => fromStores(app, `(store('settings').updateSetting('locale', ${JSON.stringify(tag)}), null)`)
    const before = await fromStores(app, "store('settings').settings.locale ?? 'system'")
    await locale('de-DE')
    try {
      await until('the locale', async () => (await fromStores(app, "store('settings').settings.locale")) === 'de-DE')
      await page.tab('Create')
      await page.chooseClient('D')
      await page.typeLine(1, 'Review', '1,5', '87,50')
      await until('the line amount', () =>
        app.script('return document.querySelector(\'[data-testid="invoice-line"]\').textContent.replace(/\\s+/g, " ").includes("131,25")'))

      const quantity = 'form [role="group"][aria-label="Quantity of line 1"]'
      await page.number('form', 'Quantity of line 1', '1.500')
      await page.el(`${quantity} [role="alert"]`, 'Could not read that number')
      assert.equal(await app.script('return document.querySelector(arguments[0] + " input").getAttribute("aria-invalid")', quantity), 'true')
      await (await page.el(`${quantity} input`)).sendKeys(Key.ESCAPE)
      await until('the field closed', async () => !(await app.script('return !!document.querySelector(arguments[0] + " input")', quantity)))

      await page.create()
      const stored = (await page.invoices()).find((i) => i.client_id === 2 && i.subtotal === 131.25)
      assert.deepEqual((await page.items(stored.id)).map((i) => [i.description, i.quantity, i.rate]), [['Review', 1.5, 87.5]])
      await page.backToList()
    } finally {
      await locale(before)
    }
  })
})

describe('the Create form bills its own client under its own number', () => {
  let app
  let page

  before(async () => {
    app = await startApp({
      seed: [
        ['create_client', { client: { name: 'A' } }],
        ['create_client', { client: { name: 'B' } }],
        ['create_project', { project: { name: 'Rail', client_id: 1, hourly_rate: 50, color: '#10B981', archived: false } }],
        ['create_expense', { expense: { project_id: 1, client_id: 1, category: 'travel', description: 'Train fare', amount: 40, date: today } }],
        ['create_time_entry', { entry: { project_id: 1, description: 'Survey', start_time: earlierToday(0).toISOString(),
          end_time: earlierToday(90).toISOString(), duration: 5400, billable: 1 } }],
        ['create_invoice', { invoice: { client_id: 2, invoice_number: 'INV-9', date: today, subtotal: 0, tax_rate: 0, tax_amount: 0, discount: 0, total: 0, status: 'draft' } }],
      ],
    })
    page = invoicesPage(app)
    await page.go('#/invoices')
  })
  after(async () => {
    await app?.stop()
  })
  afterEach(() => page?.clearUp())

  const fare = async () => (await page.expenses()).find((e) => e.description === 'Train fare')
  const billTo = () => app.script('return document.querySelector(\'[data-testid="bill-to"]\').textContent')

  test('a changed client takes the lines imported for the previous one away (expenses and hours); only the invoice\'s client\'s expense is marked, and freed by its delete', async () => {
    await page.tab('Create')
    await page.chooseClient('A')
    await page.click('button', 'Import Expenses')
    await page.toastSeen('Imported 1 expense(s)')
    await page.select('button[aria-labelledby="import-project-label"]', 'Rail')
    await page.el('[data-testid="hours-preview"]', '1 entries, 1.5 hours, $75.00')
    await page.click('button', 'Import')
    await until('the hours line', async () => (await lineCount(app)) === 2)
    await page.typeLine(3, 'Typed', 1, 10)

    await page.chooseClient('B')
    await page.toastSeen('Removed 2 line(s) imported for the previous client')
    await until('the imported lines gone', async () => (await lineCount(app)) === 1)
    assert.equal(await app.script('return document.querySelector(\'input[aria-label="Description of line 1"]\').value'), 'Typed')
    await page.click('button[aria-label="Remove line item 1"]')
    await until('the typed line removed', async () => (await lineCount(app)) === 0)
    assert.equal((await billTo()).replace('Bill To', '').trim(), 'B')
    await page.typeLine(1, 'Consulting', 1, 100)
    await page.create()
    const forB = (await page.invoices()).find((i) => i.client_id === 2 && i.invoice_number !== 'INV-9')
    assert.deepEqual((await page.items(forB.id)).map((i) => i.description), ['Consulting'])
    assert.equal((await fare()).invoiced, 0)
    await page.backToList()

    // A's invoice bills it; deleting that invoice lets it be imported again.
    await page.tab('Create')
    await page.chooseClient('A')
    await page.click('button', 'Import Expenses')
    await until('the fare\'s line', async () => (await lineCount(app)) === 1)
    await page.create()
    assert.equal((await fare()).invoiced, 1)
    const forA = (await page.invoices()).find((i) => i.client_id === 1)
    await page.backToList()
    await page.click(`tr[data-invoice-id="${forA.id}"] button[aria-label="Delete invoice"]`)
    await page.click('[role="alertdialog"] button', 'Delete')
    await until('A\'s invoice gone', async () => !(await page.invoices()).some((i) => i.id === forA.id))
    assert.equal((await fare()).invoiced, 0)
    await page.tab('Create')
    await page.chooseClient('A')
    await fromStores(app, "store('toast').toasts.splice(0).length")
    await page.click('button', 'Import Expenses')
    await page.toastSeen('Imported 1 expense(s)')
    await page.chooseClient('B')
    await until('the line gone again', async () => (await lineCount(app)) === 0)
  })

  test('a typed number another invoice holds is refused, naming it, and nothing is stored', async () => {
    const before = (await page.invoices()).length
    // One the page lists, and one stored behind its back that only the command knows.
    value(await app.invoke('create_invoice', { invoice: { client_id: 2, invoice_number: 'INV-10', date: today, subtotal: 0, tax_rate: 0, tax_amount: 0, discount: 0, total: 0, status: 'draft' } }))
    const refused = await app.invoke('create_invoice', { invoice: { client_id: 1, invoice_number: 'INV-9', date: today, subtotal: 0, tax_rate: 0, tax_amount: 0, discount: 0, total: 0, status: 'draft' } })
    assert.deepEqual(refused, { ok: false, error: 'Invoice number INV-9 is already in use' })

    await page.tab('Create')
    await page.chooseClient('A')
    await page.typeLine(1, 'Design', 1, 50)
    // The blanks around a number are not part of it, through the command too.
    assert.deepEqual(
      await app.invoke('create_invoice', { invoice: { client_id: 1, invoice_number: ' INV-9', date: today, subtotal: 0, tax_rate: 0, tax_amount: 0, discount: 0, total: 0, status: 'draft' } }),
      { ok: false, error: 'Invoice number INV-9 is already in use' },
    )
    for (const [number, toast] of [
      ['INV-9', 'Invoice number INV-9 is already in use'],
      ['INV-9 ', 'Invoice number INV-9 is already in use'],
      ['INV-10', 'Failed to create invoice: Invoice number INV-10 is already in use'],
      [' INV-10 ', 'Failed to create invoice: Invoice number INV-10 is already in use'],
    ]) {
      await fromStores(app, "store('toast').toasts.splice(0).length")
      const field = await page.el('#invoice-number')
      await field.clear()
      await field.sendKeys(number)
      await until(`the number ${number}`, () => app.script('return document.getElementById("invoice-number").value === arguments[0]', number))
      await page.click('form button[type="submit"]', 'Create Invoice')
      await page.toastSeen(toast)
      assert.equal(await lineCount(app), 1, 'the form keeps its line')
      assert.equal((await page.invoices()).length, before + 1)
    }
  })
})

describe('recurring schedules that can make no invoice', () => {
  let app
  let page

  before(async () => {
    // Stored before such schedules were refused: one before the good one, one after it.
    const schedule = (id, lines) =>
      `INSERT INTO recurring_invoices (id, client_id, line_items_json, recurrence_rule, next_due_date) VALUES (${id}, 1, '${lines}', 'monthly', '${today}')`
    app = await startApp({
      seed: [['create_client', { client: { name: 'C' } }]],
      sql: [
        schedule(1, '[{"quantity":1e308,"unit_price":10}]'),
        schedule(2, '[{"description":"Retainer","quantity":1,"unit_price":500}]'),
        schedule(3, 'not json'),
      ],
    })
    page = invoicesPage(app)
  })
  after(async () => {
    await app?.stop()
  })

  test('opening the screen makes the good one and names the others in one error toast', async () => {
    await page.go('#/invoices')
    const text =
      `Recurring invoice 1 (C, due ${today}) skipped: its line_items_json adds up to more than a number can hold; ` +
      `Recurring invoice 3 (C, due ${today}) skipped: its line_items_json is not a list of invoice lines; 1 other recurring invoice(s) created`
    await page.toastSeen(text)
    const shown = await app.script(`return [...document.querySelectorAll('[role="alert"]')].some((t) => t.textContent.includes(arguments[0]))`, text)
    assert.ok(shown, 'the error toast is shown')
    await until('the made invoice listed', async () => (await app.script('return document.querySelectorAll("tr[data-invoice-id]").length')) === 1)
    const invoices = await page.invoices()
    assert.deepEqual(invoices.map((i) => [i.total, i.date]), [[500, today]])
    assert.equal((await toasts(app)).filter((t) => t.includes('skipped')).length, 1)
    await until('the screen at rest', () => app.script(`return getComputedStyle(document.querySelector('section.screen')).opacity === '1'
      && document.querySelectorAll('.page-enter-active, .page-leave-active').length === 0`))
    await app.screenshot('invoices-recurring-skipped.png')
  })
})


describe('a long list of invoices', () => {
  let app
  let page
  const COUNT = 400

  before(async () => {
    app = await startApp({
      seed: [['create_client', { client: { name: 'C' } }]],
      sql: [
        `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${COUNT})
         INSERT INTO invoices (client_id, invoice_number, date, due_date, subtotal, tax_rate, tax_amount, discount, total, status)
         SELECT 1, 'L-' || printf('%04d', i), date('now', '-' || i || ' days'), date('now', '+30 days'), 10, 0, 0, 0, 10, 'paid' FROM n`,
      ],
    })
    page = invoicesPage(app)
  })
  after(async () => {
    await app?.stop()
  })

  const drawn = () => app.script('return document.querySelectorAll("tr[data-invoice-id]").length')
  const main = (expression) => app.script(`const main = document.getElementById('main-content'); return ${expression}`)

  test('draws the rows as the list is scrolled or the keyboard goes down it, keeping the list its whole length', async () => {
    await page.go('#/invoices')
    await page.el('tr[data-invoice-id]')
    await until('the list at rest', async () => (await drawn()) > 0 && !(await app.script('return !!document.querySelector(".page-enter-active")')))
    const first = await drawn()
    assert.ok(first < COUNT, `${first} rows drawn at first`)
    const wholeLength = await main('main.scrollHeight')

    // Tab from the last drawn row's last button goes on to the next row.
    await app.script('const rows = document.querySelectorAll("tr[data-invoice-id]"); [...rows].at(-1).querySelector("button[aria-label=\'Delete invoice\']").focus()')
    await app.driver.actions().sendKeys(Key.TAB).perform()
    assert.equal(
      await app.script('return document.activeElement.closest("tr[data-invoice-id]")?.getAttribute("aria-rowindex")'),
      String(first + 2),
    )
    assert.ok((await drawn()) > first)
    await app.screenshot('invoices-long-list.png')

    // Scrolled to its end, every row is drawn, the last one in view, and the list's length is what its room held.
    await until('every row drawn', async () => {
      await main('main.scrollTop = main.scrollHeight')
      return (await drawn()) === COUNT
    })
    await until('the last one in view', () =>
      app.script(`const last = [...document.querySelectorAll('tr[data-invoice-id]')].at(-1)
        const main = document.getElementById('main-content')
        main.scrollTop = main.scrollHeight
        return last.textContent.includes('L-0400') && last.getBoundingClientRect().bottom <= main.getBoundingClientRect().bottom + 1`))
    assert.ok(!(await app.script('return !!document.querySelector(\'[data-testid="rows-not-drawn"]\')')))
    const length = await main('main.scrollHeight')
    assert.ok(Math.abs(length - wholeLength) < wholeLength * 0.02, `${wholeLength} px before, ${length} px drawn whole`)
  })
})
