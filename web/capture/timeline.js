// What the Timer screen's timeline strip works out for itself: the day it
// shows, each application's colour, where each event sits on the strip and how
// a segment is read out. Event times are stored times, read as every screen
// reads them (see storedInstant): a zone-less time is a local clock time.
import { localDate, storedInstant } from '../kit/dates.js'

// The smallest width of a segment, in percent of the strip, so that a
// short event can still be seen and pointed at.
export const MIN_SEGMENT_PERCENT = 0.3

// The day the strip shows and " Clear today " clears: the local calendar day,
// the day under which the timeline commands file an event by its start.
export const timelineDay = (now) => localDate(now)

// The application name of an event.
export const appName = (event) => event?.exe_name || 'Unknown'

// A colour from the application's name, the same for every event of it.
export function appColour(name) {
  let h = 0
  for (let i = 0; i < name.length; i++) h = name.charCodeAt(i) + (((h | 0) << 5) | 0) - h
  return `hsl(${Math.abs(h) % 360}, 55%, 50%)`
}

// The instant of a stored time in ms; null when it cannot be read.
const instantMs = (text) => storedInstant(text)?.getTime() ?? null
const startOf = (event) => instantMs(event.started_at)
// An open event (no end written) ends now.
const endOf = (event, nowMs) => (event.ended_at ? instantMs(event.ended_at) : nowMs)

// The strip's layout of the events (in the order answered): each segment with
// its left edge and width in percent of the span from the earliest start to
// the latest end, an open event ending now. An event whose start or end cannot
// be read has no place on the strip and is left out. None when the span is
// not positive.
export function timelineSegments(events, nowMs) {
  const placed = events
    .map((event) => ({ event, start: startOf(event), end: endOf(event, nowMs) }))
    .filter(({ start, end }) => start !== null && end !== null)
  if (!placed.length) return []
  const t0 = placed.reduce((min, p) => Math.min(min, p.start), Infinity)
  const tEnd = placed.reduce((max, p) => Math.max(max, p.end), -Infinity)
  const span = tEnd - t0
  if (!(span > 0)) return []
  return placed.map(({ event, start, end }) => ({
    event,
    left: ((start - t0) / span) * 100,
    width: Math.max(MIN_SEGMENT_PERCENT, ((end - start) / span) * 100),
    colour: appColour(appName(event)),
  }))
}

// The distinct application names in order of first appearance, with colours.
export function timelineLegend(events) {
  const names = [...new Set(events.map(appName))]
  return names.map((name) => ({ name, colour: appColour(name) }))
}

// The local time of day of a stored time with two-digit hours and minutes;
// empty for a text that is not a stored time.
export function clockTime(text) {
  const instant = storedInstant(text)
  return instant ? instant.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' }) : ''
}

// The four lines a segment is read out with: application, window title,
// start - end ("now" while open) and the duration. An open event is stored
// with 0 seconds until it closes, so its duration is the time it has run (0
// when its times cannot be read).
export function segmentLabel(event, nowMs) {
  const stored = event.ended_at && event.duration != null
  const [start, end] = [startOf(event), endOf(event, nowMs)]
  const seconds = stored ? Number(event.duration) : start !== null && end !== null ? Math.floor((end - start) / 1000) : 0
  return [
    appName(event),
    event.window_title ?? '',
    `${clockTime(event.started_at)} - ${event.ended_at ? clockTime(event.ended_at) : 'now'}`,
    `${Math.floor(seconds / 60)}m ${seconds % 60}s`,
  ].join('\n')
}
