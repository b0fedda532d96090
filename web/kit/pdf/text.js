// Text in the page's PDFs (jsPDF), laid out line by line as a reader expects:
//
//   drawText(doc, value, x, y, align?)   a text of one or more lines (a string
//                                        with line feeds, or a list of lines) at
//                                        the font's line height; align "right"
//                                        or "center" places each line's end or middle at x
//   textWidth(doc, value)                the width of a one-line text as drawText draws it
//   splitText(doc, value, width)         a text wrapped to a width, at its own
//                                        line breaks too, as a list of lines
//                                        (a shaped text by the widths it is drawn with)
//   addFallbackFont(doc, family, style, astral?, shape?)
//                                        a font drawing what the current font lacks
//   shapeArabicWith(doc, family, style, shape)
//                                        the shaper of a font's Arabic
//   unprintedCharacters(doc)             what no font held, drawn as a replacement mark
//   unprintedNotice(doc, done)           what an export says of them
//
// Each line takes its own direction from its first strong character (the
// Unicode bidirectional algorithm, run per line, gives the order in which its
// characters are drawn: see lineOrder.js); Arabic is shaped by HarfBuzz with the font's tables
// where the font has a shaper (see shapeArabicWith), else into the contextual
// forms the font holds; a character the current font lacks is drawn with the
// first fallback font that holds it, and where none does, as a replacement
// mark ("\ufffd").
// A fallback font with a shaper (Devanagari, Thai: see shaping.js) draws its
// runs as the shaper answers, glyph by glyph; without one, Devanagari's short
// i is at least drawn before its consonants.
// Invisible format characters are dropped. Text outside the embedded
// Unicode font (Helvetica, Latin-1) and lines the font draws as they stand
// go to jsPDF unchanged, so plain Latin text costs no more than before.
import { jsPDF } from 'jspdf'
import { ARABIC_LETTER, BIDI_CONTROLS, arabicWords, devanagariOrder, shapeArabic, startsRightToLeft, visualOrder } from './lineOrder.js'

// jsPDF shapes Arabic on its own into ligatures no embedded font holds (and
// its font drops every character after a missing one), and reorders a whole
// list of lines in the direction of the first; its Arabic pass is taken out
// here for every document, and its reordering is kept to a no-op by NO_BIDI.
const ownArabic = jsPDF.API.processArabic
if (ownArabic) {
  const events = jsPDF.API.events
  for (let i = events.length - 1; i >= 0; i--) if (events[i][1] === ownArabic) events.splice(i, 1)
  delete jsPDF.API.processArabic
}
export const NO_BIDI = Object.freeze({ isInputVisual: true, isOutputVisual: true, isInputRtl: false, isOutputRtl: false })
const noBidi = (align) => (align ? { ...NO_BIDI, align } : { ...NO_BIDI })

const REPLACEMENT = '\ufffd'
const RTL_UNITS = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefe\u200f\u202a-\u202e\u2066-\u2069]|\ud802[\udc00-\udfff]|\ud803[\udc00-\udfff]|\ud83a[\udc00-\udfff]|\ud83b[\udc00-\udfff]/
const WHITE_CONTROLS = /[\t\v\f\r\u0085\u2028\u2029]/g
const IGNORABLE = /^\p{Default_Ignorable_Code_Point}$/u

// The fonts a document falls back on, in order.
const fallbacks = new WeakMap()
// The characters of a document drawn as a replacement mark.
const unprinted = new WeakMap()

// The characters no font of the document holds that it drew as a replacement
// mark, each once, in the order met.
export const unprintedCharacters = (doc) => [...(unprinted.get(doc) ?? [])]

// What an export that wrote the document says (`done`, "PDF exported") when
// it drew such characters, naming them (the first dozen); null when it drew none.
export function unprintedNotice(doc, done) {
  const missing = unprintedCharacters(doc)
  if (missing.length === 0) return null
  const more = missing.length > 12 ? ` and ${missing.length - 12} more` : ''
  const which = missing.length === 1 ? 'this character' : 'these characters'
  return `${done}, but no font here could print ${which}: ${missing.slice(0, 12).join(' ')}${more}`
}

