import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '../kit/testing/fakeBridge.js'
import { freshPinia } from '../kit/testing/frame.js'
import { syncCalendarSubscriptions } from './calendarSync.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

describe('calendar subscription sync', () => {
  it('imports each enabled subscription in turn, passing over failures and bad answers', async () => {
    fakeBridge.answers({
      get_calendar_sources: [
        { id: 1, name: 'Team', source_type: 'url', url: 'https://a/team.ics', enabled: 1 },
        { id: 2, name: 'Off', source_type: 'url', url: 'https://a/off.ics', enabled: 0 },
        { id: 3, name: 'File', source_type: 'file', url: null, enabled: 1 },
        { id: 4, name: 'Gone', source_type: 'url', url: 'https://a/404.ics', enabled: 1 },
        { id: 5, name: 'Down', source_type: 'url', url: 'https://down/x.ics', enabled: 1 },
        { id: 6, name: 'Empty', source_type: 'url', url: '', enabled: 1 },
        { id: 7, name: 'Last', source_type: 'url', url: 'https://a/last.ics', enabled: 1 },
      ],
      sync_calendar_source: 3,
    })
    const fetchImpl = vi.fn(async (url) => {
      if (url.includes('down')) throw new TypeError('Load failed')
      return { ok: !url.includes('404'), text: async () => `BEGIN:VCALENDAR ${url}` }
    })
    await syncCalendarSubscriptions({ fetchImpl })
    expect(fetchImpl.mock.calls.map((c) => c[0])).toEqual([
      'https://a/team.ics',
      'https://a/404.ics',
      'https://down/x.ics',
      'https://a/last.ics',
    ])
    expect(fakeBridge.argsOf('sync_calendar_source')).toEqual([
      { sourceId: 1, content: 'BEGIN:VCALENDAR https://a/team.ics' },
      { sourceId: 7, content: 'BEGIN:VCALENDAR https://a/last.ics' },
    ])
    expect(console.error).toHaveBeenCalledWith('Calendar sync failed for', 'Down', expect.any(TypeError))
  })

  it('fetches through the native side unless told otherwise, passing over refusals', async () => {
    fakeBridge.answers({
      get_calendar_sources: [
        { id: 1, name: 'Team', source_type: 'url', url: 'https://a/team.ics', enabled: 1 },
        { id: 2, name: 'Local', source_type: 'url', url: 'file:///etc/passwd', enabled: 1 },
        { id: 3, name: 'Gone', source_type: 'url', url: 'https://a/404.ics', enabled: 1 },
        { id: 4, name: 'Site', source_type: 'url', url: 'WebCal://a/site.ics', enabled: 1 },
      ],
      'plugin:http|fetch': ({ url }) => {
        if (url.startsWith('file:')) throw `Not allowed to fetch ${url}: only http and https addresses are fetched`
        return url.includes('404') ? { status: 404, text: 'gone' } : { status: 200, text: 'BEGIN:VCALENDAR' }
      },
      sync_calendar_source: 0,
    })
    await syncCalendarSubscriptions()
    expect(fakeBridge.argsOf('plugin:http|fetch').map((a) => a.url)).toEqual([
      'https://a/team.ics',
      'file:///etc/passwd',
      'https://a/404.ics',
      'https://a/site.ics',
    ])
    expect(fakeBridge.argsOf('sync_calendar_source')).toEqual([
      { sourceId: 1, content: 'BEGIN:VCALENDAR' },
      { sourceId: 4, content: 'BEGIN:VCALENDAR' },
    ])
    expect(console.error).toHaveBeenCalledWith(
      'Calendar sync failed for',
      'Local',
      'Not allowed to fetch file:///etc/passwd: only http and https addresses are fetched',
    )
  })
})
