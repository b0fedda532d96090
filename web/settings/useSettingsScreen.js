// The Settings screen's state and actions, made once by the screen and shared
// with its tabs: the form of control values, the opening in its steps, and
// every write a control sets off.
import { inject, onBeforeUnmount, provide, reactive, ref, watch } from 'vue'
import { useSettingsStore } from '../kit/stores/settings.js'
import { useToastStore } from '../kit/stores/toast.js'
import { useDesktopStore } from '../kit/stores/desktop.js'
import { useOnboardingStore } from '../kit/stores/onboarding.js'
import { applyUiZoom } from '../kit/composables/useZoomMetrics.js'
import { applyTimerFont, loadTimerFont, loadUiFont, TIMER_FONT_OPTIONS, UI_FONT_OPTIONS } from '../kit/appearance/fonts.js'
import { SoundEngine } from '../tracking/sound/soundEngine.js'
import { useRecurringStore } from '../tracking/stores/recurring.js'
import { useProjectsStore } from '../clients/stores/projects.js'
import { useCalendarStore } from '../capture/stores/calendar.js'
import { onDataChanged } from '../kit/dataChanges.js'
import { logoDataUrl, LOGO_MAX_BYTES, readSettingsForm, settingText } from './settingsForm.js'
import { DEFAULT_SHORTCUTS } from '../kit/shortcuts.js'
import { keyCaps, sameAccelerator, shortcutInEffect, shortcutTakenBy } from './shortcutKeys.js'

const KEY = Symbol('settings screen')

export function createSettingsScreen() {
  const settingsStore = useSettingsStore()
  const toast = useToastStore()
  const desktop = useDesktopStore()
  const onboarding = useOnboardingStore()

  const form = reactive(readSettingsForm({}))
  const linux = ref(false)
  const loaded = ref(false)

  // The opening steps, in their order.
  async function open() {
    try {
      linux.value = (await desktop.getPlatform()) === 'linux'
    } catch {
      // Counts as not Linux.
    }
    await settingsStore.fetchSettings()
    Object.assign(form, readSettingsForm(settingsStore.settings, { linux: linux.value }))
    loaded.value = true
    for (const font of TIMER_FONT_OPTIONS) loadTimerFont(font.value)
    for (const font of UI_FONT_OPTIONS) loadUiFont(font.value)
    await Promise.all([
      useRecurringStore().fetchEntries(),
      useProjectsStore().fetchProjects(),
      useCalendarStore().loadSources(),
      onboarding.load(),
    ])
  }

  // The controls follow every reading of the whole mirror (a clear or a
  // restore reads it again), so that none shows a value from before.
  watch(
    () => settingsStore.settings,
    (settings) => {
      if (loaded.value) Object.assign(form, readSettingsForm(settings, { linux: linux.value }))
    },
  )
  // A clear or a restore changes the calendar sources too.
  const stopListening = onDataChanged((change) => (change === 'all' && loaded.value ? useCalendarStore().loadSources() : null))
  onBeforeUnmount(stopListening)

  // Writes keys one after the other, each with its value on screen; the store
  // reports a failure and the next key is still written.
  async function writeKeys(keys) {
    for (const key of keys) await settingsStore.updateSetting(key, settingText(key, form[key]))
  }

  // Sets a control's value and writes its key alone: a value the form holds
  // for another key may be older than the stored one.
  function change(key, value) {
    form[key] = value
    return writeKeys([key])
  }

  // UI Scale: zooms the page at once and stores the value without waiting.
  function setZoom(percent) {
    if (percent == null) return
    form.ui_zoom = percent
    applyUiZoom(percent)
    settingsStore.updateSetting('ui_zoom', String(percent))
  }

  async function setTimerFont(font) {
    await change('timer_font', font)
    applyTimerFont(font)
  }

  async function setPersistentNotifications(on) {
    toast.setPersistentNotifications(on)
    await change('persistent_notifications', on)
  }

  function setSoundEvent(key, on) {
    form.sound_events = { ...form.sound_events, [key]: on }
    return writeKeys(['sound_events'])
  }

  // The timeline switch cannot be used on Linux and writes nothing there.
  function setTimelineRecording(on) {
    if (linux.value) return
    return change('timeline_recording', on)
  }

  // Why a shortcut just recorded for `key` (or "" for its default) cannot be
  // stored, or null: another of the three has it, or the desktop does not
  // register it (another program holds it, or the session offers none).
  async function shortcutRefusal(key, accelerator) {
    const wanted = shortcutInEffect(key, accelerator, DEFAULT_SHORTCUTS)
    const shown = keyCaps(wanted).join('+')
    const other = shortcutTakenBy(key, accelerator, form, DEFAULT_SHORTCUTS)
    if (other) return `${shown} is already the ${other.label} shortcut`
    if (sameAccelerator(wanted, shortcutInEffect(key, form[key], DEFAULT_SHORTCUTS))) return null
    try {
      await desktop.tryShortcut(wanted)
      return null
    } catch (error) {
      const reason = String(error?.message ?? error).replace(/^Failed to register the shortcut [^:]*: /, '')
      return `${shown} cannot be registered with the desktop: ${reason}`
    }
  }

  const testSound = (key) => SoundEngine.playTest(key)

  // The checklist switch is on while the checklist is not dismissed.
  const toggleChecklist = () => (onboarding.isDismissed ? onboarding.restore() : onboarding.dismiss())
  const resetChecklist = () => onboarding.reset()

  async function uploadLogo() {
    try {
      const chosen = await desktop.readChosenFile({
        filters: [{ name: 'Images', extensions: ['png', 'jpg', 'jpeg'] }],
        base64: true,
        maxBytes: LOGO_MAX_BYTES,
      })
      if (!chosen) return
      await change('business_logo', logoDataUrl(chosen.path, chosen.base64))
    } catch (error) {
      console.error('Failed to upload logo:', error)
      // A refusal of the file's size says how large it is.
      const reason = String(error?.message ?? error)
      toast.error(/^The file is .* allowed$/.test(reason) ? `Failed to upload logo: ${reason}` : 'Failed to upload logo')
    }
  }

  const removeLogo = () => change('business_logo', '')

  const screen = {
    form,
    linux,
    loaded,
    onboarding,
    open,
    writeKeys,
    change,
    setZoom,
    setTimerFont,
    setPersistentNotifications,
    setSoundEvent,
    setTimelineRecording,
    testSound,
    shortcutRefusal,
    toggleChecklist,
    resetChecklist,
    uploadLogo,
    removeLogo,
  }
  provide(KEY, screen)
  return screen
}

// The screen's state and actions, in a tab.
export const useSettingsScreen = () => inject(KEY)
