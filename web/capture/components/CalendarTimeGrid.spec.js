// The calendar's time grid as drawn: every hour labelled from "12am", an
// event that ends where it starts drawn at the 20 px minimum, and Enter on a
// block's play button left to the button; a block moved or lengthened by keys
// is stored ending at its new start plus its duration, in the start's own
// form; a block dragged across a change of the clocks lands on the row it is
// dropped on; a step to another week draws its blocks into the elements of the
// week before, and a reload keeps the focused block's element.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, inTimeZone, settle } from '@/kit/testing/frame.js'
import { useAnnouncer } from '@/kit/composables/useAnnouncer.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import { useEntriesStore } from '@/tracking/stores/entries.js'
import CalendarTimeGrid from './CalendarTimeGrid.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const DATES = ['2024-03-11', '2024-03-12', '2024-03-13', '2024-03-14', '2024-03-15', '2024-03-16', '2024-03-17']
const local = (hour) => new Date(2024, 2, 13, hour).toISOString()

let wrapper
beforeEach(() => fakeBridge.reset())
afterEach(() => wrapper?.unmount())

async function mountGrid(held = [{ id: 7, project_id: 1, description: 'Design', start_time: local(10), duration: 3600, billable: 1 }], dates = DATES) {
  // The calendar hands the grid the entries store's list.
  const pinia = freshPinia()
  const entries = useEntriesStore()
  entries.entries = held
  wrapper = mountInFrame(CalendarTimeGrid, {
    pinia,
    props: {
      view: 'week',
      dates,
      entries: entries.entries,
      today: '2024-03-13',
      events: [
        { id: 1, source_id: 1, summary: 'Stand-up', start_time: local(9), end_time: local(9), duration: 0 },
        { id: 2, source_id: 1, summary: 'Review', start_time: local(14), end_time: local(16), duration: 0 },
      ],
    },
    attachTo: document.body,
  })
  await settle()
  return wrapper
}

