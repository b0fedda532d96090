// PDFs read back with poppler's tools as a person looks at them: the text
// (pdftotext), the pages (pdfinfo), the fonts (pdffonts), the images
// (pdfimages), where the words stand (pdftotext -bbox) and the colour at a
// point of a page (pdftoppm).
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

const run = (tool, args) => execFileSync(tool, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 })

// The text in its layout; of one page when `page` is given.
export const pdfText = (pdf, page) =>
  run('pdftotext', ['-layout', ...(page ? ['-f', String(page), '-l', String(page)] : []), pdf, '-'])
// The text as a reader reads it: Arabic presentation forms as the letters they
// shape, without the embedding marks pdftotext puts round right-to-left runs.
export const readableText = (pdf, page) => pdfText(pdf, page).normalize('NFKC').replace(/[\u202a-\u202e]/gu, '')
export const pageCount = (pdf) => Number(/Pages:\s+(\d+)/.exec(run('pdfinfo', [pdf]))[1])
export const pdfInfo = (pdf) => run('pdfinfo', [pdf])
// The font names pdffonts lists, in its order.
export const fontNames = (pdf) =>
  run('pdffonts', [pdf])
    .split('\n')
    .slice(2)
    .filter(Boolean)
    .map((line) => line.split(/\s+/)[0])
// The embedded fonts' names without their subset tags, each once.
export const fontFamilies = (pdf) => [...new Set(fontNames(pdf).map((name) => name.replace(/^[A-Z]{6}\+/, '')))]
export const imageList = (pdf) => run('pdfimages', ['-list', pdf])

const MM = 25.4 / 72
// The words of each page with their boxes in millimetres:
// [[{ text, xMin, yMin, xMax, yMax }]], one list per page.
export function wordBoxes(pdf) {
  const html = run('pdftotext', ['-bbox', pdf, '-'])
  return html
    .split('<page ')
    .slice(1)
    .map((page) =>
      [...page.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map(
        (m) => ({
          text: m[5].replaceAll('&amp;', '&').replaceAll('&lt;', '<').replaceAll('&gt;', '>').replaceAll('&quot;', '"'),
          xMin: m[1] * MM,
          yMin: m[2] * MM,
          xMax: m[3] * MM,
          yMax: m[4] * MM,
        }),
      ),
    )
}

// Every page as RGB pixels at `dpi` dots per inch:
// [{ width, height, at(xMm, yMm) -> "#RRGGBB", atPixel(x, y) }].
export function pagePixels(pdf, dpi = 72) {
  const work = mkdtempSync(join(tmpdir(), 'hourwick-pixels-'))
  try {
    execFileSync('pdftoppm', ['-r', String(dpi), pdf, join(work, 'page')])
    return readdirSync(work)
      .sort()
      .map((file) => readPpm(readFileSync(join(work, file)), dpi))
  } finally {
    rmSync(work, { recursive: true, force: true })
  }
}

function readPpm(data, dpi) {
  // P6 header: magic, width, height, max value, each followed by white space.
  const fields = []
  let offset = 0
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(data[offset]))) offset++
    let token = ''
    while (!/\s/.test(String.fromCharCode(data[offset]))) token += String.fromCharCode(data[offset++])
    fields.push(token)
  }
  offset++
  const [width, height] = [Number(fields[1]), Number(fields[2])]
  const atPixel = (x, y) => {
    const i = offset + (y * width + x) * 3
    return `#${[data[i], data[i + 1], data[i + 2]].map((v) => v.toString(16).padStart(2, '0').toUpperCase()).join('')}`
  }
  const at = (xMm, yMm) => atPixel(Math.round((xMm / 25.4) * dpi), Math.round((yMm / 25.4) * dpi))
  return { width, height, at, atPixel }
}
