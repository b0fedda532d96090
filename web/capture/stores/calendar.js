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

  return { fetchSources, importIcs, fetchFeed, fetchEvents }
})
