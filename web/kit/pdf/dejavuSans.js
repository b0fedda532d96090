// DejaVu Sans (Debian's fonts-dejavu-core), built into the page as a data URL.
// Only fonts.js imports this, on first need, so the page loads it lazily.
import dataUrl from '@dejavu/DejaVuSans.ttf?inline'

export default dataUrl
