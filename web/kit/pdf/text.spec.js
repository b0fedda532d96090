// The PDFs' text as a reader expects it: each line in its own direction, Arabic
// in the forms the font holds, Devanagari and Thai as HarfBuzz shapes them,
// what the font lacks drawn with the fallback font or as a replacement mark
// that reads back as the character itself.
import { readFileSync } from 'node:fs'
import { jsPDF } from 'jspdf'
import { describe, expect, it, vi } from 'vitest'
import { FONT_PATHS, SYMBOL_FILE, UNICODE_FILE, useFontsFor } from './fonts.js'
import { devanagariOrder, shapeArabic, visualOrder } from './lineOrder.js'
import { drawText, layOut, splitText, textWidth, unprintedCharacters, unprintedNotice } from './text.js'

const load = vi.fn(async (file) => readFileSync(FONT_PATHS[file]).toString('base64'))
async function unicodeDoc(texts) {
  const doc = new jsPDF({ unit: 'mm', format: 'a4' })
  await useFontsFor(doc, texts, load)
  return doc
}
const codes = (text) => Array.from(text, (c) => c.codePointAt(0).toString(16))

const hbShape = async (file, text) => {
  const hb = await import('harfbuzzjs')
  const font = new hb.Font(new hb.Face(new hb.Blob(readFileSync(FONT_PATHS[file]))))
  const buffer = new hb.Buffer()
  buffer.addText(text)
  buffer.guessSegmentProperties()
  hb.shape(font, buffer)
  return { upem: font.face.upem, glyphs: buffer.getGlyphInfosAndPositions() }
}

// The glyphs a line is drawn with (painted) in `family`, in drawing order:
// { id, x, y, mm, font } on the page (mm, y downwards).
function drawnGlyphs(doc, line, family) {
  const calls = []
  const draw = doc.text
  const text = vi.spyOn(doc, 'text').mockImplementation(function (drawn, x, y, options, ...rest) {
    if (options?.renderingMode !== 'invisible') calls.push([drawn, x, y, this.getFont()])
    return draw.call(this, drawn, x, y, options, ...rest)
  })
  drawText(doc, line, 20, 50)
  const glyphs = []
  for (const [drawn, x, y, font] of calls) {
    if (font.fontName !== family) continue
    const { cmap, hmtx, head } = font.metadata
    const mm = doc.getFontSize() / doc.internal.scaleFactor / head.unitsPerEm
    let at = x
    for (const char of drawn) {
      const id = cmap.unicode.codeMap[char.codePointAt(0)]
      glyphs.push({ id, x: at, y, mm, font })
      at += hmtx.forGlyph(id).advance * mm
    }
  }
  text.mockRestore()
  return glyphs
}
// The glyphs `word` is drawn with (drawText at 20, 50) in `family`, checked to
// be HarfBuzz's glyphs for it at HarfBuzz's places, its width the sum of
// HarfBuzz's advances; answers them with HarfBuzz's answer.
async function expectShapedAsHarfBuzz(doc, word, family, file, width) {
  const glyphs = drawnGlyphs(doc, word, family)
  const shaped = await hbShape(file, word)
  const mm = glyphs[0].mm
  let pen = 20
  expect(glyphs.map((g) => g.id)).toEqual(shaped.glyphs.map((g) => g.codepoint))
  shaped.glyphs.forEach((g, i) => {
    expect(glyphs[i].x).toBeCloseTo(pen + g.xOffset * mm, 6)
    expect(glyphs[i].y).toBeCloseTo(50 - g.yOffset * mm, 6)
    pen += g.xAdvance * mm
  })
  expect(width).toBeCloseTo(pen - 20, 6)
  expect(textWidth(doc, word)).toBeCloseTo(width, 6)
  return { glyphs, shaped, mm }
}
// The box of a drawn glyph's outline on the page.
const box = (doc, family, { id, x, y, mm, font }) => {
  const outline = (font ?? doc.getFont(family, 'normal')).metadata.glyf.glyphFor(id)
  return { left: x + outline.xMin * mm, right: x + outline.xMax * mm, top: y - outline.yMax * mm, bottom: y - outline.yMin * mm }
}

