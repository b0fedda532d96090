// The Timesheet screen's empty week and its way to the timer tour, and the
// grid read again when a run is saved elsewhere.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, settle } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import { useOnboardingStore } from '@/kit/stores/onboarding.js'
import { useTourStore } from '@/kit/stores/tour.js'
import { useTimerStore } from '../stores/timer.js'
import { mondayOf } from '../timesheetWeek.js'
import TimesheetView from './TimesheetView.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

beforeEach(() => {
  fakeBridge.reset()
  fakeBridge.answers({
    get_projects: [],
    get_timesheet_data: [],
    get_previous_week_structure: [],
    get_timesheet_locks: [],
  })
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

describe('an empty week', () => {
  it.each([
    { checklist: true, offersTour: true },
    { checklist: false, offersTour: false },
  ])('says so, links to the timer, and offers the tour while the checklist shows: $checklist', async ({ checklist, offersTour }) => {
    const pinia = freshPinia()
    const onboarding = useOnboardingStore()
    if (checklist) onboarding.$patch({ loaded: true })
    const wrapper = mountInFrame(TimesheetView, { pinia })
    await settle(40)
    expect(wrapper.find('.empty-state h2').text()).toBe('No timesheet data for this week')
    expect(wrapper.find('.empty-state a').text()).toBe('Go to Timer')
    expect(wrapper.find('.empty-state a').attributes('href')).toContain('/timer')
    const tourButton = wrapper.findAll('button').find((b) => b.text() === 'Show me how')
    expect(Boolean(tourButton)).toBe(offersTour)
    if (tourButton) {
      await tourButton.trigger('click')
      expect(useTourStore().activeTourId).toBe('timer')
    }
  })

  it('shows an empty grid when the week cannot be read', async () => {
    fakeBridge.fail('get_timesheet_data', 'database is locked')
    const wrapper = mountInFrame(TimesheetView)
    await settle(40)
    expect(console.error).toHaveBeenCalledWith('Failed to fetch timesheet data:', 'database is locked')
    expect(wrapper.find('.empty-state h2').text()).toBe('No timesheet data for this week')
  })
})

describe('a run saved while the week is shown', () => {
  const row = (id, name, monday) => ({ project_id: id, project_name: name, color: '#3B82F6', task_id: null, task_name: null, days: [monday, 0, 0, 0, 0, 0, 0] })
  const EDITOR = 'input[aria-label="Enter hours (decimal or H:MM)"]'
  const cells = (wrapper) => wrapper.findAll('tbody tr').map((tr) => [tr.find('th').text(), tr.find('[data-cell$="-0"]').text()])

  // What is typed into Alpha's Monday before the runs are saved and the key
  // pressed after; the Monday cells shown at the end, and the seconds saved.
  it.each([
    { name: 'with no cell open, shows the new hours', typed: null, then: null, shown: [['Alpha', '2:15'], ['Beta', '0:30']], saved: [] },
    { name: 'keeps the text typed into a cell, and Enter saves it', typed: '0:45', then: 'Enter', shown: [['Alpha', '0:45'], ['Beta', '0:30']], saved: [2700] },
    { name: "keeps the text typed into a cell; Escape shows the day's new hours", typed: '0:45', then: 'Escape', shown: [['Alpha', '2:15'], ['Beta', '0:30']], saved: [] },
  ])('$name', async ({ typed, then, shown, saved }) => {
    fakeBridge.answers({
      get_projects: [{ id: 1, name: 'Alpha', color: '#3B82F6', archived: 0 }],
      get_timesheet_data: [row(1, 'Alpha', 3600)],
      upsert_timesheet_entry: 9,
    })
    const pinia = freshPinia()
    const wrapper = mountInFrame(TimesheetView, { pinia, attachTo: document.body })
    await settle(40)
    expect(cells(wrapper)).toEqual([['Alpha', '1:00']])
    if (typed) {
      await wrapper.get('[data-cell="0-0"]').trigger('click')
      await wrapper.get(EDITOR).setValue(typed)
    }

    // A 75-minute run of Alpha and a 30-minute run of Beta, stopped in another window.
    fakeBridge.answer('get_timesheet_data', [row(1, 'Alpha', 3600 + 4500), row(2, 'Beta', 1800)])
    useTimerStore().savedRuns += 1
    await settle(40)
    if (typed) {
      expect(wrapper.get(EDITOR).element.value).toBe(typed)
      expect(wrapper.find('[data-cell="1-0"]').text()).toBe('0:30')
      expect(document.activeElement).toBe(wrapper.get(EDITOR).element)
      if (then === 'Enter') fakeBridge.answer('get_timesheet_data', [row(1, 'Alpha', 2700), row(2, 'Beta', 1800)])
      await wrapper.get(EDITOR).trigger('keydown', { key: then })
      await settle(40)
    }
    expect(wrapper.find(EDITOR).exists()).toBe(false)
    expect(cells(wrapper)).toEqual(shown)
    const monday = mondayOf(new Date())
    expect(fakeBridge.argsOf('upsert_timesheet_entry')).toEqual(
      saved.map((durationSeconds) => ({ projectId: 1, taskId: null, date: monday, durationSeconds })),
    )
    wrapper.unmount()
  })
})
