// The Settings screen's form: how stored setting texts become control values,
// how control values become texts again, and the UI Scale steps. Pure
// functions; the screen does the reading and writing.
import { ZOOM_STEPS } from '../kit/composables/useZoomMetrics.js'
import { DEFAULT_SOUND_EVENTS, parseSoundEvents, parseSoundVolume } from '../tracking/sound/soundEngine.js'
import { DEFAULT_SHORTCUTS } from '../kit/shortcuts.js'
import { DEFAULT_TIMER_FONT, DEFAULT_UI_FONT } from '../kit/appearance/fonts.js'
import { DEFAULT_ACCENT, DEFAULT_THEME_MODE } from '../kit/appearance/theme.js'

// Numbers: read from the start of the text; absent or unreadable give the
// default, and so does 0 for a field that does not take 0.
const WHOLE_NUMBERS = {
  idle_timeout: 5,
  app_check_interval: 5,
  ui_zoom: 100,
  rounding_increment: 15,
  auto_backup_retention: 7,
}
// Fields whose range starts at 0: a stored 0 is shown as the 0 it is.
const WHOLE_NUMBERS_FROM_ZERO = { reminder_interval: 15, weekly_goal_hours: 40 }
const DECIMAL_NUMBERS_FROM_ZERO = { hourly_rate: 0, daily_goal_hours: 8 }

// Texts: absent or empty give the default.
const TEXTS = {
  locale: 'system',
  currency: 'USD',
  theme_mode: DEFAULT_THEME_MODE,
  accent_color: DEFAULT_ACCENT,
  reduce_motion: 'system',
  ui_font: DEFAULT_UI_FONT,
  timer_font: DEFAULT_TIMER_FONT,
  sound_mode: 'synthesized',
  app_tracking_mode: 'auto',
  eod_reminder_time: '17:00',
  rounding_method: 'nearest',
  business_name: '',
  business_address: '',
  business_email: '',
  business_phone: '',
  business_logo: '',
  backup_path: '',
  auto_backup_frequency: 'daily',
  ...DEFAULT_SHORTCUTS,
}

// Switches that are on only for "true".
const SWITCHES = [
  'dyslexia_mode',
  'sound_enabled',
  'close_to_tray',
  'minimize_to_tray',
  'persistent_notifications',
  'eod_reminder_enabled',
  'weekly_summary_enabled',
  'rounding_enabled',
  'auto_backup',
]

const WHOLE = /^\s*(\d+)/
const DECIMAL = /^\s*(\d+(?:\.\d+)?|\.\d+)/

// The number at the start of the text, or the fallback when there is none.
function leadingNumber(text, pattern, fallback) {
  const m = pattern.exec(String(text ?? ''))
  return m ? Number(m[1]) : fallback
}

// The control values from the stored settings. `linux` keeps the timeline
// switch off whatever is stored.
export function readSettingsForm(settings = {}, { linux = false } = {}) {
  const form = {}
  for (const [key, fallback] of Object.entries(WHOLE_NUMBERS)) form[key] = leadingNumber(settings[key], WHOLE, 0) || fallback
  for (const [key, fallback] of Object.entries(WHOLE_NUMBERS_FROM_ZERO)) form[key] = leadingNumber(settings[key], WHOLE, fallback)
  for (const [key, fallback] of Object.entries(DECIMAL_NUMBERS_FROM_ZERO)) form[key] = leadingNumber(settings[key], DECIMAL, fallback)
  for (const [key, fallback] of Object.entries(TEXTS)) form[key] = settings[key] ? String(settings[key]) : fallback
  for (const key of SWITCHES) form[key] = settings[key] === 'true'
  form.idle_detection = settings.idle_detection !== 'false'
  form.timeline_recording = !linux && settings.timeline_recording === 'on'
  // A stored 0 is a real volume (sounds play silently), not a missing one.
  form.sound_volume = parseSoundVolume(settings.sound_volume)
  form.sound_events = (settings.sound_events && parseSoundEvents(settings.sound_events)) || { ...DEFAULT_SOUND_EVENTS }
  return form
}

// The stored text of one control value.
export function settingText(key, value) {
  if (key === 'timeline_recording') return value ? 'on' : 'off'
  if (key === 'sound_events') return JSON.stringify(value)
  if (typeof value === 'boolean') return value ? 'true' : 'false'
  return String(value ?? '')
}

// UI Scale: the next step above the value (none at 150 and above).
export function zoomIn(value) {
  return ZOOM_STEPS.find((step) => step > value) ?? null
}

// UI Scale: the last step below the value (none at 80 and below).
export function zoomOut(value) {
  return [...ZOOM_STEPS].reverse().find((step) => step < value) ?? null
}

// The image type of a logo file: "png" for a name ending in .png in any case, else "jpeg".
export const logoType = (path) => (/\.png$/i.test(String(path)) ? 'png' : 'jpeg')

// The largest logo file taken: a logo shows at 200x80 px.
export const LOGO_MAX_BYTES = 2 * 1024 * 1024

// The logo as stored: a data URL of the file's bytes, given as Base64 text.
export const logoDataUrl = (path, base64) => `data:image/${logoType(path)};base64,${base64}`