// `astral` maps code points past U+FFFF to the font's glyph ids (jsPDF reads
// only the font's table of the first 65,536); each is drawn through a stand-in
// code of the private use area, and read back as itself. `shape(text)` (see
// shaping.js) answers the glyphs and positions of a run of the font's text.
export function addFallbackFont(doc, family, style = 'normal', astral = new Map(), shape = null) {
  const list = fallbacks.get(doc) ?? []
  list.push(faceOf(doc, family, style, astral, shape))
  fallbacks.set(doc, list)
}

// A font of the document as runs draw with it.
function faceOf(doc, family, style, astral, shape) {
  const font = doc.getFont(family, style)
  return { font, family, style, astral, shape, standIns: standInsOf(font) }
}

// The stand-in codes of a font's glyphs, shared by every face drawing with it.
const standIns = new WeakMap()
function standInsOf(font) {
  if (!standIns.has(font)) standIns.set(font, new Map())
  return standIns.get(font)
}

// The faces that draw the Arabic text of a font as `shape(text)` answers
// (see shaping.js), by font.
const arabicFaces = new WeakMap()

// Arabic drawn in `family` and `style` goes through `shape`: its letters
// joined and its marks placed by the font's own tables. Without one, the
// letters take the presentation forms the font holds (see shapeArabic).
export function shapeArabicWith(doc, family, style, shape) {
  const face = faceOf(doc, family, style, new Map(), shape)
  arabicFaces.set(face.font, face)
}

// The characters each glyph drawn through a stand-in stands for, by font:
// Map(glyph id -> text), written into the font's ToUnicode map in place of
// the stand-in code (a conjunct reads back as its consonants and virama, an
// emoji as itself), so that no glyph reads back as a code of the private use
// area.
const glyphTexts = new WeakMap()
function textsOf(font) {
  if (!glyphTexts.has(font)) glyphTexts.set(font, new Map())
  return glyphTexts.get(font)
}

// jsPDF writes one UTF-16 unit per glyph in a font's ToUnicode map; this hook
// (run before jsPDF writes a font: see fonts.js) rewrites the map's entries of
// glyphs that stand for other characters than their stand-in codes.
jsPDF.API.events.push([
  'putFont',
  (args) => {
    const texts = glyphTexts.get(args.font)
    if (!texts || args.putStream.glyphTexts) return
    const putStream = args.putStream
    args.putStream = (options) => {
      if (typeof options?.data !== 'string' || !options.data.startsWith('/CIDInit')) return putStream(options)
      const data = options.data.replace(/<([0-9a-f]{4})><([0-9a-f]{4})>/g, (entry, glyph) => {
        const text = texts.get(parseInt(glyph, 16))
        return text ? `<${glyph}><${utf16Hex(text).slice(4)}>` : entry
      })
      return putStream({ ...options, data })
    }
    args.putStream.glyphTexts = true
  },
])

const codeMapOf = (font) => font.metadata?.cmap?.unicode?.codeMap
const isUnicodeFont = (font) => font.encoding === 'Identity-H' && codeMapOf(font) != null

// True when the font draws the line as it stands: every unit in the font,
// nothing right-to-left.
function drawsAsIs(codeMap, line) {
  for (let i = 0; i < line.length; i++) {
    const unit = line.charCodeAt(i)
    if (!codeMap[unit] || unit === 0x093f) return false
    if (unit >= 0x0590 && RTL_UNITS.test(line[i])) return false
  }
  return true
}

// ---- Runs by font ----

function holds(face, cp) {
  if (cp > 0xffff) return face.astral.has(cp)
  return Boolean(codeMapOf(face.font)?.[cp])
}

// A stand-in of the private use area drawing the glyph of a face, found by
// `key` (a code point past U+FFFF, or "g" and a glyph id).
function standIn(face, key, glyph) {
  let code = face.standIns.get(key)
  if (code == null) {
    const codeMap = codeMapOf(face.font)
    code = 0xe000 + face.standIns.size
    while (codeMap[code]) code += 1
    codeMap[code] = glyph
    face.standIns.set(key, code)
  }
  return String.fromCharCode(code)
}

