// The invoice PDF of 500 lines with a logo of about 200 KB: rendered through the
// page's own generateInvoicePdf in Node (render, then the document's bytes), and
// exported in the built program from the invoices store as the screen does it
// (items read, document built, save dialog answered from the
// HOURWICK_AUTOMATION_DIALOGS file, bytes written by save_base64_file).
// Median and worst of `runs` (default 5), the first export apart; each design's
// export beside its anchor, the renderer's own time in Node (the medians of
// render and bytes), as a ratio; the machine's load before and after.
//   bench/invoice_pdf_bench.sh [runs]
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { join } from 'node:path'
import { performance } from 'node:perf_hooks'
import { createPinia, setActivePinia } from '../web/node_modules/pinia/dist/pinia.mjs'
import { useSettingsStore } from '../web/kit/stores/settings.js'
import { generateInvoicePdf } from '../web/billing/pdf/invoicePdf.js'
import { startApp } from '../tests/e2e/harness.mjs'
import { storeAction, until } from '../tests/e2e/timerPage.mjs'

const runs = Number(process.argv[2] ?? 5)
const LINES = 500
const folder = mkdtempSync(join(tmpdir(), 'hourwick-invoice-bench-'))
const logoFile = join(folder, 'logo.png')
execFileSync('convert', ['-size', '300x230', 'xc:red', '+noise', 'Random', '-type', 'TrueColor', '-depth', '8', logoFile])
const logo = `data:image/png;base64,${readFileSync(logoFile).toString('base64')}`
const designs = Object.fromEntries(
  JSON.parse(readFileSync(new URL('../tests/fixtures/invoices/designs.json', import.meta.url), 'utf8')).map((d) => [d.id, d]),
)
const items = Array.from({ length: LINES }, (_, i) => ({ description: `Line ${i + 1} of the work done this month`, quantity: 1.5, rate: 80, amount: 120 }))
const invoice = { id: 1, client_id: 1, invoice_number: 'INV-500', date: '2025-03-01', due_date: '2025-03-31', subtotal: 60000,
  tax_rate: 10, tax_amount: 6000, discount: 0, total: 66000, notes: 'Thank you.', status: 'sent', template_id: 'clean' }
const business = { name: 'Acme Studio', address: '1 Road\nTown', email: 'hi@acme.test', phone: '555-0100', logo }

const medianOf = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)]
const ms = (list) => `median ${medianOf(list).toFixed(0)} ms, worst ${Math.max(...list).toFixed(0)} ms`
// The renderer's own time in Node (render and bytes, medians) by design, the anchor of the export's.
const anchors = {}

console.log(`logo ${(statSync(logoFile).size / 1024).toFixed(0)} KB, ${LINES} lines, ${runs} runs; load before: ${loadavg().map((l) => l.toFixed(1)).join(' ')}`)

// ---- In Node ----
setActivePinia(createPinia())
useSettingsStore().settings = { locale: 'en-US', currency: 'USD' }
for (const id of ['clean', 'dark']) {
  const render = []
  const bytes = []
  let size = 0
  for (let i = 0; i <= runs; i++) {
    const start = performance.now()
    const doc = await generateInvoicePdf(invoice, { name: 'Client Co' }, items, designs[id], business)
    const built = performance.now()
    const data = Array.from(new Uint8Array(doc.output('arraybuffer')))
    const done = performance.now()
    size = data.length
    if (i === 0) continue
    render.push(built - start)
    bytes.push(done - built)
  }
  anchors[id] = medianOf(render) + medianOf(bytes)
  console.log(`node, ${id}: render ${ms(render)}; bytes ${ms(bytes)}; ${(size / 1024).toFixed(0)} KB`)
}

// ---- In the program ----
const answers = join(folder, 'answers')
const values = items.map((item) => `(1, '${item.description}', 1.5, 80, 120)`).join(', ')
const app = await startApp({
  env: { HOURWICK_AUTOMATION_DIALOGS: answers },
  seed: [
    ['create_client', { client: { name: 'Client Co' } }],
    ['update_settings', { key: 'business_name', value: 'Acme Studio' }],
    ['create_invoice', { invoice }],
  ],
  // The logo is too long for a command line: written straight into the settings.
  sql: [
    `INSERT INTO invoice_items (invoice_id, description, quantity, rate, amount) VALUES ${values}`,
    `INSERT OR REPLACE INTO settings (key, value) VALUES ('business_logo', '${logo}')`,
  ],
})
try {
  const { pageOf } = await import('../tests/e2e/entriesPage.mjs')
  await pageOf(app).go('/invoices')
  for (const id of ['clean', 'dark']) {
    const times = []
    for (let i = 0; i <= runs; i++) {
      const file = join(folder, `out-${id}-${i}.pdf`)
      writeFileSync(answers, `${JSON.stringify(file)}\n`)
      const start = performance.now()
      const saved = await storeAction(app, 'invoices', 'exportInvoicePdf', invoice, id)
      const took = performance.now() - start
      if (!saved) throw new Error('the export failed')
      await until('the file', () => statSync(file, { throwIfNoEntry: false })?.size > 0)
      if (i > 0) times.push(took)
    }
    console.log(`program, ${id}: export ${ms(times)}; ratio to the renderer's own time ${(medianOf(times) / anchors[id]).toFixed(2)}x`)
  }
  console.log(`load after: ${loadavg().map((l) => l.toFixed(1)).join(' ')}`)
} finally {
  await app.stop()
  rmSync(folder, { recursive: true, force: true })
}
