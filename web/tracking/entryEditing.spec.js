// The editing helpers of the Entries screen: the split, the entry dialog's
// form and what it saves, the template texts, the copies' local ranges and
// times, and the bulk-add rows.
import { describe, expect, it } from 'vitest'
import { TIME_ZONES, inTimeZone } from '@/kit/testing/frame.js'
import { formatHoursMinutesBrief } from '@/kit/format/durations.js'
import { timeAfter } from '@/kit/dates.js'
import {
  bulkRowProblem,
  bulkSummary,
  copiesForNextWeek,
  copyOfEntry,
  copiesForToday,
  entryOfBulkRow,
  entryOfForm,
  formOfEntry,
  lastWeekRange,
  pickerDurationText,
  splitParts,
  splitRange,
  yesterdayRange,
} from './entryEditing.js'

const local = (y, mo, d, h = 0, mi = 0, s = 0) => new Date(y, mo - 1, d, h, mi, s)

describe('the split', () => {
  it('of 600 s starts at 300 and runs from 60 to 540 in steps of 60; odd lengths start on a whole minute', () => {
    expect(splitRange(600)).toEqual({ min: 60, max: 540, step: 60, start: 300 })
    expect(splitRange(750).start).toBe(360)
  })

  it('shortens the entry and gives the rest, up to the old end, to the second part', () => {
    const entry = { id: 4, project_id: 2, task_id: 7, description: 'a', start_time: '2024-03-05T09:00:00.000Z', end_time: '2024-03-05T09:10:00.000Z', duration: 600, billable: 0 }
    expect(splitParts(entry, 300, 'b')).toEqual({
      first: { ...entry, duration: 300, end_time: '2024-03-05T09:05:00.000Z' },
      second: { project_id: 2, task_id: 7, description: 'b', start_time: '2024-03-05T09:05:00.000Z', end_time: '2024-03-05T09:10:00.000Z', duration: 300, billable: 0 },
    })
  })

  // The split point is written in the entry's own form, as the first part's
  // end and the second's start; an entry without an end gives the second part
  // the end its start and duration make. [start, split, the split point, the
  // second part's end when the entry has none]
  it.each([
    ['2026-12-10T09:00:00', 1800, '2026-12-10T09:30:00', '2026-12-10T10:00:00'],
    ['2026-12-10 23:30:00.25', 3600, '2026-12-11 00:30:00.250', '2026-12-11 01:30:00.250'],
    ['2026-12-10', 1800, '2026-12-10T00:30:00', '2026-12-10T01:00:00'],
    ['2026-12-10T09:00:00+05:30', 1800, '2026-12-10T09:30:00.000+05:30', '2026-12-10T10:00:00.000+05:30'],
    ['2026-12-10T09:00:00Z', 1800, '2026-12-10T09:30:00.000Z', '2026-12-10T10:00:00.000Z'],
  ])('of %s at %i s is written in its form', async (start_time, split, point, end) => {
    const entry = { id: 4, project_id: 2, description: 'a', start_time, duration: 2 * split, billable: 1 }
    for (const tz of TIME_ZONES) {
      await inTimeZone(tz, () => {
        const { first, second } = splitParts(entry, split, 'b')
        expect([first.end_time, second.start_time, second.end_time], tz).toEqual([point, point, end])
        expect(splitParts({ ...entry, end_time: 'as stored' }, split, 'b').second.end_time).toBe('as stored')
      })
    }
  })

  // A zone-less entry of 4 hours from 00:30 on the night the clocks go back
  // in Los Angeles, split after 3 hours: the split point is the local clock
  // time three hours later, 02:30 there and 03:30 where the clocks stay.
  it.each([
    ['UTC', '2024-11-03T03:30:00'],
    ['America/Los_Angeles', '2024-11-03T02:30:00'],
    ['Pacific/Auckland', '2024-11-03T03:30:00'],
  ])('across a change of the clocks in %s, at %s', (tz, point) =>
    inTimeZone(tz, () => {
      const entry = { id: 4, project_id: 2, description: null, start_time: '2024-11-03T00:30:00', end_time: '2024-11-03T03:30:00', duration: 14400, billable: 1 }
      const { first, second } = splitParts(entry, 10800, '')
      expect([first.end_time, second.start_time, second.end_time, second.duration]).toEqual([point, point, '2024-11-03T03:30:00', 3600])
    }),
  )
})

