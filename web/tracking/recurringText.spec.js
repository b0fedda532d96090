// Recurring entries in words, and the editor's form read from a stored entry
// and written back.
import { describe, expect, it } from 'vitest'
import { entryFromForm, formFromEntry, scheduleLine } from './recurringText.js'

const entry = (fields) => ({
  id: 4,
  project_id: 2,
  task_id: null,
  description: null,
  duration: 3600,
  recurrence_rule: 'daily',
  time_of_day: '09:00',
  mode: 'prompt',
  enabled: 1,
  ...fields,
})

describe('an editor row', () => {
  it.each([
    [{ recurrence_rule: 'weekly:mon,wed' }, 'Weekly: Mon, Wed at 09:00 - 1h - Notify'],
    [{ recurrence_rule: 'monthly:15', duration: 5400, mode: 'auto_create' }, 'Monthly on day 15 at 09:00 - 1h 30m - Auto-create'],
    [{ recurrence_rule: 'daily', duration: 2700, mode: 'prefill_timer', time_of_day: '17:30' }, 'Daily at 17:30 - 45m - Pre-fill'],
    [{ recurrence_rule: 'weekdays', duration: 0 }, 'Weekdays at 09:00 - 0m - Notify'],
    [{ recurrence_rule: 'yearly:12-24', mode: 'shout' }, 'yearly:12-24 at 09:00 - 1h - shout'],
  ])('%o reads "%s"', (fields, line) => {
    expect(scheduleLine(entry(fields))).toBe(line)
  })
})

describe('the editor form', () => {
  it.each([
    ['weekly:mon,wed', { schedule: 'weekly', days: ['mon', 'wed'] }],
    ['monthly:15', { schedule: 'monthly', day_of_month: 15 }],
    ['weekdays', { schedule: 'weekdays', days: [] }],
    ['daily', { schedule: 'daily' }],
  ])('reads %s and writes it back', (rule, shape) => {
    const stored = entry({ recurrence_rule: rule, enabled: 0, task_id: 9, description: 'Report', duration: 1790 })
    const form = formFromEntry(stored)
    expect(form).toMatchObject({ ...shape, id: 4, project_id: 2, task_id: 9, description: 'Report', minutes: 30 })
    expect(entryFromForm(form)).toEqual({
      id: 4,
      project_id: 2,
      task_id: 9,
      description: 'Report',
      duration: 1800,
      recurrence_rule: rule,
      time_of_day: '09:00',
      mode: 'prompt',
      enabled: 1,
    })
  })

  it('leaves out a missing task and an empty description, and keeps the days in the order chosen', () => {
    const form = { ...formFromEntry(entry({})), id: null, schedule: 'weekly', days: ['fri', 'mon'] }
    expect(entryFromForm(form)).toEqual({
      project_id: 2,
      duration: 3600,
      recurrence_rule: 'weekly:fri,mon',
      time_of_day: '09:00',
      mode: 'prompt',
      enabled: 1,
    })
  })
})
