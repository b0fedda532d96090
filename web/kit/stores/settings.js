// The page's mirror of the settings table: read whole, written one key at a time.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invoke } from '../bridge.js'
import { reportError } from '../reportError.js'

export const useSettingsStore = defineStore('settings', () => {
  const settings = ref({})
  const loading = ref(false)

  // Replaces the mirror with every stored setting; resolves to true on success.
  async function fetchSettings() {
    loading.value = true
    try {
      const result = await invoke('get_settings')
      settings.value = result && typeof result === 'object' && !Array.isArray(result) ? result : {}
      return true
    } catch (error) {
      reportError(error, 'Failed to fetch settings', fetchSettings)
      return false
    } finally {
      loading.value = false
    }
  }

  // Stores one setting; the mirror changes only once the native side accepted it.
  async function updateSetting(key, value) {
    try {
      await invoke('update_settings', { key, value })
      settings.value[key] = value
      return true
    } catch (error) {
      reportError(error, 'Failed to save setting')
      return false
    }
  }

  return { settings, loading, fetchSettings, updateSetting }
})
