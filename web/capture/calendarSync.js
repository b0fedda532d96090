// Imports the events of every enabled calendar subscription, one source after another.
import { invoke, nativeFetch } from '../shell/bridge.js'

// Runs at start-up and every 30 minutes. Shows no toast and never rejects.
// Fetches through the native side, so servers without CORS headers work too.
export async function syncCalendarSubscriptions({ fetchImpl = nativeFetch } = {}) {
  let sources
  try {
    sources = await invoke('get_calendar_sources')
  } catch (error) {
    console.error('Failed to sync calendars:', error)
    return
  }
  for (const source of Array.isArray(sources) ? sources : []) {
    if (source.source_type !== 'url' || !source.enabled || !source.url) continue
    try {
      const response = await fetchImpl(source.url)
      if (!response.ok) continue
      const content = await response.text()
      await invoke('import_ics_file', { sourceId: source.id, content })
    } catch (error) {
      console.error('Calendar sync failed for', source.name, error)
    }
  }
}
