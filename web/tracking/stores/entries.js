// The time entries of the page and the entry commands behind them. For now it
// holds the two queries that the frame's jobs make: the entries of a range of
// days (the reminders) and the search over descriptions (the global search).
import { defineStore } from 'pinia'
import { invoke } from '../../shell/bridge.js'

export const useEntriesStore = defineStore('entries', () => {
  // The entries whose start falls on the days from `startDate` to `endDate`
  // (local YYYY-MM-DD, both included); kept nowhere. Rejects with the error text.
  async function entriesBetween(startDate, endDate) {
    const result = await invoke('get_time_entries', { startDate, endDate })
    return Array.isArray(result) ? result : []
  }

  // The entries whose description contains `query` as typed, newest first, at
  // most `limit` of them, each with its project's name and colour. Rejects with
  // the error text.
  async function searchEntries(query, limit) {
    const result = await invoke('search_entries', { query, limit })
    return Array.isArray(result) ? result : []
  }

  return { entriesBetween, searchEntries }
})
