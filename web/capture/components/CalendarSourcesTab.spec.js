// The Calendar tab: how old a sync reads, whatever the stamp's fraction digits,
// the source its form stores, the address a subscription is fetched from, a
// sync by hand that the server answers with 404, and why a sync failed.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { settle } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { useCalendarStore } from '../stores/calendar.js'
import { feedAddress, sourceRecord, syncAge } from '../calendarSources.js'
import Settings from '@/settings/views/Settings.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const NOW = new Date('2024-03-13T12:00:00Z')

describe('the age of a sync', () => {
  it.each([
    ['2024-03-13T11:59:30+00:00', 'just now'],
    ['2024-03-13T11:01:00+00:00', '59m ago'],
    ['2024-03-13T10:30:00+00:00', '1h ago'],
    ['2024-03-11T11:00:00+00:00', '2d ago'],
    ['2024-03-13T10:30:00.123456789+00:00', '1h ago'],
    ['2024-03-13T12:30:00.5+02:00', '1h ago'],
    ['2024-03-13T10:30:00Z', '1h ago'],
    ['yesterday', ''],
    ['2024-03-13', ''],
    [null, ''],
  ])('%s reads "%s"', (stamp, text) => expect(syncAge(stamp, NOW)).toBe(text))
})

describe('the source a form stores', () => {
  const form = (values) => ({ name: ' Team ', source_type: 'file', url: ' https://example.com/team.ics ', sync_interval: 60, ...values })
  it.each([
    ['a new file', {}, { name: 'Team', source_type: 'file', enabled: 1 }],
    ['a new subscription', { source_type: 'url' }, { name: 'Team', source_type: 'url', enabled: 1, url: 'https://example.com/team.ics', sync_interval: 60 }],
    ['a file stored by a failed attempt', { id: 4 }, { name: 'Team', source_type: 'file', enabled: 1, id: 4, sync_interval: 30 }],
    [
      'that file made a subscription',
      { id: 4, source_type: 'url', sync_interval: 15 },
      { name: 'Team', source_type: 'url', enabled: 1, url: 'https://example.com/team.ics', sync_interval: 15, id: 4 },
    ],
  ])('%s', (_, values, source) => expect(sourceRecord(form(values))).toEqual(source))
})

describe('the address a subscription is fetched from', () => {
  it.each([
    ['webcal://example.com/team.ics', 'https://example.com/team.ics'],
    [' WEBCAL://p01-caldav.example.com/published/2/x ', 'https://p01-caldav.example.com/published/2/x'],
    ['https://example.com/webcal://x', 'https://example.com/webcal://x'],
    ['http://127.0.0.1:8080/a.ics', 'http://127.0.0.1:8080/a.ics'],
    ['webcals://example.com/a.ics', 'webcals://example.com/a.ics'],
  ])('%s is fetched as %s', (url, address) => expect(feedAddress(url)).toBe(address))
})

describe('the Calendar tab', () => {
  beforeEach(() => fakeBridge.reset())

  it('a sync by hand answered 404 fails with the status and says so in its toast', async () => {
    const work = { id: 4, name: 'Work', source_type: 'url', url: 'http://127.0.0.1:9/work.ics', enabled: 1, last_synced: null }
    fakeBridge.answers({
      get_platform: 'linux',
      get_settings: {},
      get_recurring_entries: [],
      get_projects: [],
      get_calendar_sources: [work],
      'plugin:http|fetch': { status: 404, text: 'not here' },
    })
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    const wrapper = mountInFrame(Settings, { attachTo: document.getElementById('app') })
    await settle(60)
    await wrapper.findAll('[role="tab"]').find((t) => t.text() === 'Calendar').trigger('click')
    await settle(60)
    expect(wrapper.text()).toContain('http://127.0.0.1:9/work.ics')

    await expect(useCalendarStore().syncSource(work)).rejects.toThrow('404')
    await wrapper.find('button[aria-label="Sync Work"]').trigger('click')
    await settle(60)
    expect(useToastStore().toasts.map((t) => t.message)).toContain('Failed to sync Work: nothing was found at the address (HTTP 404)')
    expect(fakeBridge.calls.some((c) => c.name === 'sync_calendar_source')).toBe(false)
    expect(errors).toHaveBeenCalledWith('Calendar sync failed for', 'Work', expect.objectContaining({ message: 'HTTP 404' }))
    errors.mockRestore()
    wrapper.unmount()
  })
})

describe('a sync by hand that fails says why', () => {
  beforeEach(() => {
    fakeBridge.reset()
    setActivePinia(createPinia())
  })

  const URL = 'https://example.com/team.ics'
  const fetchFails = (why) => ({ fetchError: `Failed to fetch ${URL}: ${why}` })
  const answered = (status, text, syncError) => ({ fetch: { status, text }, syncError })
  const NO_CALENDAR = 'The text is not a calendar: it has no BEGIN:VCALENDAR line'

  it.each([
    ['a sign-in page', answered(200, '<!DOCTYPE html>\n<html><body>Sign in</body></html>', NO_CALENDAR), 'the answer is an HTML page, not a calendar'],
    ['a page without a doctype', answered(200, '  <html lang="en"><body>Hi</body></html>', NO_CALENDAR), 'the answer is an HTML page, not a calendar'],
    ['other text', answered(200, 'hello', NO_CALENDAR), 'the answer is not a calendar'],
    ['an empty answer', answered(200, '', NO_CALENDAR), 'the answer is empty'],
    ['a calendar without its end', answered(200, 'BEGIN:VCALENDAR\r\n', 'The calendar is cut short: it has no END:VCALENDAR line'), 'the answer was cut short'],
    ['an expired sign-in', answered(401, ''), 'the server asks to sign in (HTTP 401)'],
    ['a server error', answered(500, 'oops'), 'the server answered HTTP 500'],
    ['a transfer cut short', fetchFails('the connection ended before the whole answer arrived'), 'the answer was cut short'],
    ['a body beyond the bound', fetchFails('the answer is larger than 33554432 bytes'), 'the answer is too large'],
    ['a stalled server', fetchFails('no complete answer within 60 seconds'), 'the server did not answer in time'],
    ['a refused connection', fetchFails('Could not connect to 127.0.0.1: Connection refused'), 'could not connect to the server'],
    ['a mistyped host', fetchFails('Error resolving \u201cexample.invalid\u201d: Name or service not known'), "the server's name could not be found"],
    ['a redirect loop', fetchFails('more than 5 redirects'), 'the server redirected too many times'],
  ])('%s', async (_, { fetch, fetchError, syncError }, reason) => {
    if (fetchError) fakeBridge.fail('plugin:http|fetch', fetchError)
    else fakeBridge.answer('plugin:http|fetch', fetch)
    if (syncError) fakeBridge.fail('sync_calendar_source', syncError)
    else fakeBridge.answer('sync_calendar_source', 3)
    fakeBridge.answer('get_calendar_sources', [])
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    const team = { id: 2, name: 'Team', source_type: 'url', url: URL, enabled: 1 }
    expect(await useCalendarStore().syncByHand(team)).toBe(false)
    expect(useToastStore().toasts.map((t) => t.message)).toEqual([`Failed to sync Team: ${reason}`])
    errors.mockRestore()
  })
})
