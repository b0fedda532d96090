// Every invoice design as a person sees its PDF: the catalogue's fifteen
// designs rendered from the fixture through tools/render-invoice-pdf.mjs and
// read back with poppler, one table of expectations over the layouts.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { FIXTURES, inEachDesign, manyItems, renderAll } from './invoicePdfFixture.mjs'
import { pagePixels, pdfText, wordBoxes } from './pdfPoppler.mjs'

// Renders { id: fixture } in one run; answers { id: pdf }.
function renderEach(fixtures) {
  const ids = Object.keys(fixtures)
  const pdfs = renderAll(ids.map((id) => fixtures[id]))
  return Object.fromEntries(ids.map((id, i) => [id, pdfs[i]]))
}
const count = (text, part) => (typeof part === 'string' ? text.split(part).length - 1 : (text.match(part) ?? []).length)

// pdftotext lays out the spaces by position: two spaces around each bar read as runs.
const LINE = /Invoice # INV-7 +\| +Mar 1, 2025 +\| +Due: Mar 31, 2025/g
// What each layout prints beyond the names and amounts every one prints.
const TEXTS = {
  clean: { has: ['TOTAL', 'Date: Mar 1, 2025'], phones: 2 },
  professional: { has: ['Date: Mar 1, 2025'] },
  bold: { has: ['Due: Mar 31, 2025'] },
  minimal: { has: ['Subtotal: $120.00', 'Tax (10%): $12.00', 'Discount: -$5.00'], lacks: ['TOTAL'], twice: LINE },
  classic: { has: ['Date: Mar 1, 2025'] },
  modern: { has: ['TOTAL'] },
  elegant: { has: ['BILL TO', 'Invoice: INV-7'], lacks: ['FROM'], phones: 1 },
  creative: { has: ['# INV-7', 'Mar 1, 2025', 'Due: Mar 31, 2025'] },
  compact: { has: ['INVOICE #INV-7', 'Total: $127.00', 'Subtotal: $120.00'], phones: 1 },
  dark: { has: ['FROM'], phones: 1 },
  vibrant: { has: ['Due: Mar 31, 2025'], lacks: ['Date:'] },
  corporate: { has: ['Status: partial'] },
  fresh: { has: ['INV-7'] },
  natural: { has: ['FROM'] },
  statement: { has: ['TOTAL DUE', 'TOTAL'] },
}

// Colours at pixels of the 72 dpi pages (1 mm = 2.835 px): on the first page, or on every page.
const COLOURS = {
  professional: { first: [[300, 20, '#1E3A5F']] },
  vibrant: { first: [[300, 20, '#EA580C']] },
  corporate: { first: [[560, 130, '#3B82F6']] },
  creative: { every: [[8, 421, '#7C3AED']] },
  dark: { every: [[580, 830, '#0F172A']] },
  natural: { every: [[580, 830, '#FDF6EC']] },
}

const notesText = Array.from({ length: 12 }, (_, i) => `Remark ${i + 1} of the notes.`).join('\n')

test('each design prints its names, amounts and own texts, in its colours', () => {
  const pdfs = renderEach(inEachDesign({ invoice: { status: 'partial' } }))
  assert.equal(Object.keys(pdfs).length, 15)
  for (const [id, pdf] of Object.entries(pdfs)) {
    const text = pdfText(pdf)
    const { has = [], lacks = [], twice, phones } = TEXTS[id]
    for (const wanted of ['Acme Studio', 'Client Co', '$127.00', '$120.00', '$12.00', '-$5.00', ...has]) {
      assert.ok(text.includes(wanted), `${id}: ${wanted}\n${text}`)
    }
    for (const unwanted of lacks) assert.ok(!text.includes(unwanted), `${id} prints ${unwanted}`)
    if (twice) assert.equal(count(text, twice), 2, id)
    if (phones) assert.equal(count(text, '555-0100'), phones, `${id} phones`)
    const [first] = pagePixels(pdf)
    for (const [x, y, colour] of COLOURS[id]?.first ?? []) assert.equal(first.atPixel(x, y), colour, `${id} at ${x},${y}`)
  }
})

const withLines = (id, n, notes = notesText) => {
  const fixture = inEachDesign({ items: manyItems(n), invoice: { notes } })[id]
  fixture.invoice.subtotal = 10 * n
  fixture.invoice.total = 10 * n + 7
  return fixture
}
// The words of a PDF's pages, and all its words as one text.
function read(pdf) {
  const pages = wordBoxes(pdf)
  return { pages, text: pages.flat().map((w) => w.text).join(' ') }
}

