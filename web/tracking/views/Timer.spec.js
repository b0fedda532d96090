// The Timer screen over a fake bridge: its anchors, the quick switch, and the
// idle and application prompts, which only their buttons and Escape answer.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, settle } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import Timer from './Timer.vue'
import AppSelect from '../../kit/components/AppSelect.vue'
import { useTimerStore } from '../stores/timer.js'
import { useTimerScreenStore } from '../stores/timerScreen.js'
import { useToastStore } from '../../kit/stores/toast.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

beforeEach(() => {
  fakeBridge.reset()
  fakeBridge.answers({
    get_projects: [
      { id: 1, name: 'Alpha', color: '#3B82F6', archived: 0 },
      { id: 2, name: 'Beta', color: '#10B981', archived: 0 },
    ],
    create_time_entry: 7,
    check_entry_overlap: [{ id: 3 }],
    get_time_entries: [],
    get_settings: {},
    get_tags: [],
    get_favorites: [],
    get_recent_descriptions: ['Review PR', 'Write report'],
    get_tasks: [],
    get_tracked_apps: [],
  })
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

describe('the Timer screen', () => {
  it('mounts with its tour anchors', async () => {
    const pinia = freshPinia()
    const wrapper = mountInFrame(Timer, { pinia })
    await settle(40)
    for (const id of ['timer-project', 'timer-start', 'timer-description']) {
      expect(wrapper.find(`[data-tour-id="${id}"]`).exists()).toBe(true)
    }
    expect(wrapper.find('[data-testid="timer-main-button"]').text()).toBe('Start')
  })
})

// The prompts in their paused states, as the engine holds them.
const PROMPTS = [
  { prompt: 'idle', state: 'PAUSED_IDLE', flag: 'showIdlePrompt', title: "You've been idle" },
  { prompt: 'application', state: 'PAUSED_APP', flag: 'showAppPrompt', title: 'Tracked app not visible' },
]

async function mountPaused({ state, flag }) {
  const pinia = freshPinia()
  const timer = useTimerStore()
  const wrapper = mountInFrame(Timer, { pinia })
  await settle(40)
  timer.setProject(1)
  timer.startTime = new Date(Date.now() - 600_000)
  timer.timerState = state
  timer[flag] = true
  await settle(40)
  return { wrapper, timer }
}

describe.each(PROMPTS)('the $prompt prompt', (prompt) => {
  it('stays open with the run paused after a click on the backdrop', async () => {
    const { wrapper, timer } = await mountPaused(prompt)
    const backdrop = [...document.querySelectorAll('[data-backdrop]')].find((el) => el.textContent.includes(prompt.title))
    backdrop.dispatchEvent(new MouseEvent('click', { bubbles: true }))
    await settle(40)
    expect([timer.timerState, timer[prompt.flag]]).toEqual([prompt.state, true])
    expect(fakeBridge.names()).not.toContain('create_time_entry')
    wrapper.unmount()
  })

  it('is left open, the run paused and nothing saved, when the screen goes away', async () => {
    const { wrapper, timer } = await mountPaused(prompt)
    wrapper.unmount()
    await settle(40)
    expect([timer.timerState, timer[prompt.flag]]).toEqual([prompt.state, true])
    expect(fakeBridge.names()).not.toContain('create_time_entry')
  })
})

describe('the quick switch', () => {
  it('stops, starts the new project and keeps the chosen tags chosen, with no overlap check', async () => {
    const pinia = freshPinia()
    const timer = useTimerStore()
    const screen = useTimerScreenStore()
    const wrapper = mountInFrame(Timer, { pinia })
    await settle(40)
    timer.setProject(1)
    // A run of ten minutes.
    const clock = vi.spyOn(Date, 'now').mockReturnValue(Date.now() - 600_000)
    timer.start()
    clock.mockRestore()
    screen.chosenTags = [5]
    await settle(10)
    await wrapper.findAll('button').find((b) => b.text() === 'Switch project').trigger('click')
    wrapper.find('[data-testid="quick-switch"]').findComponent(AppSelect).vm.$emit('update:modelValue', 2)
    await settle(80)
    expect(fakeBridge.names()).toContain('create_time_entry')
    expect(fakeBridge.names()).not.toContain('check_entry_overlap')
    expect(fakeBridge.names()).not.toContain('set_entry_tags')
    expect([timer.timerState, timer.selectedProjectId, screen.chosenTags]).toEqual(['RUNNING', 2, [5]])
    expect(useToastStore().toasts.map((t) => t.message)).toContain('Switched to Beta')
    wrapper.unmount()
  })
})
