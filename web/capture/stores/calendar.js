// The calendar sources of the page and the commands behind them: the list the
// Settings screen's Calendar tab shows, with the flows of its controls (each
// reports its own failure), and the commands beneath them, which pass a
// failure on with its error text.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invoke, nativeFetch } from '../../kit/bridge.js'
import { errorMessage } from '../../kit/reportError.js'
import { useDesktopStore } from '../../kit/stores/desktop.js'
import { useToastStore } from '../../kit/stores/toast.js'
import { fileNameOf } from '../../kit/paths.js'
import { feedAddress, sourceEnabled, sourceRecord, syncFailureReason } from '../calendarSources.js'

export const useCalendarStore = defineStore('calendar', () => {
  // The sources as last read, and the one a sync by hand is fetching.
  const sources = ref([])
  const syncingId = ref(null)
  // Counts the imports and syncs that changed stored events, so that the
  // Calendar screen shows what a sync brought while it is open.
  const eventsChanged = ref(0)

  // Every calendar source, as stored.
  async function fetchSources() {
    const sources = await invoke('get_calendar_sources')
    return Array.isArray(sources) ? sources : []
  }

  // Imports an iCalendar text into a source's events, beside those it has.
  async function importIcs(sourceId, content) {
    const count = await invoke('import_ics_file', { sourceId, content })
    eventsChanged.value++
    return count
  }

  // Makes a subscription's events exactly those of its feed's text; answers
  // their number. A text that is not a calendar is refused and changes nothing.
  async function syncFeed(sourceId, content) {
    const count = await invoke('sync_calendar_source', { sourceId, content })
    eventsChanged.value++
    return count
  }

  // A subscription's feed, fetched by the native side (no CORS headers
  // needed; a webcal:// address over https): { ok, status, text() }.
  const fetchFeed = (url) => nativeFetch(feedAddress(url))

  // The events of enabled sources starting on the local days from `startDate`
  // to `endDate` (YYYY-MM-DD, both included).
  async function fetchEvents(startDate, endDate) {
    const events = await invoke('get_calendar_events', { startDate, endDate })
    return Array.isArray(events) ? events : []
  }

  // Stores a new source; answers its id.
  const createSource = async (source) => Number(await invoke('create_calendar_source', { source }))
  const updateSource = (source) => invoke('update_calendar_source', { source })
  const deleteSource = (id) => invoke('delete_calendar_source', { id })

  // Stores a source: a new one (no id), else the stored one rewritten with
  // these values; answers its id.
  async function saveSource(source) {
    if (source.id == null) return createSource(source)
    await updateSource(source)
    return source.id
  }

  // Fetches a subscription's address and syncs its events; answers their
  // number. An answer that is not a success fails with its status (`status`),
  // a text refused as no calendar with that text (`feedText`); see syncFailureReason.
  async function syncSource(source) {
    const response = await fetchFeed(source.url)
    if (!response.ok) throw Object.assign(new Error(`HTTP ${response.status}`), { status: response.status })
    const text = await response.text()
    try {
      return Number(await syncFeed(source.id, text))
    } catch (error) {
      throw Object.assign(new Error(errorMessage(error)), { feedText: text.slice(0, 4096) })
    }
  }

  // ---- The Calendar tab's flows ----

  // Reads the list anew; a failure is logged and the list kept.
  async function loadSources() {
    try {
      sources.value = await fetchSources()
    } catch (error) {
      console.error('Failed to fetch calendar sources:', error)
    }
  }

  // The calendar file the user chooses in the open dialog, { text, fileName };
  // null when the dialog was cancelled or the file could not be read (reported).
  async function readCalendarFile() {
    try {
      const chosen = await useDesktopStore().readChosenFile({ filters: [{ name: 'ICS Calendar Files', extensions: ['ics'] }] })
      return chosen && { text: chosen.text, fileName: fileNameOf(chosen.path, 'file.ics') }
    } catch (error) {
      console.error('Failed to read ICS file:', error)
      useToastStore().error('Failed to read calendar file')
      return null
    }
  }

  // Stores the source of the Calendar tab's form (see sourceRecord), imports
  // its chosen file, then reads the list anew. Answers the stored source's id
  // (null when none was stored) and whether all of it worked: after a failed
  // import the source stays stored, and the form's next Add stores over it.
  async function addSource(values) {
    const toast = useToastStore()
    let id = null
    try {
      id = await saveSource(sourceRecord(values))
      if (values.source_type === 'file' && values.fileText != null) {
        const count = await importIcs(id, values.fileText)
        toast.success(`Imported ${count} events from ${values.fileName}`)
      }
    } catch (error) {
      console.error('Failed to create calendar source:', error)
      toast.error('Failed to add calendar source')
      return { id, added: false }
    }
    await loadSources()
    return { id, added: true }
  }

  // Syncs a subscription by hand, then reads the list anew; answers whether
  // it was synced.
  async function syncByHand(source) {
    const toast = useToastStore()
    syncingId.value = source.id
    try {
      const count = await syncSource(source)
      toast.success(`Synced ${count} events from ${source.name}`)
      await loadSources()
      return true
    } catch (error) {
      console.error('Calendar sync failed for', source.name, error)
      toast.error(`Failed to sync ${source.name}: ${syncFailureReason(error)}`)
      return false
    } finally {
      syncingId.value = null
    }
  }

  // Switches a source on or off, then reads the list anew; a failure is only logged.
  async function toggleSource(source) {
    try {
      await updateSource({ ...source, enabled: sourceEnabled(source) ? 0 : 1 })
      await loadSources()
    } catch (error) {
      console.error('Failed to toggle calendar source:', error)
    }
  }

  // Deletes a source with its events, then reads the list anew.
  async function removeSource(source) {
    const toast = useToastStore()
    try {
      await deleteSource(source.id)
      await loadSources()
      toast.success('Calendar source removed')
    } catch (error) {
      console.error('Failed to delete calendar source:', error)
      toast.error('Failed to remove calendar source')
    }
  }

  return {
    sources,
    syncingId,
    eventsChanged,
    fetchSources,
    importIcs,
    syncFeed,
    fetchFeed,
    fetchEvents,
    createSource,
    updateSource,
    deleteSource,
    saveSource,
    syncSource,
    loadSources,
    readCalendarFile,
    addSource,
    syncByHand,
    toggleSource,
    removeSource,
  }
})

// A new calendar source as the Calendar tab's form starts it: a file, synced
// hourly should it become a subscription; the chosen file's text and name.
export function newCalendarSource(values = {}) {
  return { name: '', source_type: 'file', url: '', sync_interval: 60, fileText: null, fileName: '', ...values }
}
