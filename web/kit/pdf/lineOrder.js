// The order and the shapes of a line's characters as the PDFs draw them,
// before any font is chosen: which direction a line runs in, the order its
// characters are drawn in from left to right (the Unicode bidirectional
// algorithm, with marks kept beside their letters), Arabic letters in the
// presentation forms a font without a shaper holds, the Arabic words a
// shaper draws whole, and Devanagari's short i before its consonants.
import { jsPDF } from 'jspdf'
import { ARABIC_FORMS, JOIN_CAUSING, LAM, LAM_ALEF } from './arabicForms.js'

const RTL_POINT = (cp) =>
  (cp >= 0x0590 && cp <= 0x08ff) || (cp >= 0xfb1d && cp <= 0xfdff) || (cp >= 0xfe70 && cp <= 0xfefe) || (cp >= 0x10800 && cp <= 0x10fff) || (cp >= 0x1e800 && cp <= 0x1efff)
// Directional format characters, dropped once the order is found.
export const BIDI_CONTROLS = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/gu
const LETTER = /^[\p{L}\p{Mc}]$/u
const MARK = /^[\p{Mn}\p{Me}]$/u

// True when the first strong character is right-to-left.
export function startsRightToLeft(line) {
  for (const char of line) {
    const cp = char.codePointAt(0)
    if (cp === 0x200f || cp === 0x202b || cp === 0x202e || cp === 0x2067) return true
    if (cp === 0x200e || cp === 0x202a || cp === 0x202d || cp === 0x2066) return false
    if (LETTER.test(char)) return RTL_POINT(cp)
  }
  return false
}

const joinsForward = (cp) => JOIN_CAUSING.has(cp) || ARABIC_FORMS.get(cp)?.length === 4
const joinsBackward = (cp) => JOIN_CAUSING.has(cp) || (ARABIC_FORMS.get(cp)?.length ?? 0) >= 2

// Arabic letters in logical order replaced by their contextual forms (and
// lam-alef by its ligature) where `has(codePoint)` says the font holds them;
// marks between letters keep them joined.
export function shapeArabic(points, has) {
  const out = []
  const neighbour = (from, step) => {
    for (let j = from + step; j >= 0 && j < points.length; j += step) {
      if (!MARK.test(String.fromCodePoint(points[j]))) return points[j]
    }
    return null
  }
  for (let i = 0; i < points.length; i++) {
    const cp = points[i]
    const forms = ARABIC_FORMS.get(cp)
    if (!forms) {
      out.push(cp)
      continue
    }
    const before = neighbour(i, -1)
    const joinedBefore = before != null && joinsForward(before) && forms.length >= 2
    const ligature = cp === LAM && LAM_ALEF.get(points[i + 1])
    if (ligature) {
      const form = ligature[joinedBefore ? 1 : 0]
      if (has(form)) {
        out.push(form)
        i += 1
        continue
      }
    }
    const after = neighbour(i, 1)
    const joinedAfter = forms.length === 4 && after != null && joinsBackward(after)
    const index = joinedBefore ? (joinedAfter ? 3 : 1) : joinedAfter ? 2 : 0
    out.push(has(forms[index]) ? forms[index] : cp)
  }
  return out
}

const engine = new jsPDF.__bidiEngine__({})

// A right-to-left letter is turned round with the marks on it. The fonts of
// right-to-left scripts draw a mark of their own (points, harakat) from its
// origin rightwards, over the glyph drawn next: it goes before its letter.
// Other marks (accents, enclosing marks) are drawn leftwards, over the glyph
// drawn before: they go after it, in their own order.
function marksBesideTheirLetters(text, visual, order, levels) {
  if (!/[\p{Mn}\p{Me}]/u.test(text)) return visual
  const drawn = visual.split('')
  const place = []
  order.forEach((from, k) => {
    place[from] = k
  })
  for (let i = 0; i < text.length; i++) {
    let end = i
    while (end + 1 < text.length && MARK.test(text[end + 1]) && levels[end + 1] === levels[i]) end += 1
    if (end > i && levels[i] % 2 === 1) {
      const slots = []
      const own = []
      const other = []
      for (let j = i; j <= end; j++) {
        slots.push(place[j])
        if (j > i) (RTL_POINT(text.charCodeAt(j)) ? own : other).push(text[j])
      }
      const sequence = [...own.reverse(), text[i], ...other]
      slots.sort((a, b) => a - b).forEach((slot, n) => {
        drawn[slot] = sequence[n]
      })
    }
    i = end
  }
  return drawn.join('')
}

