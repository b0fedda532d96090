// The fonts of the page's PDFs (jsPDF). The standard Helvetica covers
// Latin-1 only; a text with any other character (a currency sign such as "€",
// a name in Greek, Cyrillic, Hebrew or Arabic, the narrow spaces some locales
// put in numbers) is drawn with DejaVu Sans, embedded as a subset, so nothing
// is lost or mangled. What DejaVu Sans lacks (emoji, many symbols) is drawn
// with Symbola, embedded only when a text holds such a character; what
// neither holds is drawn as a replacement mark (see text.js).
//
//   needsUnicodeFont(texts)              -> true when a text holds a character past Latin-1
//   await useFontsFor(doc, texts, load?, { bold }?)
//                                        -> the family to draw with ("helvetica" or
//                                           "DejaVuSans"), registered on the document
//                                           and set as its font
//
// `texts` is every text the document will draw (nested lists and numbers are
// fine). `load(file)` answers a TrueType file (UNICODE_FILE, UNICODE_BOLD_FILE
// when `bold` asks for the bold weight too, SYMBOL_FILE) as base64 text; by
// default the copy among the page's assets is fetched (scripts outside the
// page pass their own, reading FONT_PATHS).
import { addFallbackFont } from './text.js'

export const LATIN_FAMILY = 'helvetica'
export const UNICODE_FAMILY = 'DejaVuSans'
export const UNICODE_FILE = 'DejaVuSans.ttf'
export const UNICODE_BOLD_FILE = 'DejaVuSans-Bold.ttf'
export const SYMBOL_FAMILY = 'Symbola'
export const SYMBOL_FILE = 'Symbola_hint.ttf'

// Where Debian's packages (fonts-dejavu-core, fonts-symbola) put the files.
export const FONT_PATHS = Object.freeze({
  [UNICODE_FILE]: '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
  [UNICODE_BOLD_FILE]: '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf',
  [SYMBOL_FILE]: '/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf',
})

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

export function needsUnicodeFont(texts) {
  for (const text of eachText(texts)) if (BEYOND_LATIN1.test(text)) return true
  return false
}

// The font the page serves among its assets, as base64 (fetched on first use).
async function bundledFont(file = UNICODE_FILE) {
  const urls = await import('./fontUrls.js')
  const url = { [UNICODE_BOLD_FILE]: urls.boldUrl, [SYMBOL_FILE]: urls.symbolUrl }[file] ?? urls.regularUrl
  const response = await fetch(url)
  if (!response.ok) throw new Error(`The PDF font could not be loaded (${response.status})`)
  const bytes = new Uint8Array(await response.arrayBuffer())
  let binary = ''
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000))
  return btoa(binary)
}

// True when some visible character of the texts is missing from the font's
// table (every character past U+FFFF is: jsPDF reads only the first 65,536).
function lacksSome(font, texts) {
  const codeMap = font.metadata.cmap.unicode.codeMap
  const invisible = /^[\p{Default_Ignorable_Code_Point}\p{Cc}]$/u
  for (const text of eachText(texts)) {
    if (!BEYOND_LATIN1.test(text)) continue
    for (const char of text) {
      const cp = char.codePointAt(0)
      if ((cp > 0xffff || !codeMap[cp]) && !invisible.test(char)) return true
    }
  }
  return false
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
  // Bold text falls back on the regular weight first (it holds more).
  addFallbackFont(doc, UNICODE_FAMILY, 'normal')
  if (lacksSome(doc.getFont(UNICODE_FAMILY, 'normal'), texts)) {
    const data = await register(doc, SYMBOL_FILE, SYMBOL_FAMILY, 'normal', load)
    if (data != null) addFallbackFont(doc, SYMBOL_FAMILY, 'normal', astralGlyphs(atob(data)))
  }
  doc.setFont(UNICODE_FAMILY, 'normal')
  return UNICODE_FAMILY
}
