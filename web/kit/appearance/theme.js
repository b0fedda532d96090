// Themes and accent colours as attributes of the root element. Both pages load
// this module.

export const DEFAULT_THEME_MODE = 'dark'
export const DEFAULT_ACCENT = 'amber'

export const ACCENT_OPTIONS = [
  { value: 'amber', label: 'Amber', swatch: '#D97706' },
  { value: 'blue', label: 'Blue', swatch: '#3B82F6' },
  { value: 'purple', label: 'Purple', swatch: '#8B5CF6' },
  { value: 'green', label: 'Green', swatch: '#10B981' },
  { value: 'red', label: 'Red', swatch: '#EF4444' },
  { value: 'pink', label: 'Pink', swatch: '#EC4899' },
  { value: 'cyan', label: 'Cyan', swatch: '#06B6D4' },
]

export const DARK_SCHEME_QUERY = '(prefers-color-scheme: dark)'
export const REDUCED_MOTION_QUERY = '(prefers-reduced-motion: reduce)'

// Whether a media query matches now; false where the page cannot ask.
export function mediaMatches(query) {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function'
    ? window.matchMedia(query).matches
    : false
}

// Writes data-theme and data-accent from the two stored values. "system"
// follows the desktop's colour preference of this moment; values outside the
// lists are written as they are and match no rule, so the dark amber defaults hold.
export function applyThemeValues(mode, accent) {
  const themeMode = mode || DEFAULT_THEME_MODE
  const root = document.documentElement
  root.setAttribute('data-theme', themeMode === 'system' ? (mediaMatches(DARK_SCHEME_QUERY) ? 'dark' : 'light') : themeMode)
  root.setAttribute('data-accent', accent || DEFAULT_ACCENT)
}
