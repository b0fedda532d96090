// Keeps the page in step with the settings mirror: appearance, sounds,
// persistent toasts and the global shortcuts follow every saved change and
// every reload of the settings.
import { watch } from 'vue'
import { applyReduceMotion, applyTheme } from '../kit/appearance/apply.js'
import { applyTimerFont, applyUiFont, DEFAULT_UI_FONT, DYSLEXIA_FONT } from '../kit/appearance/fonts.js'
import { parseSoundEvents, parseSoundVolume, SoundEngine } from '../tracking/sound/soundEngine.js'

// `settingsStore` and `toast` are the stores; `registerGlobalShortcuts` runs a
// registration pass. A watcher of several values also fires when the settings
// are loaded anew as a whole (a new object); a watcher of one value fires when
// that value changes.
export function installSettingsWatchers({ settingsStore, toast, registerGlobalShortcuts, soundEngine = SoundEngine }) {
  const s = () => settingsStore.settings
  const stopHandles = []
  const on = (source, action) => stopHandles.push(watch(source, action))

  on(() => [s(), s().theme_mode, s().accent_color], () => applyTheme())
  on(() => s().reduce_motion, () => applyReduceMotion())
  on(
    () => s().timer_font,
    (font) => {
      if (font) applyTimerFont(font)
    },
  )
  on(
    () => s().dyslexia_mode,
    (mode) => applyUiFont(mode === 'true' ? DYSLEXIA_FONT : s().ui_font || DEFAULT_UI_FONT),
  )
  on(
    () => s().ui_font,
    (font) => {
      if (s().dyslexia_mode !== 'true' && font) applyUiFont(font)
    },
  )
  on(
    () => [s(), s().shortcut_toggle_timer, s().shortcut_show_app, s().shortcut_quick_entry],
    () => registerGlobalShortcuts(),
  )
  on(
    () => s().sound_enabled,
    (value) => soundEngine.updateSettings({ enabled: value === 'true' }),
  )
  on(
    () => s().sound_mode,
    (mode) => {
      if (mode) soundEngine.updateSettings({ mode })
    },
  )
  on(
    () => s().sound_volume,
    (value) => soundEngine.updateSettings({ volume: parseSoundVolume(value) }),
  )
  on(
    () => s().sound_events,
    (text) => {
      const events = text ? parseSoundEvents(text) : null
      if (events) soundEngine.updateSettings({ events })
    },
  )
  on(
    () => s().persistent_notifications,
    (value) => toast.setPersistentNotifications(value === 'true'),
  )

  return () => stopHandles.forEach((stop) => stop())
}
