// The mini-timer page against the bridge stand-in: what it asks at start, what
// it shows and says for each state it is sent, and what its buttons send.
import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { nextTick } from 'vue'
import { fakeBridge } from '../../kit/testing/fakeBridge.js'
import { freshPinia, settle } from '../../kit/testing/frame.js'
import MiniTimer from './MiniTimer.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

let wrapper
let projects
beforeEach(async () => {
  fakeBridge.reset()
  projects = [{ id: 7, name: 'Website', color: '#3B82F6' }]
  fakeBridge.answers({ get_projects: () => projects, get_settings: { theme_mode: 'light' }, close_mini_timer: null })
  document.body.innerHTML = '<div id="app"></div>'
  wrapper = mount(MiniTimer, { global: { plugins: [freshPinia()] }, attachTo: document.getElementById('app') })
  await settle()
})
afterEach(() => wrapper.unmount())

const sync = async (timerState, elapsedSeconds, projectId = 7) => {
  fakeBridge.emitEvent('timer-sync', { projectId, timerState, elapsedSeconds })
  await nextTick()
  await new Promise((r) => requestAnimationFrame(r))
}
const text = (id) => wrapper.find(`[data-testid="${id}"]`).text()
const said = () => wrapper.find('[aria-live="assertive"]').text()
const buttons = () => wrapper.findAll('button').map((b) => b.attributes('aria-label'))
const emitted = () => fakeBridge.argsOf('plugin:event|emit').map((a) => a.event)

it('loads, applies the look, listens and then says it is ready', () => {
  expect(fakeBridge.names()).toEqual(['get_projects', 'get_settings', 'plugin:event|listen', 'plugin:event|emit'])
  expect(fakeBridge.argsOf('plugin:event|listen')).toEqual([{ event: 'timer-sync' }])
  expect(emitted()).toEqual(['mini-timer-ready'])
  expect(document.documentElement.dataset.theme).toBe('light')
  expect([text('mini-timer-project'), wrapper.find('[role="timer"]').attributes('aria-label')]).toEqual([
    'No project',
    'Elapsed time: 00:00:00',
  ])
  expect(buttons()).toEqual(['Expand to main window'])
})

it.each([
  ['RUNNING', 'STOPPED', 'Timer started', ['Pause', 'Stop timer']],
  ['PAUSED_MANUAL', 'RUNNING', 'Timer paused', ['Resume', 'Stop timer']],
  ['RUNNING', 'PAUSED_MANUAL', 'Timer resumed', ['Pause', 'Stop timer']],
  ['PAUSED_IDLE', 'RUNNING', 'Idle detected - timer paused', ['Stop timer']],
  ['PAUSED_APP', 'RUNNING', 'App not visible - timer paused', ['Stop timer']],
  ['STOPPED', 'PAUSED_APP', 'Timer stopped', []],
])('shows %s after %s, says "%s" and offers %j', async (state, before, sentence, offered) => {
  if (before !== 'STOPPED') await sync(before, 10)
  await sync(state, 3725)
  expect(said()).toBe(sentence)
  expect(wrapper.find('[role="timer"]').text()).toBe('01:02:05')
  expect(text('mini-timer-project')).toBe('Website')
  expect(wrapper.find('[data-testid="mini-timer-dot"]').attributes('style')).toContain('#3B82F6')
  expect(buttons()).toEqual([...offered, 'Expand to main window'])
})

it('says nothing while the state stays the same', async () => {
  await sync('RUNNING', 1)
  await sync('RUNNING', 2)
  expect(said()).toBe('Timer started')
  fakeBridge.emitEvent('timer-sync', { projectId: 7, timerState: 'RUNNING', elapsedSeconds: 3 })
  await nextTick()
  await new Promise((r) => requestAnimationFrame(r))
  expect(said()).toBe('Timer started')
})

it('loads the projects again, once, for a project made after its start', async () => {
  projects = [...projects, { id: 9, name: 'Brand new', color: '#10B981' }]
  await sync('RUNNING', 1, 9)
  await settle()
  expect(text('mini-timer-project')).toBe('Brand new')
  await sync('RUNNING', 2, 404) // a project that is gone: asked once, then "Unknown"
  await sync('RUNNING', 3, 404)
  await settle()
  expect(fakeBridge.names((n) => n === 'get_projects')).toHaveLength(3)
  expect(text('mini-timer-project')).toBe('Unknown')
  expect(wrapper.find('[data-testid="mini-timer-dot"]').attributes('style')).toContain('#6B7280')
})

it('sends pause, resume and stop to the main window, and expands into it', async () => {
  await sync('RUNNING', 1)
  await wrapper.find('button[aria-label="Pause"]').trigger('click')
  await sync('PAUSED_MANUAL', 1)
  await wrapper.find('button[aria-label="Resume"]').trigger('click')
  await wrapper.find('button[aria-label="Stop timer"]').trigger('click')
  await wrapper.find('button[aria-label="Expand to main window"]').trigger('click')
  await settle()
  expect(emitted()).toEqual(['mini-timer-ready', 'mini-timer-pause', 'mini-timer-resume', 'mini-timer-stop'])
  expect(fakeBridge.names((n) => n === 'close_mini_timer')).toHaveLength(1)
})

it('goes on with the default look when its start-up loads fail', async () => {
  wrapper.unmount()
  fakeBridge.reset()
  fakeBridge.fail('get_projects', 'database is locked').fail('get_settings', 'database is locked')
  const log = vi.spyOn(console, 'error').mockImplementation(() => {})
  wrapper = mount(MiniTimer, { global: { plugins: [freshPinia()] }, attachTo: document.getElementById('app') })
  await settle()
  expect(log.mock.calls.map((c) => c[0])).toContain('Mini-timer init error:')
  expect(fakeBridge.argsOf('plugin:event|emit')).toEqual([{ event: 'mini-timer-ready', payload: null }])
  log.mockRestore()
})
