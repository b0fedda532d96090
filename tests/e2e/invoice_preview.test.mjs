// The HTML preview of an invoice in the design picker, in the real program
// over a real database: sample lines until the invoice has an item, names
// and lines drawn as text, the logo only from a data URL (no request for an
// https address), a design of an unknown layout, a colour that is not "#" and
// six hex digits, and one screenshot per layout of the same invoice.
import assert from 'node:assert/strict'
import { readFileSync, writeFileSync } from 'node:fs'
import { createServer } from 'node:net'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp } from './harness.mjs'
import { fromStores, until } from './timerPage.mjs'
import { pageOf, value } from './entriesPage.mjs'

const LOGO = `data:image/jpeg;base64,${readFileSync(join(repoRoot, 'tests/fixtures/invoices/logo.jpg')).toString('base64')}`
// A line whose markup, were it markup, would rename the business through the page's store.
const HOSTILE_LINE = '<img src=x onerror="document.getElementById(\'app\').__vue_app__.config.globalProperties.$pinia._s.get(\'settings\').updateSetting(\'business_name\', \'Owned\')">'
const LAYOUTS = ['clean', 'professional', 'bold', 'minimal', 'classic', 'modern', 'elegant', 'creative', 'compact', 'dark', 'vibrant', 'corporate', 'fresh', 'natural', 'statement']

const invoice = (client, number, extra = {}) => ['create_invoice', {
  invoice: { client_id: client, invoice_number: number, date: '2025-03-01', due_date: '2025-03-31', subtotal: 120, tax_rate: 10,
    tax_amount: 12, discount: 5, total: 127, status: 'sent', notes: 'Payment within 30 days.', ...extra },
}]
const item = (invoiceId, description, quantity, rate) =>
  ['create_invoice_item', { item: { invoice_id: invoiceId, description, quantity, rate, amount: quantity * rate } }]

// The text of an element of the preview, or null when there is none.
const PREVIEW_TEXT = `return document.querySelector('[data-testid="invoice-preview"] ' + arguments[0])?.textContent.trim() ?? null`
// The texts of the children of an element of the preview (a block's lines).
const PREVIEW_PARTS = `return [...document.querySelector('[data-testid="invoice-preview"] ' + arguments[0])?.children ?? []].map((e) => e.textContent)`