// DejaVu Sans without a shaper: Arabic in the presentation forms it holds.
function unshapedDoc() {
  const doc = new jsPDF({ unit: 'mm', format: 'a4' })
  doc.addFileToVFS(UNICODE_FILE, readFileSync(FONT_PATHS[UNICODE_FILE]).toString('base64'))
  doc.addFont(UNICODE_FILE, 'DejaVuSans', 'normal')
  doc.setFont('DejaVuSans', 'normal')
  return doc
}

describe('the order of a line', () => {
  it.each([
    ['Pay to IBAN DE89 3704 0044 0532 0130 00 by 31.12.', 'Pay to IBAN DE89 3704 0044 0532 0130 00 by 31.12.'],
    ['תודה רבה', 'הבר הדות'],
    ['שלום ABC 123', 'ABC 123 םולש'],
    ['Invoice for אבג corp', 'Invoice for גבא corp'],
    ['עלות (ברוטו): 100$', '100$ :(וטורב) תולע'],
    ['שלום 😀🎨', '🎨😀 םולש'],
    ['\u200fABC', 'ABC'],
  ])('%s is drawn as %s', (line, drawn) => {
    expect(visualOrder(line)).toBe(drawn)
  })

  // A right-to-left letter is drawn after the marks of its script, which its
  // font draws rightwards from their origin, and before other marks.
  it.each([
    ['Hebrew points: shin with qamats and shin dot', '\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd', '\u05dd\u05b9\u05d5\u05dc\u05c1\u05b8\u05e9'],
    ['Hebrew points beside Latin', '\u05d1\u05b7\u05bc\u05d9\u05b4\u05ea ABC', 'ABC \u05ea\u05b4\u05d9\u05bc\u05b7\u05d1'],
    ['Arabic fatha and shadda', '\u0645\u064e\u0651\u0627', '\u0627\u0651\u064e\u0645'],
    ['Arabic kasra and shadda before digits', '\u0639\u064e\u0631\u064e\u0628\u0650\u064a\u0651 12', '12 \u0651\u064a\u0650\u0628\u064e\u0631\u064e\u0639'],
    ['Arabic superscript alef', '\u0647\u0670\u0630\u0627', '\u0627\u0630\u0670\u0647'],
    ['a Syriac vowel mark', '\u072b\u0732\u0720', '\u0720\u0732\u072b'],
    ['an enclosing mark', '\u05d0\u20dd\u05d1', '\u05d1\u05d0\u20dd'],
    ['a Latin mark in a left-to-right line', 'cafe\u0301 \u05e9', 'cafe\u0301 \u05e9'],
  ])('%s', (_, line, drawn) => {
    expect(codes(visualOrder(line))).toEqual(codes(drawn))
  })

  it('draws each line of a text in its own direction: a right-to-left first line leaves the next one in order', async () => {
    const doc = await unicodeDoc(['תודה'])
    const text = vi.spyOn(doc, 'text')
    drawText(doc, ['תודה רבה', 'Pay to IBAN DE89 3704 0044 0532 0130 00 by 31.12.'], 20, 20)
    expect(text.mock.calls.map(([drawn]) => drawn)).toEqual(['הבר הדות', 'Pay to IBAN DE89 3704 0044 0532 0130 00 by 31.12.'])
    // The second line stands a line height under the first.
    const step = (10 * 1.15 * 25.4) / 72
    expect(text.mock.calls[1][2] - text.mock.calls[0][2]).toBeCloseTo((doc.getFontSize() / 10) * step, 5)
  })

  it('keeps the direction of a wrapped paragraph on its later lines', async () => {
    const doc = await unicodeDoc(['שלום'])
    const lines = splitText(doc, `שלום ${'Word '.repeat(12)}\nPlain line`, 40)
    expect(lines.length).toBeGreaterThan(2)
    expect(lines.slice(1, -1).every((line) => line.startsWith('\u200f'))).toBe(true)
    expect(lines.at(-1)).toBe('Plain line')
  })
})

