// The report PDFs' font choice and colours, read from the documents' own
// drawing commands (the look itself is checked with poppler in tests/e2e).
import { readFileSync } from 'node:fs'
import { inflateSync } from 'node:zlib'
import { describe, expect, it } from 'vitest'
import { needsUnicodeFont } from '@/kit/pdf/fonts.js'
import { buildReportPdf } from './reportPdfs.js'

const dejavu = async () => readFileSync('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf').toString('base64')
const hours = (projects) => ({
  dateRange: { start: '2024-03-01', end: '2024-03-31' },
  totalHours: 2,
  totalEarnings: 100,
  billableHours: 2,
  nonBillableHours: 0,
  projects,
})
// The document's text with its compressed streams inflated.
const text = (doc) =>
  doc.output().replace(/stream\r?\n([\s\S]*?)\r?\nendstream/g, (whole, data) => {
    try {
      return inflateSync(Buffer.from(data, 'latin1')).toString('latin1')
    } catch {
      return whole
    }
  })

describe('the report PDFs', () => {
  it.each([
    [['Café ünd Straße', '£ ¥ ©'], false],
    [['€'], true],
    [['Ζήτα'], true],
    [[['nested', ['Жук']]], true],
    [[1234.5, null, undefined], false],
  ])('%j needs the Unicode font: %s', (texts, needed) => {
    expect(needsUnicodeFont(texts)).toBe(needed)
  })

  it('keeps Helvetica for Latin-1 and embeds DejaVu Sans for other text', async () => {
    const latin = text(await buildReportPdf('hours', hours([{ name: 'Café', color: '#3B82F6', hours: 2, rate: 50, earnings: 100, percentage: 100 }]), dejavu))
    expect(latin).toContain('/BaseFont /Helvetica')
    expect(latin).not.toContain('DejaVuSans')
    const greek = text(await buildReportPdf('hours', hours([{ name: 'Ζήτα', color: '#3B82F6', hours: 2, rate: 50, earnings: 100, percentage: 100 }]), dejavu))
    expect(greek).toContain('DejaVuSans')
  })

  it('draws a project colour that is not a hex colour as a project without colour, never a broken fill', async () => {
    const doc = text(await buildReportPdf('hours', hours([{ name: 'A', color: 'red', hours: 2, rate: 50, earnings: 100, percentage: 100 }])))
    expect(doc).not.toMatch(/NaN/)
    expect(doc).toContain('0.9608 0.6196 0.0431 rg') // #F59E0B, written exactly
  })
})