describe('template durations', () => {
  // [seconds, Settings list text, picker text]
  it.each([
    [5400, '1h 30m', '1h 30m'],
    [3600, '1h', '1h'],
    [7200, '2h', '2h'],
    [2700, '45m', '45m'],
    [30, '0m', '0m'],
    [0, '0m', ''],
  ])('%i s reads %s in the list and "%s" in the picker', (seconds, listed, picked) => {
    expect([formatHoursMinutesBrief(seconds), pickerDurationText(seconds)]).toEqual([listed, picked])
  })
})

describe('the entry dialog in the hour the clocks repeat', () => {
  // 25 October 2026 in London: 01:00 to 02:00 comes twice; 01:30Z is the second 01:30.
  it('keeps the second 01:30 on an edit of the description', () =>
    inTimeZone('Europe/London', () => {
      const entry = { id: 3, project_id: 1, description: 'x', start_time: '2026-10-25T01:30:00.000Z', end_time: '2026-10-25T02:00:00.000Z', duration: 1800, billable: 1 }
      const form = formOfEntry(entry)
      expect([form.date, form.hour, form.minute]).toEqual(['2026-10-25', 1, 30])
      expect(entryOfForm({ ...form, description: 'y' })).toMatchObject({ start_time: entry.start_time, end_time: entry.end_time })
    }))

  // [stored start, typed date, hour, minute, start saved]: a typed time is read
  // at the stored start's offset where that offset names it.
  it.each([
    ['2026-10-25T01:40:00.000Z', '2026-10-25', 1, 41, '2026-10-25T01:41:00.000Z'], // the second 01:40, moved a minute
    ['2026-10-25T00:40:00.000Z', '2026-10-25', 1, 41, '2026-10-25T00:41:00.000Z'], // the first 01:40, moved a minute
    ['2026-10-25T02:30:00.000Z', '2026-10-25', 1, 30, '2026-10-25T01:30:00.000Z'], // 02:30 GMT moved back into the hour
    ['2026-10-24T23:50:00.000Z', '2026-10-25', 1, 10, '2026-10-25T00:10:00.000Z'], // 00:50 BST moved into the hour
    ['2026-10-25T01:40:00.000Z', '2026-10-24', 1, 40, '2026-10-24T00:40:00.000Z'], // a day earlier: GMT does not name it
    ['2026-10-25T01:40:00', '2026-10-25', 1, 41, '2026-10-25T00:41:00.000Z'], // zone-less: the first, as it reads
  ])('%s moved to %s %i:%i is saved as %s', (start_time, date, hour, minute, saved) =>
    inTimeZone('Europe/London', () => {
      const form = formOfEntry({ id: 3, project_id: 1, description: 'x', start_time, end_time: null, duration: 600, billable: 1 })
      expect(entryOfForm({ ...form, date, hour, minute })).toMatchObject({ start_time: saved, end_time: timeAfter(saved, 600) })
    }))
})

