// The quick entry's record: a date and a duration become an entry starting at
// 09:00 local time on that date.
import { localDateTimeAt } from '../kit/dates.js'
import { newTimeEntry } from './stores/entries.js'

// The project remembered in last_project_id: a whole number above 0, or none.
export function rememberedProjectId(text) {
  const m = /^\s*(\d+)/.exec(String(text ?? ''))
  const id = m ? Number(m[1]) : 0
  return id > 0 ? id : null
}

// The time entry of the dialog's fields, or null without a project or a duration.
export function quickEntryRecord({ projectId, taskId = null, description = '', date, hours, minutes, billable = 1 }) {
  const seconds = hours * 3600 + minutes * 60
  if (projectId == null || seconds <= 0) return null
  const start = localDateTimeAt(date, '09:00')
  if (!start) return null
  return newTimeEntry({
    project_id: projectId,
    task_id: taskId ?? undefined,
    description: description || undefined,
    start,
    duration: seconds,
    billable,
  })
}