// The code that draws cp in a face: cp itself, or for a character past
// U+FFFF a stand-in of the private use area mapped to its glyph (which reads
// back as the character).
function codeIn(face, cp) {
  if (cp <= 0xffff) return String.fromCharCode(cp)
  const glyph = face.astral.get(cp)
  textsOf(face.font).set(glyph, String.fromCodePoint(cp))
  return standIn(face, cp, glyph)
}

const PRIVATE_USE = /[\ue000-\uf8ff]/

// A run of a face with a shaper, drawn as it shapes `text`: the codes of its
// glyphs in drawing order (a character's own code where the glyph is the one
// the font maps the character to, else a stand-in), the width of their
// advances, and the pieces drawn apart, each at its offset from the run's
// start ({ text, dx, dy }, dy upwards), where a glyph is moved from where its
// advance in the font would put it; pieces is null when the run is one.
function shapedRun(doc, face, text, rightToLeft = false) {
  const { upem, glyphs } = face.shape(text)
  const scale = doc.getFontSize() / doc.internal.scaleFactor / upem
  const metrics = face.font.metadata
  const codeMap = codeMapOf(face.font)
  const starts = [...new Set(glyphs.map((g) => g.cluster))].sort((a, b) => a - b)
  const clusterOf = (start) => text.slice(start, starts.find((s) => s > start) ?? text.length)
  // The codes of each cluster's glyphs, and which characters they leave to
  // its glyphs drawn through stand-ins. A right-to-left glyph that none of
  // its characters maps to is drawn through another character mapped to it
  // (a contextual form, a ligature), which a reader turns round as one.
  const codes = glyphs.map(
    (g) =>
      [...clusterOf(g.cluster)].find((c) => !PRIVATE_USE.test(c) && codeMap[c.codePointAt(0)] === g.id) ??
      (rightToLeft ? codesOf(face.font).get(g.id) : null),
  )
  const texts = textsOf(face.font)
  const pieces = []
  let drawn = ''
  let pen = 0
  let piece = null
  // Whether the glyph after the piece's last one may join it: the glyphs of a
  // piece follow one another by their advances in the font.
  let open = false
  glyphs.forEach((g, i) => {
    // A glyph the font lacks (HarfBuzz's dotted circle under a lone mark, in
    // a font without one) is left blank: jsPDF would end the run at it; so is
    // the blank HarfBuzz draws for a joiner.
    if (g.id === 0 || (g.advance === 0 && g.id === codeMap[0x20])) {
      pen += g.advance
      piece = null
      return
    }
    let code = codes[i]
    if (code == null) {
      code = standIn(face, `g${g.id}`, g.id)
      if (!texts.has(g.id) || texts.get(g.id) === UNNAMED) {
        const ofCluster = (j) => glyphs[j].cluster === g.cluster
        const standingIn = glyphs.filter((h, j) => ofCluster(j) && codes[j] == null && h.id !== 0)
        nameGlyphs(face, texts, standingIn, clusterOf(g.cluster), codes.filter((c, j) => c != null && ofCluster(j)))
      }
    }
    drawn += code
    const moved = g.dx !== 0 || g.dy !== 0
    if (!piece || moved || !open) {
      piece = { text: '', dx: (pen + g.dx) * scale, dy: g.dy * scale }
      open = !moved
      // A right-to-left mark moved off its place is read where its advance
      // puts it: on the line, before its letter (see drawLine).
      if (moved && rightToLeft && g.advance === 0) Object.assign(piece, { readAt: pen * scale, read: codes[i] ?? clusterOf(g.cluster) })
      pieces.push(piece)
    }
    piece.text += code
    if (g.advance !== metrics.hmtx.forGlyph(g.id).advance) open = false
    pen += g.advance
  })
  const whole = pieces.length === 1 && pieces[0].dx === 0 && pieces[0].dy === 0
  return { text: drawn, width: pen * scale, pieces: whole ? null : pieces }
}

// What a reader takes a glyph for that none of a cluster's characters could be
// given to: nothing it shows or searches for.
const UNNAMED = '\u2060'

