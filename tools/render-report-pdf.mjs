// Renders a report PDF from a JSON fixture through the page's own builders,
// for looking at with poppler (pdftotext, pdffonts, pdftoppm).
//
//   node tools/render-report-pdf.mjs FIXTURE.json OUT.pdf
//
// A fixture is { "report": "hours" | "profitability" | "expenses" | "patterns",
// "input": { ... the builder's input ... } }. Text outside Latin-1 is drawn
// with DejaVu Sans from Debian's fonts-dejavu-core, what it lacks with Symbola
// from fonts-symbola.
import { readFileSync, writeFileSync } from 'node:fs'
import { buildReportPdf } from '../web/reports/pdf/reportPdfs.js'
import { FONT_PATHS } from '../web/kit/pdf/fonts.js'

const [fixturePath, outPath] = process.argv.slice(2)
if (!fixturePath || !outPath) {
  console.error('usage: node tools/render-report-pdf.mjs FIXTURE.json OUT.pdf')
  process.exit(2)
}
const fixture = JSON.parse(readFileSync(fixturePath, 'utf8'))
const doc = await buildReportPdf(fixture.report, fixture.input, async (file) => readFileSync(FONT_PATHS[file]).toString('base64'))
writeFileSync(outPath, Buffer.from(doc.output('arraybuffer')))
