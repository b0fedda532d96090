// The calendar's time grid as drawn: every hour labelled from "12am", an
// event that ends where it starts drawn at the 20 px minimum, and Enter on a
// block's play button left to the button; a block moved or lengthened by keys
// is stored ending at its new start plus its duration.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, settle } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import { useEntriesStore } from '@/tracking/stores/entries.js'
import CalendarTimeGrid from './CalendarTimeGrid.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const DATES = ['2024-03-11', '2024-03-12', '2024-03-13', '2024-03-14', '2024-03-15', '2024-03-16', '2024-03-17']
const local = (hour) => new Date(2024, 2, 13, hour).toISOString()

let wrapper
beforeEach(() => fakeBridge.reset())
afterEach(() => wrapper?.unmount())

async function mountGrid() {
  // The calendar hands the grid the entries store's list.
  const pinia = freshPinia()
  const entries = useEntriesStore()
  entries.entries = [{ id: 7, project_id: 1, description: 'Design', start_time: local(10), duration: 3600, billable: 1 }]
  wrapper = mountInFrame(CalendarTimeGrid, {
    pinia,
    props: {
      view: 'week',
      dates: DATES,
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
})
