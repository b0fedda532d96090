// The Timer screen's queries: the recent descriptions, the overlap of a saved
// entry, a project's budget status, a project's timeline events of a day, the
// mini-timer window and the desktop notification. Each passes a failure on to
// its caller. (The tags chosen for a run belong to the run: the timer keeps them.)
import { defineStore } from 'pinia'
import { invoke, notification } from '../../kit/bridge.js'

export const useTimerScreenStore = defineStore('timerScreen', () => ({
  recentDescriptions: async () => {
    const list = await invoke('get_recent_descriptions')
    return Array.isArray(list) ? list.map(String) : []
  },
  // The entries that overlap the range, the entry itself left out.
  overlappingEntries: async (startTime, endTime, excludeId) => {
    const list = await invoke('check_entry_overlap', { startTime, endTime, excludeId })
    return Array.isArray(list) ? list : []
  },
  // { hours_used, budget_hours, ... } of the project on the local day `today`.
  budgetStatus: (projectId, today) => invoke('get_project_budget_status', { projectId, today }),
  // The project's timeline events filed under the local day `date`, by start.
  timelineEvents: async (projectId, date) => {
    const list = await invoke('get_timeline_events', { projectId, date })
    return Array.isArray(list) ? list : []
  },
  clearTimeline: (projectId, date) => invoke('delete_timeline_events', { projectId, date }),
  openMiniTimer: () => invoke('open_mini_timer'),
  notify: (title, body) => notification.sendNotification({ title, body }),
}))
