// The Timesheet screen's empty week and its way to the timer tour.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, settle } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import { useOnboardingStore } from '@/kit/stores/onboarding.js'
import { useTourStore } from '@/kit/stores/tour.js'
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
