// What the Timer screen's timeline strip works out for itself: the day it
// shows, each application's colour, where each event sits on the strip and how
// a segment is read out.
import { localDate } from '../kit/dates.js'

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

const startOf = (event) => new Date(event.started_at).getTime()
const endOf = (event, nowMs) => (event.ended_at ? new Date(event.ended_at).getTime() : nowMs)

// The strip's layout of the events (in the order answered): each segment with
// its left edge and width in percent of the span from the first start to the
// latest end, an open event ending now. None when the span is not positive.
export function timelineSegments(events, nowMs) {
  if (!events.length) return []
  const t0 = startOf(events[0])
  const tEnd = Math.max(...events.map((e) => endOf(e, nowMs)))
  const span = tEnd - t0
  if (!(span > 0)) return []
  return events.map((event) => {
    const start = startOf(event)
    const end = endOf(event, nowMs)
    return {
      event,
      left: ((start - t0) / span) * 100,
      width: Math.max(MIN_SEGMENT_PERCENT, ((end - start) / span) * 100),
      colour: appColour(appName(event)),
    }
  })
}

// The distinct application names in order of first appearance, with colours.
export function timelineLegend(events) {
  const names = [...new Set(events.map(appName))]
  return names.map((name) => ({ name, colour: appColour(name) }))
}

// A local time of day with two-digit hours and minutes.
export const clockTime = (text) => new Date(text).toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' })

// The four lines a segment is read out with: application, window title,
// start - end ("now" while open) and the duration. An open event is stored
// with 0 seconds until it closes, so its duration is the time it has run.
export function segmentLabel(event, nowMs) {
  const stored = event.ended_at && event.duration != null
  const seconds = stored ? Number(event.duration) : Math.floor((endOf(event, nowMs) - startOf(event)) / 1000)
  const end = event.ended_at ? clockTime(event.ended_at) : 'now'
  return [
    appName(event),
    event.window_title ?? '',
    `${clockTime(event.started_at)} - ${end}`,
    `${Math.floor(seconds / 60)}m ${seconds % 60}s`,
  ].join('\n')
}
