// The fonts of the page's PDFs (jsPDF). The standard Helvetica covers
// Latin-1 only; a text with any other character (a currency sign such as "€",
// a name in Greek, Cyrillic, Hebrew or Arabic, the narrow spaces some locales
// put in numbers) is drawn with DejaVu Sans, embedded as a subset, so nothing
// is lost or mangled. What DejaVu Sans lacks is drawn with a font of its
// script: Droid Sans Fallback for Chinese, Japanese and Korean, Loma for Thai,
// Lohit Devanagari for Devanagari, and Symbola for the rest (emoji, many
// symbols). Each is loaded and embedded only when a text holds a character of
// it, and only with the glyphs the document draws; what no font holds is drawn
// as a replacement mark (see text.js, which lists such characters). Arabic is
// shaped by HarfBuzz with DejaVu Sans's own tables (see shaping.js), in the
// bold weight too, or where HarfBuzz cannot be loaded drawn in the
// presentation forms the font holds.
//
//   needsUnicodeFont(texts)              -> true when a text holds a character past Latin-1
//   await useFontsFor(doc, texts, load?, { bold }?)
//                                        -> the family to draw with ("helvetica" or
//                                           "DejaVuSans"), registered on the document
//                                           and set as its font
//
// `texts` is every text the document will draw (nested lists and numbers are
// fine). `load(file)` answers a TrueType file (UNICODE_FILE, UNICODE_BOLD_FILE
// when `bold` asks for the bold weight too, a SCRIPT_FONTS file, SYMBOL_FILE)
// as base64 text; by
// default the copy among the page's assets is fetched (scripts outside the
// page pass their own, reading FONT_PATHS).
import { jsPDF } from 'jspdf'
import { ARABIC_LETTER } from './lineOrder.js'
import { shaperFor } from './shaping.js'
import { addFallbackFont, shapeArabicWith } from './text.js'

export const LATIN_FAMILY = 'helvetica'
export const UNICODE_FAMILY = 'DejaVuSans'
export const UNICODE_FILE = 'DejaVuSans.ttf'
export const UNICODE_BOLD_FILE = 'DejaVuSans-Bold.ttf'
export const SYMBOL_FAMILY = 'Symbola'
export const SYMBOL_FILE = 'Symbola_hint.ttf'

// The fonts of scripts DejaVu Sans lacks, each tried for the characters of
// its scripts, in this order, before Symbola; the text of a `shaped` one is
// drawn as HarfBuzz shapes it with the font's tables (see shaping.js).
export const SCRIPT_FONTS = Object.freeze([
  {
    family: 'DroidSansFallback',
    file: 'DroidSansFallback.ttf',
    scripts: /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}\p{Script=Bopomofo}\u3000-\u303f\u3190-\u319f\u31c0-\u31ef\u3200-\u33ff\ufe30-\ufe4f\uff00-\uffef]/u,
  },
  { family: 'Loma', file: 'Loma.ttf', scripts: /\p{Script=Thai}/u, shaped: true },
  { family: 'LohitDevanagari', file: 'Lohit-Devanagari.ttf', scripts: /\p{Script_Extensions=Devanagari}/u, shaped: true },
])

// Where Debian's packages (fonts-dejavu-core, fonts-droid-fallback,
// fonts-tlwg-loma-ttf, fonts-lohit-deva, fonts-symbola) put the files.
export const FONT_PATHS = Object.freeze({
  [UNICODE_FILE]: '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
  [UNICODE_BOLD_FILE]: '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf',
  'DroidSansFallback.ttf': '/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf',
  'Loma.ttf': '/usr/share/fonts/truetype/tlwg/Loma.ttf',
  'Lohit-Devanagari.ttf': '/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf',
  [SYMBOL_FILE]: '/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf',
})

// jsPDF declares its embedded fonts' character collection as
// (Adobe)-(Identity-H), naming the encoding where the ordering belongs; readers
// know it as (Adobe)-(Identity). A document subscribes the events of this
// list from its end, so this one, pushed last, runs before jsPDF writes a font.
jsPDF.API.events.push([
  'putFont',
  (args) => {
    if (args.font?.encoding !== 'Identity-H' || args.out.identityOrdering) return
    const out = args.out
    args.out = (line) => out(line === '/Ordering (Identity-H)' ? '/Ordering (Identity)' : line)
    args.out.identityOrdering = true
  },
])

// A character past U+00FF.
const BEYOND_LATIN1 = /[\u0100-\u{10ffff}]/u

// Each text of a nested list, as text.
function* eachText(texts) {
  const stack = [texts]
  while (stack.length > 0) {
    const value = stack.pop()
    if (Array.isArray(value)) stack.push(...value)
    else if (value != null) yield String(value)
  }
}

// Whether a text of the nested list holds a match of `pattern`.
function anyText(texts, pattern) {
  for (const text of eachText(texts)) if (pattern.test(text)) return true
  return false
}

