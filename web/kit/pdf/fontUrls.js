// Where the page serves the fonts of its PDFs, copied into the page's assets
// by the build from Debian's packages: DejaVu Sans (fonts-dejavu-core), Droid
// Sans Fallback (fonts-droid-fallback), Loma (fonts-tlwg-loma-ttf), Lohit
// Devanagari (fonts-lohit-deva) and Symbola (fonts-symbola). Only fonts.js
// imports this, on first need; each file is fetched only when a text needs it.
import regularUrl from '@dejavu/DejaVuSans.ttf?url'
import boldUrl from '@dejavu/DejaVuSans-Bold.ttf?url'
import cjkUrl from '@droid/DroidSansFallback.ttf?url'
import thaiUrl from '@tlwg/Loma.ttf?url'
import devanagariUrl from '@lohit/Lohit-Devanagari.ttf?url'
import symbolUrl from '@symbola/Symbola_hint.ttf?url'

// The URL of each font file, by its file name.
export const fontUrls = Object.freeze({
  'DejaVuSans.ttf': regularUrl,
  'DejaVuSans-Bold.ttf': boldUrl,
  'DroidSansFallback.ttf': cjkUrl,
  'Loma.ttf': thaiUrl,
  'Lohit-Devanagari.ttf': devanagariUrl,
  'Symbola_hint.ttf': symbolUrl,
})
