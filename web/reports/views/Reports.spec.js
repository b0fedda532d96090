// The Reports screen as mounted in the frame: the tab list's keys, and the
// Hours tab's figures with the rounding note.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import { useOnboardingStore } from '@/kit/stores/onboarding.js'
import { useTourStore } from '@/kit/stores/tour.js'
import { entryFigures } from '../reportFigures.js'
import Reports from './Reports.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const minutes = (id, m, billable = 1) => ({ id, project_id: 1, start_time: new Date().toISOString(), duration: m * 60, billable })

beforeEach(() => {
  fakeBridge.reset()
  vi.spyOn(console, 'error').mockImplementation(() => {})
  fakeBridge.answers({
    get_projects: [{ id: 1, name: 'Design', color: '#3B82F6', hourly_rate: 60, archived: false }],
    get_entry_figures: entryFigures([minutes(1, 7), minutes(2, 20, 0)]),
    get_settings: { rounding_enabled: 'true', rounding_increment: '15', rounding_method: 'up' },
    get_reports: { totalSeconds: 27 * 60, byProject: [{ project_id: 1, name: 'Design', color: '#3B82F6', total_seconds: 27 * 60 }] },
    get_profitability_report: [],
    get_expenses: [],
  })
})

async function mounted() {
  const wrapper = mountInFrame(Reports, { attachTo: document.body })
  for (let i = 0; i < 5; i++) await flushPromises()
  return wrapper
}

describe('the Reports screen', () => {
  it('moves among the tabs with the arrow keys, Home and End, the chosen tab alone reachable by Tab', async () => {
    const wrapper = await mounted()
    const tabs = () => wrapper.findAll('[role="tab"]')
    const selected = () => tabs().map((t) => [t.text(), t.attributes('aria-selected'), t.attributes('tabindex')]).filter(([, s]) => s === 'true')
    const press = async (key) => {
      await wrapper.get('[role="tablist"]').trigger('keydown', { key })
      await flushPromises()
    }
    expect(wrapper.get('[role="tablist"]').attributes('aria-label')).toBe('Report type')
    expect(selected()).toEqual([['Hours', 'true', '0']])
    await press('ArrowRight')
    expect(selected()).toEqual([['Profitability', 'true', '0']])
    expect(document.activeElement?.textContent.trim()).toBe('Profitability')
    expect(tabs().filter((t) => t.attributes('tabindex') === '0')).toHaveLength(1)
    await press('End')
    expect(selected()[0][0]).toBe('Patterns')
    await press('ArrowDown')
    expect(selected()[0][0]).toBe('Hours')
    await press('ArrowLeft')
    expect(selected()[0][0]).toBe('Patterns')
    await press('Home')
    expect(selected()[0][0]).toBe('Hours')
    wrapper.unmount()
  })

  it('shows the totals, the billable split and the rounding that would be added', async () => {
    const wrapper = await mounted()
    const panel = wrapper.get('[role="tabpanel"]').text()
    expect(panel).toContain('Total Hours27m')
    expect(panel).toContain('Earnings$27.00')
    expect(panel).toContain('Billable: 7m')
    expect(panel).toContain('Non-billable: 20m')
    expect(wrapper.get('[data-testid="rounding-preview"]').text()).toBe('Rounding added: 18m across 2 entries')
    wrapper.unmount()
  })

  it('offers the reports tour in its empty state only while the checklist shows', async () => {
    fakeBridge.answer('get_reports', { totalSeconds: 0, byProject: [] })
    const wrapper = await mounted()
    const showMe = () => wrapper.findAll('button').find((b) => b.text() === 'Show me how')
    expect(wrapper.text()).toContain('Generate a report to see your data')
    expect(wrapper.text()).toContain('No data for selected date range')
    expect(showMe()).toBeUndefined()
    await useOnboardingStore().load()
    await flushPromises()
    await showMe().trigger('click')
    expect(useTourStore().activeTourId).toBe('reports')
    wrapper.unmount()
  })
})
