// What the Calendar screen reads when it opens on this week: the projects,
// then the week's calendar events and its time entries. They may be read while
// the screen before it leaves (the route's beforeEnter); the screen then
// takes them for the same days instead of reading again. The entries are held
// by the entries store apart from its list until the screen takes them, so
// that the leaving screen, which may show that list, goes unchanged.
import { createReadAhead } from '../kit/readAhead.js'
import { useProjectsStore } from '../clients/stores/projects.js'
import { useEntriesStore } from '../tracking/stores/entries.js'
import { useCalendarStore } from './stores/calendar.js'
import { todayState, viewRange } from './calendarGrid.js'

const ahead = createReadAhead()

export function readCalendarScreenAhead(now = new Date()) {
  const range = viewRange('week', todayState(now))
  ahead.send(range, () => {
    useProjectsStore().fetchProjects()
    const events = useCalendarStore().fetchEvents(range.start, range.end)
    events.catch(() => {})
    useEntriesStore().readEntriesAhead(range.start, range.end)
    return { events }
  })
}

// The reads sent ahead for the days of `range` ({ start, end }), once, or null.
export const takeCalendarOpening = (range) => ahead.take(range)
