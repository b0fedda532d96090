// Font catalogues and the loaders of the timer and interface fonts. Both pages
// load this module.

// The web-font service's stylesheet endpoint.
export const FONT_SERVICE_CSS = 'https://fonts.googleapis.com/css2'

// The families both pages start with: Inter for text, Plus Jakarta Sans for
// headings, JetBrains Mono for clocks and numbers.
export const BASE_FONTS_CSS =
  `${FONT_SERVICE_CSS}?family=Inter:wght@400;500;600;700&family=Plus+Jakarta+Sans:wght@500;600;700` +
  '&family=JetBrains+Mono:wght@400;500&display=swap'

export const DEFAULT_TIMER_FONT = 'JetBrains Mono'
export const DEFAULT_UI_FONT = 'Inter'
export const DYSLEXIA_FONT = 'OpenDyslexic'

export const TIMER_FONT_OPTIONS = [
  'JetBrains Mono',
  'Fira Code',
  'Source Code Pro',
  'IBM Plex Mono',
  'Roboto Mono',
  'Space Mono',
  'Ubuntu Mono',
  'Inconsolata',
  'Red Hat Mono',
  'DM Mono',
  'Azeret Mono',
  'Martian Mono',
  'Share Tech Mono',
  'Anonymous Pro',
  'Victor Mono',
  'Overpass Mono',
].map((name) => ({ label: name, value: name }))

export const UI_FONT_OPTIONS = [
  { label: 'Inter (Default)', value: 'Inter', category: 'default' },
  { label: 'OpenDyslexic', value: 'OpenDyslexic', category: 'accessibility' },
  { label: 'Atkinson Hyperlegible', value: 'Atkinson Hyperlegible', category: 'accessibility' },
  { label: 'Lexie Readable', value: 'Lexie Readable', category: 'accessibility' },
  { label: 'Comic Neue', value: 'Comic Neue', category: 'general' },
  { label: 'Nunito', value: 'Nunito', category: 'general' },
  { label: 'Lato', value: 'Lato', category: 'general' },
  { label: 'Source Sans 3', value: 'Source Sans 3', category: 'general' },
]

// Families already linked, per kind, for the life of the page.
const requestedTimerFonts = new Set()
const requestedUiFonts = new Set()

// Font stylesheets are linked once the page has loaded: a stylesheet linked
// earlier holds the page's load (and one in the document's head its first
// paint) until the font service answers, which on a slow network or without
// one takes as long as the request's time-out. Until the fonts arrive the
// text shows in the fallback fonts.
function afterPageLoad(fn) {
  if (document.readyState === 'complete') fn()
  else window.addEventListener('load', fn, { once: true })
}

function linkStylesheet(href) {
  afterPageLoad(() => {
    const link = document.createElement('link')
    link.rel = 'stylesheet'
    link.href = href
    document.head.appendChild(link)
  })
}

function linkFontStylesheet(name, weights) {
  linkStylesheet(`${FONT_SERVICE_CSS}?family=${encodeURIComponent(name)}:wght@${weights}&display=swap`)
}

// Links the stylesheet of the families both pages start with.
export function loadBaseFonts() {
  linkStylesheet(BASE_FONTS_CSS)
}

// Links a timer font's stylesheet, once per page.
export function loadTimerFont(name) {
  if (requestedTimerFonts.has(name)) return
  requestedTimerFonts.add(name)
  linkFontStylesheet(name, '400;500;600')
}

// Loads a timer font and makes it the clocks' font.
export function applyTimerFont(name) {
  loadTimerFont(name)
  document.documentElement.style.setProperty('--font-timer', `'${name}', monospace`)
}

// Links an interface font's stylesheet, once per page (Inter comes with the page).
export function loadUiFont(name) {
  if (name === DEFAULT_UI_FONT || requestedUiFonts.has(name)) return
  requestedUiFonts.add(name)
  linkFontStylesheet(name, '400;500;600;700')
}

// Loads an interface font and makes it the font of running text and controls;
// Inter removes the override.
export function applyUiFont(name) {
  loadUiFont(name)
  const root = document.documentElement
  if (name === DEFAULT_UI_FONT) {
    root.style.removeProperty('--font-ui')
    document.body.style.fontFamily = ''
  } else {
    root.style.setProperty('--font-ui', `'${name}', system-ui, sans-serif`)
    document.body.style.fontFamily = 'var(--font-ui)'
  }
}

// The interface font the settings ask for: the dyslexia mode first, then ui_font, then Inter.
export function chosenUiFont(settings) {
  if (settings.dyslexia_mode === 'true') return DYSLEXIA_FONT
  return settings.ui_font || DEFAULT_UI_FONT
}
