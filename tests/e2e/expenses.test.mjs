// The Expenses tab of the Entries screen in the real program over a real
// database: the first showing loads this week, an expense added with a receipt
// chosen in the open dialog, the receipt viewer served through the receipt
// scheme (and nothing else through it, not a link put in a receipt's place or
// in its folder's, nor a restored path to a file that is no image or PDF), a
// receipt never chosen refused, an edit that keeps `invoiced`, a save the
// database refuses, and the delete.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdirSync, mkdtempSync, renameSync, rmSync, symlinkSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp } from './harness.mjs'
import { fromStores, until } from './timerPage.mjs'
import { pageOf, value } from './entriesPage.mjs'

const pad = (n) => String(n).padStart(2, '0')
const localDay = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
const today = localDay(new Date())
const longAgo = localDay(new Date(Date.now() - 40 * 86400000))

const rowIds = (app) => app.script('return [...document.querySelectorAll("tr[data-expense-id]")].map((r) => Number(r.dataset.expenseId))')
const stored = async (app) => value(await app.invoke('get_expenses', {}))
const zoomText = (app) => app.script('return document.querySelector(\'[data-testid="receipt-zoom"]\')?.textContent.trim() ?? null')

// Whether the page can load an image from this address: "loaded", "refused".
const imageLoads = (app, url) =>
  app.asyncScript(
    `const done = arguments[arguments.length - 1]
     const img = new Image()
     img.onload = () => done(img.naturalWidth > 0 ? 'loaded' : 'empty')
     img.onerror = () => done('refused')
     img.src = arguments[0]`,
    url,
  )
const receiptAddress = (path) => `receipt://localhost${path.split('/').map(encodeURIComponent).join('/')}`