// The characters each glyph of a cluster drawn through a stand-in stands for
// (texts: glyph id -> text), given the cluster's text and the characters its
// other glyphs are drawn with. One such glyph takes the characters left; of
// several, each takes those HarfBuzz draws with it alone (a half form with a
// joiner after it), and one glyph none of these are drawn with alone what is
// left, where these share the characters left between them; else the first
// takes them all, and the others UNNAMED.
function nameGlyphs(face, texts, glyphs, cluster, coded) {
  const left = [...cluster]
  for (const char of coded) if (left.includes(char)) left.splice(left.indexOf(char), 1)
  if (left.length === 0) return
  const ids = [...new Set(glyphs.map((g) => g.id))]
  const named = new Map()
  if (ids.length > 1) {
    const blank = new Set([0, codeMapOf(face.font)[0x25cc], codeMapOf(face.font)[0x20]])
    const chars = [...cluster]
    for (let length = chars.length; length > 0; length--) {
      for (let start = 0; start + length <= chars.length; start++) {
        const part = chars.slice(start, start + length).join('')
        for (const alone of [part, `${part}\u200d`]) {
          const drawn = face.shape(alone).glyphs.filter((g) => !blank.has(g.id))
          if (drawn.length === 1 && ids.includes(drawn[0].id) && !named.has(drawn[0].id)) named.set(drawn[0].id, part)
        }
      }
    }
    const rest = [...left]
    const shared = [...[...named.values()].join('')].every((char) => rest.includes(char) && rest.splice(rest.indexOf(char), 1))
    // One glyph left (a form chosen by its neighbours) takes what is left.
    if (shared && named.size === ids.length - 1 && rest.length > 0) named.set(ids.find((id) => !named.has(id)), rest.splice(0).join(''))
    if (shared && named.size === ids.length && rest.length === 0) {
      for (const id of ids) nameGlyph(texts, id, named.get(id))
      return
    }
  }
  ids.forEach((id, i) => nameGlyph(texts, id, i === 0 ? left.join('') : UNNAMED))
}

// A glyph keeps the characters it was first given, unless UNNAMED.
function nameGlyph(texts, id, text) {
  if (!texts.has(id) || texts.get(id) === UNNAMED) texts.set(id, text)
}

// Glyph id -> a character (outside the private use area) the font maps to it.
const glyphCodes = new WeakMap()
function codesOf(font) {
  if (!glyphCodes.has(font)) {
    const codes = new Map()
    for (const [code, glyph] of Object.entries(codeMapOf(font))) {
      if (!codes.has(glyph) && !PRIVATE_USE.test(String.fromCharCode(code))) codes.set(glyph, String.fromCharCode(code))
    }
    glyphCodes.set(font, codes)
  }
  return glyphCodes.get(font)
}

const widthIn = (doc, font, text) => (doc.getStringUnitWidth(text, { font }) * doc.getFontSize()) / doc.internal.scaleFactor

