// The title bar and the navigation rail.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { fakeBridge } from '../../kit/testing/fakeBridge.js'
import { freshPinia, settle } from '../../kit/testing/frame.js'
import { mountInFrame } from '../testing/mountInFrame.js'
import TitleBar from './TitleBar.vue'
import NavRail from './NavRail.vue'
import { useSettingsStore } from '../../kit/stores/settings.js'
import { useToastStore } from '../../kit/stores/toast.js'
import { useTimerStore } from '../../tracking/stores/timer.js'
import { useProjectsStore } from '../../clients/stores/projects.js'
import { useInvoicesStore } from '../../billing/stores/invoices.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

let pinia
const mounted = []
beforeEach(() => {
  fakeBridge.reset()
  pinia = freshPinia()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
// Each test's components go with it, so that nothing of one test (a close still
// under way) runs into the next one's stores.
afterEach(() => {
  mounted.splice(0).forEach((wrapper) => wrapper.unmount())
  vi.restoreAllMocks()
})

const windowCalls = () => fakeBridge.names((n) => n.startsWith('plugin:window|') || ['auto_backup', 'quit_app'].includes(n))

async function mountBar(settings = {}) {
  useSettingsStore(pinia).settings = settings
  const wrapper = mountInFrame(TitleBar, { pinia })
  mounted.push(wrapper)
  await flushPromises()
  return wrapper
}

describe('title bar window buttons', () => {
  it.each([
    [{}, 'Minimize', ['plugin:window|minimize']],
    [{ minimize_to_tray: 'true' }, 'Minimize', ['plugin:window|hide']],
    [{ minimize_to_tray: 'true' }, 'Close', ['quit_app']],
    [{ close_to_tray: 'true' }, 'Close', ['plugin:window|hide']],
    [{ close_to_tray: 'true', auto_backup: 'true', backup_path: '/b' }, 'Close', ['auto_backup', 'plugin:window|hide']],
    [{ auto_backup: 'true', backup_path: '/b' }, 'Close', ['auto_backup', 'quit_app']],
  ])('with %j, %s does %j', async (settings, label, calls) => {
    fakeBridge.answers({ quit_app: null, auto_backup: '/b/x.json' })
    const bar = await mountBar(settings)
    fakeBridge.reset()
    fakeBridge.answers({ quit_app: null, auto_backup: '/b/x.json' })
    await bar.get(`button[aria-label="${label}"]`).trigger('click')
    await settle()
    expect(windowCalls()).toEqual(calls)
  })

  it('switches Maximize to Restore after a toggle, from the window answer', async () => {
    let max = false
    fakeBridge.answer('plugin:window|is_maximized', () => max)
    fakeBridge.answer('plugin:window|toggle_maximize', () => {
      max = !max
      return null
    })
    const bar = await mountBar()
    await bar.get('button[aria-label="Maximize"]').trigger('click')
    await settle()
    expect(bar.find('button[aria-label="Restore"]').exists()).toBe(true)
  })

  it('keeps reading the window after a toggle until the window manager has carried it out', async () => {
    vi.useFakeTimers()
    try {
      let max = false
      let reads = 0
      // The state changes only at the third read after the toggle.
      fakeBridge.answer('plugin:window|is_maximized', () => {
        reads++
        return max && reads >= 3
      })
      fakeBridge.answer('plugin:window|toggle_maximize', () => {
        max = !max
        reads = 0
        return null
      })
      const bar = await mountBar()
      await bar.get('button[aria-label="Maximize"]').trigger('click')
      await vi.advanceTimersByTimeAsync(500)
      expect(bar.find('button[aria-label="Restore"]').exists()).toBe(true)
      expect(reads).toBe(3)

      // A window manager that refuses: the flag stays, and the reading stops after a second.
      fakeBridge.answer('plugin:window|toggle_maximize', null)
      await bar.get('button[aria-label="Restore"]').trigger('click')
      await vi.advanceTimersByTimeAsync(5000)
      expect(bar.find('button[aria-label="Restore"]').exists()).toBe(true)
      expect(fakeBridge.names((n) => n === 'plugin:window|is_maximized').length).toBeLessThanOrEqual(1 + 3 + 10)

      // A window manager that carries the toggle out after the reading stopped: the resize brings it.
      fakeBridge.answer('plugin:window|is_maximized', false)
      window.dispatchEvent(new Event('resize'))
      await vi.advanceTimersByTimeAsync(100)
      expect(bar.find('button[aria-label="Maximize"]').exists()).toBe(true)
    } finally {
      vi.useRealTimers()
    }
  })

  it('toggles on the second press of a double click, which the drag of the first leaves to the page', async () => {
    const bar = await mountBar()
    fakeBridge.reset()
    await bar.get('header').trigger('mousedown', { button: 0, detail: 1 })
    await bar.get('header').trigger('mousedown', { button: 0, detail: 2 })
    // Where the releases do arrive, the dblclick event must not toggle a second time.
    await bar.get('header').trigger('dblclick', { button: 0, detail: 2 })
    await settle()
    expect(windowCalls().filter((n) => n !== 'plugin:window|is_maximized')).toEqual([
      'plugin:window|start_dragging',
      'plugin:window|toggle_maximize',
    ])
  })

  it('starts a drag from the bar but not from its buttons', async () => {
    const bar = await mountBar()
    await bar.get('header').trigger('mousedown', { button: 0 })
    await bar.get('button[aria-label="Minimize"]').trigger('mousedown', { button: 0 })
    await bar.get('header').trigger('mousedown', { button: 2 })
    await settle()
    expect(fakeBridge.names((n) => n === 'plugin:window|start_dragging')).toHaveLength(1)
  })
})

describe('title bar timer status', () => {
  it.each([
    ['RUNNING', 'Timer running', ['Pause timer', 'Stop timer']],
    ['PAUSED_MANUAL', 'Timer paused', ['Resume timer', 'Stop timer']],
    ['PAUSED_IDLE', 'Timer paused', ['Stop timer']],
  ])('in %s says "%s" with the buttons %j', async (state, text, buttons) => {
    const bar = await mountBar()
    useProjectsStore(pinia).projects = [{ id: 7, name: 'Website', color: '#fff' }]
    const timer = useTimerStore(pinia)
    timer.timerState = state
    timer.selectedProjectId = 7
    await flushPromises()
    const status = bar.get('[role="status"]')
    expect(status.classes()).toContain('opacity-100')
    expect(status.text()).toContain(text)
    expect(status.text()).toContain('Website')
    expect(status.text()).toContain('00:00:00')
    expect(status.findAll('button').map((b) => b.attributes('aria-label'))).toEqual(buttons)
  })

  it('is transparent and not clickable while stopped', async () => {
    const bar = await mountBar()
    expect(bar.get('[role="status"]').classes()).toEqual(expect.arrayContaining(['opacity-0', 'pointer-events-none']))
  })
})

describe('navigation rail', () => {
  it('follows nav_expanded once it is loaded; any other value collapses it', async () => {
    const settings = useSettingsStore()
    const rail = mountInFrame(NavRail, { pinia })
    const toggleLabel = () => rail.get('button[aria-expanded]').attributes('aria-label')
    expect(toggleLabel()).toBe('Expand navigation')
    settings.settings = { nav_expanded: 'true' }
    await flushPromises()
    expect(toggleLabel()).toBe('Collapse navigation')
    settings.settings = { nav_expanded: 'yes' }
    await flushPromises()
    expect(toggleLabel()).toBe('Expand navigation')
  })

  it('flips at once on the toggle and saves the flag; a failed save keeps the new width', async () => {
    fakeBridge.fail('update_settings', 'disk I/O error')
    const rail = mountInFrame(NavRail, { pinia })
    await rail.get('button[aria-label="Expand navigation"]').trigger('click')
    await settle()
    expect(fakeBridge.argsOf('update_settings')).toEqual([{ key: 'nav_expanded', value: 'true' }])
    expect(rail.get('nav').attributes('style')).toContain('180px')
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Failed to save setting'])
  })

  it('badges the Invoices item with the overdue count', async () => {
    const rail = mountInFrame(NavRail, { pinia })
    const invoices = useInvoicesStore()
    invoices.invoices = [{ status: 'overdue' }, { status: 'paid' }, { status: 'overdue' }, { status: 'overdue' }]
    await flushPromises()
    const badge = rail.get('#nav-overdue-badge')
    expect(badge.text()).toBe('3')
    expect(badge.attributes('aria-label')).toBe('3 overdue invoices')
    invoices.invoices = [{ status: 'paid' }]
    await flushPromises()
    expect(rail.find('#nav-overdue-badge').exists()).toBe(false)
  })

  it('shows the timer status line only while the timer runs or is paused', async () => {
    const rail = mountInFrame(NavRail, { pinia })
    const timer = useTimerStore()
    expect(rail.find('[role="status"]').exists()).toBe(false)
    timer.timerState = 'PAUSED_IDLE'
    useSettingsStore().settings = { nav_expanded: 'true' }
    await flushPromises()
    expect(rail.get('[role="status"]').text()).toContain('Timer paused')
    expect(rail.get('[role="status"]').text()).toContain('Paused')
  })
})