describe('the Expenses tab', () => {
  let app
  let page
  let folder
  let answers
  let taxi
  let bill
  // Dialogs and the viewer have finished fading in or out.
  const settled = () => until('the dialogs to settle', () => app.script('return !document.querySelector(".modal-enter-active, .modal-leave-active")'))

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-expenses-'))
    answers = join(folder, 'answers')
    taxi = join(folder, 'taxi.png')
    execFileSync('convert', ['-size', '600x400', 'xc:#f59e0b', '-fill', '#1e293b', '-draw', 'rectangle 40,40 560,120', '-fill', '#ffffff', '-draw', 'circle 300,260 300,320', taxi])
    bill = join(folder, 'hotel bill.pdf')
    writeFileSync(bill, '%PDF-1.4\n%%EOF\n')
    const quoted = (text) => `'${text.replaceAll("'", "''")}'`
    app = await startApp({
      env: { HOURWICK_AUTOMATION_DIALOGS: answers },
      seed: [
        ['create_client', { client: { name: 'Acme' } }],
        ['create_project', { project: { name: 'Site', client_id: 1, hourly_rate: 80, color: '#10B981', archived: false } }],
        ['create_expense', { expense: { project_id: 1, client_id: 1, category: 'software', description: 'Editor licence', amount: 99, date: today } }],
        ['create_expense', { expense: { project_id: 1, client_id: 1, category: 'meals', description: 'Old lunch', amount: 15, date: longAgo } }],
        ['create_expense', { expense: { project_id: 1, client_id: 1, category: 'travel', description: 'Hotel', amount: 180, date: today } }],
        // The receipt scheme's test needs a stored image of its own, whatever the adding test did.
        ['create_expense', { expense: { project_id: 1, client_id: 1, category: 'travel', description: 'Old taxi', amount: 12, date: longAgo } }],
      ],
      // Receipts chosen in an earlier run: the runner, without dialogs, stores none.
      sql: [`UPDATE expenses SET receipt_path = ${quoted(bill)} WHERE id = 3`, `UPDATE expenses SET receipt_path = ${quoted(taxi)} WHERE id = 4`],
    })
    page = pageOf(app)
    await page.go('#/entries')
    await page.click('#entries-tab-expenses')
  })
  after(async () => {
    await app?.stop()
    rmSync(folder, { recursive: true, force: true })
  })
  // What a failed test left open (a form, the viewer) closes before the next.
  afterEach(() => page?.clearUp())

  test("its first showing loads only this week's expenses", async () => {
    await until("this week's rows", async () => JSON.stringify((await rowIds(app)).sort()) === '[1,3]')
  })

  // Adds a travel expense of 20 through the form, with `receipt` chosen in the open dialog.
  async function addThroughForm(description, receipt) {
    await page.click('#entries-panel-expenses .card button', 'Add Expense')
    await until('the form', async () => (await page.dialogTitle('expense-form-title')) === 'Add Expense')
    await page.select('button[aria-labelledby="expense-project-label"]', 'Site')
    await page.select('button[aria-labelledby="expense-category-label"]', 'Travel')
    await (await page.el('#expense-description')).sendKeys(description)
    await page.number('[role="dialog"]', 'Amount', 20)
    writeFileSync(answers, `${JSON.stringify(receipt)}\n`)
    await page.click('button[aria-label="Choose receipt file"]')
    await page.el('[data-testid="receipt-name"]', receipt.split('/').pop())
    await page.el('button[aria-label="Choose receipt file"]', 'Change')
    await page.click('[role="dialog"] button[type="submit"]', 'Add')
    await until('the dialog to close', async () => (await page.dialogTitle('expense-form-title')) === null)
    return (await stored(app)).find((e) => e.description === description)
  }

  test('an expense added with a receipt chosen in the open dialog shows its row, and the viewer zooms it', async () => {
    const added = await addThroughForm('Taxi', taxi)
    assert.deepEqual({ ...added, id: 0 }, { id: 0, project_id: 1, client_id: 1, category: 'travel', description: 'Taxi', amount: 20, date: today, receipt_path: taxi, invoiced: 0 })
    await until('its row', async () => (await rowIds(app)).includes(added.id))
    await settled()
    await app.screenshot('expenses-tab.png')

    await page.click('button[aria-label="View receipt for Taxi"]')
    await until('the viewer at 100%', async () => (await zoomText(app)) === '100%')
    await until('the receipt drawn through the receipt scheme', () =>
      app.script(`const img = document.querySelector('[data-testid="receipt-lightbox"] img')
        return img && img.complete && img.naturalWidth === 600 && img.src === arguments[0]`, receiptAddress(taxi)))
    // One step at a time, each seen before the next click; the header's buttons
    // stay where they are while the receipt grows.
    const zoomInBox = () =>
      app.script('const r = document.querySelector(\'button[aria-label="Zoom in"]\').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]')
    await settled()
    const box = await zoomInBox()
    for (let zoom = 125; zoom <= 300; zoom += 25) {
      await page.clickUntil('button[aria-label="Zoom in"]', async () => (await zoomText(app)) === `${zoom}%`)
    }
    await page.click('button[aria-label="Zoom in"]')
    await until('300%, drawn three times its size in an area that scrolls', () =>
      app.script(`const area = document.querySelector('[data-testid="receipt-area"]')
        return document.querySelector('[data-testid="receipt-zoom"]').textContent === '300%' &&
          area.querySelector('img').getBoundingClientRect().width >= 1790 && area.scrollWidth > area.clientWidth`))
    await settled()
    assert.deepEqual(await zoomInBox(), box)
    await app.screenshot('receipt-viewer.png')
    await page.click('button[aria-label="Close lightbox"]')
    await until('the viewer to close', async () => (await zoomText(app)) === null)
    await page.click('button[aria-label="View receipt for Taxi"]')
    await until('the viewer at 100% again', async () => (await zoomText(app)) === '100%')
    await page.click('button[aria-label="Close lightbox"]')
    await until('the viewer to close', async () => (await zoomText(app)) === null)
  })

  test('a PDF receipt is named by its file, not drawn', async () => {
    await page.click('button[aria-label="View receipt for Hotel"]')
    await page.el('[data-testid="receipt-file-name"]', 'hotel bill.pdf')
    assert.equal(await app.script('return document.querySelector(\'[data-testid="receipt-lightbox"] img\')'), null)
    await page.click('button[aria-label="Close lightbox"]')
    await until('the viewer to close', async () => (await zoomText(app)) === null)
  })

  test('the receipt scheme serves the main page stored receipts only, and the mini-timer nothing', async () => {
    const database = join(app.dir, 'data', 'timetracker.db')
    assert.equal(await imageLoads(app, receiptAddress(taxi)), 'loaded')
    for (const path of [database, '/etc/passwd', join(folder, 'answers'), `${taxi}/..`, folder]) {
      assert.equal(await imageLoads(app, receiptAddress(path)), 'refused', path)
    }
    await app.use('mini-timer')
    try {
      // The file the main page has shown, and the same with a query that no cache holds.
      assert.equal(await imageLoads(app, receiptAddress(taxi)), 'refused')
      assert.equal(await imageLoads(app, `${receiptAddress(taxi)}?mini`), 'refused')
    } finally {
      await app.use('main')
    }
  })

  test('a receipt is a file chosen in the open dialog, or the one kept; the scheme follows no link put in its place', async () => {
    const ticket = join(folder, 'ticket.png')
    const other = join(folder, 'other.png')
    execFileSync('convert', ['-size', '40x30', 'xc:#3b82f6', ticket])
    execFileSync('convert', ['-size', '50x20', 'xc:#ef4444', other])
    const record = { project_id: 1, client_id: 1, category: 'travel', amount: 20, date: today }
    const refused = await app.invoke('create_expense', { expense: { ...record, description: 'Never chosen', receipt_path: ticket } })
    assert.deepEqual(refused, { ok: false, error: `Not allowed to attach ${ticket}: a receipt is a file chosen in the open dialog` })

    const added = await addThroughForm('Ticket', ticket)
    assert.equal(added.receipt_path, ticket)
    assert.equal(await imageLoads(app, receiptAddress(ticket)), 'loaded')
    // An edit that keeps the path is stored; one that names another file is not.
    value(await app.invoke('update_expense', { expense: { ...added, description: 'Ticket, kept' } }))
    const elsewhere = await app.invoke('update_expense', { expense: { ...added, receipt_path: other } })
    assert.equal(elsewhere.ok, false)
    const kept = (await stored(app)).find((e) => e.id === added.id)
    assert.deepEqual([kept.description, kept.receipt_path], ['Ticket, kept', ticket])

    // The stored file swapped for a link to another image: the scheme refuses it.
    renameSync(ticket, join(folder, 'ticket-was.png'))
    symlinkSync(other, ticket)
    assert.equal(await imageLoads(app, `${receiptAddress(ticket)}?swapped`), 'refused')
    assert.equal(await imageLoads(app, `${receiptAddress(taxi)}?after`), 'loaded')
  })

  test('an edit keeps invoiced, and a save the database refuses keeps the dialog open with what was typed', async () => {
    value(await app.invoke('mark_expenses_invoiced', { ids: [1] }))
    await page.click('#entries-panel-expenses button', 'Apply')
    await until('the row marked invoiced', () => app.script('return document.querySelector(\'tr[data-expense-id="1"]\')?.textContent.includes("Yes")'))

    await page.click('tr[data-expense-id="1"] button[aria-label="Edit expense"]')
    await until('the edit form', async () => (await page.dialogTitle('expense-form-title')) === 'Edit Expense')
    await app.script('const f = document.getElementById("expense-description"); f.select()')
    await (await page.el('#expense-description')).sendKeys('Editor licence 2026')
    await page.click('[role="dialog"] button[type="submit"]', 'Save')
    await until('the dialog to close', async () => (await page.dialogTitle('expense-form-title')) === null)
    const edited = (await stored(app)).find((e) => e.id === 1)
    assert.deepEqual([edited.description, edited.invoiced], ['Editor licence 2026', 1])

    const database = join(app.dir, 'data', 'timetracker.db')
    execFileSync('sqlite3', [database, "CREATE TRIGGER refuse BEFORE UPDATE ON expenses BEGIN SELECT RAISE(ABORT, 'refused'); END"])
    try {
      await page.click('tr[data-expense-id="1"] button[aria-label="Edit expense"]')
      await until('the edit form', async () => (await page.dialogTitle('expense-form-title')) === 'Edit Expense')
      await app.script('const f = document.getElementById("expense-description"); f.select()')
      await (await page.el('#expense-description')).sendKeys('Never stored')
      await page.click('[role="dialog"] button[type="submit"]', 'Save')
      await until('the failure reported', async () => (await fromStores(app, "store('toast').toasts.map((t) => t.message)")).includes('Failed to update expense'))
      assert.equal(await page.dialogTitle('expense-form-title'), 'Edit Expense')
      assert.equal(await app.script('return document.getElementById("expense-description").value'), 'Never stored')
      await page.click('[role="dialog"] button', 'Cancel')
      await until('the dialog to close', async () => (await page.dialogTitle('expense-form-title')) === null)
    } finally {
      execFileSync('sqlite3', [database, 'DROP TRIGGER refuse'])
    }
    assert.equal((await stored(app)).find((e) => e.id === 1).description, 'Editor licence 2026')
  })

  test('a restored receipt path is kept and served only as an image the viewer draws; one whose folder was swapped for a link is not shown', async () => {
    const march = join(folder, 'march')
    const april = join(folder, 'april')
    mkdirSync(march)
    mkdirSync(april)
    const lunch = join(march, 'lunch.png')
    const parking = join(april, 'parking.png')
    execFileSync('convert', ['-size', '64x48', 'xc:#22c55e', lunch])
    execFileSync('convert', ['-size', '72x40', 'xc:#a855f7', parking])
    const notes = join(folder, 'notes.png')
    writeFileSync(notes, 'Not an image: notes kept beside the receipts\n')
    // A bitmap the page itself would draw, of a type no receipt is chosen as.
    const drawing = join(folder, 'drawing.png')
    execFileSync('convert', ['-size', '30x20', 'xc:#ef4444', `bmp3:${drawing}`])
    const receipts = { Lunch: lunch, Parking: parking, Notes: notes, Drawing: drawing, Accounts: '/etc/passwd' }
    const expenses = Object.entries(receipts).map(([description, receipt_path], i) => ({
      id: 50 + i, project_id: 9, client_id: null, category: 'meals', description, amount: 9, date: today, receipt_path, invoiced: 0,
    }))
    value(await app.invoke('import_json_data', { data: { projects: [{ id: 9, name: 'Restored', hourly_rate: 0, color: '#10B981', archived: 0 }], expenses } }))
    const restored = Object.fromEntries((await stored(app)).filter((e) => e.description in receipts).map((e) => [e.description, e.receipt_path]))
    assert.deepEqual(restored, receipts)

    // Served as what their bytes are, whatever their names say.
    const served = {}
    for (const [description, path] of Object.entries(receipts)) served[description] = await imageLoads(app, `${receiptAddress(path)}?restored`)
    assert.deepEqual(served, { Lunch: 'loaded', Parking: 'loaded', Notes: 'refused', Drawing: 'refused', Accounts: 'refused' })

    // The folder of a stored receipt moved away, a link to it in its place.
    renameSync(march, join(folder, 'march-was'))
    symlinkSync(join(folder, 'march-was'), march)
    await page.click('#entries-panel-expenses button', 'Apply')
    await until('the restored rows', () => app.script('return !!document.querySelector(\'button[aria-label="View receipt for Lunch"]\')'))
    const viewerImage = `const img = document.querySelector('[data-testid="receipt-lightbox"] img')
      return img && img.src === arguments[0] && img.complete ? img.naturalWidth : null`
    await page.click('button[aria-label="View receipt for Lunch"]')
    await until('the receipt given up, nothing drawn', async () => (await app.script(viewerImage, receiptAddress(lunch))) === 0)
    await page.click('button[aria-label="Close lightbox"]')
    await until('the viewer to close', async () => (await zoomText(app)) === null)
    await page.click('button[aria-label="View receipt for Parking"]')
    await until('the receipt in a folder of its own drawn', async () => (await app.script(viewerImage, receiptAddress(parking))) === 72)
    await page.click('button[aria-label="Close lightbox"]')
    await until('the viewer to close', async () => (await zoomText(app)) === null)
  })

  test('"Delete Expense" asks in an alert dialog and removes the row', async () => {
    await page.click('tr[data-expense-id="3"] button[aria-label="Delete expense"]')
    await until('the question', async () => (await page.dialogTitle('expense-delete-title')) === 'Delete Expense')
    assert.deepEqual(await page.dialogRole('expense-delete-title'), [
      'alertdialog',
      'Are you sure you want to delete this expense? This action cannot be undone.',
    ])
    await page.click('[role="alertdialog"] button', 'Delete')
    await until('the row to go', async () => !(await rowIds(app)).includes(3))
    assert.equal((await stored(app)).some((e) => e.id === 3), false)
  })
})
