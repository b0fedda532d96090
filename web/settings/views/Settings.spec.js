// The Settings screen: stored texts read into its controls, the UI Scale
// steps, the one key a control writes, the controls after a restore, the logo
// upload's failure, and the shortcut recorder's keys.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, settle } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { logoDataUrl, readSettingsForm } from '../settingsForm.js'
import { isShowableLogo } from '@/billing/invoicePreview.js'
import { acceleratorFromKey } from '../shortcutKeys.js'
import AppShortcutRecorder from '../components/AppShortcutRecorder.vue'
import Settings from './Settings.vue'
import { useSettingsStore } from '@/kit/stores/settings.js'
import { useOnboardingStore } from '@/kit/stores/onboarding.js'
import { useProjectsStore } from '@/clients/stores/projects.js'
import { useInvoicesStore } from '@/billing/stores/invoices.js'
import { useRecurringStore } from '@/tracking/stores/recurring.js'
import { useTimerStore } from '@/tracking/stores/timer.js'
import { dataChanged } from '@/kit/dataChanges.js'
import { installDataReload } from '@/app/dataReload.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

describe('stored texts in the controls', () => {
  it.each([
    ['idle_timeout "0" shows 5', { idle_timeout: '0' }, {}, 'idle_timeout', 5],
    ['idle_timeout without digits shows 5', { idle_timeout: 'soon' }, {}, 'idle_timeout', 5],
    ['idle_timeout read from its leading digits', { idle_timeout: '12min' }, {}, 'idle_timeout', 12],
    ['an absent reminder_interval shows 15', {}, {}, 'reminder_interval', 15],
    ['an empty app_tracking_mode shows auto', { app_tracking_mode: '' }, {}, 'app_tracking_mode', 'auto'],
    ['idle detection is on unless "false"', { idle_detection: 'yes' }, {}, 'idle_detection', true],
    ['idle detection "false" is off', { idle_detection: 'false' }, {}, 'idle_detection', false],
    ['other switches are on only for "true"', { close_to_tray: 'yes' }, {}, 'close_to_tray', false],
    ['the timeline is on for "on"', { timeline_recording: 'on' }, {}, 'timeline_recording', true],
    ['the timeline is never on under Linux', { timeline_recording: 'on' }, { linux: true }, 'timeline_recording', false],
    ['a daily goal keeps its fraction', { daily_goal_hours: '7.5' }, {}, 'daily_goal_hours', 7.5],
    ['a daily goal of 0 shows 0, as the field takes it', { daily_goal_hours: '0' }, {}, 'daily_goal_hours', 0],
    ['a reminder interval of 0 shows 0', { reminder_interval: '0' }, {}, 'reminder_interval', 0],
    ['a weekly goal of 0 shows 0', { weekly_goal_hours: '0' }, {}, 'weekly_goal_hours', 0],
    ['an unreadable daily goal shows 8', { daily_goal_hours: 'lots' }, {}, 'daily_goal_hours', 8],
    ['a check interval of 0, which the field refuses, shows 5', { app_check_interval: '0' }, {}, 'app_check_interval', 5],
    ['the rate keeps its cents', { hourly_rate: '45.50' }, {}, 'hourly_rate', 45.5],
    ['a volume of 0 shows 0, as it plays silently', { sound_volume: '0' }, {}, 'sound_volume', 0],
    ['an absent volume shows 70', {}, {}, 'sound_volume', 70],
    ['an empty currency shows USD', { currency: '' }, {}, 'currency', 'USD'],
    ['an absent retention shows 7', {}, {}, 'auto_backup_retention', 7],
    ['a stored retention is read from its digits', { auto_backup_retention: '12' }, {}, 'auto_backup_retention', 12],
    ['an absent frequency shows daily', { auto_backup_frequency: '' }, {}, 'auto_backup_frequency', 'daily'],
    ['auto-backup is on only for "true"', { auto_backup: 'yes' }, {}, 'auto_backup', false],
  ])('%s', (_name, stored, options, key, shown) => {
    expect(readSettingsForm(stored, options)[key]).toBe(shown)
  })

  it('lays stored event switches over the defaults, and keeps the defaults for text that does not parse', () => {
    expect(readSettingsForm({ sound_events: '{"timer_stop":false}' }).sound_events).toMatchObject({
      timer_start: true,
      timer_stop: false,
      break_reminder: true,
    })
    expect(Object.values(readSettingsForm({ sound_events: '{oops' }).sound_events).every((on) => on === true)).toBe(true)
  })

  it('shows a logo only when it is an inline PNG, JPEG or WebP image', () => {
    expect(logoDataUrl('/home/ann/logo.PNG', 'iVBORw==')).toBe('data:image/png;base64,iVBORw==')
    expect(logoDataUrl('/home/ann/logo.jpg', 'iVBORw==')).toBe('data:image/jpeg;base64,iVBORw==')
    expect(isShowableLogo('data:image/webp;base64,AAAA')).toBe(true)
    expect(isShowableLogo('https://example.com/logo.png')).toBe(false)
    expect(isShowableLogo('data:image/svg+xml;base64,PHN2Zz4=')).toBe(false)
  })
})

