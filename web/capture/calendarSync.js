// Imports the events of every enabled calendar subscription, one source after another.
import { useCalendarStore } from './stores/calendar.js'

// Runs at start-up and every 30 minutes. Shows no toast and never rejects.
// Fetches through the native side (the store's fetchFeed), so servers without
// CORS headers work too; each source then holds exactly its feed's events.
export async function syncCalendarSubscriptions({ fetchImpl = null } = {}) {
  const calendar = useCalendarStore()
  const fetchFeed = fetchImpl ?? calendar.fetchFeed
  let sources
  try {
    sources = await calendar.fetchSources()
  } catch (error) {
    console.error('Failed to sync calendars:', error)
    return
  }
  for (const source of sources) {
    if (source.source_type !== 'url' || !source.enabled || !source.url) continue
    try {
      const response = await fetchFeed(source.url)
      if (!response.ok) continue
      const content = await response.text()
      await calendar.syncFeed(source.id, content)
    } catch (error) {
      console.error('Calendar sync failed for', source.name, error)
    }
  }
}
