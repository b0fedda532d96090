// The glyphs a PDF's embedded fonts draw, read from the file itself: for each
// font (by its name without a subset tag), the characters its ToUnicode map
// gives each glyph it draws. A character drawn as a replacement mark is not
// among them (the mark maps to U+FFFD, whatever text is read under it), so a
// character found here was drawn with a glyph of its own, or with one it
// shares with the characters it joins (a Devanagari conjunct's glyph maps to
// its consonants and virama).
import { readFileSync } from 'node:fs'
import { inflateSync } from 'node:zlib'

// { fontName: Map(character -> glyph code) }, the maps of fonts of one name merged.
export function glyphsByFont(pdf) {
  const file = readFileSync(pdf).toString('latin1')
  const objects = new Map()
  for (const m of file.matchAll(/(?:^|\n)(\d+) 0 obj\s*/g)) objects.set(m[1], m.index + m[0].length)
  const dictionary = (id) => {
    const start = objects.get(id)
    return file.slice(start, file.indexOf('endobj', start))
  }
  const stream = (id) => {
    const text = dictionary(id)
    const length = Number(/\/Length (\d+)/.exec(text)[1])
    const begin = text.indexOf('stream') + 'stream'.length
    const at = text[begin] === '\r' ? begin + 2 : begin + 1
    const bytes = Buffer.from(text.slice(at, at + length), 'latin1')
    return (/\/FlateDecode/.test(text) ? inflateSync(bytes) : bytes).toString('latin1')
  }
  const fonts = {}
  for (const id of objects.keys()) {
    const text = dictionary(id)
    if (!/\/Subtype \/Type0/.test(text)) continue
    const name = /\/BaseFont \/(?:[A-Z]{6}\+)?([^\s/]+)/.exec(text)[1]
    const toUnicode = /\/ToUnicode (\d+) 0 R/.exec(text)?.[1]
    if (!toUnicode) continue
    const map = (fonts[name] ??= new Map())
    for (const [, code, unicode] of stream(toUnicode).matchAll(/<([0-9a-fA-F]{4})>\s*<([0-9a-fA-F]+)>/g)) {
      const units = unicode.match(/.{4}/g).map((u) => parseInt(u, 16))
      map.set(String.fromCharCode(...units), parseInt(code, 16))
    }
  }
  return fonts
}

// The characters of `text` (spaces, digits and Latin-1 aside) that the font
// `family` draws with no glyph of its own nor one it shares.
export function notDrawnWith(glyphs, family, text) {
  const drawn = new Set()
  for (const [characters, code] of glyphs[family] ?? new Map()) if (code > 0) for (const c of characters) drawn.add(c)
  return [...new Set(text)].filter((c) => /[^\s\u0000-\u00ff]/u.test(c) && !drawn.has(c))
}