describe.each(TIME_ZONES)('in %s', (tz) => {
  it('the entry dialog reads local dates, saves a changed start at whole minutes, and keeps the task of an edit', () =>
    inTimeZone(tz, () => {
      const entry = { id: 3, project_id: 1, task_id: 9, description: null, start_time: local(2024, 3, 10, 23, 45, 30).toISOString(), duration: 1800, billable: null }
      const form = formOfEntry(entry, [5])
      expect([form.date, form.hour, form.minute, form.billable, form.description, form.tagIds]).toEqual(['2024-03-10', 23, 45, 1, '', [5]])
      // A zone-less start and a bare date open on the date and time they are written with.
      for (const [start_time, hour] of [['2024-03-10T23:45:00', 23], ['2024-03-10', 0]]) {
        const written = formOfEntry({ ...entry, start_time })
        expect([written.date, written.hour], start_time).toEqual(['2024-03-10', hour])
      }
      const saved = entryOfForm({ ...form, minute: 44, duration: 2400 })
      expect(saved).toEqual({
        id: 3,
        project_id: 1,
        task_id: 9,
        start_time: local(2024, 3, 10, 23, 44).toISOString(),
        end_time: local(2024, 3, 11, 0, 24).toISOString(),
        duration: 2400,
        billable: 1,
      })
    }))

  // [stored start, stored end, duration]: an edit that leaves the date, hour
  // and minute as shown keeps the start as stored, whatever its form.
  it.each([
    ['2024-03-10T09:00:37Z', '2024-03-10T09:30:37Z', 1800],
    ['2024-03-10T09:00:37.250+05:30', '2024-03-10T09:30:37.250+05:30', 1800],
    ['2024-03-10T09:00:37', '2024-03-10T09:30:37', 1800],
    ['2024-03-10 09:00:37', '2024-03-10 09:30:40', 1800],
  ])('an edit of the description alone keeps the start %s', (start_time, end_time, duration) =>
    inTimeZone(tz, () => {
      const form = formOfEntry({ id: 3, project_id: 1, description: 'a', start_time, end_time, duration, billable: 1 })
      expect(entryOfForm({ ...form, description: 'a\nb' })).toMatchObject({ start_time, end_time, duration, description: 'a\nb' })
      // A changed duration moves the end with the kept start, in its form.
      expect(entryOfForm({ ...form, duration: 600 })).toMatchObject({ start_time, end_time: timeAfter(start_time, 600) })
    }))

  it('Copy Yesterday reads the local yesterday and copies to today at the same local clock time', () =>
    inTimeZone(tz, () => {
      const now = local(2024, 3, 11, 0, 30) // just after local midnight on a Monday
      expect(yesterdayRange(now)).toEqual({ start: '2024-03-10', end: '2024-03-10' })
      const late = { project_id: 1, task_id: null, description: 'late', start_time: local(2024, 3, 10, 23, 50, 12).toISOString(), duration: 600, billable: 1 }
      const [copy] = copiesForToday([late], now)
      expect([copy.start_time, copy.end_time]).toEqual([local(2024, 3, 11, 23, 50).toISOString(), local(2024, 3, 12, 0, 0).toISOString()])
    }))

  it('Copy Last Week reads last local Monday to Sunday (from a Sunday too) and copies seven local days later', () =>
    inTimeZone(tz, () => {
      expect(lastWeekRange(local(2024, 3, 17, 22, 0))).toEqual({ start: '2024-03-04', end: '2024-03-10' })
      expect(lastWeekRange(local(2024, 3, 11, 0, 5))).toEqual({ start: '2024-03-04', end: '2024-03-10' })
      const early = { project_id: 1, description: null, start_time: local(2024, 3, 4, 0, 10).toISOString(), duration: 60, billable: null }
      const across = { project_id: 1, description: null, start_time: local(2024, 3, 9, 23, 55).toISOString(), duration: 60, billable: 0 }
      expect(copiesForNextWeek([early, across]).map((c) => c.start_time)).toEqual([
        local(2024, 3, 11, 0, 10).toISOString(),
        local(2024, 3, 16, 23, 55).toISOString(),
      ])
    }))

  it('the copies keep the form of the copied start: a zone-less time stays zone-less, an offset keeps its offset', () =>
    inTimeZone(tz, () => {
      const now = local(2024, 3, 11, 8, 0)
      const entry = (start_time) => ({ project_id: 1, description: null, start_time, duration: 900, billable: 1 })
      const today = copiesForToday([entry('2024-03-10T23:50:12'), entry('2024-03-10 07:05:00.5'), entry('2024-03-10')], now)
      expect(today.map((c) => [c.start_time, c.end_time])).toEqual([
        ['2024-03-11T23:50:00', '2024-03-12T00:05:00'],
        ['2024-03-11 07:05:00', '2024-03-11 07:20:00'],
        ['2024-03-11T00:00:00', '2024-03-11T00:15:00'],
      ])
      // 09:00 at +05:30 is copied at the local clock time it shows here, on today's date.
      const offset = entry('2024-03-10T09:00:00+05:30')
      const [copy] = copiesForToday([offset], now)
      const shown = new Date('2024-03-10T03:30:00Z')
      const at = new Date(2024, 2, 11, shown.getHours(), shown.getMinutes())
      expect(copy.start_time.endsWith('.000+05:30')).toBe(true)
      expect(new Date(copy.start_time).getTime()).toBe(at.getTime())
      expect(new Date(copy.end_time).getTime()).toBe(at.getTime() + 900000)
    }))

  it('Copy Last Week of zone-less entries keeps their clock time and form across a change of the clocks', () =>
    inTimeZone(tz, () => {
      // Copied into the week whose Sunday the clocks go back in Los Angeles (1 November 2026).
      const copies = copiesForNextWeek([{ project_id: 1, start_time: '2026-10-19T09:00:00', duration: 3600, billable: 1 }, { project_id: 1, start_time: '2026-10-25T00:30:00', duration: 10800, billable: 1 }])
      const late = { 'America/Los_Angeles': '2026-11-01T02:30:00' }[tz] ?? '2026-11-01T03:30:00'
      expect(copies.map((c) => [c.start_time, c.end_time])).toEqual([
        ['2026-10-26T09:00:00', '2026-10-26T10:00:00'],
        ['2026-11-01T00:30:00', late],
      ])
    }))

  it('a duplicate starts now and a bulk-add row at 09:00, both written as instants, each ending its duration later', () =>
    inTimeZone(tz, () => {
      // The night the clocks go back in Los Angeles: the end is the instant three hours on.
      const now = local(2026, 11, 1, 0, 30)
      const entry = { id: 5, project_id: 1, task_id: 2, description: 'x', start_time: '2026-10-30T09:00:00', duration: 10800, billable: 0 }
      const copy = copyOfEntry(entry, now)
      expect([copy.start_time, copy.end_time]).toEqual([now.toISOString(), new Date(now.getTime() + 10800000).toISOString()])
      const row = entryOfBulkRow({ date: '2026-11-01', project_id: 2, description: '', hours: 20 })
      expect(row.end_time).toBe(new Date(local(2026, 11, 1, 9, 0).getTime() + 72000000).toISOString())
    }))

  it('a bulk-add row of 1.5 h on 2024-03-05 starts at 09:00 local and lasts 5400 s', () =>
    inTimeZone(tz, () => {
      expect(entryOfBulkRow({ date: '2024-03-05', project_id: 2, description: '', hours: 1.5 })).toEqual({
        project_id: 2,
        start_time: local(2024, 3, 5, 9, 0).toISOString(),
        end_time: local(2024, 3, 5, 10, 30).toISOString(),
        duration: 5400,
        billable: 1,
      })
    }))
})

describe('bulk add', () => {
  it('counts rows with a project and hours above 0', () => {
    const row = (project_id, hours) => ({ date: '2024-03-05', project_id, description: '', hours })
    expect(bulkSummary([row(1, 1.5), row(0, 2), row(2, 0), row(3, 0.25)])).toEqual({ count: 2, hours: 1.75 })
  })

  // A row that cannot be created keeps its reason when anything was typed in it.
  it.each([
    [{ project_id: 2, hours: 1.5 }, ''],
    [{ project_id: 0, hours: 0, description: '' }, ''],
    [{ project_id: 0, hours: 3 }, 'Choose a project for this row'],
    [{ project_id: 0, hours: 0, description: 'Review' }, 'Choose a project for this row'],
    [{ project_id: 2, hours: 0 }, 'Enter the hours of this row'],
    [{ project_id: 2, hours: 1, date: '2024-02-30' }, 'Choose the date of this row'],
  ])('%o: "%s"', (fields, problem) => {
    expect(bulkRowProblem({ date: '2024-03-05', description: '', ...fields })).toBe(problem)
  })
})
