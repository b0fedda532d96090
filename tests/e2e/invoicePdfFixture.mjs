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
// Renders a fixture object; answers the PDF's path.
export function render(fixture) {
  serial += 1
  const source = join(work, `invoice-${serial}.json`)
  const pdf = join(work, `invoice-${serial}.pdf`)
  writeFileSync(source, JSON.stringify(fixture))
  execFileSync('node', [join(ROOT, 'tools', 'render-invoice-pdf.mjs'), source, pdf])
  return pdf
}
