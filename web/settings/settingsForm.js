// The Settings screen's form: how stored setting texts become control values,
// how control values become texts again, which keys are written together, and
// the UI Scale steps. Pure functions; the screen does the reading and writing.
import { ZOOM_STEPS } from '../kit/composables/useZoomMetrics.js'
import { DEFAULT_SOUND_EVENTS, parseSoundEvents, parseSoundVolume } from '../tracking/sound/soundEngine.js'
import { DEFAULT_SHORTCUTS } from '../kit/shortcuts.js'
import { DEFAULT_TIMER_FONT, DEFAULT_UI_FONT } from '../kit/appearance/fonts.js'
import { DEFAULT_ACCENT, DEFAULT_THEME_MODE } from '../kit/appearance/theme.js'

// Numbers: read from the start of the text; absent, unreadable or 0 give the default.
const WHOLE_NUMBERS = {
  idle_timeout: 5,
  reminder_interval: 15,
  app_check_interval: 5,
  ui_zoom: 100,
  weekly_goal_hours: 40,
  rounding_increment: 15,
  auto_backup_retention: 7,
}
const DECIMAL_NUMBERS = { hourly_rate: 0, daily_goal_hours: 8 }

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

// Keys that one control change writes together, each with its value on screen, in this order.
export const WRITE_GROUPS = Object.freeze({
  activity: ['hourly_rate', 'idle_detection', 'idle_timeout', 'reminder_interval', 'app_tracking_mode', 'app_check_interval'],
  region: ['locale', 'currency'],
  theme: ['theme_mode', 'accent_color'],
  shortcuts: ['shortcut_toggle_timer', 'shortcut_show_app', 'shortcut_quick_entry'],
  sound: ['sound_mode', 'sound_volume'],
  goals: ['daily_goal_hours', 'weekly_goal_hours'],
  reminders: ['eod_reminder_enabled', 'eod_reminder_time', 'weekly_summary_enabled'],
  rounding: ['rounding_enabled', 'rounding_increment', 'rounding_method'],
  business: ['business_name', 'business_address', 'business_email', 'business_phone'],
})

function leadingNumber(text, pattern) {
  const m = pattern.exec(String(text ?? ''))
  return m ? Number(m[1]) : 0
}

const wholeOrDefault = (text, fallback) => leadingNumber(text, /^\s*(\d+)/) || fallback
const decimalOrDefault = (text, fallback) => leadingNumber(text, /^\s*(\d+(?:\.\d+)?|\.\d+)/) || fallback

// The control values from the stored settings. `linux` keeps the timeline
// switch off whatever is stored.
export function readSettingsForm(settings = {}, { linux = false } = {}) {
  const form = {}
  for (const [key, fallback] of Object.entries(WHOLE_NUMBERS)) form[key] = wholeOrDefault(settings[key], fallback)
  for (const [key, fallback] of Object.entries(DECIMAL_NUMBERS)) form[key] = decimalOrDefault(settings[key], fallback)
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