describe('wrapping', () => {
  it.each([
    ['a Latin word', `1 ${'Pneumonoultramicroscopicsilicovolcanoconiosis'.repeat(2)} Street`, null],
    ['a word outside Latin-1', `Łódź ${'Żółćgęśląjaźń'.repeat(6)}`, ['Łódź']],
    ['a right-to-left word', `${'שלוםעולם'.repeat(12)}`, ['שלום']],
    ['a pointed Hebrew word', '\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd'.repeat(16), ['שלום']],
  ])('breaks %s longer than the width inside the width, each letter whole, losing no character', async (_, value, texts) => {
    const doc = texts ? await unicodeDoc(texts) : new jsPDF({ unit: 'mm', format: 'a4' })
    const lines = splitText(doc, value, 40)
    expect(lines.length).toBeGreaterThan(2)
    for (const line of lines) expect(textWidth(doc, line)).toBeLessThanOrEqual(40.01)
    for (const line of lines) expect(line.replace(/^[\u200e\u200f]/, '')).toMatch(/^\P{M}/u)
    expect(lines.join('').replace(/[\s\u200e\u200f]/g, '')).toBe(value.replace(/\s/g, ''))
  })
})

describe('Arabic', () => {
  it.each([
    // ain initial, beh medial, dal final; alef, lam initial, lam medial, heh final
    ['عبد الله', 'fecb fe92 feaa 20 fe8d fedf fee0 feea'],
    // seen initial, lam-alef final ligature, meem isolated
    ['سلام', 'feb3 fefc fee1'],
    // a mark between two letters keeps them joined
    ['بَت', 'fe91 64e fe96'],
  ])('%s takes the forms %s', (word, forms) => {
    expect(codes(String.fromCodePoint(...shapeArabic(Array.from(word, (c) => c.codePointAt(0)), () => true)))).toEqual(forms.split(' '))
  })

  it('keeps a letter whose form the font lacks, and without a shaper draws "عبد الله" whole in the forms the font holds', () => {
    expect(codes(String.fromCodePoint(...shapeArabic([0x0628, 0x0628], (cp) => cp !== 0xfe91)))).toEqual(['628', 'fe90'])
    const { runs } = layOut(unshapedDoc(), 'عبد الله')
    expect(runs).toHaveLength(1)
    expect(runs[0]).toMatchObject({ face: null, actual: null })
    expect(codes(runs[0].text)).toEqual('feea fee0 fedf fe8d 20 feaa fe92 fecb'.split(' '))
  })
})

