import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '../testing/fakeBridge.js'
import { freshPinia, settle } from '../testing/frame.js'
import { useSettingsStore } from './settings.js'
import { useToastStore } from './toast.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

let store
beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  store = useSettingsStore()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

describe('settings store', () => {
  it('replaces the whole mirror on every load', async () => {
    fakeBridge.answer('get_settings', { theme_mode: 'light', accent_color: 'blue' })
    await store.fetchSettings()
    fakeBridge.answer('get_settings', { accent_color: 'red' })
    await store.fetchSettings()
    expect(store.settings).toEqual({ accent_color: 'red' })
    expect(store.loading).toBe(false)
  })

  it('keeps the mirror when the load fails and offers Retry for a locked database', async () => {
    fakeBridge.answer('get_settings', { theme_mode: 'light' })
    await store.fetchSettings()
    fakeBridge.fail('get_settings', 'database is locked')
    expect(await store.fetchSettings()).toBe(false)
    expect(store.settings).toEqual({ theme_mode: 'light' })
    const toast = useToastStore()
    expect(toast.toasts[0].message).toBe('Failed to fetch settings. Tap Retry to try again.')

    fakeBridge.answer('get_settings', { theme_mode: 'dark' })
    toast.undoToast(toast.toasts[0].id)
    await settle()
    expect(store.settings).toEqual({ theme_mode: 'dark' })
    expect(toast.toasts.at(-1).message).toBe('Operation completed successfully')
  })

  it('writes the mirror only once the native side accepted the value', async () => {
    fakeBridge.answer('get_settings', { nav_expanded: 'false' })
    await store.fetchSettings()
    fakeBridge.answer('update_settings', null)
    expect(await store.updateSetting('nav_expanded', 'true')).toBe(true)
    expect(fakeBridge.argsOf('update_settings')).toEqual([{ key: 'nav_expanded', value: 'true' }])
    expect(store.settings.nav_expanded).toBe('true')

    fakeBridge.fail('update_settings', 'database is locked')
    expect(await store.updateSetting('nav_expanded', 'false')).toBe(false)
    expect(store.settings.nav_expanded).toBe('true')
    const toast = useToastStore()
    expect(toast.toasts.at(-1).message).toBe('Failed to save setting')
    expect(toast.toasts.at(-1).onUndo).toBeUndefined()
  })
})
