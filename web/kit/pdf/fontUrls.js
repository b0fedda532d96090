// Where the page serves the fonts of its PDFs, copied into the page's assets
// by the build: DejaVu Sans (Debian's fonts-dejavu-core) and Symbola (Debian's
// fonts-symbola). Only fonts.js imports this, on first need.
import regularUrl from '@dejavu/DejaVuSans.ttf?url'
import boldUrl from '@dejavu/DejaVuSans-Bold.ttf?url'
import symbolUrl from '@symbola/Symbola_hint.ttf?url'

export { regularUrl, boldUrl, symbolUrl }
