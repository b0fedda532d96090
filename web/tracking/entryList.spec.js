// The entries list's pure helpers: display rounding, the local-day filter and
// its preset, the inline markdown, and the export's file name.
import { describe, expect, it } from 'vitest'
import { TIME_ZONES, inTimeZone } from '@/kit/testing/frame.js'
import {
  billableAfterToggle,
  durationCell,
  inlineMarkdown,
  presetFilter,
  roundingOf,
  shownEntries,
  weekOfStart,
} from './entryList.js'
import { csvFileName } from './stores/entries.js'

describe('display rounding', () => {
  // [settings, stored seconds, shown text, rounded text for the badge or null]
  const on = (increment, method) => ({ rounding_enabled: 'true', rounding_increment: String(increment), rounding_method: method })
  it.each([
    [on(15, 'nearest'), 22 * 60, '22m', '15m'],
    [on(15, 'nearest'), 30 * 60, '30m', null],
    [on(15, 'nearest'), 22 * 60 + 30, '22m', '30m'], // a half rounds up
    [on(15, 'up'), 16 * 60, '16m', '30m'],
    [on(15, 'down'), 74 * 60, '1h 14m', '1h 0m'],
    [{ rounding_increment: '15', rounding_method: 'up' }, 16 * 60, '16m', null], // switched off when absent
    [{ rounding_enabled: 'true', rounding_increment: 'x' }, 16 * 60, '16m', null], // no number: off
    [{ rounding_enabled: 'true', rounding_increment: '6' }, 10 * 60, '10m', '12m'], // method absent: nearest
  ])('%o: %i s shows %s, badge %s', (settings, seconds, text, rounded) => {
    expect(durationCell(seconds, roundingOf(settings))).toEqual({ text, rounded })
  })
})

describe('the list filter by local days', () => {
  it.each(TIME_ZONES)('in %s: a Sunday presets its Monday, and the end date keeps its whole local day', (tz) =>
    inTimeZone(tz, () => {
      const sunday = new Date(2024, 2, 10, 12, 0)
      const filter = presetFilter(sunday)
      expect(filter).toEqual({ start: '2024-03-04', end: '2024-03-10' })

      const at = (id, y, mo, d, h, mi) => ({ id, project_id: 1, start_time: new Date(y, mo - 1, d, h, mi).toISOString() })
      const entries = [
        at(1, 2024, 3, 3, 23, 59), // the Sunday before
        at(2, 2024, 3, 4, 0, 0), // the Monday's first minute
        at(3, 2024, 3, 10, 23, 30), // late on the end date
        at(4, 2024, 3, 11, 0, 10), // the next Monday
        { ...at(5, 2024, 3, 6, 9, 0), project_id: 2 },
      ]
      expect(shownEntries(entries, { ...filter, projectId: null }).map((e) => e.id)).toEqual([3, 5, 2])
      expect(shownEntries(entries, { ...filter, projectId: 2 }).map((e) => e.id)).toEqual([5])
      expect(shownEntries(entries, {}).map((e) => e.id)).toEqual([4, 3, 5, 2, 1])
      // The row's week for the lock mark is the local Monday too.
      expect(entries.map((e) => weekOfStart(e.start_time))).toEqual([
        '2024-02-26',
        '2024-03-04',
        '2024-03-04',
        '2024-03-11',
        '2024-03-04',
      ])
      // A zone-less start or a bare date is in the week of the date it is
      // written with, as the native side's lock check files it.
      expect(['2024-03-11', '2024-03-10T23:30:00', '2024-03-11 00:10:00'].map(weekOfStart)).toEqual(['2024-03-11', '2024-03-04', '2024-03-11'])
      // Zone-less starts sort by the local clock time they are written with,
      // among the others; a start that is no time lies on no day, and last.
      const written = [
        ...entries,
        { id: 6, project_id: 1, start_time: '2024-03-10 23:45:00' },
        { id: 7, project_id: 1, start_time: '2024-03-06T09:00:00+0530' },
      ]
      expect(shownEntries(written, {}).map((e) => e.id)).toEqual([4, 6, 3, 5, 2, 1, 7])
      expect(shownEntries(written, filter).map((e) => e.id)).toEqual([6, 3, 5, 2])
      expect(csvFileName(new Date(2024, 2, 10, 23, 59))).toBe('hourwick-entries-2024-03-10.csv')
    }),
  )
})

describe('Toggle Billable', () => {
  // [billable values of the selection, the value all of them get]
  it.each([
    [[1, 1, 0, null], 1], // two of four: not more than half
    [[1, 1, 1, 0], 0],
    [[null, null], 1], // unset counts as not billable here
    [[1], 0],
  ])('%o -> %i', (values, expected) => {
    expect(billableAfterToggle(values.map((billable, id) => ({ id, billable })))).toBe(expected)
  })
})

describe('inline markdown', () => {
  it.each(['Gamma\nDelta', 'Gamma\r\nDelta', 'Gamma\rDelta'])('draws every form of line break as one break: %j', (text) => {
    expect(inlineMarkdown(text)).toBe('Gamma<br>Delta')
  })

  // (Script elements are left to the test in the real program: this test's DOM parses them differently.)
  it('keeps bold, italics, code and safe links, and drops script links and other tags', () => {
    const html = inlineMarkdown('**bold** _it_ `c` [l](javascript:alert(1)) [ok](https://a.test) <img src=x onerror=y>')
    const host = document.createElement('span')
    host.innerHTML = html
    expect(host.querySelector('strong').textContent).toBe('bold')
    expect([host.querySelector('em').textContent, host.querySelector('code').textContent]).toEqual(['it', 'c'])
    expect(host.querySelectorAll('script, img').length).toBe(0)
    expect([...host.querySelectorAll('a')].map((a) => a.getAttribute('href'))).toEqual([null, 'https://a.test'])
    expect(html).not.toMatch(/javascript:|onerror/)
  })
})
