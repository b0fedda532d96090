// The report PDFs as a person sees them: rendered from the fixtures through the
// page's own builders (tools/render-report-pdf.mjs), read back with poppler:
// the text with pdftotext, the fonts with pdffonts, the colours of the pages
// and cells with pdftoppm. Needs no running program.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { glyphsByFont, notDrawnWith } from './pdfGlyphs.mjs'
import { fontFamilies, pageCount, pagePixels, pdfText, readableText } from './pdfPoppler.mjs'

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..')
const FIXTURES = join(ROOT, 'tests', 'fixtures', 'reports')
const work = mkdtempSync(join(tmpdir(), 'hourwick-report-pdfs-'))
process.on('exit', () => rmSync(work, { recursive: true, force: true }))

const fixture = (name) => JSON.parse(readFileSync(join(FIXTURES, `${name}.json`), 'utf8'))

// Renders a fixture object; answers the PDF's path.
function render(name, content) {
  const source = join(work, `${name}.json`)
  const pdf = join(work, `${name}.pdf`)
  writeFileSync(source, JSON.stringify(content))
  execFileSync('node', [join(ROOT, 'tools', 'render-report-pdf.mjs'), source, pdf])
  return pdf
}

test('each report holds its title, range, names, totals and amounts', () => {
  const expected = {
    hours: ['Hours Report', 'TOTAL HOURS', '42.5h', '$3,400.00', '$2,400.00', 'Ζήτα Κάπα Λάμδα', 'Hours by Project', 'Project Breakdown'],
    profitability: ['Profitability Report', 'Website Redesign', 'Acme Corporation', '$2,950.00', '$1,950.00', '$80.00/hr', '75%', 'BUDGET'],
    expenses: ['Expenses Report', 'software', 'travel', '$300.00', '$150.00', 'Website Redesign', '$450.00', '67%', 'By Project'],
    patterns: ['Work Patterns Report', 'PEAK DAY', 'Monday', '9:00', 'Activity Heatmap', 'Mon', 'Sun'],
  }
  for (const [name, texts] of Object.entries(expected)) {
    const pdf = render(name, fixture(name))
    assert.ok(readFileSync(pdf).subarray(0, 4).toString() === '%PDF', name)
    const text = pdfText(pdf)
    for (const wanted of ['2024-03-01 to 2024-03-31', ...texts]) assert.ok(text.includes(wanted), `${name}: ${wanted}\n${text}`)
  }
})

test('Latin-1 text keeps Helvetica; a Greek name embeds DejaVu Sans', () => {
  const fonts = (pdf) => execFileSync('pdffonts', [pdf], { encoding: 'utf8' })
  const latin = fonts(render('latin', fixture('profitability')))
  assert.ok(!latin.includes('DejaVuSans'), latin)
  assert.match(fonts(render('greek', fixture('hours'))), /DejaVuSans\s+CID TrueType\s+Identity-H\s+yes/)
})

test('right-to-left, Arabic and emoji names read back whole and in order', () => {
  const pdf = render('scripts', fixture('scripts'))
  const text = readableText(pdf)
  for (const wanted of ['עיצוב אתר', 'عبد الله', 'Launch 🚀 plan']) assert.equal(text.split(wanted).length - 1, 2, `${wanted}\n${text}`)
  const families = fontFamilies(pdf)
  assert.ok(families.includes('DejaVuSans') && families.includes('Symbola'), families.join())
})

test('Chinese, Japanese, Korean, Thai and Devanagari names print, each character a glyph of its own font, in a small file', () => {
  const names = { DroidSansFallback: ['网站设计', 'ウェブ制作', '서울 사무소'], Loma: ['ออกแบบเว็บไซต์'], LohitDevanagari: ['वेबसाइट होस्टिंग'] }
  const base = fixture('hours').input
  const projects = Object.values(names).flat().map((name, i) => ({ ...base.projects[i % base.projects.length], name }))
  const pdf = render('asian', { report: 'hours', input: { ...base, projects } })
  const glyphs = glyphsByFont(pdf)
  for (const [family, wanted] of Object.entries(names)) assert.deepEqual(notDrawnWith(glyphs, family, wanted.join('')), [], family)
  for (const [name, map] of Object.entries(glyphs)) {
    assert.ok(!map.has('\ufffd'), `a replacement mark in ${name}`)
    // Each glyph reads back as characters of the text, none as a code of the private use area.
    assert.deepEqual([...map.keys()].filter((text) => /[\ue000-\uf8ff]/u.test(text)), [], name)
  }
  const text = readableText(pdf)
  for (const wanted of Object.values(names).flat()) assert.equal(text.split(wanted).length - 1, 2, `${wanted}\n${text}`)
  assert.ok(statSync(pdf).size < 150_000, `${statSync(pdf).size} bytes`)
})

test('40 projects run over dark pages, their names cut to 25 in the bars and 30 in the table', () => {
  const base = fixture('hours').input
  const name = (i) => `Project ${String(i).padStart(2, '0')} abcdefghijklmnopqrstuvwxyz0123`.slice(0, 40)
  const projects = Array.from({ length: 40 }, (_, i) => ({
    name: name(i),
    color: '#3B82F6',
    hours: 40 - i,
    rate: 50,
    earnings: (40 - i) * 50,
    percentage: 2.5,
  }))
  const pdf = render('forty', { report: 'hours', input: { ...base, projects } })
  assert.equal(name(0).length, 40)
  const pages = pagePixels(pdf)
  assert.ok(pageCount(pdf) >= 2 && pages.length === pageCount(pdf), `${pageCount(pdf)} pages`)
  for (const page of pages) {
    for (const [x, y] of [[1, 1], [209, 1], [1, 296], [209, 296]]) assert.equal(page.at(x, y), '#0D1117')
  }
  const text = pdfText(pdf)
  // The bar list: the name cut to 25, then its hours.
  assert.match(text, new RegExp(`^${name(0).slice(0, 25)}\\s+40\\.0h`, 'm'))
  // The table: the name cut to 30, then its hours; never more of it.
  assert.match(text, new RegExp(`${name(0).slice(0, 30)}\\s+40\\.0`))
  assert.ok(!text.includes(name(0).slice(0, 31)))
  assert.ok(text.includes('Total'))
})

test('the heatmap fills the largest cell amber and an empty one grey', () => {
  const pdf = render('heat', fixture('patterns'))
  const [page] = pagePixels(pdf)
  // Rows start at y = 77 (header 26, cards 24, heading 8, hour labels 4); cells 7 apart from x = 27.
  const cell = (day, hour) => page.at(27 + hour * 7 + 3.5, 77 + day * 8 + 4)
  assert.equal(cell(0, 9), '#F59E0B') // Monday 9:00, the largest
  assert.equal(cell(1, 0), '#1F2937') // Tuesday 0:00, empty
  assert.notEqual(cell(0, 10), '#F59E0B') // a smaller cell: a blend
})
