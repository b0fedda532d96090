import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { fakeBridge } from '../kit/testing/fakeBridge.js'
import { freshPinia, settle } from '../kit/testing/frame.js'
import { mountInFrame, testRouter } from './testing/mountInFrame.js'
import App from './App.vue'
import { useSettingsStore } from '../kit/stores/settings.js'
import { FOCUS_DELAY_MS } from './router.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

let wrapper
let settingsAnswer

async function mountApp(path = '/') {
  const pinia = freshPinia()
  const router = testRouter()
  router.push(path)
  await router.isReady()
  const host = document.createElement('div')
  host.id = 'app'
  document.body.appendChild(host)
  wrapper = mountInFrame(App, { pinia, router, attachTo: host })
  await flushPromises()
  await settle()
  return { router, settings: useSettingsStore() }
}

beforeEach(() => {
  vi.useFakeTimers()
  fakeBridge.reset()
  document.body.innerHTML = ''
  settingsAnswer = { theme_mode: 'dark', accent_color: 'amber' }
  fakeBridge.answers({
    get_settings: () => settingsAnswer,
    update_settings: null,
    get_recurring_entries: [],
    get_invoices: [],
    check_overdue_invoices: 0,
  })
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  wrapper?.unmount()
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('the main page', () => {
  it('titles the first screen, then focuses the main region and announces it 300 ms later', async () => {
    await mountApp('/')
    expect(document.title).toBe('Dashboard - Hourwick')
    expect(document.getElementById('route-announcer').textContent).toBe('')
    vi.advanceTimersByTime(FOCUS_DELAY_MS)
    expect(document.getElementById('route-announcer').textContent).toBe('Navigated to Dashboard')
    expect(document.activeElement?.id).toBe('main-content')
  })

  it('moves to a screen from the rail, marking only its item as current', async () => {
    const { router } = await mountApp('/')
    const navigated = new Promise((resolve) => {
      const stop = router.afterEach(() => {
        stop()
        resolve()
      })
    })
    await wrapper.get('nav button[aria-label="Timer"]').trigger('click')
    await navigated
    await flushPromises()
    expect(router.currentRoute.value.path).toBe('/timer')
    expect(document.title).toBe('Timer - Hourwick')
    expect(wrapper.get('nav button[aria-label="Timer"]').attributes('aria-current')).toBe('page')
    expect(wrapper.get('nav button[aria-label="Dashboard"]').attributes('aria-current')).toBeUndefined()
    vi.advanceTimersByTime(FOCUS_DELAY_MS)
    expect(document.getElementById('route-announcer').textContent).toBe('Navigated to Timer')
  })

  it('leaves the focus in a dialog that opened before the main region was to take it', async () => {
    await mountApp('/')
    const dialog = document.createElement('div')
    dialog.setAttribute('role', 'dialog')
    dialog.setAttribute('aria-modal', 'true')
    dialog.innerHTML = '<input id="in-dialog">'
    document.getElementById('app').appendChild(dialog)
    document.getElementById('in-dialog').focus()
    vi.advanceTimersByTime(FOCUS_DELAY_MS)
    expect(document.activeElement?.id).toBe('in-dialog')
    expect(document.getElementById('route-announcer').textContent).toBe('Navigated to Dashboard')
  })

  it('leaves the focus in a field of the new screen that the user went to before the main region was to take it', async () => {
    await mountApp('/')
    const field = document.createElement('input')
    document.getElementById('main-content').appendChild(field)
    field.focus()
    vi.advanceTimersByTime(FOCUS_DELAY_MS)
    expect(document.activeElement).toBe(field)
    field.remove()
  })

  it('marks no rail item on a project detail page and titles it by its route name', async () => {
    await mountApp('/projects/4')
    expect(document.title).toBe('ProjectDetail - Hourwick')
    expect(wrapper.findAll('nav [aria-current="page"]')).toHaveLength(0)
  })

  it('titles a path that matches no route "Hourwick - Hourwick"', async () => {
    const { router } = await mountApp('/')
    await router.push('/nowhere')
    vi.advanceTimersByTime(FOCUS_DELAY_MS)
    expect(document.title).toBe('Hourwick - Hourwick')
    expect(document.getElementById('route-announcer').textContent).toBe('Navigated to Hourwick')
  })

  it('follows saved and reloaded settings: accent, theme and the persistent toasts', async () => {
    const { settings } = await mountApp('/')
    await settings.updateSetting('accent_color', 'cyan')
    await flushPromises()
    expect(document.documentElement.getAttribute('data-accent')).toBe('cyan')
    expect(fakeBridge.argsOf('update_settings')).toContainEqual({ key: 'accent_color', value: 'cyan' })

    settingsAnswer = { theme_mode: 'light', accent_color: 'teal', persistent_notifications: 'true' }
    await settings.fetchSettings()
    await flushPromises()
    expect(document.documentElement.getAttribute('data-theme')).toBe('light')
    expect(document.documentElement.getAttribute('data-accent')).toBe('teal')
    expect(wrapper.vm.$pinia.state.value.toast.persistent).toBe(true)
  })

  it('re-registers the global shortcuts when the settings are loaded anew', async () => {
    const { settings } = await mountApp('/')
    const passes = () => fakeBridge.names((n) => n === 'plugin:global-shortcut|unregister_all').length
    const before = passes()
    await settings.fetchSettings()
    await flushPromises()
    await settle()
    expect(passes()).toBe(before + 1)
  })

  it('offers a Retry button on a list load that failed on a locked database', async () => {
    fakeBridge.fail('get_invoices', 'database is locked')
    await mountApp('/')
    // The start screen's own loads may report their failures too: the invoices' toast is the one with Retry.
    const toastEl = wrapper.findAll('[role="alert"]').find((t) => t.text().includes('Failed to fetch invoices'))
    expect(toastEl?.text()).toContain('Failed to fetch invoices. Tap Retry to try again.')
    const retry = toastEl.get('button[aria-label="Retry"]')
    expect(retry.text()).toBe('Retry')
    fakeBridge.answer('get_invoices', [{ id: 1, invoice_number: 'INV-1', status: 'overdue' }])
    await retry.trigger('click')
    await flushPromises()
    await settle()
    expect(wrapper.text()).toContain('Operation completed successfully')
    expect(wrapper.get('#nav-overdue-badge').attributes('aria-label')).toBe('1 overdue invoices')
  })
})

describe('the keys of the main window', () => {
  const press = (target, init) => target.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }))
  const shortcutList = () => document.querySelector('[aria-labelledby="shortcuts-heading"]')

  it('opens and closes the shortcut list with "?" unless a text field has the focus', async () => {
    await mountApp('/')
    const field = document.createElement('input')
    document.getElementById('main-content').appendChild(field)
    field.focus()
    press(field, { key: '?' })
    await flushPromises()
    expect(shortcutList()).toBeNull()

    press(document.body, { key: '?' })
    await flushPromises()
    expect(shortcutList().textContent).toContain('Keyboard Shortcuts')
    expect(shortcutList().textContent).toContain('Show/focus app')
    press(document.body, { key: '?' })
    await flushPromises()
    vi.advanceTimersByTime(200)
    await flushPromises()
    expect(shortcutList()).toBeNull()
  })

  it('opens the search with Ctrl+K, even from a text field, and closes it on Escape', async () => {
    await mountApp('/')
    const field = document.createElement('input')
    document.getElementById('main-content').appendChild(field)
    field.focus()
    press(field, { key: 'k', ctrlKey: true })
    await flushPromises()
    const search = document.querySelector('[role="dialog"][aria-label="Search"]')
    expect(search).not.toBeNull()
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Search')
    press(document.activeElement, { key: 'Escape' })
    await flushPromises()
    vi.advanceTimersByTime(200)
    await flushPromises()
    expect(document.querySelector('[role="dialog"][aria-label="Search"]')).toBeNull()
    expect(document.activeElement).toBe(field)
  })
})
