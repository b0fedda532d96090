// The invoice PDF as a person reads it: rendered from the fixture through the
// page's own renderer (tools/render-invoice-pdf.mjs) and read back with
// poppler. The design here is "clean"; the other layouts have their own table
// in invoice_layouts.test.mjs. Needs no running program.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { statSync } from 'node:fs'
import { baseFixture, FIXTURES, inEachDesign, manyItems, render, renderAll, variant } from './invoicePdfFixture.mjs'
import { glyphsByFont, notDrawnWith } from './pdfGlyphs.mjs'
import { fontFamilies, fontNames, imageList, pageCount, pagePixels, pdfInfo, pdfText, readableText, wordBoxes } from './pdfPoppler.mjs'

const BAR = '#3B82F6'
const word = (pdf, page, text) => wordBoxes(pdf)[page - 1].find((w) => w.text === text)

test('the fixture reads as one A4 page in Helvetica with every figure', () => {
  const pdf = render(baseFixture())
  assert.equal(readFileSync(pdf).subarray(0, 4).toString(), '%PDF')
  const info = pdfInfo(pdf)
  assert.match(info, /Pages:\s+1\n/)
  assert.match(info, /Page size:\s+595\.\d+ x 841\.\d+ pts \(A4\)/)
  assert.deepEqual(fontNames(pdf), ['Helvetica', 'Helvetica-Bold'])
  const text = pdfText(pdf)
  for (const wanted of ['INVOICE', '# INV-7', 'Date: Mar 1, 2025', 'Due: Mar 31, 2025', 'Acme Studio', 'Client Co',
    'Subtotal', '$120.00', 'Tax (10%)', '$12.00', '-$5.00', 'TOTAL', '$127.00']) {
    assert.ok(text.includes(wanted), `${wanted}\n${text}`)
  }
  const plain = pdfText(render(variant({ invoice: { tax_rate: 0, tax_amount: 0, discount: 0, total: 120 } })))
  assert.ok(!plain.includes('Tax (') && !plain.includes('Discount'), plain)
  // "TOTAL" 10 mm under "Subtotal" when there is neither tax nor discount.
  const boxes = wordBoxes(render(variant({ invoice: { tax_rate: 0, discount: 0 } })))[0]
  const [subtotal, total] = ['Subtotal', 'TOTAL'].map((t) => boxes.find((w) => w.text === t))
  assert.ok(Math.abs(total.yMax - subtotal.yMax - 10) < 1.5, `${subtotal.yMax} ${total.yMax}`)
})

test('the bar under INVOICE stands at 38 mm, 5 mm higher without the phone', () => {
  const cases = [
    { fixture: baseFixture(), bar: 38 },
    { fixture: variant({ business: { phone: '' } }), bar: 33 },
  ]
  for (const { fixture, bar } of cases) {
    const [page] = pagePixels(render(fixture), 300)
    assert.equal(page.at(40, bar + 0.4), BAR, `bar at ${bar}`)
    assert.notEqual(page.at(40, bar - 0.4), BAR)
    assert.notEqual(page.at(40, bar + 1.2), BAR)
  }
})

test('rows page by the page test: 20 fit, the 21st opens page 2 at 20 mm without a header row', () => {
  const pdf = render(variant({ items: manyItems(21), invoice: { tax_rate: 0, discount: 0 } }))
  assert.equal(pageCount(pdf), 2)
  const [first, second] = [pdfText(pdf, 1), pdfText(pdf, 2)]
  assert.ok(first.includes('Item 20') && !first.includes('Item 21'))
  assert.ok(second.includes('Item 21') && !second.includes('DESCRIPTION'))
  const row = word(pdf, 2, 'Item')
  // Baseline at 20 + 0.65 x 9.
  assert.ok(row.yMin > 20 && Math.abs(row.yMax - 25.85) < 1.5, JSON.stringify(row))
})

test('a description wider than its column ends in "..." and stays out of the quantity column', () => {
  const long = `Long ${'abcdefghij'.repeat(20)}`.slice(0, 200)
  const pdf = render(variant({ items: [{ description: long, quantity: 3, rate: 40, amount: 120 }] }))
  const words = wordBoxes(pdf)[0]
  const cut = words.find((w) => w.text.startsWith('abcdefghij'))
  assert.ok(cut.text.endsWith('...'), cut.text)
  const quantity = words.find((w) => w.text === '3')
  assert.ok(cut.xMax < quantity.xMin, `${cut.xMax} ${quantity.xMin}`)
})

