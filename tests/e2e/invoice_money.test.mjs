// An invoice's money under de-DE and under KWD in the real program over a real database:
// the Create form shows lines, subtotal, tax, discount and total that add up
// as they are shown, stores exactly those figures, and its PDF prints them.
import assert from 'node:assert/strict'
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp } from './harness.mjs'
import { toastsShown, until } from './timerPage.mjs'
import { pageOf, value } from './entriesPage.mjs'
import { pdfText } from './pdfPoppler.mjs'

// Intl writes a no-break space before the euro sign.
const plain = (text) => text.replace(/[\u00a0\u202f]/g, ' ').replace(/\s+/g, ' ').trim()

describe('invoice money under de-DE', () => {
  let app
  let page
  let folder
  let answers

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-invoice-money-'))
    answers = join(folder, 'answers')
    app = await startApp({
      env: { HOURWICK_AUTOMATION_DIALOGS: answers },
      seed: [
        ['update_settings', { key: 'locale', value: 'de-DE' }],
        ['update_settings', { key: 'currency', value: 'EUR' }],
        ['create_client', { client: { name: 'Kunde' } }],
      ],
    })
    page = pageOf(app)
    await page.go('/invoices')
    await toastsShown(app)
  })
  after(async () => {
    await app?.stop()
    if (folder) rmSync(folder, { recursive: true, force: true })
  })
  afterEach(() => page?.clearUp())

  test('the Create form shows, stores and prints figures that add up', async () => {
    await page.click('[role="tab"]', 'Create')
    await page.select('button[aria-labelledby="invoice-client-label"]', 'Kunde')
    const lines = [['Beratung', '0,25', '87,50'], ['Umsetzung', '0,25', '1.234,50'], ['Abstimmung', '0,25', '87,50']]
    for (const [index, [description, quantity, rate]] of lines.entries()) {
      await page.click('button', '+ Add Row')
      const field = await page.el(`input[aria-label="Description of line ${index + 1}"]`)
      await field.sendKeys(description)
      await page.number('form', `Quantity of line ${index + 1}`, quantity)
      await page.number('form', `Rate of line ${index + 1}`, rate)
    }
    await page.number('form', 'Tax Rate (%)', '7,5')
    await page.number('form', 'Discount (€)', '10,50')

    const totals = () => app.script('return document.querySelector(\'[data-testid="invoice-totals"]\').textContent')
    const wanted = 'Subtotal:352,39 €Tax (7.5%):26,43 €Discount:-10,50 €Total:368,32 €'
    await until('the totals', async () => plain(await totals()).includes(wanted)).catch(async (error) => {
      assert.equal(plain(await totals()), wanted, error.message)
    })
    const amounts = await app.script('return [...document.querySelectorAll(\'[data-testid="invoice-line"] td.tabular-nums\')].map((td) => td.textContent)')
    assert.deepEqual(amounts.map(plain), ['21,88 €', '308,63 €', '21,88 €'])

    await page.click('form button[type="submit"]', 'Create Invoice')
    await page.el('[data-testid="picker-number"]')
    const [stored] = value(await app.invoke('get_invoices', {}))
    assert.deepEqual([stored.subtotal, stored.tax_rate, stored.tax_amount, stored.discount, stored.total], [352.39, 7.5, 26.43, 10.5, 368.32])
    const items = value(await app.invoke('get_invoice_items', { invoiceId: stored.id }))
    assert.deepEqual(items.map((i) => [i.quantity, i.rate, i.amount]), [[0.25, 87.5, 21.88], [0.25, 1234.5, 308.63], [0.25, 87.5, 21.88]])

    // The PDF prints the stored figures, which add up as printed.
    const file = join(folder, 'invoice.pdf')
    writeFileSync(answers, `${JSON.stringify(file)}\n`)
    await page.click('button', 'Export PDF')
    await until('the PDF', async () => {
      assert.ok(!(await toastsShown(app)).includes('Failed to export PDF'), 'the export failed')
      return existsSync(file) && readFileSync(file).length > 0
    })
    const text = plain(pdfText(file))
    for (const figure of ['21,88 €', '308,63 €', '352,39 €', '26,43 €', '-10,50 €', '368,32 €']) {
      assert.ok(text.includes(figure), `${figure} in ${text}`)
    }
    assert.ok(!text.includes('352,38') && !text.includes('368,30'), text)
    await page.click('button[aria-label="Back to invoice list"]')
    await until('the list shows the total', async () =>
      plain(await app.script('return document.querySelector("tr[data-invoice-id]")?.textContent ?? ""')).includes('368,32 €'))
  })
})