test('with 20 to 30 lines and notes no design loses a row, its totals or its notes', () => {
  const fixtures = {}
  for (let n = 20; n <= 30; n++) for (const id of Object.keys(TEXTS)) fixtures[`${id}/${n}`] = withLines(id, n)
  for (const [key, pdf] of Object.entries(renderEach(fixtures))) {
    const n = Number(key.split('/')[1])
    const { pages, text } = read(pdf)
    for (let i = 1; i <= n; i++) assert.match(text, new RegExp(`Item ${i}\\b`), `${key}: Item ${i}`)
    for (const wanted of [`$${10 * n + 7}.00`, 'Notes:', 'Remark 1 of', 'Remark 12 of']) assert.ok(text.includes(wanted), `${key}: ${wanted}`)
    for (const page of pages) for (const w of page) assert.ok(w.yMax < 290 && w.yMin > 5, `${key}: ${w.text} at ${w.yMin}-${w.yMax}`)
  }
})

test('pages the rows or the notes open: painted and barred like the first, rows at the top, notes at 20 mm', () => {
  // Line counts whose notes start a page of their own.
  const fixtures = { creative: withLines('creative', 15), dark: withLines('dark', 16), natural: withLines('natural', 16), compact: withLines('compact', 27) }
  fixtures.painted = withLines('dark', 30, '')
  fixtures.barred = withLines('creative', 30, '')
  fixtures.compactRows = withLines('compact', 40, '')
  const pdfs = renderEach(fixtures)
  for (const id of ['creative', 'dark', 'natural', 'compact']) {
    const { pages } = read(pdfs[id])
    const [label] = pages.at(-1)
    assert.equal(label.text, 'Notes:', `${id}: ${pages.at(-1).map((w) => w.text).join(' ')}`)
    assert.ok(Math.abs(label.yMax - 20) < 1, `${id}: notes page starts at ${label.yMax}`)
  }
  const every = { creative: 'creative', dark: 'dark', natural: 'natural', painted: 'dark', barred: 'creative' }
  for (const [key, id] of Object.entries(every)) {
    const pages = pagePixels(pdfs[key])
    assert.ok(pages.length >= 2, key)
    for (const page of pages) for (const [x, y, colour] of COLOURS[id].every) assert.equal(page.atPixel(x, y), colour, `${key} at ${x},${y}`)
  }
  // Compact's rows go on at 15: the first row's baseline is 15 + 0.62 x 7.
  const row = read(pdfs.compactRows).pages[1].find((w) => w.text === 'Item')
  assert.ok(Math.abs(row.yMax - 19.34) < 1.2, `${row.yMax}`)
})

test('a client outside Latin-1 reads right in every design', () => {
  const pdfs = renderEach(inEachDesign({ client: { name: 'Łódź Sp. z o.o.' } }))
  for (const [id, pdf] of Object.entries(pdfs)) assert.ok(pdfText(pdf).includes('Łódź Sp. z o.o.'), id)
})

test('a business address of four lines stays inside the band, which grows and moves what follows down', () => {
  const address = 'Unit 4, The Old Mill\n12 Harbour Road\nPortsmouth PO1 2AB\nUnited Kingdom'
  const designs = inEachDesign({ business: { address, email: 'billing@acme.test' } })
  const pdfs = renderEach({ professional: designs.professional, vibrant: designs.vibrant, corporate: designs.corporate })
  for (const [id, pdf] of Object.entries(pdfs)) {
    const [page] = pagePixels(pdf, 144)
    // The band's bottom, down its left edge.
    const colour = page.at(3, 3)
    let bottom = 3
    while (page.at(3, bottom + 0.25) === colour) bottom += 0.25
    assert.ok(bottom > 50, `${id}: the band ends at ${bottom}`)
    const words = wordBoxes(pdf)[0]
    const at = (text) => words.find((w) => w.text === text)
    for (const text of ['Unit', 'Kingdom', 'billing@acme.test', '555-0100']) {
      assert.ok(at(text).yMax < bottom - 1, `${id}: ${text} at ${at(text).yMax}, the band ends at ${bottom}`)
      assert.equal(page.at(at(text).xMin - 1, at(text).yMax), colour, `${id}: ${text} on the band`)
    }
    // Corporate's status strip stands under the band and the parties under it.
    let under = bottom
    if (id === 'corporate') {
      assert.ok(at('Status:').yMin > bottom && at('Status:').yMax < bottom + 8, `${id}: status at ${at('Status:').yMin}`)
      under = bottom + 8
    }
    assert.ok(at('FROM').yMin > under + 5, `${id}: FROM at ${at('FROM').yMin}, the top ends at ${under}`)
  }
})