describe('Arabic, shaped', () => {
  const FILES = { normal: UNICODE_FILE, bold: 'DejaVuSans-Bold.ttf' }
  async function shapedDoc(texts, style) {
    const doc = new jsPDF({ unit: 'mm', format: 'a4' })
    await useFontsFor(doc, texts, load, { bold: style === 'bold' })
    doc.setFont('DejaVuSans', style)
    doc.setFontSize(24)
    return doc
  }

  // Narrow medial letters under marks, a shadda with a kasra (one glyph of
  // the font), a fatha over a shadda (mark on mark).
  it.each([
    ['مُراجَعة', 'normal'],
    ['بِسْمِ', 'normal'],
    ['تُـبِّـت', 'normal'],
    ['مَّا', 'normal'],
    ['مُراجَعة', 'bold'],
    ['تُـبِّـت', 'bold'],
  ])('%s (%s) is drawn with the glyphs and at the places HarfBuzz answers, each mark over its letter', async (word, style) => {
    const doc = await shapedDoc([word], style)
    const { runs, width } = layOut(doc, word)
    expect(runs).toHaveLength(1)
    const { glyphs, shaped } = await expectShapedAsHarfBuzz(doc, word, 'DejaVuSans', FILES[style], width)
    // From left to right, a mark comes before its letter: its middle lies
    // over the next glyph that advances.
    shaped.glyphs.forEach((g, i) => {
      if (g.xAdvance !== 0) return
      const mark = box(doc, null, glyphs[i])
      const letter = box(doc, null, glyphs[shaped.glyphs.findIndex((h, j) => j > i && h.xAdvance > 0)])
      expect((mark.left + mark.right) / 2).toBeGreaterThan(letter.left)
      expect((mark.left + mark.right) / 2).toBeLessThan(letter.right)
    })
  })

  it.each([
    ['Latin and digits inside Arabic', 'عبد الله: 42', ['42 :', 'الله', ' ', 'عبد']],
    ['Arabic inside Latin', 'Invoice for بِسْمِ corp 123', ['Invoice for ', 'بِسْمِ', ' corp 123']],
    ['Arabic-Indic digits', 'رقم ٤٢', ['٤٢ ', 'رقم']],
  ])('keeps the order of %s, each Arabic word shaped as one run', async (_, line, drawn) => {
    const doc = await shapedDoc([line], 'normal')
    const { runs } = layOut(doc, line)
    expect(runs.map((run) => run.word ?? run.text)).toEqual(drawn)
    // A run is shaped as a word when it holds Arabic letters (not digits).
    for (const run of runs) expect(Boolean(run.word)).toBe(/[\u0621-\u064a]/u.test(run.word ?? run.text))
  })

  it('draws a glyph none of its letters maps to through the form the font maps to it, lam-alef too', async () => {
    const doc = await shapedDoc(['سلام'], 'normal')
    const { runs } = layOut(doc, 'سلام')
    // meem (its own glyph), lam-alef final ligature, seen initial (left to right)
    expect(codes(runs[0].text)).toEqual(['645', 'fefc', 'feb3'])
  })
})

describe('marks on their letters, drawn unshaped', () => {
  // Where each glyph of a one-run line lies, in font units from the line's
  // start: [char, xMin, xMax], a mark by its outline, a letter by its advance.
  function glyphBoxes(doc, line) {
    const { runs } = layOut(doc, line)
    expect(runs).toHaveLength(1)
    const font = doc.getFont().metadata
    let x = 0
    return Array.from(runs[0].text, (char) => {
      const glyph = font.cmap.unicode.codeMap[char.codePointAt(0)]
      const advance = font.hmtx.forGlyph(glyph).advance
      const outline = font.glyf.glyphFor(glyph)
      const box = advance === 0 ? [char, x + outline.xMin, x + outline.xMax] : [char, x, x + advance]
      x += advance
      return box
    })
  }

  // Each mark's middle lies over the letter it was written after.
  it.each([
    ['مُراجَعة', [['\u064f', '\ufee3'], ['\u064e', '\ufe9f']]],
    ['مَّا', [['\u064e', '\ufee3'], ['\u0651', '\ufee3']]],
    ['عَرَبِيّ', [['\u064e', '\ufecb'], ['\u064e', '\ufeae'], ['\u0651', '\ufef2']]],
    ['שָׁלוֹם', [['\u05b8', '\u05e9'], ['\u05c1', '\u05e9'], ['\u05b9', '\u05d5']]],
  ])('%s', async (word, marks) => {
    const boxes = glyphBoxes(unshapedDoc(), word)
    for (const [mark, letter] of marks) {
      const letterBoxes = boxes.filter(([c]) => c === letter)
      const over = boxes
        .filter(([c]) => c === mark)
        .some(([, from, to]) => letterBoxes.some(([, start, end]) => (from + to) / 2 > start && (from + to) / 2 < end))
      expect(over, `${codes(mark)} over ${codes(letter)}`).toBe(true)
    }
  })
})