// A line as runs of one font each, in drawing order: { face (null for the
// current font), text, actual (the characters a stand-in or a replacement
// mark stands for, or a shaped run's characters as written), width, and for
// a shaped run whose glyphs are not all where their advances put them,
// pieces (see shapedRun), and for an Arabic word the font's shaper drew,
// word (the word as written) }, the whole width, and the line as written
// when it is drawn in another order than a reader's (else null).
export function layOut(doc, line) {
  const font = doc.getFont()
  const codeMap = codeMapOf(font)
  const text = String(line).replace(WHITE_CONTROLS, ' ')
  // The line in drawing order: text, and Arabic words for the font's shaper.
  let pieces = [text]
  const arabicFace = arabicFaces.get(font)
  if (RTL_UNITS.test(text)) {
    pieces = (arabicFace && ARABIC_LETTER.test(text) && arabicWords(text, codeMap)) || [
      visualOrder(String.fromCodePoint(...shapeArabic(Array.from(text, (c) => c.codePointAt(0)), (cp) => Boolean(codeMap[cp]))), startsRightToLeft(text)),
    ]
  }
  const faces = (fallbacks.get(doc) ?? []).filter((face) => face.font !== font)
  // Without a shaper for Devanagari, its short i is moved before its
  // consonants; a line where it moved is read back (copied, searched) as written.
  let moved = false
  if (!faces.find((face) => holds(face, 0x093f))?.shape) {
    pieces = pieces.map((piece) => {
      if (typeof piece !== 'string') return piece
      const ordered = devanagariOrder(piece)
      moved ||= ordered !== piece
      return ordered
    })
  }
  const actual = moved ? String(line).replace(BIDI_CONTROLS, '') : null
  const mark = codeMap[REPLACEMENT.charCodeAt(0)] ? REPLACEMENT : '?'
  const runs = []
  for (const piece of pieces) {
    if (typeof piece !== 'string') {
      runs.push({ face: arabicFace, text: piece.arabic, actual: null, word: piece.arabic })
      continue
    }
    for (const char of piece) {
      const cp = char.codePointAt(0)
      let face = null
      let drawn = char
      let actual = null
      if (cp > 0xffff || !codeMap[cp]) {
        face = faces.find((f) => holds(f, cp)) ?? null
        if (face) {
          drawn = codeIn(face, cp)
          if (cp > 0xffff) actual = char
        } else if (IGNORABLE.test(char)) {
          continue
        } else {
          drawn = mark
          actual = char
        }
      }
      const last = runs.at(-1)
      if (last && !last.word && last.face === face && (last.actual == null) === (actual == null)) {
        last.text += drawn
        if (actual != null) last.actual += actual
      } else {
        runs.push({ face, text: drawn, actual })
      }
    }
  }
  let width = 0
  for (const run of runs) {
    if (run.face?.shape && run.actual == null) {
      const shaped = shapedRun(doc, run.face, run.text, Boolean(run.word))
      // A run drawn in other codes than its characters, or in pieces (which
      // a reader could take for words), reads back as written. An Arabic
      // word reads back through its glyphs' own characters: a reader lays a
      // replacement text out left to right, and would turn it round.
      if (!run.word && (shaped.text !== run.text || shaped.pieces)) run.actual = run.text
      Object.assign(run, shaped)
    } else {
      run.width = widthIn(doc, run.face?.font ?? font, run.text)
    }
    width += run.width
  }
  return { runs, width, actual }
}

// A text as UTF-16 in hexadecimal with its byte order mark, for a PDF string.
const utf16Hex = (text) =>
  `FEFF${Array.from({ length: text.length }, (_, i) => text.charCodeAt(i).toString(16).padStart(4, '0')).join('').toUpperCase()}`

function drawLine(doc, line, x, y, align) {
  const font = doc.getFont()
  const { runs, width, actual } = layOut(doc, line)
  let at = align === 'right' ? x - width : align === 'center' ? x - width / 2 : x
  if (actual != null) doc.internal.write(`/Span <</ActualText <${utf16Hex(actual)}>>> BDC`)
  for (const run of runs) {
    const face = run.face ?? { family: font.fontName, style: font.fontStyle }
    doc.setFont(face.family, face.style)
    if (run.actual != null && run.face == null) {
      const missing = unprinted.get(doc) ?? new Set()
      for (const char of run.actual) missing.add(char)
      unprinted.set(doc, missing)
    }
    // A replaced character is read back (copied, searched) as itself.
    const span = run.actual != null && actual == null
    if (span) doc.internal.write(`/Span <</ActualText <${utf16Hex(run.actual)}>>> BDC`)
    if (!run.pieces) doc.text(run.text, at, y, noBidi())
    for (const piece of run.pieces ?? []) {
      // A reader takes a glyph off the line for a line of its own: a mark
      // moved off its place is read (copied, searched) from an unpainted
      // copy at its place on the line, the first glyph of its span.
      const anchored = piece.readAt != null && actual == null && !span
      if (anchored) {
        doc.internal.write(`/Span <</ActualText <${utf16Hex(piece.read)}>>> BDC`)
        doc.text(piece.text, at + piece.readAt, y, { ...noBidi(), renderingMode: 'invisible' })
      }
      doc.text(piece.text, at + piece.dx, y - piece.dy, noBidi())
      if (anchored) doc.internal.write('EMC')
    }
    if (span) doc.internal.write('EMC')
    at += run.width
  }
  if (actual != null) doc.internal.write('EMC')
  doc.setFont(font.fontName, font.fontStyle)
}

const linesOf = (value) => (Array.isArray(value) ? value.map(String) : String(value ?? '').split(/\r?\n/))