describe('the invoice preview in the design picker', () => {
  let app
  let page
  let server
  const connections = []

  const previewText = (css = '') => app.script(PREVIEW_TEXT, css)
  const layoutShown = () => app.script('return document.querySelector(\'[data-testid="invoice-preview"]\')?.dataset.layout ?? null')
  const partsOf = (css) => app.script(PREVIEW_PARTS, css)
  const rows = () =>
    app.script('return [...document.querySelectorAll(\'[data-testid="preview-line"]\')].map((tr) => [...tr.cells].map((td) => td.textContent))')
  const lineTexts = async () => (await rows()).map(([description]) => description)
  const chooseDesign = async (name) => {
    await page.click('nav[aria-label="Invoice designs"] button', name)
    await until(`the design ${name}`, () =>
      app.script('return document.querySelector(\'nav[aria-label="Invoice designs"] button[aria-pressed="true"]\')?.textContent.trim()').then((t) => t === name))
  }
  const view = async (id) => {
    await page.click(`tr[data-invoice-id="${id}"] button[aria-label="View invoice"]`)
    await page.el('[data-testid="invoice-preview"]')
  }
  const back = async () => {
    await page.click('button[aria-label="Back to invoice list"]')
    await page.el('[role="tab"]', 'List')
  }
  // The colour an element of the preview is drawn in.
  const colourOf = (css, property = 'color') =>
    app.script('const e = document.querySelector(\'[data-testid="invoice-preview"] \' + arguments[0]); return e ? getComputedStyle(e)[arguments[1]] : null', css, property)

  before(async () => {
    // Anything that asks for the https logo connects here.
    server = createServer((socket) => {
      connections.push(socket.remoteAddress)
      socket.destroy()
    })
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
    app = await startApp({
      seed: [
        ['update_settings', { key: 'business_name', value: 'Acme Studio' }],
        ['update_settings', { key: 'business_address', value: '12 Harbour Road\nPortsmouth PO1 2AB' }],
        ['update_settings', { key: 'business_email', value: 'billing@acme.test' }],
        ['update_settings', { key: 'business_phone', value: '555-0100' }],
        ['update_settings', { key: 'business_logo', value: LOGO }],
        ['create_client', { client: { name: 'Client Co', company: 'Client Company Ltd', email: 'ap@client.test', address: '9 Mill Lane\nLeeds LS1 4AB' } }],
        ['create_client', { client: { name: '<b>X</b>' } }],
        ['create_client', { client: { name: 'Long Co', email: `accounts-payable-${'x'.repeat(60)}@client.test`, address: `Unit-${'9'.repeat(70)}` } }],
        invoice(1, 'INV-7'),
        invoice(2, 'INV-8', { tax_rate: 0, tax_amount: 0, discount: 0, subtotal: 5, total: 5, notes: null }),
        invoice(3, 'INV-9'),
        item(1, 'Design', 2, 50),
        item(1, 'Hosting', 1, 20),
        item(2, HOSTILE_LINE, 1, 5),
      ],
    })
    // Designs of the user's own: an unknown layout, a colour that is no colour,
    // and "minimal" and "vibrant" in other colours.
    const templates = join(app.dir, 'data', 'templates')
    const clean = JSON.parse(readFileSync(join(templates, 'clean.json'), 'utf8'))
    const pink = Object.fromEntries(Object.keys(clean.colors).map((k) => [k, '#ff00ff']))
    const own = (id, name, layout, colors) => writeFileSync(join(templates, `${id}.json`), JSON.stringify({ ...clean, id, name, layout, colors }))
    own('mine', 'Mine', 'fancy', clean.colors)
    own('red-classic', 'Red Classic', 'classic', { ...clean.colors, primary: 'red' })
    own('pink-minimal', 'Pink Minimal', 'minimal', pink)
    own('pink-vibrant', 'Pink Vibrant', 'vibrant', pink)
    page = pageOf(app)
    await page.go('/invoices')
    await page.el('tr[data-invoice-id="1"]')
  })
  afterEach(async () => {
    await page.clearUp()
    if (await app.script('return !!document.querySelector(\'button[aria-label="Back to invoice list"]\')')) await back()
  })
  after(async () => {
    await app?.stop()
    server?.close()
  })

  test('a new invoice without items shows the three sample lines over its own totals; one item replaces them', async () => {
    await page.click('[role="tab"]', 'Create')
    await page.select('button[aria-labelledby="invoice-client-label"]', 'Client Co')
    await page.click('form button[type="submit"]', 'Create Invoice')
    await page.el('[data-testid="invoice-preview"]')
    await until('the sample lines', async () => (await lineTexts()).length === 3)
    assert.deepEqual(await lineTexts(), ['Web Design & Development', 'UI/UX Consultation', 'Project Management'])
    assert.deepEqual((await rows())[0], ['Web Design & Development', '40', '$150.00', '$6,000.00'])
    assert.deepEqual(await partsOf('[data-testid="preview-totals"]'), ['Subtotal$0.00', 'Total$0.00'])
    const created = value(await app.invoke('get_invoices', {})).find((i) => ![1, 2].includes(i.id))
    await back()

    value(await app.invoke('create_invoice_item', { item: { invoice_id: created.id, description: 'Audit', quantity: 3, rate: 40, amount: 120 } }))
    await view(created.id)
    await until('the one item', async () => (await lineTexts()).join() === 'Audit')
    assert.deepEqual(await rows(), [['Audit', '3', '$40.00', '$120.00']])
    // The totals are still the invoice's own.
    assert.equal(await previewText('[data-testid="preview-total"]'), 'Total$0.00')
  })

  test('a client and a line that hold markup show as literal text and change no setting', async () => {
    const before = value(await app.invoke('get_settings', {}))
    await view(2)
    await until('the line', async () => (await lineTexts()).join() === HOSTILE_LINE)
    assert.equal((await partsOf('[data-testid="preview-to"]'))[1], '<b>X</b>')
    assert.equal(await app.script('return document.querySelectorAll(\'[data-testid="invoice-preview"] b, [data-testid="invoice-preview"] img:not([data-testid="preview-logo"])\').length'), 0)
    await page.settled()
    assert.deepEqual(value(await app.invoke('get_settings', {})), before)
    assert.equal(await fromStores(app, "store('settings').settings.business_name"), 'Acme Studio')
  })

  test('a logo at an https address shows no image and makes no request', async () => {
    const address = `https://127.0.0.1:${server.address().port}/logo.png`
    await fromStores(app, `(store('settings').updateSetting('business_logo', ${JSON.stringify(address)}), null)`)
    await until('the logo setting', async () => (await fromStores(app, "store('settings').settings.business_logo")) === address)
    try {
      await view(1)
      await until('the lines', async () => (await lineTexts()).join() === 'Design,Hosting')
      await page.settled()
      assert.equal(await app.script('return document.querySelectorAll(\'[data-testid="invoice-preview"] img\').length'), 0)
      assert.equal(await app.script('return performance.getEntriesByType("resource").filter((e) => e.name.includes("/logo.png")).length'), 0)
      assert.deepEqual(connections, [])
    } finally {
      await fromStores(app, `(store('settings').updateSetting('business_logo', ${JSON.stringify(LOGO)}), null)`)
    }
  })

  test('a design of an unknown layout shows its template not found; a colour that is no colour is the clean one', async () => {
    await view(1)
    await chooseDesign('Mine')
    await until('the not-found box', async () => (await layoutShown()) === '')
    assert.deepEqual(await partsOf('> div'), ['INVOICE', 'Template "mine" not found.'])

    await chooseDesign('Red Classic')
    await until('classic', async () => (await layoutShown()) === 'classic')
    // "INVOICE" and the rule under the top are drawn in the clean primary.
    const invoiceWord = await app.script('return [...document.querySelectorAll(\'[data-testid="preview-top"] div\')].find((d) => d.textContent === "INVOICE") ?? null')
    assert.equal(await app.script('return getComputedStyle(arguments[0]).color', invoiceWord), 'rgb(30, 41, 59)')
    assert.equal(await colourOf('[data-testid="preview-to"] > div'), 'rgb(30, 41, 59)')
  })

  test('the page fills its place; an unbroken long word breaks inside its column; elegant\'s rule is two lines 1.5 px apart', async () => {
    await view(3)
    await chooseDesign('Elegant')
    await until('elegant', async () => (await layoutShown()) === 'elegant')
    const box = (css) => app.script('const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { left: r.left, right: r.right, width: r.width, height: r.height }', css)
    const [place, preview] = [await box('[data-testid="invoice-preview-place"]'), await box('[data-testid="invoice-preview"]')]
    assert.ok(Math.abs(place.width - preview.width) < 1 && preview.width > 500, `${preview.width} in ${place.width}`)
    // Every line of both columns ends inside its column.
    for (const column of ['preview-from', 'preview-to']) {
      const outside = await app.script(`const col = document.querySelector('[data-testid="${column}"]').getBoundingClientRect()
        return [...document.querySelectorAll('[data-testid="${column}"] > div')].filter((d) => d.getBoundingClientRect().right > col.right + 0.5 || d.scrollWidth > d.clientWidth).map((d) => d.textContent)`)
      assert.deepEqual(outside, [], column)
    }
    assert.ok((await box('[data-testid="preview-from"]')).right < (await box('[data-testid="preview-to"]')).left)
    // The two rules of the top: 1 + 1.5 + 1 px each.
    const rules = await app.script('return [...document.querySelectorAll(\'[data-testid="preview-top"] > div > div\')].filter((d) => getComputedStyle(d).borderTopWidth !== "0px").map((d) => [d.getBoundingClientRect().height, getComputedStyle(d).borderTopWidth, getComputedStyle(d).borderBottomWidth])')
    assert.deepEqual(rules, [[3.5, '1px', '1px'], [3.5, '1px', '1px']])
    await app.script('document.querySelector(\'[data-testid="invoice-preview"]\').scrollIntoView({ block: "start" })')
    await page.settled()
    await app.screenshot('invoice-preview-elegant-rules.png')
    await chooseDesign('Natural')
    await until('natural', async () => (await layoutShown()) === 'natural')
    assert.equal(await previewText('[data-testid="preview-facts"]'), 'Invoice #: INV-9Date: Mar 1, 2025Due: Mar 31, 2025')
    await app.script('document.querySelector(\'[data-testid="invoice-preview"]\').scrollIntoView({ block: "start" })')
    await page.settled()
    await app.screenshot('invoice-preview-long-words.png')
  })

  test('every layout drawn for the same invoice, with the parties, fixed colours and one screenshot each', async () => {
    await view(1)
    for (const layout of LAYOUTS) {
      await chooseDesign(layout[0].toUpperCase() + layout.slice(1))
      await until(`the layout ${layout}`, async () => (await layoutShown()) === layout)
      const label = ['professional', 'classic', 'corporate'].includes(layout) ? 'Bill To' : 'To'
      assert.deepEqual(await partsOf('[data-testid="preview-to"]'), [label, 'Client Co', 'Client Company Ltd', '9 Mill Lane', 'Leeds LS1 4AB', 'ap@client.test'], layout)
      const from = await previewText('[data-testid="preview-from"]')
      assert.equal(from === null, layout === 'classic', `${layout}: ${from}`)
      assert.deepEqual(await lineTexts(), ['Design', 'Hosting'])
      assert.deepEqual(await partsOf('[data-testid="preview-totals"]'), ['Subtotal$120.00', 'Tax (10%)$12.00', 'Discount-$5.00', 'Total$127.00'])
      // The top of the page in the window (where the layouts differ most), however far the list of designs scrolled it.
      await app.script('document.querySelector(\'[data-testid="invoice-preview"]\').scrollIntoView({ block: "start" })')
      await page.settled()
      await app.screenshot(`invoice-preview-${layout}.png`)
    }
    // "minimal" and "vibrant" keep their own colours in a design of other colours.
    await chooseDesign('Pink Minimal')
    await until('minimal', async () => (await layoutShown()) === 'minimal')
    const minimalInk = await app.script('return [...document.querySelectorAll(\'[data-testid="preview-top"] div\')].filter((d) => d.textContent).map((d) => getComputedStyle(d).color)')
    assert.ok(minimalInk.includes('rgb(24, 24, 27)') && !minimalInk.includes('rgb(255, 0, 255)'), minimalInk.join())
    await chooseDesign('Pink Vibrant')
    await until('vibrant', async () => (await layoutShown()) === 'vibrant')
    const band = await colourOf('[data-testid="preview-top"] > div', 'backgroundImage')
    assert.equal(band, 'linear-gradient(135deg, rgb(234, 88, 12), rgb(249, 115, 22))')
    assert.equal(await colourOf('[data-testid="preview-top"] > div'), 'rgb(255, 255, 255)')
  })
})