// Under the Kuwaiti dinar every money field takes the unit's thousandths: what
// is typed is stored, billed and paid as typed, never rounded to cents.
describe('invoice money under KWD', () => {
  let app
  let page

  before(async () => {
    app = await startApp({
      seed: [
        ['update_settings', { key: 'locale', value: 'en-US' }],
        ['update_settings', { key: 'currency', value: 'KWD' }],
        ['create_client', { client: { name: 'Acme' } }],
        ['create_invoice', { invoice: { client_id: 1, invoice_number: 'K-1', date: '2025-03-01', subtotal: 1234.5, tax_rate: 0, tax_amount: 0, discount: 0.125, total: 1234.375, status: 'sent' } }],
      ],
    })
    page = pageOf(app)
    await page.go('/invoices')
    await toastsShown(app)
  })
  after(async () => {
    await app?.stop()
  })
  afterEach(() => page?.clearUp())

  const dialogText = () => app.script('return document.querySelector(\'[role="dialog"]\')?.textContent ?? ""')

  test('the Create form stores the rate and discount as typed', async () => {
    await page.click('[role="tab"]', 'Create')
    await page.select('button[aria-labelledby="invoice-client-label"]', 'Acme')
    await page.click('button', '+ Add Row')
    await (await page.el('input[aria-label="Description of line 1"]')).sendKeys('Audit')
    await page.number('form', 'Quantity of line 1', '100')
    await page.number('form', 'Rate of line 1', '12.345')
    const discount = await app.script('return document.querySelector(\'form [role="group"][aria-label^="Discount"]\').getAttribute("aria-label")')
    await page.number('form', discount, '0.125')
    const totals = () => app.script('return document.querySelector(\'[data-testid="invoice-totals"]\').textContent')
    const wanted = 'Subtotal:KWD 1,234.500Tax (0%):KWD 0.000Discount:-KWD 0.125Total:KWD 1,234.375'
    await until('the totals', async () => plain(await totals()).includes(wanted)).catch(async (error) => {
      assert.equal(plain(await totals()), wanted, error.message)
    })
    await page.click('form button[type="submit"]', 'Create Invoice')
    await page.el('[data-testid="picker-number"]')
    const stored = value(await app.invoke('get_invoices', {})).find((i) => i.invoice_number !== 'K-1')
    assert.deepEqual([stored.subtotal, stored.discount, stored.total], [1234.5, 0.125, 1234.375])
    const items = value(await app.invoke('get_invoice_items', { invoiceId: stored.id }))
    assert.deepEqual(items.map((i) => [i.quantity, i.rate, i.amount]), [[100, 12.345, 1234.5]])
    await page.click('button[aria-label="Back to invoice list"]')
    await page.el('tr[data-invoice-id]')
  })

  test('a payment is stored as typed, and the remaining amount pays the invoice off', async () => {
    await page.click('tr[data-invoice-id="1"] button[aria-label="Record payment for invoice K-1"]')
    await page.el('#payment-dialog-title')
    await page.number('[role="dialog"]', 'Amount', '1000.125')
    await page.click('[role="dialog"] button', 'Record Payment')
    await until('the remaining amount', async () => plain(await dialogText()).includes('KWD 234.250 remaining'))
    const pay = await app.script('return [...document.querySelectorAll(\'[role="dialog"] button\')].find((b) => b.textContent.includes("Pay remaining")).textContent.trim()')
    assert.equal(plain(pay), 'Pay remaining KWD 234.250')
    await page.click('[role="dialog"] button', pay)
    await until('the amount filled', () => app.script('return document.querySelector(\'[role="dialog"] [role="group"][aria-label="Amount"]\').textContent.includes("234.250")'))
    await page.click('[role="dialog"] button', 'Record Payment')
    await until('nothing remaining', async () => plain(await dialogText()).includes('KWD 0.000 remaining'))
    const payments = value(await app.invoke('get_invoice_payments', { invoiceId: 1 }))
    assert.deepEqual(payments.map((p) => p.amount).sort((a, b) => a - b), [234.25, 1000.125])
    assert.equal(value(await app.invoke('get_invoices', {})).find((i) => i.id === 1).status, 'paid')
    await page.click('[role="dialog"] button', 'Close')
  })
})
