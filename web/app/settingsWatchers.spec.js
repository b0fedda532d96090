import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { freshPinia } from '../kit/testing/frame.js'
import { installSettingsWatchers } from './settingsWatchers.js'
import { useSettingsStore } from '../kit/stores/settings.js'
import { useToastStore } from '../kit/stores/toast.js'
import { DEFAULT_SOUND_EVENTS } from '../tracking/sound/soundEngine.js'

let settings
let sound
let register
let stop
beforeEach(() => {
  freshPinia()
  settings = useSettingsStore()
  sound = { updateSettings: vi.fn() }
  register = vi.fn()
  document.body.innerHTML = '<div id="app"></div>'
  document.documentElement.removeAttribute('style')
  stop = installSettingsWatchers({
    settingsStore: settings,
    toast: useToastStore(),
    registerGlobalShortcuts: register,
    soundEngine: sound,
  })
})
afterEach(() => stop())

async function change(key, value) {
  settings.settings[key] = value
  await nextTick()
}

describe('settings watchers', () => {
  it('passes sound changes on; a volume of 0 stays silent and unreadable events are ignored', async () => {
    await change('sound_enabled', 'true')
    await change('sound_volume', '0')
    await change('sound_volume', 'loud')
    await change('sound_mode', '')
    await change('sound_events', '{"timer_pause": false}')
    await change('sound_events', 'nope')
    expect(sound.updateSettings.mock.calls.map((c) => c[0])).toEqual([
      { enabled: true },
      { volume: 0 },
      { volume: 70 },
      { events: { ...DEFAULT_SOUND_EVENTS, timer_pause: false } },
    ])
  })

  it('keeps the dyslexia font over ui_font, and turning it off brings ui_font back or removes the override', async () => {
    const uiFont = () => document.documentElement.style.getPropertyValue('--font-ui')
    await change('dyslexia_mode', 'true')
    await change('ui_font', 'Lato')
    expect(uiFont()).toBe("'OpenDyslexic', system-ui, sans-serif")
    await change('dyslexia_mode', 'false')
    expect(uiFont()).toBe("'Lato', system-ui, sans-serif")
    settings.settings = { dyslexia_mode: 'true' }
    await nextTick()
    await change('dyslexia_mode', 'false')
    expect(uiFont()).toBe('')
  })

  it('registers the shortcuts on a reload of the settings and on a change of one of them, not on other keys', async () => {
    settings.settings = { shortcut_toggle_timer: 'CmdOrCtrl+Shift+T' }
    await nextTick()
    await change('shortcut_show_app', 'CmdOrCtrl+Alt+S')
    await change('nav_expanded', 'true')
    expect(register).toHaveBeenCalledTimes(2)
  })

  it('follows persistent_notifications', async () => {
    await change('persistent_notifications', 'true')
    expect(useToastStore().persistent).toBe(true)
    await change('persistent_notifications', 'false')
    expect(useToastStore().persistent).toBe(false)
  })
})
