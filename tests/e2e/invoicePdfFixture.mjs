// Invoice PDFs rendered from the fixture of tests/fixtures/invoices through
// tools/render-invoice-pdf.mjs (the page's own generateInvoicePdf), with the
// variants the checks need.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'

export const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..')
export const FIXTURES = join(ROOT, 'tests', 'fixtures', 'invoices')
const work = mkdtempSync(join(tmpdir(), 'hourwick-invoice-pdfs-'))
process.on('exit', () => rmSync(work, { recursive: true, force: true }))

// Acme Studio (phone 555-0100) to Client Co, INV-7 of 2025-03-01 due
// 2025-03-31: Design 2 x 50 and Hosting 1 x 20, tax 10 %, discount 5, en-US in USD.
export const baseFixture = () => JSON.parse(readFileSync(join(FIXTURES, 'inv7.json'), 'utf8'))

// The fixture with its parts changed: { invoice: {...}, business: {...}, ... }
// merge into the same parts; items, design, locale and currency replace.
export function variant(changes = {}) {
  const fixture = baseFixture()
  for (const [key, value] of Object.entries(changes)) {
    fixture[key] = value && typeof value === 'object' && !Array.isArray(value) && key !== 'design' ? { ...fixture[key], ...value } : value
  }
  return fixture
}

// `count` lines "Item 1", "Item 2", ... of 1 x 10.
export const manyItems = (count) =>
  Array.from({ length: count }, (_, i) => ({ description: `Item ${i + 1}`, quantity: 1, rate: 10, amount: 10 }))

let serial = 0
// Renders fixture objects in one run of the script; answers the PDFs' paths.
export function renderAll(fixtures) {
  const pairs = fixtures.map(() => {
    serial += 1
    return [join(work, `invoice-${serial}.json`), join(work, `invoice-${serial}.pdf`)]
  })
  pairs.forEach(([source], i) => writeFileSync(source, JSON.stringify(fixtures[i])))
  execFileSync('node', [join(ROOT, 'tools', 'render-invoice-pdf.mjs'), ...pairs.flat()])
  return pairs.map(([, pdf]) => pdf)
}

// Renders one fixture object; answers the PDF's path.
export const render = (fixture) => renderAll([fixture])[0]

// The fixture in each design of the catalogue: { id: fixture }.
export function inEachDesign(changes = {}) {
  const designs = JSON.parse(readFileSync(join(FIXTURES, 'designs.json'), 'utf8'))
  return Object.fromEntries(designs.map((design) => [design.id, variant({ ...changes, design })]))
}
