// The Calendar tab: how old a sync reads, whatever the stamp's fraction digits,
// the source its form stores, the address a subscription is fetched from, and a
// sync by hand that the server answers with 404.
import { beforeEach, describe, expect, it, vi } from 'vitest'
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

  it('a sync by hand answered 404 fails with the status and says "Failed to sync Work"', async () => {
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
    expect(useToastStore().toasts.map((t) => t.message)).toContain('Failed to sync Work')
    expect(fakeBridge.calls.some((c) => c.name === 'sync_calendar_source')).toBe(false)
    expect(errors).toHaveBeenCalledWith('Calendar sync failed for', 'Work', expect.objectContaining({ message: 'HTTP 404' }))
    errors.mockRestore()
    wrapper.unmount()
  })
})