// Devanagari's short i (U+093F) is written after its consonant cluster and
// drawn before it: moved before the consonants (each with its nukta) that
// viramas join, for fonts drawn without their shaping tables.
const DEVANAGARI_CONSONANT = /[\u0915-\u0939\u0958-\u095f\u0978-\u097f]/
export function devanagariOrder(line) {
  if (!line.includes('\u093f')) return line
  const chars = line.split('')
  for (let i = 0; i < chars.length; i++) {
    if (chars[i] !== '\u093f') continue
    let start = i
    const consonantBefore = (at) => {
      let j = at - 1
      if (chars[j] === '\u093c') j -= 1
      return j >= 0 && DEVANAGARI_CONSONANT.test(chars[j]) ? j : -1
    }
    let c = consonantBefore(start)
    while (c >= 0) {
      start = c
      if (chars[start - 1] !== '\u094d') break
      c = consonantBefore(start - 1)
    }
    if (start < i) chars.splice(start, 0, ...chars.splice(i, 1))
  }
  return chars.join('')
}

// The reordering of a line: the line as reordered (`text`, characters past
// U+FFFF as stand-ins, restored by `restore`), for each character drawn k-th
// the position in `text` of the one it is (order[k]) and the level of each
// character of `text`, and the characters as drawn (`drawn`, marks beside
// their letters, directional format characters still in).
function reorder(line, rightToLeft) {
  // Characters past U+FFFF (emoji, mostly) go through the reordering as
  // single neutral stand-ins (box drawing characters the line does not hold),
  // so no pair of surrogates is turned round.
  const astral = new Map()
  let free = 0x2500
  const text = line.replace(/[\ud800-\udbff][\udc00-\udfff]/g, (pair) => {
    while (line.includes(String.fromCharCode(free))) free += 1
    const standIn = String.fromCharCode(free++)
    astral.set(standIn, pair)
    return standIn
  })
  engine.setOptions({ isInputVisual: false, isOutputVisual: true, isInputRtl: rightToLeft, isOutputRtl: false, isSymmetricSwapping: true })
  const order = []
  const levels = []
  const reordered = engine.doBidiReorder(text, order, levels)
  const drawn = marksBesideTheirLetters(text, reordered, order, levels)
  const restore = (visual) => (astral.size > 0 ? Array.from(visual, (c) => astral.get(c) ?? c).join('') : visual)
  return { text, order, levels, drawn, restore }
}

// A line in the order its characters are drawn from left to right.
export function visualOrder(line, rightToLeft = startsRightToLeft(line)) {
  const { drawn, restore } = reorder(line, rightToLeft)
  return restore(drawn.replace(BIDI_CONTROLS, ''))
}

// The Arabic a shaper draws: letters and their marks, tatweel, and the
// joiners between them.
const JOINERS = /^[\u0640\u200c\u200d]$/
const arabicShaped = (char) => JOINERS.test(char) || (/^\p{Script_Extensions=Arabic}$/u.test(char) && /^[\p{L}\p{M}]$/u.test(char))
export const ARABIC_LETTER = /\p{Script=Arabic}/u

// A line with Arabic, in drawing order, as pieces: text drawn as it stands,
// and each word of Arabic letters (with their marks) as one run in logical
// order ({ arabic }), for a shaper. Null when some Arabic letter or mark is
// not in the font (codeMap), or when a word's characters are not drawn side
// by side, right to left: such a line is drawn as shapeArabic and
// visualOrder leave it.
export function arabicWords(line, codeMap) {
  for (const char of line) if (arabicShaped(char) && !/[\u200c\u200d]/.test(char) && !codeMap[char.codePointAt(0)]) return null
  const { text, order, levels, drawn, restore } = reorder(line, startsRightToLeft(line))
  // The word each position of `text` belongs to (a pair of surrogates is one
  // stand-in there, and never Arabic).
  const wordAt = []
  const words = []
  for (let i = 0; i < text.length; i++) {
    if (!arabicShaped(text[i])) continue
    const last = words.at(-1)
    if (last && last.end === i) last.end = i + 1
    else words.push({ start: i, end: i + 1 })
    wordAt[i] = words.length - 1
  }
  const pieces = []
  let plain = ''
  for (let k = 0; k < order.length; k++) {
    const word = words[wordAt[order[k]]]
    // Joiners and marks without a letter are drawn as they stand.
    if (!word || !ARABIC_LETTER.test(text.slice(word.start, word.end))) {
      plain += drawn[k]
      continue
    }
    for (let j = 0; j < word.end - word.start; j++) {
      if (order[k + j] !== word.end - 1 - j || levels[order[k + j]] % 2 === 0) return null
    }
    if (plain) pieces.push(restore(plain.replace(BIDI_CONTROLS, '')))
    plain = ''
    pieces.push({ arabic: text.slice(word.start, word.end) })
    k += word.end - word.start - 1
  }
  if (plain) pieces.push(restore(plain.replace(BIDI_CONTROLS, '')))
  return pieces
}
