// An invoice's money under de-DE in the real program over a real database:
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
