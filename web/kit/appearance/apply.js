// The main page's appliers of the appearance settings, reading the settings store.
import { useSettingsStore } from '../stores/settings.js'
import { applyThemeValues, mediaMatches, REDUCED_MOTION_QUERY } from './theme.js'

// data-theme and data-accent from theme_mode and accent_color.
export function applyTheme() {
  const { settings } = useSettingsStore()
  applyThemeValues(settings.theme_mode, settings.accent_color)
}

// The class reduce-motion from reduce_motion: "on", "off", or following the system.
export function applyReduceMotion() {
  const { settings } = useSettingsStore()
  const mode = settings.reduce_motion || 'system'
  const on = mode === 'on' ? true : mode === 'off' ? false : mediaMatches(REDUCED_MOTION_QUERY)
  document.documentElement.classList.toggle('reduce-motion', on)
}