describe('the calendar time grid', () => {
  it('labels the hours from "12am" to "11pm"', async () => {
    await mountGrid()
    const labels = [...document.querySelectorAll('[data-testid="calendar-hour"]')].map((l) => l.textContent.trim())
    expect([labels.length, labels[0], labels[1], labels[12], labels[23]]).toEqual([24, '12am', '1am', '12pm', '11pm'])
  })

  it('draws an event that ends where it starts 20 px high, at its start', async () => {
    await mountGrid()
    const heights = [...document.querySelectorAll('[data-testid="calendar-event"]')].map((e) => [e.getAttribute('aria-label'), e.style.top, e.style.height])
    expect(heights).toEqual([
      ['Stand-up at 9:00 AM', '432px', '20px'],
      ['Review at 2:00 PM', '672px', '96px'],
    ])
  })

  it('leaves Enter on the play button to the button, and opens the quick-add on Enter on the block', async () => {
    await mountGrid()
    const block = document.querySelector('[data-testid="calendar-entry"]')
    const onPlay = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true })
    block.querySelector('button[aria-label="Start timer with this entry"]').dispatchEvent(onPlay)
    expect([onPlay.defaultPrevented, wrapper.emitted('quick-add')]).toEqual([false, undefined])

    block.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }))
    expect(wrapper.emitted('quick-add')).toEqual([[{ date: '2024-03-13', from: 660, to: 720 }]])
  })

  it('stores a block moved or lengthened by keys with its end at the new start plus the duration', async () => {
    fakeBridge.answer('update_time_entry', null)
    await mountGrid()
    useEntriesStore().entries[0].end_time = local(11)
    const press = async (key, shiftKey = false) => {
      document.querySelector('[data-testid="calendar-entry"]').dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, bubbles: true, cancelable: true }))
      await settle()
    }
    await press('ArrowDown')
    await press('ArrowDown', true)
    const written = fakeBridge.argsOf('update_time_entry').map(({ entry }) => [entry.start_time, entry.duration, entry.end_time])
    const quarterPast = new Date(2024, 2, 13, 10, 15)
    expect(written).toEqual([
      [quarterPast.toISOString(), 3600, new Date(2024, 2, 13, 11, 15).toISOString()],
      [quarterPast.toISOString(), 4500, new Date(2024, 2, 13, 11, 30).toISOString()],
    ])
  })

  it('stores a zone-less block moved or lengthened by keys, or resized, with a zone-less end', () =>
    inTimeZone('America/Los_Angeles', async () => {
      fakeBridge.answer('update_time_entry', null)
      await mountGrid([{ id: 7, project_id: 1, description: 'Design', start_time: '2024-03-13T09:00:00', end_time: '2024-03-13T10:00:00', duration: 3600, billable: 1 }])
      const block = () => document.querySelector('[data-testid="calendar-entry"]')
      const press = async (key, shiftKey = false) => {
        block().dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, bubbles: true, cancelable: true }))
        await settle()
      }
      await press('ArrowDown')
      await press('ArrowDown', true)
      // The lower edge dragged a quarter of an hour (12 px) down.
      const handle = block().querySelector('[data-testid="calendar-resize"]')
      handle.dispatchEvent(new MouseEvent('pointerdown', { button: 0, clientY: 500, bubbles: true, cancelable: true }))
      window.dispatchEvent(new MouseEvent('pointermove', { clientY: 512 }))
      window.dispatchEvent(new MouseEvent('pointerup', { clientY: 512 }))
      await settle()
      const written = fakeBridge.argsOf('update_time_entry').map(({ entry }) => [entry.start_time, entry.duration, entry.end_time])
      expect(written).toEqual([
        ['2024-03-13T09:15:00', 3600, '2024-03-13T10:15:00'],
        ['2024-03-13T09:15:00', 4500, '2024-03-13T10:30:00'],
        ['2024-03-13T09:15:00', 5400, '2024-03-13T10:45:00'],
      ])
    }))

  // The week whose Sunday the clocks go back in Los Angeles: a block of 00:30
  // dragged three hours (144 px) down lands on the 03:30 row, whatever the
  // form of its start.
  it.each([
    ['with "Z"', new Date(Date.UTC(2026, 10, 1, 7, 30)).toISOString(), ['2026-11-01T11:30:00.000Z', '2026-11-01T12:30:00.000Z']],
    ['zone-less', '2026-11-01T00:30:00', ['2026-11-01T03:30:00', '2026-11-01T04:30:00']],
  ])('stores a block %s dragged across the change of the clocks at the row it is dropped on', (_, start_time, [start, end]) =>
    inTimeZone('America/Los_Angeles', async () => {
      fakeBridge.answer('update_time_entry', null)
      const week = ['2026-10-26', '2026-10-27', '2026-10-28', '2026-10-29', '2026-10-30', '2026-10-31', '2026-11-01']
      await mountGrid([{ id: 9, project_id: 1, description: 'Late', start_time, end_time: null, duration: 3600, billable: 1 }], week)
      const block = document.querySelector('[data-testid="calendar-entry"]')
      expect(block.style.top).toBe('24px')
      block.dispatchEvent(new MouseEvent('pointerdown', { button: 0, clientY: 40, bubbles: true, cancelable: true }))
      window.dispatchEvent(new MouseEvent('pointermove', { clientY: 120 }))
      window.dispatchEvent(new MouseEvent('pointermove', { clientY: 184 }))
      window.dispatchEvent(new MouseEvent('pointerup', { clientY: 184 }))
      await vi.waitFor(() => expect(useAnnouncer().announcement.value).toBe('Entry moved to 3:30 AM'))
      expect(fakeBridge.argsOf('update_time_entry').map(({ entry }) => [entry.start_time, entry.end_time])).toEqual([[start, end]])
    }))

  it('draws a step to the next week into the same elements, every block with its new entry, and keeps the focused block through a reload', async () => {
    // Wednesday's entries at 01:00 to 22:00: those of the evening lie out of sight.
    const week = (days, from, text) =>
      Array.from({ length: 22 }, (_, i) => ({
        id: from + i,
        project_id: null,
        description: `${text} ${i + 1}`,
        start_time: new Date(2024, 2, days, i + 1).toISOString(),
        duration: 1800,
      }))
    await mountGrid()
    const busy = () => document.querySelector('[data-testid="calendar-grid"]').getAttribute('aria-busy')
    const blocks = () => [...document.querySelectorAll('[data-testid="calendar-entry"]')]
    const labels = () => blocks().map((b) => [b.closest('[data-date]').dataset.date, b.getAttribute('aria-label')])
    const clock = (h) => `${h % 12 || 12}:00 ${h < 12 ? 'AM' : 'PM'}`
    const expected = (date, text) => Array.from({ length: 22 }, (_, i) => [date, `Unknown Project (30m) at ${clock(i + 1)} - ${text} ${i + 1}`])
    await wrapper.setProps({ entries: week(13, 100, 'Before') })
    await vi.waitFor(() => expect(busy()).toBe('false'))
    const before = blocks()
    expect(labels()).toEqual(expected('2024-03-13', 'Before'))

    await wrapper.setProps({ dates: DATES.map((d) => d.replace(/\d\d$/, (day) => String(Number(day) + 7))), entries: week(20, 200, 'After') })
    expect(busy()).toBe('true')
    await vi.waitFor(() => expect(busy()).toBe('false'))
    expect(labels()).toEqual(expected('2024-03-20', 'After'))
    expect(blocks().every((b, i) => b === before[i])).toBe(true)

    // The entries read again, unchanged but new objects: the focused evening block stays, with its element.
    const evening = blocks()[20]
    evening.focus()
    await wrapper.setProps({ entries: week(20, 200, 'After') })
    await vi.waitFor(() => expect(busy()).toBe('false'))
    expect([document.activeElement === evening, evening.getAttribute('aria-label')]).toEqual([true, expected('2024-03-20', 'After')[20][1]])
  })
})
