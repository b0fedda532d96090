// An invoice leaves the Invoices screen in the real program over a real
// database: its PDF written where the save dialog (answered from the
// HOURWICK_AUTOMATION_DIALOGS file) says, in the invoice's own design; the
// payments dialog; and the e-mail draft handed to a stand-in mail handler.
import assert from 'node:assert/strict'
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp } from './harness.mjs'
import { fromStores, toastsShown, until } from './timerPage.mjs'
import { pageOf } from './entriesPage.mjs'
import { linkRecorder } from './linkRecorder.mjs'
import { fontFamilies, fontNames, pagePixels, pdfText, readableText } from './pdfPoppler.mjs'
import { glyphsByFont, notDrawnWith } from './pdfGlyphs.mjs'

const invoice = (id, client, number, status, template, extra = {}) => ['create_invoice', {
  invoice: { client_id: client, invoice_number: number, date: '2025-03-01', due_date: '2025-03-31', subtotal: 120, tax_rate: 10,
    tax_amount: 12, discount: 5, total: 127, status, template_id: template, ...extra },
}]
const item = (invoiceId, description, quantity, rate) =>
  ['create_invoice_item', { item: { invoice_id: invoiceId, description, quantity, rate, amount: quantity * rate } }]

describe('exporting, paying and e-mailing an invoice', () => {
  let app
  let page
  let folder
  let answers
  let links

  const toasts = () => fromStores(app, "store('toast').toasts.map((t) => t.message)")
  const clearToasts = () => fromStores(app, "(store('toast').toasts.splice(0), null)")
  const willChoose = (...paths) => writeFileSync(answers, paths.map((p) => `${JSON.stringify(p)}\n`).join(''))
  const rowButton = (id, label) => page.click(`tr[data-invoice-id="${id}"] button[aria-label="${label}"]`)
  const hasButton = (id, label) => app.script('return !!document.querySelector(arguments[0])', `tr[data-invoice-id="${id}"] button[aria-label="${label}"]`)
  // Waits for the file an export writes; an export that failed says so at once.
  const exported = (file) => until('the file', async () => {
    assert.ok(!(await toastsShown(app)).includes('Failed to export PDF'), 'the export failed ("Failed to export PDF")')
    return existsSync(file) && readFileSync(file).length > 0
  })
  const dialogText = () => app.script('return document.querySelector(\'[role="dialog"]\')?.textContent.replace(/\\s+/g, " ") ?? ""')

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-invoice-delivery-'))
    answers = join(folder, 'answers')
    links = linkRecorder()
    app = await startApp({
      env: { ...links.env, HOURWICK_AUTOMATION_DIALOGS: answers },
      seed: [
        ['update_settings', { key: 'business_name', value: 'Acme Studio' }],
        ['update_settings', { key: 'business_phone', value: '555-0100' }],
        ['create_client', { client: { name: 'Client Co' } }],
        ['create_client', { client: { name: 'Acme', email: 'a@b.c' } }],
        ['create_client', { client: { name: 'Odd', email: 'x@y.z?bcc=e@f.g' } }],
        ['create_client', { client: { name: 'Łódź Sp. z o.o.' } }],
        ['create_client', { client: { name: 'عبد الله', address: 'רחוב הרצל\nתל אביב' } }],
        // 𠮷 lies past the characters of every font the machine has for Chinese.
        ['create_client', { client: { name: '𠮷野家 株式会社', address: '서울특별시 강남구\nกรุงเทพฯ नई दिल्ली' } }],
        invoice(1, 1, 'INV-7', 'sent', 'house'),
        invoice(2, 2, 'INV-8', 'sent', 'clean', { due_date: null }),
        invoice(3, 3, 'INV-9', 'sent', 'clean'),
        invoice(4, 1, 'INV-10', 'draft', 'clean'),
        invoice(5, 1, 'INV-11', 'paid', 'clean'),
        invoice(6, 1, 'INV-12', 'sent', 'dark'),
        invoice(7, 4, 'INV-14', 'sent', 'clean'),
        invoice(8, 5, 'INV-15', 'sent', 'clean', { notes: 'תודה רבה\nPay to IBAN DE89 3704 0044 0532 0130 00 by 31.12.' }),
        // 1 x 1,234.56 with 13 % tax: a total of more decimals than cents, shown $1,395.05.
        invoice(9, 1, 'INV-16', 'sent', 'clean', { subtotal: 1234.56, tax_rate: 13, tax_amount: 160.4928, discount: 0, total: 1395.0528 }),
        invoice(10, 6, 'INV-17', 'sent', 'clean'),
        item(1, 'Design', 2, 50),
        item(1, 'Hosting', 1, 20),
        item(6, 'Design', 2, 50),
        item(8, 'Design 🎨', 1, 120),
      ],
      // An invoice whose client is gone.
      sql: ["INSERT INTO invoices (id, client_id, invoice_number, date, subtotal, tax_rate, tax_amount, discount, total, status) VALUES (13, 99, 'INV-13', '2025-03-01', 10, 0, 0, 0, 10, 'sent')"],
    })
    // A design of the user's own: "clean" with a green accent.
    const clean = JSON.parse(readFileSync(join(app.dir, 'data', 'templates', 'clean.json'), 'utf8'))
    writeFileSync(join(app.dir, 'data', 'templates', 'house.json'),
      JSON.stringify({ ...clean, id: 'house', name: 'House', colors: { ...clean.colors, secondary: '#10b981' } }))
    page = pageOf(app)
    await page.go('/invoices')
    await page.el('tr[data-invoice-id="1"]')
    await toastsShown(app)
  })
  after(async () => {
    await app?.stop()
    links?.remove()
    rmSync(folder, { recursive: true, force: true })
  })
  // What a failed test left open (a form, a dialog) closes before the next.
  afterEach(() => page?.clearUp())

  test('a row exports in its own design; a cancelled dialog writes nothing; a missing client is refused', async () => {
    const file = join(folder, 'INV-7.pdf')
    willChoose(file)
    await rowButton(1, 'Export invoice INV-7 as PDF')
    await until('the PDF toast', async () => (await toasts()).includes('PDF exported successfully'))
    assert.equal(readFileSync(file).subarray(0, 4).toString(), '%PDF')
    // The bar under "INVOICE" in the design's own green, not the blue of "clean".
    const [first] = pagePixels(file, 300)
    assert.equal(first.at(40, 38.4), '#10B981')
    const text = pdfText(file)
    for (const wanted of ['# INV-7', 'Client Co', '$127.00', 'Design', 'Hosting']) assert.ok(text.includes(wanted), `${wanted}\n${text}`)

    await clearToasts()
    const cancelled = join(folder, 'cancelled.pdf')
    willChoose(null)
    await rowButton(1, 'Export invoice INV-7 as PDF')
    await until('the dialog to be answered', () => readFileSync(answers, 'utf8') === '')
    await rowButton(13, 'Export invoice INV-13 as PDF')
    await until('the refusal', async () => (await toasts()).includes('Client not found for invoice'))
    assert.ok(!existsSync(cancelled))
    assert.ok(!(await toasts()).includes('PDF exported successfully'))
  })

  test("a name outside Latin-1 is drawn with the page's own DejaVu Sans", async () => {
    const file = join(folder, 'INV-14.pdf')
    willChoose(file)
    await rowButton(7, 'Export invoice INV-14 as PDF')
    await exported(file)
    assert.ok(pdfText(file).includes('Łódź Sp. z o.o.'))
    assert.ok(fontNames(file).every((name) => /DejaVuSans/.test(name)), fontNames(file).join())
  })

  test("right-to-left, Arabic and emoji text is drawn with the page's own fonts and reads back whole", async () => {
    const file = join(folder, 'INV-15.pdf')
    willChoose(file)
    await rowButton(8, 'Export invoice INV-15 as PDF')
    await exported(file)
    const lines = readableText(file).split('\n').map((line) => line.trim())
    for (const wanted of ['عبد الله', 'רחוב הרצל', 'תל אביב', 'Design 🎨']) assert.ok(lines.some((line) => line.includes(wanted)), `${wanted}\n${lines.join('\n')}`)
    assert.equal(lines[lines.indexOf('תודה רבה') + 1], 'Pay to IBAN DE89 3704 0044 0532 0130 00 by 31.12.')
    assert.deepEqual(fontFamilies(file), ['DejaVuSans', 'Symbola'])
  })

  test("Chinese, Japanese, Korean, Thai and Devanagari are drawn with the page's fonts of their scripts; a character none holds is named", async () => {
    await clearToasts()
    const file = join(folder, 'INV-17.pdf')
    willChoose(file)
    await rowButton(10, 'Export invoice INV-17 as PDF')
    await exported(file)
    await until('the toast naming it', async () => (await toasts()).includes('PDF exported, but no font here could print this character: 𠮷'))
    assert.ok(!(await toasts()).includes('PDF exported successfully'))
    const glyphs = glyphsByFont(file)
    const drawn = { DroidSansFallback: '野家株式会社서울특별시강남구', Loma: 'กรุงเทพฯ', LohitDevanagari: 'नई दिल्ली' }
    for (const [family, text] of Object.entries(drawn)) assert.deepEqual(notDrawnWith(glyphs, family, text), [], family)
    // Shaped as the screen shapes it: the ल्ल of दिल्ली is one joined glyph, no virama of its own.
    const devanagari = [...glyphs.LohitDevanagari.keys()]
    assert.ok(!devanagari.includes('\u094d') && devanagari.some((chars) => chars.includes('\u094d')), devanagari.join(' '))
  })

  test('a dark invoice exports painted dark', async () => {
    const file = join(folder, 'INV-12.pdf')
    willChoose(file)
    await rowButton(6, 'Export invoice INV-12 as PDF')
    await exported(file)
    const [first] = pagePixels(file)
    assert.equal(first.atPixel(580, 830), '#0F172A')
    const text = pdfText(file)
    assert.ok(text.includes('INV-12') && text.includes('$127.00'), text)
  })

  test("the picker exports in the design chosen there, whatever the invoice's own", async () => {
    const file = join(folder, 'INV-7-natural.pdf')
    willChoose(file)
    await rowButton(1, 'View invoice')
    await page.click('nav[aria-label="Invoice designs"] button', 'Natural')
    await until('the design chosen', () =>
      app.script('return [...document.querySelectorAll(\'nav[aria-label="Invoice designs"] button[aria-pressed="true"]\')].map((b) => b.textContent.trim()).join()').then((t) => t === 'Natural'))
    await page.click('button', 'Export PDF')
    await exported(file)
    assert.equal(pagePixels(file)[0].atPixel(580, 830), '#FDF6EC')
    await page.click('button[aria-label="Back to invoice list"]')
    await page.el('tr[data-invoice-id="1"]')
  })

  test('payments: recorded, paid off to the remaining amount and deleted; not offered on drafts or paid invoices', async () => {
    assert.equal(await hasButton(4, 'Record payment for invoice INV-10'), false)
    assert.equal(await hasButton(5, 'Record payment for invoice INV-11'), false)
    await clearToasts()
    await rowButton(2, 'Record payment for invoice INV-8')
    await page.el('#payment-dialog-title')
    await until('the summary', async () => (await dialogText()).includes('INV-8 - $127.00 total, $127.00 remaining'))
    await page.number('[role="dialog"]', 'Amount', 27)
    await page.click('[role="dialog"] button', 'Record Payment')
    await until('the payment', async () => (await toasts()).includes('Payment recorded'))
    await until('the summary', async () => (await dialogText()).includes('$100.00 remaining'))
    await until('the status', async () => (await fromStores(app, "store('invoices').invoices.find((i) => i.id === 2).status")) === 'partial')
    await page.click('[role="dialog"] button', 'Pay remaining $100.00')
    await until('the amount filled', () => app.script('return document.querySelector(\'[role="dialog"] [role="group"][aria-label="Amount"]\').textContent.includes("100.00")'))
    // A second payment of 50 instead, for two listed payments.
    await page.number('[role="dialog"]', 'Amount', 50)
    await page.click('[role="dialog"] button', 'Record Payment')
    await until('two payments', async () => (await dialogText()).includes('$50.00 remaining'))
    await app.screenshot('payment-dialog.png')
    await page.click('[role="dialog"] button[aria-label="Delete payment of $50.00"]')
    await until('the deletion', async () => (await toasts()).includes('Payment deleted'))
    await until('the summary', async () => (await dialogText()).includes('$100.00 remaining'))
    await page.click('[role="dialog"] button', 'Close')
    await until('the dialog to close', () =>
      app.script('return !document.getElementById("payment-dialog-title") && !document.querySelector(".modal-leave-active")'))
  })

  test('an invoice paid its shown total is paid, with nothing remaining and no "Pay remaining"', async () => {
    await clearToasts()
    await rowButton(9, 'Record payment for invoice INV-16')
    await page.el('#payment-dialog-title')
    await until('the summary', async () => (await dialogText()).includes('INV-16 - $1,395.05 total, $1,395.05 remaining'))
    await page.click('[role="dialog"] button', 'Pay remaining $1,395.05')
    await until('the amount filled', () => app.script('return document.querySelector(\'[role="dialog"] [role="group"][aria-label="Amount"]\').textContent.includes("1395.05")'))
    await page.click('[role="dialog"] button', 'Record Payment')
    await until('the payment', async () => (await toasts()).includes('Payment recorded'))
    await until('the summary', async () => (await dialogText()).includes('$1,395.05 total, $0.00 remaining'))
    await until('the status', async () => (await fromStores(app, "store('invoices').invoices.find((i) => i.id === 9).status")) === 'paid')
    assert.ok(!(await dialogText()).includes('Pay remaining'), await dialogText())
    const payments = await app.runInvoke('get_invoice_payments', { invoiceId: 9 })
    assert.deepEqual(payments.map((p) => p.amount), [1395.05])
    await page.click('[role="dialog"] button', 'Close')
    await until('the dialog to close', () =>
      app.script('return !document.getElementById("payment-dialog-title") && !document.querySelector(".modal-leave-active")'))
    await until('the row marked paid', () => app.script('return document.querySelector(\'tr[data-invoice-id="9"]\').textContent.includes("Paid")'))
    assert.equal(await hasButton(9, 'Record payment for invoice INV-16'), false)
  })

  test('the e-mail draft opens in the mail handler with the address encoded', async () => {
    // Without a business name the body ends after the thanks.
    await fromStores(app, "(store('settings').updateSetting('business_name', ''), null)")
    await until('the name cleared', async () => (await fromStores(app, "store('settings').settings.business_name")) === '')
    await clearToasts()
    await rowButton(2, 'Email invoice INV-8')
    await until('the toast', async () => (await toasts()).includes('Mail client opened - export the PDF and attach it to the email'))
    await rowButton(3, 'Email invoice INV-9')
    await until('two links', async () => links.opened().length === 2)
    // Each link goes to a handler process of its own: a busy machine may record them in either order.
    const acme = links.opened().find((link) => link.includes('INV-8'))
    const odd = links.opened().find((link) => link.includes('INV-9'))
    const split = (link) => {
      const rest = link.slice('mailto:'.length)
      return [rest.slice(0, rest.indexOf('?')), rest.slice(rest.indexOf('?'))]
    }
    assert.equal(decodeURIComponent(split(acme)[0]), 'a@b.c')
    assert.equal(split(acme)[1],
      '?subject=Invoice%20INV-7&body=Hi%20Acme%2C%0A%0APlease%20find%20attached%20invoice%20INV-7%20for%20%24127.00.%0A%0AThank%20you%20for%20your%20business.%0A%0A'.replaceAll('INV-7', 'INV-8'))
    // One recipient, its "?" encoded: the query starts at the subject.
    assert.equal(decodeURIComponent(split(odd)[0]), 'x@y.z?bcc=e@f.g')
    assert.ok(split(odd)[1].startsWith('?subject=Invoice%20INV-9&body='), odd)
  })
})