// The update_settings calls so far as [key, value].
const writes = () => fakeBridge.argsOf('update_settings').map((a) => [a.key, a.value])

async function openSettings(stored = {}, platform = 'linux') {
  fakeBridge.answers({
    get_platform: platform,
    get_settings: stored,
    update_settings: null,
    get_recurring_entries: [],
    get_projects: [],
    get_calendar_sources: [],
    get_clients: [],
    get_time_entries: [],
    get_invoices: [],
  })
  const wrapper = mountInFrame(Settings, { attachTo: document.getElementById('app') })
  await settle(60)
  return wrapper
}

const button = (wrapper, name) => wrapper.find(`button[aria-label="${name}"]`)

async function showTab(wrapper, label) {
  const tab = wrapper.findAll('[role="tab"]').find((t) => t.text() === label)
  await tab.trigger('click')
  await settle()
}

describe('Settings screen', () => {
  let wrapper

  beforeEach(() => {
    fakeBridge.reset()
    freshPinia()
    document.body.innerHTML = '<div id="app"></div>'
    vi.spyOn(console, 'error').mockImplementation(() => {})
  })
  afterEach(() => {
    wrapper?.unmount()
    vi.restoreAllMocks()
  })

  it.each([
    // stored, after plus, after minus, minus disabled, plus disabled
    ['95', 100, 90, false, false],
    ['100', 110, 90, false, false],
    ['130', 150, 120, false, false],
    ['80', 90, null, true, false],
    ['150', null, 130, false, true],
    ['40', 80, null, true, false],
    ['200', null, 150, false, true],
  ])('UI Scale at %s%%: plus %s, minus %s', async (stored, up, down, minusDisabled, plusDisabled) => {
    wrapper = await openSettings({ ui_zoom: stored })
    expect(wrapper.find('[data-testid="ui-zoom"]').text()).toBe(`${stored}%`)
    expect(button(wrapper, 'Zoom out').attributes('disabled') !== undefined).toBe(minusDisabled)
    expect(button(wrapper, 'Zoom in').attributes('disabled') !== undefined).toBe(plusDisabled)
    const app = document.getElementById('app')
    if (up != null) {
      await button(wrapper, 'Zoom in').trigger('click')
      await settle()
      expect(app.style.zoom).toBe(`${up}%`)
      expect(writes().at(-1)).toEqual(['ui_zoom', String(up)])
      await button(wrapper, 'Zoom out').trigger('click')
      await settle()
      expect(writes().at(-1)[0]).toBe('ui_zoom')
    }
    if (down != null) {
      wrapper.unmount()
      fakeBridge.reset()
      freshPinia()
      wrapper = await openSettings({ ui_zoom: stored })
      await button(wrapper, 'Zoom out').trigger('click')
      await settle()
      expect(app.style.zoom).toBe(`${down}%`)
      expect(writes().at(-1)).toEqual(['ui_zoom', String(down)])
    }
  })

  it.each([
    // tab, how the control is changed, the one write it makes
    ['Timer', (w) => w.find('[role="group"][aria-label="Idle Timeout"] button[aria-label="Increase value"]').trigger('click'), ['idle_timeout', '6']],
    ['Timer', (w) => w.find('[role="group"][aria-label="Daily Goal"] button[aria-label="Decrease value"]').trigger('click'), ['daily_goal_hours', '0']],
    ['General', (w) => w.find('[data-accent-option="cyan"]').trigger('click'), ['accent_color', 'cyan']],
    ['Billing', (w) => w.find('#business-email').trigger('blur'), ['business_email', 'ann@example.com']],
  ])('a control on the %s tab writes its own key alone', async (tab, act, write) => {
    wrapper = await openSettings({ hourly_rate: '80', daily_goal_hours: '0.5', business_email: 'ann@example.com' })
    await showTab(wrapper, tab)
    await act(wrapper)
    await settle(40)
    expect(writes()).toEqual([write])
  })

  it('after a restore the controls show the restored settings, and an edit writes only its own key', async () => {
    wrapper = await openSettings({ daily_goal_hours: '6', reminder_interval: '20', business_name: 'Old Co' })
    const stopReload = installDataReload({
      settings: useSettingsStore(),
      onboarding: useOnboardingStore(),
      projects: useProjectsStore(),
      invoices: useInvoicesStore(),
      recurring: useRecurringStore(),
      timer: useTimerStore(),
    })
    try {
      await showTab(wrapper, 'Timer')
      fakeBridge.answer('get_settings', { daily_goal_hours: '0', reminder_interval: '45', business_name: 'New Co' })
      await dataChanged('all')
      await settle()
      const shown = (label) => wrapper.find(`[role="group"][aria-label="${label}"] [role="button"]`).attributes('aria-label')
      expect([shown('Daily Goal'), shown('Reminder Interval')]).toEqual(['Edit value: 0.0', 'Edit value: 45'])
      await wrapper.find('[role="group"][aria-label="Weekly Goal"] button[aria-label="Increase value"]').trigger('click')
      await settle(40)
      expect(writes()).toEqual([['weekly_goal_hours', '41']])
      await showTab(wrapper, 'Billing')
      expect(wrapper.find('#business-name').element.value).toBe('New Co')
    } finally {
      stopReload()
    }
  })

  it('persistent notifications: the toasts stay before the key is written', async () => {
    wrapper = await openSettings()
    let persistentWhenWritten = null
    fakeBridge.answer('update_settings', ({ key }) => {
      if (key === 'persistent_notifications') persistentWhenWritten = useToastStore().persistent
      return null
    })
    await wrapper.find('button[role="switch"][aria-label="Persistent notifications"]').trigger('click')
    await settle()
    expect(persistentWhenWritten).toBe(true)
    expect(writes()).toEqual([['persistent_notifications', 'true']])
  })

  it('the checklist switch dismisses and restores the checklist, and Reset opens every step again', async () => {
    wrapper = await openSettings({ onboarding_checklist: '{"dismissed":false,"items":{"create_client":{"completed":true}}}' })
    const stored = () => JSON.parse(writes().at(-1)[1])
    const checklist = () => wrapper.find('button[role="switch"][aria-label="Getting Started checklist"]')
    expect(checklist().attributes('aria-checked')).toBe('true')
    await checklist().trigger('click')
    await settle()
    expect(stored().dismissed).toBe(true)
    expect(checklist().attributes('aria-checked')).toBe('false')
    await checklist().trigger('click')
    await settle()
    expect(stored().dismissed).toBe(false)
    await button(wrapper, 'Reset getting started checklist progress').trigger('click')
    await settle()
    expect(stored().items.create_client.completed).toBe(false)
    expect(writes().map(([key]) => key)).toEqual(['onboarding_checklist', 'onboarding_checklist', 'onboarding_checklist'])
  })

  it('on Linux the timeline switch is off and disabled whatever is stored, with its note, and writes nothing', async () => {
    wrapper = await openSettings({ timeline_recording: 'on' })
    await showTab(wrapper, 'Timer')
    const timeline = wrapper.find('button[role="switch"][aria-label="Record app timeline"]')
    expect(timeline.attributes('aria-checked')).toBe('false')
    expect(timeline.attributes('disabled')).toBeDefined()
    expect(wrapper.find('[data-testid="timeline-linux-note"]').text()).toContain('Timeline recording is not available on Linux')
    await timeline.trigger('click')
    await settle()
    expect(writes()).toEqual([])
  })

  it.each([
    ['Not allowed to read /home/ann/logo.png', 'Failed to upload logo'],
    ['The file is 22.9 MiB, more than the 2 MiB allowed', 'Failed to upload logo: The file is 22.9 MiB, more than the 2 MiB allowed'],
  ])('a logo that cannot be read (%s) is reported and nothing is written', async (failure, message) => {
    wrapper = await openSettings()
    await showTab(wrapper, 'Billing')
    fakeBridge.answer('plugin:dialog|open', '/home/ann/logo.png')
    fakeBridge.fail('plugin:fs|read_file', failure)
    await wrapper.findAll('button').find((b) => b.text() === 'Upload').trigger('click')
    await settle()
    expect(fakeBridge.argsOf('plugin:fs|read_file')).toEqual([{ path: '/home/ann/logo.png', maxBytes: 2 * 1024 * 1024 }])
    expect(console.error).toHaveBeenCalledWith('Failed to upload logo:', failure)
    expect(useToastStore().toasts.map((t) => t.message)).toEqual([message])
    expect(writes()).toEqual([])
  })

  const TAKEN = 'Failed to register the shortcut CmdOrCtrl+Alt+K: the key combination is taken by another program'
  it.each([
    // name, stored, keys pressed ('' clears), the desktop's refusal, message shown
    ['another shortcut has it', {}, { key: 't', ctrlKey: true, shiftKey: true }, null, 'Ctrl+Shift+T is already the Toggle Timer shortcut'],
    ['another has it in other letters', { shortcut_quick_entry: 'Alt+Ctrl+k' }, { key: 'k', ctrlKey: true, altKey: true }, null, 'Ctrl+Alt+K is already the Quick Entry shortcut'],
    ['clearing gives a default another has', { shortcut_toggle_timer: 'CmdOrCtrl+Shift+Z', shortcut_show_app: 'CmdOrCtrl+Alt+H' }, '', null, 'Ctrl+Shift+Z is already the Toggle Timer shortcut'],
    ['the desktop refuses it', {}, { key: 'k', ctrlKey: true, altKey: true }, TAKEN, 'Ctrl+Alt+K cannot be registered with the desktop: the key combination is taken by another program'],
    ['a free combination', {}, { key: 'k', ctrlKey: true, altKey: true }, null, null],
    ['another has the same keys with Super', { shortcut_quick_entry: 'Super+Alt+K' }, { key: 'k', ctrlKey: true, altKey: true }, null, null],
  ])('a shortcut recorded for Show App when %s', async (_name, stored, press, refusal, message) => {
    wrapper = await openSettings(stored)
    await showTab(wrapper, 'Timer')
    if (refusal) fakeBridge.fail('plugin:global-shortcut|register', refusal)
    const recorder = () => wrapper.find('[role="group"][aria-label="Show App"]')
    if (press) {
      await recorder().findAll('button').find((b) => b.text() === 'Record').trigger('click')
      await recorder().find('[data-recording]').trigger('keydown', press)
    } else {
      await recorder().find('button[aria-label="Clear shortcut"]').trigger('click')
    }
    await settle()
    const shown = wrapper.find('[data-testid="shortcut-refused"]')
    if (message) {
      expect(shown.text()).toBe(message)
      expect(shown.attributes('role')).toBe('alert')
      expect(writes()).toEqual([])
    } else {
      expect(shown.exists()).toBe(false)
      expect(writes()).toEqual([['shortcut_show_app', 'CmdOrCtrl+Alt+K']])
      // Tried with the desktop and released at once.
      expect(fakeBridge.registeredShortcuts).toEqual([])
      expect(fakeBridge.argsOf('plugin:global-shortcut|unregister')).toEqual([{ shortcut: 'CmdOrCtrl+Alt+K' }])
    }
  })

  it('the tabs move with the arrows, wrapping around, and with Home and End', async () => {
    wrapper = await openSettings()
    const selected = () => wrapper.find('[role="tab"][aria-selected="true"]').text()
    const press = async (key) => {
      await wrapper.find('[role="tab"][aria-selected="true"]').trigger('keydown', { key })
      await settle()
    }
    expect(selected()).toBe('General')
    await press('ArrowUp')
    expect(selected()).toBe('Data')
    await press('ArrowRight')
    expect(selected()).toBe('General')
    await press('End')
    expect(selected()).toBe('Data')
    await press('Home')
    await press('ArrowDown')
    expect(selected()).toBe('Timer')
    expect(document.activeElement?.textContent.trim()).toBe('Timer')
  })
})