export const needsUnicodeFont = (texts) => anyText(texts, BEYOND_LATIN1)

// The font the page serves among its assets, as base64 (fetched on first use).
async function bundledFont(file = UNICODE_FILE) {
  const { fontUrls } = await import('./fontUrls.js')
  const url = fontUrls[file] ?? fontUrls[UNICODE_FILE]
  const response = await fetch(url)
  if (!response.ok) throw new Error(`The PDF font could not be loaded (${response.status})`)
  const bytes = new Uint8Array(await response.arrayBuffer())
  let binary = ''
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000))
  return btoa(binary)
}

// The visible characters of the texts missing from the font's table (every
// character past U+FFFF is: jsPDF reads only the first 65,536).
function lacking(font, texts) {
  const codeMap = font.metadata.cmap.unicode.codeMap
  const invisible = /^[\p{Default_Ignorable_Code_Point}\p{Cc}]$/u
  const missing = new Set()
  for (const text of eachText(texts)) {
    if (!BEYOND_LATIN1.test(text)) continue
    for (const char of text) {
      const cp = char.codePointAt(0)
      if ((cp > 0xffff || !codeMap[cp]) && !invisible.test(char)) missing.add(char)
    }
  }
  return missing
}

// The glyph of each character past U+FFFF, from the font's cmap table of
// format 12 (binary: the font file as a string of bytes).
export function astralGlyphs(binary) {
  const u16 = (at) => (binary.charCodeAt(at) << 8) | binary.charCodeAt(at + 1)
  const u32 = (at) => u16(at) * 0x10000 + u16(at + 2)
  const glyphs = new Map()
  let cmap = -1
  for (let i = 0, count = u16(4); i < count; i++) {
    const record = 12 + 16 * i
    if (binary.slice(record, record + 4) === 'cmap') cmap = u32(record + 8)
  }
  if (cmap < 0) return glyphs
  for (let i = 0, count = u16(cmap + 2); i < count; i++) {
    const table = cmap + u32(cmap + 4 + 8 * i + 4)
    if (u16(table) !== 12) continue
    for (let g = 0, groups = u32(table + 12); g < groups; g++) {
      const group = table + 16 + 12 * g
      const [first, last, glyph] = [u32(group), u32(group + 4), u32(group + 8)]
      for (let cp = Math.max(first, 0x10000); cp <= last; cp++) glyphs.set(cp, glyph + cp - first)
    }
    break
  }
  return glyphs
}

async function register(doc, file, family, weight, load) {
  if (doc.existsFileInVFS(file)) return null
  const data = await load(file)
  doc.addFileToVFS(file, data)
  doc.addFont(file, family, weight)
  return data
}

export async function useFontsFor(doc, texts, load = bundledFont, { bold = false } = {}) {
  if (!needsUnicodeFont(texts)) {
    doc.setFont(LATIN_FAMILY, 'normal')
    return LATIN_FAMILY
  }
  await register(doc, UNICODE_FILE, UNICODE_FAMILY, 'normal', load)
  if (bold) await register(doc, UNICODE_BOLD_FILE, UNICODE_FAMILY, 'bold', load)
  // Arabic is joined and its marks placed by HarfBuzz with DejaVu Sans's tables.
  if (anyText(texts, ARABIC_LETTER)) {
    const weights = bold ? [[UNICODE_FILE, 'normal'], [UNICODE_BOLD_FILE, 'bold']] : [[UNICODE_FILE, 'normal']]
    for (const [file, weight] of weights) {
      const shape = await shaperFor(file, doc.getFileFromVFS(file))
      if (!shape) break
      shapeArabicWith(doc, UNICODE_FAMILY, weight, shape)
    }
  }
  // Bold text falls back on the regular weight first (it holds more).
  addFallbackFont(doc, UNICODE_FAMILY, 'normal')
  const missing = lacking(doc.getFont(UNICODE_FAMILY, 'normal'), texts)
  const fallBack = async (file, family, shaped = false) => {
    const data = await register(doc, file, family, 'normal', load)
    if (data == null) return
    const astral = astralGlyphs(atob(data))
    addFallbackFont(doc, family, 'normal', astral, shaped ? await shaperFor(file, data) : null)
    const codeMap = doc.getFont(family, 'normal').metadata.cmap.unicode.codeMap
    for (const char of missing) {
      const cp = char.codePointAt(0)
      if (cp > 0xffff ? astral.has(cp) : codeMap[cp]) missing.delete(char)
    }
  }
  for (const { file, family, scripts, shaped } of SCRIPT_FONTS) {
    if ([...missing].some((char) => scripts.test(char))) await fallBack(file, family, shaped)
  }
  if (missing.size > 0) await fallBack(SYMBOL_FILE, SYMBOL_FAMILY)
  doc.setFont(UNICODE_FAMILY, 'normal')
  return UNICODE_FAMILY
}