describe('Devanagari drawn unshaped', () => {
  it.each([
    ['कि', '\u093f\u0915'],
    ['हिंदी', '\u093f\u0939\u0902\u0926\u0940'],
    // a cluster joined by viramas, a nukta
    ['होस्टिंग', '\u0939\u094b\u093f\u0938\u094d\u091f\u0902\u0917'],
    ['क़िला', '\u093f\u0915\u093c\u0932\u093e'],
    // no consonant before it: it stays
    ['अि', '\u0905\u093f'],
  ])('%s draws its short i before its consonants', (word, drawn) => {
    expect(codes(devanagariOrder(word))).toEqual(codes(drawn))
  })
})

describe('Devanagari and Thai, shaped', () => {
  const cmapGlyph = (doc, family, char) => doc.getFont(family, 'normal').metadata.cmap.unicode.codeMap[char.codePointAt(0)]
  // True when a character (outside the stand-ins' private use area) maps to the glyph.
  const isCmapGlyph = (doc, family, id) =>
    Object.entries(doc.getFont(family, 'normal').metadata.cmap.unicode.codeMap).some(([code, glyph]) => glyph === id && (code < 0xe000 || code > 0xf8ff))

  it.each([
    [
      'धन्यवाद: न्य with the half form of na, no visible virama',
      'धन्यवाद',
      (doc, glyphs, family) => {
        expect(glyphs.map((g) => g.id)).not.toContain(cmapGlyph(doc, family, '\u094d'))
        expect(glyphs[1].id).not.toBe(cmapGlyph(doc, family, 'न'))
        expect(glyphs[2].id).toBe(cmapGlyph(doc, family, 'य'))
      },
    ],
    [
      'कर्म: the ra goes up as a reph over the end of the syllable',
      'कर्म',
      (doc, glyphs, family) => {
        expect(glyphs.map((g) => g.id).slice(0, 2)).toEqual([cmapGlyph(doc, family, 'क'), cmapGlyph(doc, family, 'म')])
        const [ma, reph] = [box(doc, family, glyphs[1]), box(doc, family, glyphs[2])]
        expect(reph.bottom).toBeLessThan(ma.top + 0.5)
        expect(reph.right).toBeGreaterThan(ma.left + (ma.right - ma.left) / 2)
      },
    ],
    [
      'हिंदी: the short i (with the anusvara) drawn before ha',
      'हिंदी',
      (doc, glyphs, family) => {
        expect(isCmapGlyph(doc, family, glyphs[0].id)).toBe(false)
        expect(glyphs[1].id).toBe(cmapGlyph(doc, family, 'ह'))
      },
    ],
    [
      'ที่นี่: each tone mark above its upper vowel',
      'ที่นี่',
      (doc, glyphs, family) => {
        for (const at of [1, 4]) expect(box(doc, family, glyphs[at + 1]).bottom).toBeLessThanOrEqual(box(doc, family, glyphs[at]).top)
      },
    ],
    [
      'เว็บไซต์: the karan low over a letter without an upper vowel',
      'เว็บไซต์',
      (doc, glyphs, family) => {
        const karan = glyphs.at(-1)
        const plain = box(doc, family, { ...karan, id: cmapGlyph(doc, family, '\u0e4c') })
        expect(box(doc, family, karan).bottom).toBeGreaterThan(plain.bottom + 0.2)
      },
    ],
    [
      'ปั้น: the marks moved left off the tail of pa',
      'ปั้น',
      (doc, glyphs, family) => {
        const advance = doc.getFont(family, 'normal').metadata.hmtx.forGlyph(glyphs[0].id).advance * glyphs[0].mm
        for (const mark of glyphs.slice(1, 3)) expect(mark.x).toBeLessThan(glyphs[0].x + advance - 0.2)
      },
    ],
  ])('%s', async (_, word, check) => {
    const doc = await unicodeDoc([word])
    doc.setFontSize(24)
    const { runs, width } = layOut(doc, word)
    expect(runs).toHaveLength(1)
    const family = runs[0].face.family
    const file = family === 'Loma' ? 'Loma.ttf' : 'Lohit-Devanagari.ttf'
    const { glyphs } = await expectShapedAsHarfBuzz(doc, word, family, file, width)
    check(doc, glyphs, family)
    // Read back (copied, searched) as written.
    expect(runs[0].actual ?? runs[0].text).toBe(word)
  })

  it('reads a shaped run back as written', async () => {
    const doc = await unicodeDoc(['धन्यवाद'])
    drawText(doc, 'धन्यवाद', 20, 20)
    expect(doc.output()).toContain('/ActualText <FEFF09270928094D092F0935093E0926>')
  })

  // What the font's ToUnicode map gives each glyph a word is drawn with, in
  // drawing order (NFKC, as a reader folds presentation forms): the
  // characters it stands for, each character once, no code of the private
  // use area. Several glyphs of one cluster (स्टिं, a conjunct with its
  // vowel sign and anusvara) each read as their own characters; a glyph none
  // can be given to reads as a word joiner.
  it.each([
    ['होस्टिंग', 'LohitDevanagari', ['ह', 'ो', 'िं', 'स्', 'ट', 'ग']],
    ['धन्यवाद', 'LohitDevanagari', ['ध', 'न्', 'य', 'व', 'ा', 'द']],
    ['दिल्ली', 'LohitDevanagari', ['ि', 'द', 'ल्ल', 'ी']],
    ['น้ำ', 'Loma', ['น', 'ำ', '\u0e49', '\u2060']],
    ['تُـبِّـت', 'DejaVuSans', ['ت', 'ـ', '\u0650\u0651', 'ب', 'ـ', '\u064f', 'ت']],
    ['A😀', 'Symbola', ['😀']],
  ])('%s reads back from its glyphs as its characters', async (word, family, read) => {
    const doc = await unicodeDoc([word])
    const ids = drawnGlyphs(doc, word, family).map((g) => g.id)
    const maps = [...doc.output().matchAll(/beginbfchar([\s\S]*?)endbfchar/g)].map(
      ([, entries]) => new Map([...entries.matchAll(/<([0-9a-f]{4})><([0-9a-f]+)>/gi)].map(([, glyph, text]) => [parseInt(glyph, 16), String.fromCharCode(...text.match(/.{4}/g).map((unit) => parseInt(unit, 16)))])),
    )
    const toUnicode = maps.find((map) => ids.every((id) => map.has(id)))
    expect(ids.map((id) => toUnicode.get(id).normalize('NFKC'))).toEqual(read.map((text) => text.normalize('NFKC')))
  })

  it.each([
    ['Devanagari', 'धन्यवाद कर्म हिंदी वेबसाइट होस्टिंग '.repeat(6)],
    ['Arabic', 'مُراجَعة الحسابات الشهرية بِسْمِ '.repeat(6)],
  ])('wraps %s by the widths it is drawn with', async (_, text) => {
    const doc = await unicodeDoc([text])
    const lines = splitText(doc, text.trim(), 60)
    expect(lines.length).toBeGreaterThan(2)
    expect(lines.join(' ')).toBe(text.trim())
    lines.forEach((line, i) => {
      expect(textWidth(doc, line)).toBeLessThanOrEqual(60)
      // Full: the next word would not have fitted.
      if (i < lines.length - 1) expect(textWidth(doc, `${line} ${lines[i + 1].split(' ')[0]}`)).toBeGreaterThan(60)
    })
  })
})