export function drawText(doc, value, x, y, align) {
  const font = doc.getFont()
  const lines = linesOf(value)
  if (!isUnicodeFont(font) || lines.every((line) => drawsAsIs(codeMapOf(font), line))) {
    doc.text(Array.isArray(value) ? value : String(value ?? ''), x, y, noBidi(align))
    return
  }
  const step = (doc.getFontSize() * doc.getLineHeightFactor()) / doc.internal.scaleFactor
  lines.forEach((line, i) => drawLine(doc, line, x, y + i * step, align))
}

export function textWidth(doc, value) {
  const font = doc.getFont()
  const line = String(value ?? '')
  if (!isUnicodeFont(font) || drawsAsIs(codeMapOf(font), line)) return doc.getTextWidth(line)
  return layOut(doc, line).width
}

const NEEDS_CARE = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefe\ud800-\udfff\u200e\u200f\u202a-\u202e\u2066-\u2069]/

// True when a shaper draws a character of the text: the current font's
// Arabic, or a fallback font's.
function drawsShaped(doc, text) {
  const font = doc.getFont()
  if (arabicFaces.has(font) && ARABIC_LETTER.test(text)) return true
  const faces = (fallbacks.get(doc) ?? []).filter((face) => face.shape && face.font !== font)
  if (faces.length === 0 || !isUnicodeFont(font)) return false
  const codeMap = codeMapOf(font)
  for (const char of text) {
    const cp = char.codePointAt(0)
    if ((cp > 0xffff || !codeMap[cp]) && faces.some((face) => holds(face, cp))) return true
  }
  return false
}

const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' })
// Thai is written without spaces between its words; a line of it breaks
// between the words this finds (by the dictionary of the language).
const thaiWords = new Intl.Segmenter('th', { granularity: 'word' })
const THAI = /\p{Script=Thai}/u

// A paragraph wrapped by the widths its lines are drawn with: at spaces,
// Thai between its words too, and a word wider than the line between its
// letters (each with its marks).
function wrapAsDrawn(doc, paragraph, width) {
  // Each text is laid out (and shaped) once, however often it is tried.
  const widths = new Map()
  const fits = (text) => {
    if (!widths.has(text)) widths.set(text, layOut(doc, text).width)
    return widths.get(text) <= width
  }
  const lines = []
  let line = ''
  // A piece of text after the line (and `gap`), or on the lines after it.
  const place = (piece, gap) => {
    const joined = line === '' ? piece : `${line}${gap}${piece}`
    if (fits(joined)) {
      line = joined
      return
    }
    if (line !== '') lines.push(line)
    line = ''
    for (const { segment } of graphemes.segment(piece)) {
      if (line !== '' && !fits(line + segment)) {
        lines.push(line)
        line = ''
      }
      line += segment
    }
  }
  for (const word of paragraph.split(' ')) {
    if (!THAI.test(word) || fits(line === '' ? word : `${line} ${word}`)) {
      place(word, ' ')
      continue
    }
    let gap = ' '
    for (const { segment } of thaiWords.segment(word)) {
      place(segment, gap)
      gap = ''
    }
  }
  lines.push(line)
  return lines
}

export function splitText(doc, value, width) {
  const text = String(value ?? '')
  if (!NEEDS_CARE.test(text) && !drawsShaped(doc, text)) return doc.splitTextToSize(text, width)
  return text.split(/\r?\n/).flatMap((paragraph) => {
    const lines = drawsShaped(doc, paragraph) ? wrapAsDrawn(doc, paragraph, width) : doc.splitTextToSize(paragraph, width)
    // A pair of surrogates cut at a line's end goes whole to the next line.
    for (let i = 0; i < lines.length - 1; i++) {
      if (/[\ud800-\udbff]$/.test(lines[i])) {
        lines[i + 1] = lines[i].slice(-1) + lines[i + 1]
        lines[i] = lines[i].slice(0, -1)
      }
    }
    // The lines of a paragraph keep its direction: a line whose own first
    // strong character says otherwise starts with a mark of the paragraph's.
    const rightToLeft = startsRightToLeft(paragraph)
    return lines.map((line, i) => (i > 0 && startsRightToLeft(line) !== rightToLeft ? (rightToLeft ? '\u200f' : '\u200e') + line : line))
  })
}
