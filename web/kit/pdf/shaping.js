// Shaping for the PDFs' scripts whose letters change with their neighbours:
// Devanagari (conjuncts, half forms, reph, vowel signs drawn before their
// consonants), Thai (tone marks over upper vowels, marks moved off the
// ascenders of narrow letters) and Arabic (joined forms, lam-alef, marks
// placed over or under their letters, a mark on a mark). HarfBuzz, the shaper the page's own text goes
// through on screen, applies the font's OpenType tables and answers glyphs
// and their positions.
//
//   await shaperFor(file, data)   -> shape(text), or null when HarfBuzz cannot
//                                    be loaded (the text is then drawn unshaped)
//   shape(text)                   -> { upem, glyphs: [{ id, cluster, advance,
//                                    dx, dy }] } in font units, left to right;
//                                    cluster: the index in text of the first
//                                    UTF-16 unit of the glyph's characters (a
//                                    mark has its own unless a glyph draws it
//                                    with others); dy upwards
//
// HarfBuzz (its WebAssembly module, about 0.4 MB) is loaded on the first
// call, and each font once: both are kept for the session. A load that
// failed is tried again by the next document.
let harfBuzz = null
const shapers = new Map()

const loadHarfBuzz = () => (harfBuzz ??= import('harfbuzzjs'))

// The bytes of a font given as base64 text.
function bytesOf(data) {
  const binary = atob(data)
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
  return bytes
}

async function newShaper(data) {
  const hb = await loadHarfBuzz()
  const face = new hb.Face(new hb.Blob(bytesOf(data)))
  const font = new hb.Font(face)
  const upem = face.upem
  return (text) => {
    const buffer = new hb.Buffer()
    buffer.addText(text)
    buffer.guessSegmentProperties()
    buffer.setClusterLevel(hb.ClusterLevel.MONOTONE_CHARACTERS)
    hb.shape(font, buffer)
    const glyphs = buffer.getGlyphInfosAndPositions().map((g) => ({
      id: g.codepoint,
      cluster: g.cluster,
      advance: g.xAdvance,
      dx: g.xOffset,
      dy: g.yOffset,
    }))
    return { upem, glyphs }
  }
}

// `file` names the font (its shaper is made once), `data` is the font as base64.
export async function shaperFor(file, data) {
  if (!shapers.has(file)) {
    shapers.set(
      file,
      newShaper(data).catch((error) => {
        console.warn(`The PDFs' text of ${file} is drawn unshaped: ${error?.message ?? error}`)
        shapers.delete(file)
        harfBuzz = null
        return null
      }),
    )
  }
  return shapers.get(file)
}