test('no content is lost: totals past the bottom and long notes go on to new pages', () => {
  // With 20 rows, tax and discount, TOTAL would stand at 305 mm.
  const totals = render(variant({ items: manyItems(20) }))
  assert.equal(pageCount(totals), 2)
  const second = pdfText(totals, 2)
  for (const wanted of ['Subtotal', 'TOTAL', '$127.00', '-$5.00']) assert.ok(second.includes(wanted), second)
  const total = word(totals, 2, 'TOTAL')
  assert.ok(total.yMax < 287, JSON.stringify(total))

  const lines = Array.from({ length: 120 }, (_, i) => `Note line ${i + 1}`).join('\n')
  const notes = render(variant({ invoice: { notes: lines } }))
  assert.equal(pageCount(notes), 2)
  const text = pdfText(notes)
  for (let i = 1; i <= 120; i++) assert.match(text, new RegExp(`Note line ${i}\\b`))
  for (const page of wordBoxes(notes)) for (const w of page) assert.ok(w.yMax < 290, `${w.text} at ${w.yMax}`)
})

test('text outside Latin-1 reads right and embeds DejaVu Sans only then', () => {
  const fixture = variant({ client: { name: 'Łódź Sp. z o.o.' }, locale: 'fr-FR', currency: 'EUR' })
  const pdf = render(fixture)
  const text = pdfText(pdf)
  const amount = new Intl.NumberFormat('fr-FR', { style: 'currency', currency: 'EUR' }).format(127)
  assert.ok(text.includes('Łódź Sp. z o.o.'), text)
  assert.ok(text.replace(/\s/gu, ' ').includes(amount.replace(/\s/gu, ' ')), `${amount}\n${text}`)
  assert.ok(fontNames(pdf).length > 0 && fontNames(pdf).every((name) => /^([A-Z]{6}\+)?DejaVuSans/.test(name)))
  assert.ok(!fontNames(render(baseFixture())).some((name) => name.includes('DejaVu')))
})

test('right-to-left, Arabic and emoji text reads back whole, each line in its own order', () => {
  const fixture = JSON.parse(readFileSync(join(FIXTURES, 'scripts.json'), 'utf8'))
  const pdf = render(fixture)
  const lines = readableText(pdf).replace(/[ \t]+/gu, ' ').split('\n').map((line) => line.trim())
  // The note's Hebrew first line leaves the IBAN line under it in its order.
  const note = lines.indexOf('תודה רבה')
  assert.ok(note > 0, lines.join('\n'))
  assert.equal(lines[note + 1], 'Pay to IBAN DE89 3704 0044 0532 0130 00 by 31.12.')
  const text = lines.join('\n')
  for (const wanted of ['Acme Studio 😀', 'רחוב הרצל', 'תל אביב', 'عبد الله', 'Design 🎨 עיצוב', 'استضافة الموقع', 'شكرا جزيلا', '👍',
    // drawn as a replacement mark, read back as itself
    '\u{1fae0}']) {
    assert.ok(text.includes(wanted), `${wanted}\n${text}`)
  }
  assert.deepEqual(fontFamilies(pdf), ['DejaVuSans', 'Symbola'])
  // An emoji's glyph, drawn through a code of the private use area, reads back as the emoji.
  for (const [name, map] of Object.entries(glyphsByFont(pdf))) assert.deepEqual([...map.keys()].filter((text) => /[\ue000-\uf8ff]/u.test(text)), [], name)
})

test('Arabic with its marks, drawn as HarfBuzz places them, reads back as written: a mark moved off the line as well', () => {
  const words = 'مُراجَعة بِسْمِ تُـبِّـت مَّا'
  const pdf = render(variant({ client: { name: words }, invoice: { notes: `${words} 42` } }))
  const text = readableText(pdf)
  assert.equal(text.split(words).length - 1, 2, text)
  assert.deepEqual(fontFamilies(pdf), ['DejaVuSans'])
})

test('a Thai note, written without spaces, wraps between its words', () => {
  const note = 'ขอบคุณที่ใช้บริการของเราการออกแบบเว็บไซต์และการดูแลระบบเป็นเวลาสามเดือน'.repeat(4)
  const pdf = render(variant({ invoice: { notes: note } }))
  const lines = readableText(pdf).split('\n').map((line) => line.trim()).filter((line) => /\p{Script=Thai}/u.test(line))
  assert.ok(lines.length > 1, lines.join('\n'))
  assert.equal(lines.join(''), note)
  const boundaries = new Set([...new Intl.Segmenter('th', { granularity: 'word' }).segment(note)].map(({ index }) => index))
  let at = 0
  for (const line of lines.slice(0, -1)) {
    at += line.length
    assert.ok(boundaries.has(at), `${line} | ${note.slice(at, at + 12)}`)
  }
})

test('a wide total moves its label left instead of running into it', () => {
  const totals = [['en-US', 'USD', 1234567.89], ['fr-FR', 'EUR', 127]]
  for (const [locale, currency, total] of totals) {
    const pdf = render(variant({ locale, currency, invoice: { total } }))
    const words = wordBoxes(pdf)[0]
    const label = words.find((w) => w.text === 'TOTAL')
    const amount = words.find((w) => w.yMax === label.yMax && w.xMin > label.xMin)
    assert.ok(label.xMax + 1 < amount.xMin, `${locale}: ${label.xMax} ${amount.xMin}`)
  }
})

