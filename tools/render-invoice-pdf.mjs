// Renders an invoice PDF from a JSON fixture through the page's own
// generateInvoicePdf, for looking at with poppler (pdftotext, pdffonts,
// pdfimages, pdftoppm).
//
//   node tools/render-invoice-pdf.mjs FIXTURE.json OUT.pdf [FIXTURE.json OUT.pdf ...]
//
// A fixture is { "invoice", "client", "items", "design" (a template with
// `layout` and `colors`), "business" ({ name, address, email, phone, logo }),
// "locale", "currency" }. The formatters read locale and currency from the
// settings store, which this script fills. Text outside Latin-1 is drawn with
// DejaVu Sans from Debian's fonts-dejavu-core, what it lacks with Symbola
// from fonts-symbola.
import { readFileSync, writeFileSync } from 'node:fs'
// The store library as the page's modules load it (one instance).
import { createPinia, setActivePinia } from '../web/node_modules/pinia/dist/pinia.mjs'
import { useSettingsStore } from '../web/kit/stores/settings.js'
import { generateInvoicePdf } from '../web/billing/pdf/invoicePdf.js'
import { FONT_PATHS } from '../web/kit/pdf/fonts.js'

const paths = process.argv.slice(2)
if (paths.length === 0 || paths.length % 2 !== 0) {
  console.error('usage: node tools/render-invoice-pdf.mjs FIXTURE.json OUT.pdf [FIXTURE.json OUT.pdf ...]')
  process.exit(2)
}
setActivePinia(createPinia())
const loadFont = async (file) => readFileSync(FONT_PATHS[file]).toString('base64')
for (let i = 0; i < paths.length; i += 2) {
  const fixture = JSON.parse(readFileSync(paths[i], 'utf8'))
  useSettingsStore().settings = { locale: fixture.locale ?? 'en-US', currency: fixture.currency ?? 'USD' }
  const { invoice, client, items, design, business } = fixture
  const doc = await generateInvoicePdf(invoice, client, items, design, business, loadFont)
  writeFileSync(paths[i + 1], Buffer.from(doc.output('arraybuffer')))
}
