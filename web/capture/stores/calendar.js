// The calendar subscriptions of the page and the commands behind them. Each
// action passes a failure on with its error text.
import { defineStore } from 'pinia'
import { invoke, nativeFetch } from '../../kit/bridge.js'

export const useCalendarStore = defineStore('calendar', () => {
  // Every calendar source, as stored.
  async function fetchSources() {
    const sources = await invoke('get_calendar_sources')
    return Array.isArray(sources) ? sources : []
  }

  // Imports an iCalendar text into a source's events.
  const importIcs = (sourceId, content) => invoke('import_ics_file', { sourceId, content })

  // A subscription's feed, fetched by the native side (no CORS headers
  // needed): { ok, status, text() }.
  const fetchFeed = (url) => nativeFetch(url)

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

  // Fetches a subscription's address and imports its events; answers the
  // number imported. An answer that is not a success fails with its status.
  async function syncSource(source) {
    const response = await fetchFeed(source.url)
    if (!response.ok) throw new Error(`HTTP ${response.status}`)
    return Number(await importIcs(source.id, await response.text()))
  }

  return { fetchSources, importIcs, fetchFeed, fetchEvents, createSource, updateSource, deleteSource, saveSource, syncSource }
})

// A new calendar source as the Calendar tab's form starts it: a file, synced
// hourly should it become a subscription; the chosen file's text and name.
export function newCalendarSource(values = {}) {
  return { name: '', source_type: 'file', url: '', sync_interval: 60, fileText: null, fileName: '', ...values }
}
