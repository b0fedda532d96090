// The invoice pipeline board in the real program over a real database, driven
// by pointer actions: a drag to another column stores its status with an
// Undo that writes the invoice back whole, a short move is a click that opens
// the List view, a drop on the card's own column changes nothing, and the
// column headers count and sum their cards.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp } from './harness.mjs'
import { fromStores, toastSeen, toastsShown, until } from './timerPage.mjs'
import { pageOf, value } from './entriesPage.mjs'

const invoice = (number, date, total, status, extra = {}) => [
  'create_invoice',
  {
    invoice: {
      client_id: 1, invoice_number: number, date, subtotal: total, tax_rate: 0, tax_amount: 0, discount: 0, total, status, ...extra,
    },
  },
]

describe('the invoice pipeline board', () => {
  let app
  let page

  before(async () => {
    app = await startApp({
      seed: [
        // Toasts stay until dismissed, so that an Undo waits for its click.
        ['update_settings', { key: 'persistent_notifications', value: 'true' }],
        ['create_client', { client: { name: 'C' } }],
        invoice('INV-1', '2025-03-04', 10, 'draft'),
        invoice('S-1', '2025-03-03', 100, 'sent'),
        invoice('S-2', '2025-03-02', 27.5, 'sent'),
        invoice('P-1', '2025-03-01', 127, 'partial', {
          due_date: '2025-03-31', subtotal: 120, tax_rate: 10, tax_amount: 12, discount: 5, notes: 'Thanks', template_id: 'bold',
        }),
      ],
      // S-2 can never be marked paid: the database refuses it.
      sql: ["CREATE TRIGGER s2_never_paid BEFORE UPDATE OF status ON invoices WHEN OLD.id = 3 AND NEW.status = 'paid' BEGIN SELECT RAISE(ABORT, 'refused'); END"],
    })
    page = pageOf(app)
    await toastsShown(app)
  })
  after(async () => {
    await app?.stop()
  })
  // The toasts of a test go with it: they stand over the middle columns.
  afterEach(async () => {
    await page.clearUp()
    await fromStores(app, "store('toast').toasts.forEach((t) => store('toast').removeToast(t.id))")
    await until('no toasts', async () => (await fromStores(app, "store('toast').toasts.length")) === 0)
  })

  const invoices = async () => value(await app.invoke('get_invoices', {}))
  const stored = async (number) => (await invoices()).find((i) => i.invoice_number === number)
  const statuses = async () => Object.fromEntries((await invoices()).map((i) => [i.invoice_number, i.status]))
  const idOf = async (number) => (await stored(number)).id
  const card = (id) => `[data-testid="invoice-pipeline-place"] [data-invoice-id="${id}"]`
  const column = (key) => `[data-testid="invoice-pipeline-place"] [data-column="${key}"]`
  const columnOfCard = (id) => app.script('return document.querySelector(arguments[0])?.closest("[data-column]")?.dataset.column ?? null', card(id))
  const centre = async (css) => {
    const r = await app.script('const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }', css)
    return { x: Math.round(r.x), y: Math.round(r.y) }
  }

  async function openBoard() {
    await page.go('/invoices')
    await page.click('[role="tab"]', 'Pipeline')
    await page.el(column('paid'))
    await page.settled()
  }

  // Presses the card, moves in four steps to `to` (a point, or a point of an
  // element by its selector) and, unless told otherwise, lets go.
  async function drag(id, to, { release = true } = {}) {
    const from = await centre(card(id))
    const target = typeof to === 'string' ? await centre(to) : { x: from.x + to.x, y: from.y + to.y }
    let actions = app.driver.actions({ async: true }).move({ origin: 'viewport', ...from }).press()
    for (const f of [0.25, 0.5, 0.75, 1]) {
      actions = actions.move({ origin: 'viewport', x: Math.round(from.x + (target.x - from.x) * f), y: Math.round(from.y + (target.y - from.y) * f), duration: 20 })
    }
    if (release) actions = actions.release()
    await actions.perform()
  }

  async function clickUndo(message) {
    await page.click(`[data-toast-id="${await toastIdOf(message)}"] button[aria-label="Undo"]`)
  }
  const toastIdOf = (message) =>
    until(`the toast "${message}" on screen`, () =>
      app.script('return [...document.querySelectorAll("[data-toast-id]")].find((t) => t.textContent.includes(arguments[0]))?.dataset.toastId ?? null', message))

  test('the headers count and sum their cards, an empty column says so, and a partial invoice sits under Draft', async () => {
    await openBoard()
    const header = (key) =>
      app.script(
        `const c = document.querySelector(arguments[0]); const t = (s) => c.querySelector(s)?.textContent.trim() ?? null
         return { label: t('[data-testid="column-label"]'), count: t('[data-testid="column-count"]'), total: t('[data-testid="column-total"]'),
           empty: t('[data-testid="column-empty"]'), list: c.querySelector('ul')?.getAttribute('aria-label') }`,
        column(key),
      )
    assert.deepEqual(await header('sent'), { label: 'Sent', count: '2', total: '$127.50', empty: null, list: 'Sent invoices' })
    assert.deepEqual(await header('overdue'), { label: 'Overdue', count: '0', total: '$0.00', empty: 'No invoices', list: 'Overdue invoices' })
    assert.equal(await columnOfCard(await idOf('P-1')), 'draft')
    assert.match(await app.script('return document.querySelector(arguments[0]).textContent', card(await idOf('S-2'))), /S-2.*Mar 2, 2025.*\$27\.50/)
  })

  test('a press that moves 5 pixels is a click that opens the List view and changes nothing', async () => {
    await openBoard()
    const before = await statuses()
    await drag(await idOf('INV-1'), { x: 3, y: 2 })
    await page.el('[role="tab"][aria-selected="true"]', 'List')
    await page.el('tr[data-invoice-id]')
    assert.deepEqual(await statuses(), before)
  })

  test('a draft dragged onto Sent is stored as sent, and its Undo brings back draft', async () => {
    await openBoard()
    const id = await idOf('INV-1')
    await drag(id, column('sent'))
    await toastSeen(app, 'Moved INV-1 to Sent')
    assert.equal((await stored('INV-1')).status, 'sent')
    await until('the card under Sent', async () => (await columnOfCard(id)) === 'sent')

    await clickUndo('Moved INV-1 to Sent')
    await until('INV-1 back to draft', async () => (await stored('INV-1')).status === 'draft')
    await until('the card back under Draft', async () => (await columnOfCard(id)) === 'draft')
  })

  test('a drop on the card\'s own column does nothing', async () => {
    await openBoard()
    const before = await statuses()
    await drag(await idOf('S-1'), { x: 0, y: 40 })
    await page.settled()
    assert.deepEqual(await statuses(), before)
    assert.ok(await app.script('return !!document.querySelector(arguments[0])', column('paid')), 'still on the board')
    assert.ok(!(await toastsShown(app)).some((m) => m.startsWith('Moved S-1')))
  })

  test('a partial invoice dropped on Draft becomes draft, and Undo brings back partial with the rest as it was', async () => {
    await openBoard()
    const original = await stored('P-1')
    await drag(original.id, { x: 0, y: 40 })
    await toastSeen(app, 'Moved P-1 to Draft')
    assert.deepEqual(await stored('P-1'), { ...original, status: 'draft' })

    await clickUndo('Moved P-1 to Draft')
    await until('P-1 partial again', async () => (await stored('P-1')).status === 'partial')
    assert.deepEqual(await stored('P-1'), original)
  })

  test('a drop on Paid sets paid without a payment, and a refused one shows no "Moved" toast', async () => {
    await openBoard()
    const paid = await idOf('S-1')
    await drag(paid, column('paid'))
    await toastSeen(app, 'Moved S-1 to Paid')
    assert.equal((await stored('S-1')).status, 'paid')
    assert.deepEqual(value(await app.invoke('get_invoice_payments', { invoiceId: paid })), [])

    const refused = await idOf('S-2')
    await drag(refused, column('paid'))
    await toastSeen(app, 'Failed to update invoice status')
    assert.equal((await stored('S-2')).status, 'sent')
    assert.equal(await columnOfCard(refused), 'sent')
    assert.ok(!(await toastsShown(app)).includes('Moved S-2 to Paid'))
  })

  test('a hovered card has a shadow, and none with reduced motion', async () => {
    await openBoard()
    const css = card(await idOf('S-2'))
    await app.driver.actions({ async: true }).move({ origin: 'viewport', ...(await centre(css)) }).perform()
    const shadow = () => app.script('return getComputedStyle(document.querySelector(arguments[0])).boxShadow', css)
    await until('the hover shadow', async () => (await shadow()) !== 'none')
    await app.script('document.documentElement.classList.add("reduce-motion")')
    try {
      await until('no shadow', async () => (await shadow()) === 'none')
    } finally {
      await app.script('document.documentElement.classList.remove("reduce-motion")')
    }
  })

  test('during a drag the floating copy follows the pointer over the outlined column', async () => {
    await openBoard()
    const id = await idOf('INV-1')
    await drag(id, column('overdue'), { release: false })
    await page.el('[data-testid="pipeline-drag-copy"]')
    await until('Overdue outlined', () => app.script('return document.querySelector(arguments[0]).classList.contains("outline-accent")', column('overdue')))
    await page.settled()
    await app.screenshot('invoice-pipeline-drag.png')
    // Let go outside every column: nothing changes.
    await app.driver.actions({ async: true }).move({ origin: 'viewport', x: 5, y: 5, duration: 20 }).release().perform()
    await until('the copy gone', async () => !(await app.script('return !!document.querySelector(\'[data-testid="pipeline-drag-copy"]\')')))
    assert.equal((await stored('INV-1')).status, 'draft')
  })
})
