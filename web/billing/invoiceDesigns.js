// The design every invoice falls back to, and the colour rule the PDF and the
// preview draw a design's colours by.
import { isTypedHex } from '../clients/color.js'

// The design used when no stored one is found.
export const FALLBACK_TEMPLATE = Object.freeze({
  id: 'clean',
  name: 'Clean',
  layout: 'clean',
  category: 'essential',
  description: 'Default',
  colors: Object.freeze({
    primary: '#1e293b',
    secondary: '#3b82f6',
    background: '#ffffff',
    headerBg: '#ffffff',
    headerText: '#1e293b',
    bodyText: '#374151',
    tableHeaderBg: '#f8fafc',
    tableHeaderText: '#374151',
    tableRowAlt: '#f8fafc',
    tableBorder: '#e5e7eb',
    totalHighlight: '#3b82f6',
  }),
})

// A design's eleven colours in lower case; one that is not "#" and six hex
// digits takes the colour of "clean" for that slot.
export function designColors(design) {
  const given = design?.colors ?? {}
  return Object.fromEntries(
    Object.entries(FALLBACK_TEMPLATE.colors).map(([key, fallback]) => [
      key,
      isTypedHex(given[key]) ? given[key].toLowerCase() : fallback,
    ]),
  )
}
