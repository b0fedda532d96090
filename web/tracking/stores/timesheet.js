// The timesheet commands: a week's grid, the cell edit, the saved row layout
// of a week, and the week locks. The screen keeps the week it shows; every
// action here answers what the native side answered (or rejects with its
// error text), and the screen decides what a failure means.
import { defineStore } from 'pinia'
import { invoke } from '../../kit/bridge.js'

const list = (value) => (Array.isArray(value) ? value : [])

export const useTimesheetStore = defineStore('timesheet', () => {
  // The grid rows of the week starting on `weekStart` (seconds per day, Monday first).
  async function fetchWeek(weekStart) {
    return list(await invoke('get_timesheet_data', { weekStart }))
  }

  // Writes a day's time of a project and task; answers the entry's id.
  async function saveCell({ projectId, taskId, date, durationSeconds }) {
    return Number(await invoke('upsert_timesheet_entry', { projectId, taskId: taskId ?? null, date, durationSeconds }))
  }

  // Saves which rows the week shows, in their order.
  async function saveLayout(weekStart, rows) {
    const layout = rows.map((row, index) => ({ project_id: row.project_id, task_id: row.task_id ?? null, sort_order: index }))
    await invoke('save_timesheet_rows', { weekStart, rows: layout })
  }

  // The row layout saved for the week before `weekStart`.
  async function previousLayout(weekStart) {
    return list(await invoke('get_previous_week_structure', { currentWeekStart: weekStart }))
  }

  // The week starts (YYYY-MM-DD) that are locked.
  async function fetchLockedWeeks() {
    return list(await invoke('get_timesheet_locks')).map((lock) => lock.week_start)
  }

  const lockWeek = (weekStart) => invoke('lock_timesheet_week', { weekStart })
  const unlockWeek = (weekStart) => invoke('unlock_timesheet_week', { weekStart })

  return { fetchWeek, saveCell, saveLayout, previousLayout, fetchLockedWeeks, lockWeek, unlockWeek }
})
