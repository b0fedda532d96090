// How the timer, its activity check and the reminders read their settings
// (texts of the settings table; page defaults where a key is absent).

// The whole number at the start of a text; absent, unreadable or 0 gives the default.
export function wholeSetting(text, fallback) {
  const n = parseInt(String(text ?? ''), 10)
  return Number.isFinite(n) && n !== 0 ? n : fallback
}

// A decimal number; absent, unreadable or 0 gives the default.
export function decimalSetting(text, fallback) {
  const n = parseFloat(String(text ?? ''))
  return Number.isFinite(n) && n !== 0 ? n : fallback
}

// Seconds between two activity checks. A negative value counts as the default
// too: an interval below zero would run the check without pause.
export function checkIntervalSeconds(settings) {
  const n = wholeSetting(settings.app_check_interval, 5)
  return n > 0 ? n : 5
}

// Idle seconds that pause a run. A negative timeout counts as the default:
// it would pause every run at its first check, with no idle time at all.
export function idleTimeoutSeconds(settings) {
  const n = wholeSetting(settings.idle_timeout, 5)
  return (n > 0 ? n : 5) * 60
}

export const idleDetectionOn = (settings) => settings.idle_detection !== 'false'

// "auto", "notify" or "prompt".
export const appTrackingMode = (settings) => settings.app_tracking_mode || 'auto'

export const timelineRecordingOn = (settings) => settings.timeline_recording === 'on'

export const goalsOn = (settings) => settings.goals_enabled === 'true'

export const dailyGoalHours = (settings) => decimalSetting(settings.daily_goal_hours, 8)

export const weeklyGoalHours = (settings) => decimalSetting(settings.weekly_goal_hours, 40)

// Minutes between two break reminders; 0 or below means no reminder.
export const breakIntervalMinutes = (settings) => wholeSetting(settings.reminder_interval, 30)
