// The fonts of the PDFs: each script drawn with a font of the machine that
// holds it, loaded only when a text needs it, embedded with the glyphs drawn.
import { readFileSync } from 'node:fs'
import { jsPDF } from 'jspdf'
import { describe, expect, it, vi } from 'vitest'
import { FONT_PATHS, SYMBOL_FILE, UNICODE_FILE, useFontsFor } from './fonts.js'
import { drawText, layOut, unprintedCharacters } from './text.js'

const load = vi.fn(async (file) => readFileSync(FONT_PATHS[file]).toString('base64'))

async function drawn(texts) {
  load.mockClear()
  const doc = new jsPDF({ unit: 'mm', format: 'a4', compress: true })
  await useFontsFor(doc, texts, load)
  texts.forEach((text, i) => drawText(doc, text, 20, 20 + 10 * i))
  return doc
}

// The family that draws each visible character of a line.
function familiesOf(doc, line) {
  const families = new Set()
  for (const run of layOut(doc, line).runs) if (run.text.trim()) families.add(run.face?.family ?? doc.getFont().fontName)
  return [...families]
}

describe('a font for each script', () => {
  it.each([
    ['Chinese', '网站设计 2026年12月16日', ['DroidSansFallback.ttf'], ['DroidSansFallback', 'DejaVuSans']],
    ['Japanese', 'ありがとうございます。カタカナ', ['DroidSansFallback.ttf'], ['DroidSansFallback']],
    ['Korean', '감사합니다 서울특별시', ['DroidSansFallback.ttf'], ['DroidSansFallback']],
    ['Thai', 'ขอบคุณครับ เว็บไซต์', ['Loma.ttf'], ['Loma']],
    ['Devanagari', 'धन्यवाद होस्टिंग', ['Lohit-Devanagari.ttf'], ['LohitDevanagari']],
    ['an emoji', 'A 😀', [SYMBOL_FILE], ['DejaVuSans', 'Symbola']],
  ])('%s is drawn with its own font, loaded for it alone, nothing replaced', async (_, line, files, families) => {
    const doc = await drawn([line])
    expect(load.mock.calls.map(([file]) => file)).toEqual([UNICODE_FILE, ...files])
    expect(familiesOf(doc, line)).toEqual(families)
    expect(unprintedCharacters(doc)).toEqual([])
  })

  it('embeds only the glyphs drawn: a page of a few CJK, Thai and Devanagari lines stays small', async () => {
    const doc = await drawn(['上海时光工作室 株式会社サンプル', '서울특별시 강남구', 'ขอบคุณครับ', 'धन्यवाद'])
    const pdf = doc.output()
    // The fonts' files weigh 3.4 MB, 0.09 MB and 0.16 MB.
    expect(pdf.length).toBeLessThan(120_000)
    // Each font's character collection is Adobe-Identity.
    expect(pdf.match(/\/Ordering \([^)]*\)/g)).toEqual(Array(4).fill('/Ordering (Identity)'))
  })
})

describe('shaping', () => {
  it('loads HarfBuzz only for Devanagari, Thai or Arabic, and draws them unshaped when it cannot be loaded', async () => {
    vi.resetModules()
    let imports = 0
    vi.doMock('harfbuzzjs', () => {
      imports += 1
      throw new Error('no WebAssembly here')
    })
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    try {
      const fonts = await import('./fonts.js')
      const drawing = await import('./text.js')
      const { devanagariOrder } = await import('./lineOrder.js')
      const docFor = async (texts) => {
        const doc = new jsPDF({ unit: 'mm', format: 'a4' })
        await fonts.useFontsFor(doc, texts, load)
        return doc
      }
      await docFor(['网站设计 ありがとう'])
      expect(imports).toBe(0)
      const doc = await docFor(['हिंदी'])
      expect(imports).toBe(1)
      expect(warn).toHaveBeenCalledTimes(1)
      // Drawn as before shaping: each character its own glyph, the short i moved first.
      const { runs } = drawing.layOut(doc, 'हिंदी')
      expect(runs.map(({ face, text, actual }) => [face.family, text, actual])).toEqual([['LohitDevanagari', devanagariOrder('हिंदी'), null]])
      expect(() => drawing.drawText(doc, 'हिंदी', 20, 20)).not.toThrow()
      // Arabic in the presentation forms DejaVu Sans holds, in the bold weight too.
      const arabic = new jsPDF({ unit: 'mm', format: 'a4' })
      await fonts.useFontsFor(arabic, ['سلام'], load, { bold: true })
      expect(imports).toBe(2)
      for (const style of ['normal', 'bold']) {
        arabic.setFont('DejaVuSans', style)
        expect(drawing.layOut(arabic, 'سلام').runs.map(({ face, text }) => [face, text])).toEqual([[null, '\ufee1\ufefc\ufeb3']])
      }
      // A later document tries again.
      await docFor(['ขอบคุณครับ'])
      expect(imports).toBe(3)
    } finally {
      warn.mockRestore()
      vi.doUnmock('harfbuzzjs')
    }
  })
})