describe('shortcut recorder', () => {
  it.each([
    [{ key: 'k', ctrlKey: true, shiftKey: true }, 'CmdOrCtrl+Shift+K'],
    [{ key: 'K', metaKey: true, shiftKey: true }, 'CmdOrCtrl+Shift+K'],
    [{ key: ' ', ctrlKey: true, altKey: true }, 'CmdOrCtrl+Alt+Space'],
    [{ key: 'F5', shiftKey: true }, 'Shift+F5'],
    [{ key: 'ArrowUp', altKey: true, ctrlKey: true, shiftKey: true }, 'CmdOrCtrl+Shift+Alt+ArrowUp'],
    [{ key: 'k' }, null],
    [{ key: 'Shift', shiftKey: true }, null],
    [{ key: 'Control', ctrlKey: true }, null],
  ])('%o records %s', (press, accelerator) => {
    expect(acceleratorFromKey(press)).toBe(accelerator)
  })

  async function recorder(value = 'CmdOrCtrl+Shift+Z') {
    const wrapper = mountInFrame(AppShortcutRecorder, { props: { modelValue: value, label: 'Show App' } })
    await wrapper.findAll('button').find((b) => b.text() === 'Record').trigger('click')
    return wrapper
  }

  it('shows the value as key caps, records a combination, ignores a key alone, and Escape changes nothing', async () => {
    freshPinia()
    const shown = mountInFrame(AppShortcutRecorder, { props: { modelValue: 'CmdOrCtrl+Shift+Z', label: 'Show App' } })
    expect(shown.findAll('kbd').map((k) => k.text())).toEqual(['Ctrl', 'Shift', 'Z'])
    expect(shown.find('.sr-only').text()).toBe('Current shortcut: CmdOrCtrl+Shift+Z')
    expect(shown.find('[role="group"]').attributes('aria-label')).toBe('Show App')

    const wrapper = await recorder()
    const field = wrapper.find('[data-recording]')
    expect(field.text()).toBe('Press keys...')
    await field.trigger('keydown', { key: 'k' })
    expect(wrapper.emitted('update:modelValue')).toBeUndefined()
    expect(wrapper.find('[data-recording]').exists()).toBe(true)
    await field.trigger('keydown', { key: 'k', ctrlKey: true, shiftKey: true })
    expect(wrapper.emitted('update:modelValue')).toEqual([['CmdOrCtrl+Shift+K']])
    expect(wrapper.find('[data-recording]').exists()).toBe(false)

    const escaped = await recorder()
    await escaped.find('[data-recording]').trigger('keydown', { key: 'Escape' })
    expect(escaped.emitted('update:modelValue')).toBeUndefined()
    expect(escaped.find('[data-recording]').exists()).toBe(false)
  })

  it('the clear button emits the empty text and is not shown without a value', async () => {
    freshPinia()
    const wrapper = mountInFrame(AppShortcutRecorder, { props: { modelValue: 'CmdOrCtrl+Shift+N' } })
    expect(wrapper.find('[role="group"]').attributes('aria-label')).toBe('Keyboard shortcut')
    await wrapper.find('button[aria-label="Clear shortcut"]').trigger('click')
    expect(wrapper.emitted('update:modelValue')).toEqual([['']])
    const empty = mountInFrame(AppShortcutRecorder, { props: { modelValue: '' } })
    expect(empty.find('button[aria-label="Clear shortcut"]').exists()).toBe(false)
    expect(empty.find('.sr-only').text()).toBe('Current shortcut: None')
  })
})