test('with a logo the business name of classic, fresh and clean stands clear under it', () => {
  const logo = `data:image/jpeg;base64,${readFileSync(join(FIXTURES, 'logo.jpg')).toString('base64')}`
  const designs = inEachDesign({ business: { logo } })
  const pdfs = renderEach({ classic: designs.classic, fresh: designs.fresh, clean: designs.clean })
  for (const [id, pdf] of Object.entries(pdfs)) {
    // The logo is 16 high from 20.
    const name = wordBoxes(pdf)[0].find((w) => w.text === 'Acme')
    assert.ok(name.yMin > 37, `${id}: the name's top at ${name.yMin}, the logo ends at 36`)
    const [page] = pagePixels(pdf, 144)
    assert.equal(page.at(name.xMin + 2, 37), '#FFFFFF', `${id}: the gap under the logo`)
  }
})

// Where a colour covers a page at 72 dpi, in millimetres: { xMin, yMin, xMax, yMax }, or null.
function areaOf(page, colour) {
  let area = null
  for (let y = 0; y < page.height; y++) {
    for (let x = 0; x < page.width; x++) {
      if (page.atPixel(x, y) !== colour) continue
      const [left, top] = [(x * 25.4) / 72, (y * 25.4) / 72]
      area ??= { xMin: left, yMin: top, xMax: left, yMax: top }
      area = { xMin: Math.min(area.xMin, left), yMin: Math.min(area.yMin, top), xMax: Math.max(area.xMax, left + 25.4 / 72), yMax: Math.max(area.yMax, top + 25.4 / 72) }
    }
  }
  return area
}
const overlap = (a, b, slack = 0.1) => a.xMin < b.xMax - slack && b.xMin < a.xMax - slack && a.yMin < b.yMax - slack && b.yMin < a.yMax - slack
const show = (w) => `${w.text} [${w.xMin.toFixed(1)}-${w.xMax.toFixed(1)} x ${w.yMin.toFixed(1)}-${w.yMax.toFixed(1)}]`

test('long words, four-line addresses and a wide logo leave every text inside the page and clear of the others', () => {
  const word = 'Pneumonoultramicroscopicsilicovolcanoconiosisandthensomemorelettersx'
  const fourLines = 'Unit 4, The Old Mill\n12 Harbour Road\nPortsmouth PO1 2AB\nUnited Kingdom'
  // A magenta logo twenty times wider than high.
  const logo = `data:image/png;base64,${readFileSync(join(FIXTURES, 'wide-logo.png')).toString('base64')}`
  const variants = {
    long: {
      business: { name: `Acme${word}`, address: `1 ${word} Street\nLeeds`, email: `billing@${word}.example`, phone: '555-0100' },
      client: { name: `Client${word}`, email: `accounts@${word}.example`, address: `2 ${word} Road` },
      invoice: { invoice_number: 'INV-2026-000000000000000000000000000000007' },
    },
    fourLines: { business: { address: fourLines, email: 'billing@acme.test' }, client: { email: 'ap@client.test', address: fourLines } },
    wideLogo: { business: { logo, address: '12 Harbour Road', email: 'billing@acme.test' } },
  }
  const fixtures = {}
  for (const [name, changes] of Object.entries(variants)) for (const [id, fixture] of Object.entries(inEachDesign(changes))) fixtures[`${id}/${name}`] = fixture
  for (const [key, pdf] of Object.entries(renderEach(fixtures))) {
    const words = wordBoxes(pdf)[0]
    const text = words.map((w) => w.text).join('')
    // Every text is drawn, broken into lines where it must be.
    for (const part of key.endsWith('/long') ? [word, 'INV-2026-0000000'] : ['Acme']) assert.ok(text.includes(part), `${key}: ${part}`)
    for (const w of words) assert.ok(w.xMin >= 0 && w.yMin >= 0 && w.xMax <= 210 && w.yMax <= 297, `${key}: ${show(w)} leaves the page`)
    for (let i = 0; i < words.length; i++) {
      for (let j = i + 1; j < words.length; j++) assert.ok(!overlap(words[i], words[j]), `${key}: ${show(words[i])} over ${show(words[j])}`)
    }
    if (!key.endsWith('/wideLogo') || ['clean', 'classic', 'fresh'].every((id) => !key.startsWith(`${id}/`))) continue
    const [page] = pagePixels(pdf)
    const drawn = areaOf(page, '#FF00FF')
    assert.ok(drawn && drawn.xMax <= 191 && drawn.yMax <= 37, `${key}: the logo at ${JSON.stringify(drawn)}`)
    // Scaled down to its place, in its own proportions.
    const [width, height] = [drawn.xMax - drawn.xMin, drawn.yMax - drawn.yMin]
    assert.ok(Math.abs(width / height - 20) < 3, `${key}: the logo is ${width} by ${height}`)
    for (const w of words) assert.ok(!overlap(w, drawn), `${key}: ${show(w)} under the logo`)
  }
})
