// The main page's start-up, run once when the root component has mounted.
import { applyReduceMotion, applyTheme } from '../kit/appearance/apply.js'
import { applyTimerFont, applyUiFont, DEFAULT_TIMER_FONT, DEFAULT_UI_FONT, DYSLEXIA_FONT } from '../kit/appearance/fonts.js'
import { DARK_SCHEME_QUERY, REDUCED_MOTION_QUERY } from '../kit/appearance/theme.js'
import { applyUiZoom, parseZoom } from '../kit/composables/useZoomMetrics.js'
import { installCloseHandler } from './windowClose.js'
import { DEFAULT_SOUND_EVENTS, parseSoundEvents, parseSoundVolume, SoundEngine } from '../tracking/sound/soundEngine.js'
import { syncCalendarSubscriptions } from '../capture/calendarSync.js'
import { useBackupStore } from '../settings/stores/backup.js'

export const RECURRING_CHECK_MS = 60_000
export const ONBOARDING_CHECK_MS = 300_000
export const CALENDAR_SYNC_MS = 1_800_000
export const REMINDER_CHECK_MS = 60_000

// Runs one step; a step that throws is logged and start-up goes on, so one
// failing job never stops the next.
async function step(name, fn) {
  try {
    await fn()
  } catch (error) {
    console.error(`Start-up step failed (${name}):`, error)
  }
}

// Starts a job without waiting for it.
function launch(name, fn) {
  step(name, fn)
}

// The jobs run on an interval, by name.
const periodic = new Map()

function every(ms, name, fn) {
  periodic.set(name, fn)
  setInterval(() => launch(name, fn), ms)
}

// For the end-to-end tests, which cannot wait out a job's minutes: runs the
// job with this name once more at once, as its interval would, and answers
// once that run has ended.
globalThis.__hourwickJobs = Object.freeze({
  runNow: (name) => (periodic.has(name) ? step(name, periodic.get(name)) : Promise.reject(new Error(`no job named ${name}`))),
})

function onMediaChange(query, handler) {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return
  const list = window.matchMedia(query)
  if (typeof list.addEventListener === 'function') list.addEventListener('change', handler)
  else if (typeof list.addListener === 'function') list.addListener(handler)
}

// The start-up sequence, in its fixed order. `ctx` carries the stores
// (settings, onboarding, timer, recurring, invoices, toast), the reminder job,
// the shortcut registration, the window's key handler and, for tests, stand-ins
// of the other jobs.
export async function runStartup(ctx) {
  const {
    settings,
    onboarding,
    timer,
    recurring,
    invoices,
    toast,
    checkSummaryReminders,
    registerGlobalShortcuts,
    keyHandler,
    soundEngine = SoundEngine,
    syncCalendar = syncCalendarSubscriptions,
    scheduledBackup = () => useBackupStore().runScheduledBackup(),
    closeHandler = installCloseHandler,
  } = ctx
  const s = () => settings.settings

  await step('settings', () => settings.fetchSettings())
  await step('onboarding', () => onboarding.load())
  await step('timer restore', () => timer.restoreState())

  await step('zoom', () => applyUiZoom(parseZoom(s().ui_zoom)))
  await step('theme', () => {
    applyTheme()
    applyReduceMotion()
  })
  await step('fonts', () => {
    applyTimerFont(s().timer_font || DEFAULT_TIMER_FONT)
    if (s().dyslexia_mode === 'true') applyUiFont(DYSLEXIA_FONT)
    else if (s().ui_font && s().ui_font !== DEFAULT_UI_FONT) applyUiFont(s().ui_font)
  })
  await step('sounds', () =>
    soundEngine.updateSettings({
      enabled: s().sound_enabled === 'true',
      mode: s().sound_mode || 'synthesized',
      volume: parseSoundVolume(s().sound_volume),
      events: parseSoundEvents(s().sound_events || '{}') ?? { ...DEFAULT_SOUND_EVENTS },
    }),
  )
  await step('toasts', () => toast.setPersistentNotifications(s().persistent_notifications === 'true'))

  await step('recurring entries', () => recurring.fetchEntries())
  launch('recurring check', () => recurring.checkRecurrences())
  every(RECURRING_CHECK_MS, 'recurring check', () => recurring.checkRecurrences())

  every(ONBOARDING_CHECK_MS, 'onboarding check', () => onboarding.detectCompletions())

  launch('calendar sync', () => syncCalendar())
  every(CALENDAR_SYNC_MS, 'calendar sync', () => syncCalendar())

  await step('overdue invoices', async () => {
    await invoices.fetchInvoices()
    const overdue = await invoices.checkOverdue()
    if (overdue > 0) toast.info(`${overdue} invoice(s) now overdue`)
  })

  await step('scheduled backup', () => scheduledBackup())

  launch('reminders', () => checkSummaryReminders())
  every(REMINDER_CHECK_MS, 'reminders', () => checkSummaryReminders())

  launch('global shortcuts', () => registerGlobalShortcuts())
  await step('window keys', () => document.addEventListener('keydown', keyHandler))
  await step('close handler', () => closeHandler())

  await step('system preferences', () => {
    onMediaChange(DARK_SCHEME_QUERY, () => {
      if (s().theme_mode === 'system') applyTheme()
    })
    onMediaChange(REDUCED_MOTION_QUERY, () => {
      if (!s().reduce_motion || s().reduce_motion === 'system') applyReduceMotion()
    })
  })
}