describe('Thai, wrapped', () => {
  const thaiWords = new Intl.Segmenter('th', { granularity: 'word' })

  // Written without spaces between its words, and with spaces between phrases.
  it.each([
    ['no spaces', 'ขอบคุณที่ใช้บริการของเราการออกแบบเว็บไซต์และการดูแลระบบเป็นเวลาสามเดือน'.repeat(2)],
    ['phrases', 'ขอบคุณที่ใช้บริการ การออกแบบเว็บไซต์และการดูแลระบบ เป็นเวลาสามเดือน '.repeat(2).trim()],
  ])('breaks Thai with %s between its words, each line full', async (_, text) => {
    const doc = await unicodeDoc([text])
    const lines = splitText(doc, text, 40)
    expect(lines.length).toBeGreaterThan(3)
    const boundaries = new Set([...thaiWords.segment(text)].map(({ index }) => index))
    let at = 0
    lines.forEach((line, i) => {
      expect(textWidth(doc, line)).toBeLessThanOrEqual(40)
      expect(text.startsWith(line, at), line).toBe(true)
      at += line.length
      const space = text[at] === ' ' ? ' ' : ''
      at += space.length
      if (i === lines.length - 1) return
      expect(boundaries.has(at), `${line} | ${text.slice(at, at + 12)}`).toBe(true)
      // Full: the next word would not have fitted.
      const next = [...thaiWords.segment(text.slice(at))][0].segment
      expect(textWidth(doc, `${line}${space}${next}`)).toBeGreaterThan(40)
    })
    expect(at).toBe(text.length)
  })

  it('breaks a Thai word longer than the line between its letters, each with its marks', async () => {
    const doc = await unicodeDoc(['ประชาธิปไตย'])
    const lines = splitText(doc, 'ประชาธิปไตย', 12)
    expect(lines.length).toBeGreaterThan(1)
    expect(lines.join('')).toBe('ประชาธิปไตย')
    for (const line of lines) {
      expect(textWidth(doc, line)).toBeLessThanOrEqual(12)
      expect(line).toMatch(/^\P{M}/u)
    }
  })
})

