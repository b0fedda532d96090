import { describe, expect, it } from 'vitest'
import { inTimeZone, TIME_ZONES } from '../kit/testing/frame.js'
import { appColour, clockTime, segmentLabel, timelineDay, timelineLegend, timelineSegments } from './timeline.js'

const at = (hm) => `2026-03-10T${hm}:00.000Z`
const ms = (hm) => new Date(at(hm)).getTime()

describe('timeline strip', () => {
  it.each([
    ['', 'hsl(0, 55%, 50%)'],
    ['a', 'hsl(97, 55%, 50%)'],
    ['ab', 'hsl(225, 55%, 50%)'],
    ['Unknown', 'hsl(74, 55%, 50%)'],
    ['firefox', 'hsl(287, 55%, 50%)'],
    // Long enough that the shift overflows 32 bits.
    ['gnome-terminal-server', 'hsl(287, 55%, 50%)'],
    ['Éditeur ✓', 'hsl(169, 55%, 50%)'],
  ])('colours %j as %s', (name, colour) => {
    expect(appColour(name)).toBe(colour)
  })

  it('gives two events of one application one colour and one legend entry', () => {
    const events = [
      { exe_name: 'code', started_at: at('09:00'), ended_at: at('09:10') },
      { exe_name: null, started_at: at('09:10'), ended_at: at('09:20') },
      { exe_name: 'code', started_at: at('09:20'), ended_at: at('09:30') },
    ]
    const segments = timelineSegments(events, ms('12:00'))
    expect(segments[0].colour).toBe(segments[2].colour)
    expect(timelineLegend(events)).toEqual([
      { name: 'code', colour: appColour('code') },
      { name: 'Unknown', colour: appColour('Unknown') },
    ])
  })

  it('places segments over the span from the first start to the latest end, at least 0.3 % wide', () => {
    const events = [
      { exe_name: 'a', started_at: at('10:00'), ended_at: at('10:30') },
      { exe_name: 'b', started_at: at('10:30'), ended_at: '2026-03-10T10:30:01.000Z' },
      // An open event ends now.
      { exe_name: 'c', started_at: at('11:00'), ended_at: null },
    ]
    const placed = timelineSegments(events, ms('12:00')).map(({ left, width }) => [left, width])
    expect(placed).toEqual([
      [0, 25],
      [25, 0.3],
      [50, 50],
    ])
  })

  it('draws one open event over the whole width, and nothing when the span is not positive', () => {
    expect(timelineSegments([{ exe_name: 'a', started_at: at('10:00') }], ms('10:05'))).toMatchObject([
      { left: 0, width: 100 },
    ])
    expect(timelineSegments([{ exe_name: 'a', started_at: at('10:00'), ended_at: at('10:00') }], ms('11:00'))).toEqual([])
    expect(timelineSegments([], ms('11:00'))).toEqual([])
  })

  it('reads a segment out in four lines, a closed event with its stored duration, an open one with the time run', () => {
    // An open event is stored with 0 seconds: it reads the time it has run.
    const open = segmentLabel({ exe_name: 'code', started_at: at('10:00'), duration: 0 }, ms('10:02') + 5000).split('\n')
    expect(open[0]).toBe('code')
    expect(open[1]).toBe('')
    expect(open[2]).toBe(`${clockTime(at('10:00'))} - now`)
    expect(open[3]).toBe('2m 5s')
    const closed = segmentLabel(
      { exe_name: null, window_title: 'Notes', started_at: at('10:00'), ended_at: at('10:30'), duration: 61 },
      ms('12:00'),
    ).split('\n')
    expect(closed).toEqual(['Unknown', 'Notes', `${clockTime(at('10:00'))} - ${clockTime(at('10:30'))}`, '1m 1s'])
  })

  it.each(TIME_ZONES)('in %s: reads stored times as every screen does, a zone-less one as a local clock time', (tz) =>
    inTimeZone(tz, () => {
      const hm = { hour: '2-digit', minute: '2-digit' }
      const local = (h, m) => new Date(2026, 2, 10, h, m).toLocaleTimeString(undefined, hm)
      const utc = (h, m) => new Date(Date.UTC(2026, 2, 10, h, m)).toLocaleTimeString(undefined, hm)
      // [stored text, the clock time shown; empty for a text the reader refuses]
      const cases = [
        ['2026-03-10T09:00:00', local(9, 0)],
        ['2026-03-10 09:30:00', local(9, 30)],
        ['2026-03-10', local(0, 0)], // a bare date: local midnight
        ['2026-03-10T09:00:00.000Z', utc(9, 0)],
        ['2026-03-10T09:00:00+05:30', utc(3, 30)],
        ['2026-03-10T09:00:00+0530', ''], // an offset without its colon is no stored time
        ['soon', ''],
      ]
      expect(cases.map(([text]) => clockTime(text))).toEqual(cases.map(([, shown]) => shown))

      // Answered by the stored texts: the zone-less 09:00 - 09:30 sorts after a
      // run written in UTC in zones east of it. Events whose start or end
      // cannot be read are left out; the strip spans 09:00 to 10:00 local.
      const iso = (h, m) => new Date(2026, 2, 10, h, m).toISOString()
      const events = [
        { id: 1, exe_name: 'a', started_at: '2026-03-10T09:00:00', ended_at: '2026-03-10T09:30:00' },
        { id: 2, exe_name: 'b', started_at: iso(9, 30), ended_at: iso(10, 0) },
        { id: 3, exe_name: 'c', started_at: 'yesterday', ended_at: iso(11, 0) },
        { id: 4, exe_name: 'd', started_at: iso(9, 45), ended_at: 'later' },
      ].sort((x, y) => (x.started_at < y.started_at ? -1 : 1))
      const placed = timelineSegments(events, new Date(2026, 2, 10, 12, 0).getTime())
      expect(placed.map(({ event, left, width }) => [event.id, left, width]).sort()).toEqual([
        [1, 0, 50],
        [2, 50, 50],
      ])
      expect(segmentLabel(events.find((e) => e.id === 1), 0).split('\n')[2]).toBe(`${local(9, 0)} - ${local(9, 30)}`)
      // An open event that cannot be placed reads no time and no duration.
      expect(segmentLabel({ exe_name: 'c', started_at: 'yesterday' }, 0).split('\n').slice(2)).toEqual([' - now', '0m 0s'])
    }),
  )

  // Forms the kit's reader and the platform's Date parser read apart: a blank
  // before the zone (read here, NaN to Date), an offset without its colon
  // (no stored time here, read by Date). The segments follow the kit's reader.
  it('places segments by the stored-time reader, not by the platform\'s date parser', () => {
    const events = [
      { id: 1, exe_name: 'a', started_at: '2026-03-10T09:00:00.000 Z', ended_at: '2026-03-10T10:00:00 +00:00' },
      { id: 2, exe_name: 'b', started_at: at('10:00'), ended_at: '2026-03-10T11:00:00+0000' },
      { id: 3, exe_name: 'c', started_at: at('10:00'), ended_at: at('11:00') },
    ]
    expect(timelineSegments(events, ms('12:00')).map(({ event, left, width }) => [event.id, left, width])).toEqual([
      [1, 0, 50],
      [3, 50, 50],
    ])
  })

  it.each(TIME_ZONES)('shows the local day in %s', async (tz) => {
    // 2026-03-10 23:30 UTC: already the 11th east of UTC+0:30, still the 10th west of it.
    const expected = { UTC: '2026-03-10', 'America/Los_Angeles': '2026-03-10', 'Asia/Kolkata': '2026-03-11', 'Pacific/Auckland': '2026-03-11' }
    await inTimeZone(tz, () => expect(timelineDay(new Date('2026-03-10T23:30:00Z'))).toBe(expected[tz]))
  })
})
