// The look of a page that runs without the settings store (the mini-timer
// window): applied once from the settings it read itself; it follows no change.
import { applyTimerFont, applyUiFont, chosenUiFont, DEFAULT_TIMER_FONT, DEFAULT_UI_FONT } from './fonts.js'
import { applyThemeValues } from './theme.js'

export function applyStandaloneAppearance(settings = {}) {
  applyTimerFont(settings.timer_font || DEFAULT_TIMER_FONT)
  const uiFont = chosenUiFont(settings)
  if (uiFont !== DEFAULT_UI_FONT) applyUiFont(uiFont)
  applyThemeValues(settings.theme_mode, settings.accent_color)
}