test('a JPEG logo is drawn and moves the name down, its capitals 2 mm under the logo; an unreadable one is skipped', () => {
  const jpeg = `data:image/jpeg;base64,${readFileSync(join(FIXTURES, 'logo.jpg')).toString('base64')}`
  const pdf = render(variant({ business: { logo: jpeg } }))
  assert.match(imageList(pdf), /\bimage\s+80\s+40\s+rgb\s+3\s+8\s+jpeg/)
  const name = (file) => wordBoxes(file)[0].find((w) => w.text === 'Acme').yMax
  // 18 (the logo and 2) and the height of the capitals of bold 16.
  assert.ok(Math.abs(name(pdf) - name(render(baseFixture())) - (18 + (0.73 * 16 * 25.4) / 72)) < 0.5)
  for (const logo of ['data:image/png;base64,AAAA', 'data:image/gif;base64,R0lGODlhAQABAAAAACw=']) {
    const skipped = render(variant({ business: { logo } }))
    assert.ok(!/\bimage\b/.test(imageList(skipped).split('\n').slice(2).join('\n')))
    assert.ok(Math.abs(name(skipped) - name(render(baseFixture()))) < 0.5)
  }
})

test('a two-line business address pushes the lines under it down', () => {
  const pdf = render(variant({ business: { address: '1 Long Road\nSpringfield 12345', email: 'hi@acme.test' } }))
  const words = wordBoxes(pdf)[0]
  const secondLine = words.find((w) => w.text === 'Springfield')
  const email = words.find((w) => w.text === 'hi@acme.test')
  assert.ok(email.yMin > secondLine.yMax, `${secondLine.yMax} ${email.yMin}`)
})

test('an unknown layout draws "clean" in its own colours; a colour that is not a six-digit hex falls back', () => {
  const design = { ...baseFixture().design, layout: 'spiral', colors: { ...baseFixture().design.colors, secondary: '#10b981' } }
  const [page] = pagePixels(render(variant({ design })), 300)
  assert.equal(page.at(40, 38.4), '#10B981')
  const broken = { ...design, colors: { ...design.colors, secondary: 'green' } }
  const [fallback] = pagePixels(render(variant({ design: broken })), 300)
  assert.equal(fallback.at(40, 38.4), BAR)
})

test('Chinese, Japanese, Korean, Thai and Devanagari print in every design, each character a glyph of its own font, in a small file', () => {
  const texts = {
    DroidSansFallback: ['上海时光工作室', '株式会社サンプル', '서울특별시 강남구', '网站设计', '谢谢！ありがとう。감사합니다', '年月日'],
    Loma: ['ออกแบบเว็บไซต์', 'ขอบคุณครับ'],
    LohitDevanagari: ['वेबसाइट होस्टिंग', 'धन्यवाद'],
  }
  const fixtures = inEachDesign({
    locale: 'zh-CN',
    currency: 'CNY',
    business: { name: '上海时光工作室' },
    client: { name: '株式会社サンプル', address: '서울특별시 강남구' },
    items: [
      { description: '网站设计 ออกแบบเว็บไซต์', quantity: 2, rate: 50, amount: 100 },
      { description: 'वेबसाइट होस्टिंग', quantity: 1, rate: 20, amount: 20 },
    ],
    invoice: { notes: '谢谢！ありがとう。감사합니다\nขอบคุณครับ धन्यवाद' },
  })
  const pdfs = renderAll(Object.values(fixtures))
  Object.keys(fixtures).forEach((design, i) => {
    const pdf = pdfs[i]
    const glyphs = glyphsByFont(pdf)
    for (const [family, wanted] of Object.entries(texts)) {
      assert.deepEqual(notDrawnWith(glyphs, family, wanted.join('')), [], `${design}: not drawn with ${family}`)
    }
    // No replacement mark anywhere, and the text reads back as written.
    for (const [name, map] of Object.entries(glyphs)) assert.ok(!map.has('\ufffd'), `${design}: a replacement mark in ${name}`)
    const text = readableText(pdf)
    for (const wanted of Object.values(texts).flat().filter((t) => t !== '年月日')) assert.ok(text.includes(wanted.normalize('NFKC')), `${design}: ${wanted}\n${text}`)
    assert.ok(text.includes('2025年3月31日'), `${design}\n${text}`)
    // Only the glyphs drawn are embedded: the CJK font alone weighs 3.4 MB.
    assert.ok(statSync(pdf).size < 200_000, `${design}: ${statSync(pdf).size} bytes`)
  })
})