describe('characters the font lacks', () => {
  it('draws an emoji with Symbola and one no font holds as a replacement mark, each reading back as itself', async () => {
    load.mockClear()
    const doc = await unicodeDoc(['A😀🫠B'])
    expect(load.mock.calls.map(([file]) => file)).toEqual([UNICODE_FILE, SYMBOL_FILE])
    const { runs, width } = layOut(doc, 'A😀\u{1fae0}\ufe0fB')
    expect(runs.map(({ face, text, actual }) => [face?.family ?? null, text, actual])).toEqual([
      [null, 'A', null],
      ['Symbola', '\ue000', '😀'],
      [null, '\ufffd', '\u{1fae0}'],
      [null, '\ufe0fB', null],
    ])
    expect(width).toBeCloseTo(runs.reduce((sum, run) => sum + run.width, 0), 6)
    expect(textWidth(doc, 'A😀\u{1fae0}\ufe0fB')).toBeCloseTo(width, 6)
  })

  it('lists what no font holds, each once, and says so for the export', async () => {
    const doc = await unicodeDoc(['ཀ 𠮷 ཀ 网'])
    drawText(doc, 'ཀ 𠮷 ཀ 网', 20, 20)
    drawText(doc, '网站', 20, 30)
    expect(unprintedCharacters(doc)).toEqual(['ཀ', '𠮷'])
    expect(unprintedNotice(doc, 'PDF exported')).toBe('PDF exported, but no font here could print these characters: ཀ 𠮷')
    const clean = await unicodeDoc(['网站'])
    drawText(clean, '网站', 20, 20)
    expect(unprintedNotice(clean, 'PDF exported')).toBeNull()
  })

  it('loads only DejaVu Sans when it holds every character', async () => {
    load.mockClear()
    await unicodeDoc(['€ Ζήτα עברית عربي'])
    expect(load.mock.calls.map(([file]) => file)).toEqual([UNICODE_FILE])
  })
})
