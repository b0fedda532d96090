// The fonts of the page's PDFs (jsPDF). The standard Helvetica covers
// Latin-1 only; a text with any other character (a currency sign such as "€",
// a name in Greek or Cyrillic, the narrow spaces some locales put in numbers)
// is drawn with DejaVu Sans, embedded as a subset, so nothing is lost or
// mangled. The Unicode font is loaded only when some text needs it.
//
//   needsUnicodeFont(texts)              -> true when a text holds a character past Latin-1
//   await useFontsFor(doc, texts, load?, { bold }?)
//                                        -> the family to draw with ("helvetica" or
//                                           "DejaVuSans"), registered on the document
//                                           and set as its font
//
// `texts` is every text the document will draw (nested lists and numbers are
// fine). `load(file)` answers a TrueType file ("DejaVuSans.ttf", or
// "DejaVuSans-Bold.ttf" when `bold` asks for the bold weight too) as base64
// text; by default the copy among the page's assets is fetched (scripts outside
// the page pass their own).

export const LATIN_FAMILY = 'helvetica'
export const UNICODE_FAMILY = 'DejaVuSans'
export const UNICODE_FILE = 'DejaVuSans.ttf'
export const UNICODE_BOLD_FILE = 'DejaVuSans-Bold.ttf'

// A character past U+00FF.
const BEYOND_LATIN1 = /[\u0100-\u{10ffff}]/u

export function needsUnicodeFont(texts) {
  const stack = [texts]
  while (stack.length > 0) {
    const value = stack.pop()
    if (Array.isArray(value)) stack.push(...value)
    else if (value != null && BEYOND_LATIN1.test(String(value))) return true
  }
  return false
}

// The font the page serves among its assets, as base64 (fetched on first use).
async function bundledFont(file = UNICODE_FILE) {
  const urls = await import('./dejavuSans.js')
  const url = file === UNICODE_BOLD_FILE ? urls.boldUrl : urls.default
  const response = await fetch(url)
  if (!response.ok) throw new Error(`The PDF font could not be loaded (${response.status})`)
  const bytes = new Uint8Array(await response.arrayBuffer())
  let binary = ''
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000))
  return btoa(binary)
}

export async function useFontsFor(doc, texts, load = bundledFont, { bold = false } = {}) {
  if (!needsUnicodeFont(texts)) {
    doc.setFont(LATIN_FAMILY, 'normal')
    return LATIN_FAMILY
  }
  const weights = bold ? [[UNICODE_FILE, 'normal'], [UNICODE_BOLD_FILE, 'bold']] : [[UNICODE_FILE, 'normal']]
  for (const [file, weight] of weights) {
    if (doc.existsFileInVFS(file)) continue
    doc.addFileToVFS(file, await load(file))
    doc.addFont(file, UNICODE_FAMILY, weight)
  }
  doc.setFont(UNICODE_FAMILY, 'normal')
  return UNICODE_FAMILY
}
