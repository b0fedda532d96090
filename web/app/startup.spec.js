import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '../kit/testing/fakeBridge.js'
import { CLOSE_REQUESTED } from '../kit/bridgeApi.js'
import { freshPinia, settle } from '../kit/testing/frame.js'
import { runStartup } from './startup.js'
import { useSettingsStore } from '../kit/stores/settings.js'
import { useToastStore } from '../kit/stores/toast.js'
import { useOnboardingStore } from '../kit/stores/onboarding.js'
import { createGlobalShortcuts, createWindowKeyHandler } from '../kit/shortcuts.js'
import { useTimerStore } from '../tracking/stores/timer.js'
import { useRecurringStore } from '../tracking/stores/recurring.js'
import { createSummaryReminders } from '../tracking/reminders.js'
import { useInvoicesStore } from '../billing/stores/invoices.js'
import { SoundEngine } from '../tracking/sound/soundEngine.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

function context(overrides = {}) {
  const settings = useSettingsStore()
  const timer = useTimerStore()
  const reminders = createSummaryReminders()
  const { registerGlobalShortcuts } = createGlobalShortcuts({
    settings: () => settings.settings,
    timer,
    openQuickEntry: () => {},
  })
  return {
    settings,
    onboarding: useOnboardingStore(),
    timer,
    recurring: useRecurringStore(),
    invoices: useInvoicesStore(),
    toast: useToastStore(),
    checkSummaryReminders: () => reminders.checkSummaryReminders(),
    registerGlobalShortcuts,
    keyHandler: createWindowKeyHandler({ openSearch() {}, toggleShortcutList() {} }),
    ...overrides,
  }
}

const commands = () => fakeBridge.names((n) => !n.startsWith('plugin:'))

beforeEach(() => {
  vi.useFakeTimers()
  vi.setSystemTime(new Date(2025, 2, 10, 8, 0))
  fakeBridge.reset()
  freshPinia()
  document.body.innerHTML = '<div id="app"></div>'
  document.documentElement.removeAttribute('style')
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('start-up order', () => {
  it('runs every step in order, a failing job never stopping the next', async () => {
    fakeBridge.answers({
      get_settings: { auto_backup: 'true', backup_path: '/backups', auto_backup_last: '' },
      get_invoices: [],
      check_overdue_invoices: 0,
      auto_backup: '/backups/hourwick-backup-2025-03-10.json',
      update_settings: null,
      list_backup_files: [],
    })
    // Not built yet: get_recurring_entries and get_calendar_sources reject.
    const ctx = context({
      onboarding: { load: vi.fn().mockRejectedValue(new Error('checklist broke')), detectCompletions() {} },
    })
    await runStartup(ctx)
    await settle()

    expect(commands()).toEqual([
      'get_settings',
      'get_recurring_entries',
      'get_calendar_sources',
      'get_invoices',
      'check_overdue_invoices',
      'auto_backup',
      'update_settings',
      'list_backup_files',
    ])
    expect(fakeBridge.names((n) => n.startsWith('plugin:global-shortcut'))).toEqual([
      'plugin:global-shortcut|unregister_all',
      'plugin:global-shortcut|register',
      'plugin:global-shortcut|register',
      'plugin:global-shortcut|register',
    ])
    expect(fakeBridge.listenerCount(CLOSE_REQUESTED)).toBe(1)
    expect(ctx.toast.toasts.map((t) => t.message)).toEqual([
      'Failed to fetch recurring entries',
      'Auto-backup completed',
    ])
    expect(console.error).toHaveBeenCalledWith('Failed to sync calendars:', 'Command get_calendar_sources is not implemented yet')
  })

  it('starts the periodic jobs with their periods', async () => {
    fakeBridge.answers({ get_settings: {}, get_recurring_entries: [], get_invoices: [], check_overdue_invoices: 0 })
    await runStartup(context())
    await settle()
    const syncs = () => fakeBridge.names((n) => n === 'get_calendar_sources').length
    expect(syncs()).toBe(1)
    vi.advanceTimersByTime(1_800_000)
    await settle()
    expect(syncs()).toBe(2)
  })

  it('shows one toast for invoices that became overdue, after reloading the list', async () => {
    fakeBridge.answers({
      get_settings: {},
      get_recurring_entries: [],
      get_invoices: [],
      check_overdue_invoices: (args) => {
        expect(args).toEqual({ today: '2025-03-10' })
        return 2
      },
    })
    // The checklist's own look at the invoices is not counted here.
    const ctx = context({ onboarding: { load: async () => {}, detectCompletions() {} } })
    await runStartup(ctx)
    expect(fakeBridge.names((n) => n === 'get_invoices')).toHaveLength(2)
    expect(ctx.toast.toasts.map((t) => [t.type, t.message])).toEqual([['info', '2 invoice(s) now overdue']])
  })
})

describe('start-up appearance', () => {
  it('gives a fresh database the dark theme, amber accent, 100% zoom, the default timer font and no sounds', async () => {
    fakeBridge.answers({ get_settings: {}, get_recurring_entries: [], get_invoices: [], check_overdue_invoices: 0 })
    await runStartup(context())
    const root = document.documentElement
    expect(root.getAttribute('data-theme')).toBe('dark')
    expect(root.getAttribute('data-accent')).toBe('amber')
    expect(document.getElementById('app').style.zoom).toBe('100%')
    expect(root.style.getPropertyValue('--font-timer')).toBe("'JetBrains Mono', monospace")
    expect(root.style.getPropertyValue('--font-ui')).toBe('')
    expect(SoundEngine.getSettings()).toMatchObject({ enabled: false, mode: 'synthesized', volume: 70 })
    expect(commands()).not.toContain('auto_backup')
  })

  it.each([
    ['0', '100%'],
    ['abc', '100%'],
    ['75', '75%'],
    ['105', '105%'],
  ])('applies ui_zoom "%s" as %s', async (stored, zoom) => {
    fakeBridge.answers({ get_settings: { ui_zoom: stored }, get_recurring_entries: [], get_invoices: [] })
    await runStartup(context())
    expect(document.getElementById('app').style.zoom).toBe(zoom)
  })

  it('applies the stored sound settings, ignoring event switches that do not parse', async () => {
    fakeBridge.answers({
      get_settings: { sound_enabled: 'true', sound_volume: '40', sound_events: '{not json' },
      get_recurring_entries: [],
      get_invoices: [],
    })
    await runStartup(context())
    const sound = SoundEngine.getSettings()
    expect(sound).toMatchObject({ enabled: true, volume: 40 })
    expect(Object.values(sound.events).every(Boolean)).toBe(true)
  })
})
