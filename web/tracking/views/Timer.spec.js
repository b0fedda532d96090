// The Timer screen over a fake bridge: its anchors, the quick switch, a run
// stopped elsewhere, and the idle and application prompts, which only their
// buttons and Escape answer.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, settle } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import Timer from './Timer.vue'
import AppSelect from '../../kit/components/AppSelect.vue'
import { useTimerStore } from '../stores/timer.js'
import AppTagInput from '../../clients/components/AppTagInput.vue'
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
    set_entry_tags: null,
    update_settings: null,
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

// Mounts the screen with a run of Alpha going (ten minutes unless said),
// tag 5 chosen in its tag picker.
async function mountRunning(ranMs = 600_000) {
  const pinia = freshPinia()
  const timer = useTimerStore()
  fakeBridge.answer('get_tags', [{ id: 5, name: 'urgent', color: '#EF4444' }])
  const wrapper = mountInFrame(Timer, { pinia })
  await settle(40)
  timer.setProject(1)
  const clock = vi.spyOn(Date, 'now').mockReturnValue(Date.now() - ranMs)
  timer.start()
  clock.mockRestore()
  wrapper.findComponent(AppTagInput).vm.$emit('update:modelValue', [5])
  await settle(10)
  return { wrapper, timer }
}

describe('the quick switch', () => {
  it('saves the run with its tags, starts the new project without them, with no overlap check', async () => {
    const { wrapper, timer } = await mountRunning()
    expect(timer.tagIds).toEqual([5])
    await wrapper.findAll('button').find((b) => b.text() === 'Switch project').trigger('click')
    wrapper.find('[data-testid="quick-switch"]').findComponent(AppSelect).vm.$emit('update:modelValue', 2)
    await settle(80)
    expect(fakeBridge.argsOf('create_time_entry').map((a) => a.entry.project_id)).toEqual([1])
    expect(fakeBridge.argsOf('set_entry_tags')).toEqual([{ entryId: 7, tagIds: [5] }])
    expect(fakeBridge.names()).not.toContain('check_entry_overlap')
    expect([timer.timerState, timer.selectedProjectId, timer.tagIds]).toEqual(['RUNNING', 2, []])
    expect(wrapper.findComponent(AppTagInput).props('modelValue')).toEqual([])
    expect(useToastStore().toasts.map((t) => t.message)).toContain('Switched to Beta')
    wrapper.unmount()
  })

  it('from a long run, starts the new project once the dialog\'s save has finished, however long it takes', async () => {
    const { wrapper, timer } = await mountRunning(9 * 3600_000)
    let release
    fakeBridge.answer('create_time_entry', () => new Promise((resolve) => (release = () => resolve(7))))
    await wrapper.findAll('button').find((b) => b.text() === 'Switch project').trigger('click')
    wrapper.find('[data-testid="quick-switch"]').findComponent(AppSelect).vm.$emit('update:modelValue', 2)
    await settle(40)
    expect([timer.showSaveDialog, timer.saveDialogMode]).toEqual([true, 'long-timer'])
    vi.useFakeTimers({ toFake: ['setTimeout'] })
    try {
      const saving = timer.handleSaveDialogSave(null, '') // Stop & Save
      await vi.advanceTimersByTimeAsync(10_000) // a slow save, long after the dialog closed
      release()
      await saving
      await vi.advanceTimersByTimeAsync(100)
      await settle(80)
    } finally {
      vi.useRealTimers()
    }
    expect(fakeBridge.argsOf('set_entry_tags')).toEqual([{ entryId: 7, tagIds: [5] }])
    expect([timer.timerState, timer.selectedProjectId, timer.tagIds]).toEqual(['RUNNING', 2, []])
    wrapper.unmount()
  })
})

describe('a run stopped elsewhere', () => {
  it('shows in the recent entries at once, with its tags set and the picker emptied', async () => {
    const { wrapper, timer } = await mountRunning()
    const reads = fakeBridge.names((n) => n === 'get_time_entries').length
    const stored = { id: 7, project_id: 1, description: 'From the title bar', duration: 600, start_time: '2025-03-10T11:50:00.000Z' }
    fakeBridge.answer('get_time_entries', [stored])
    // The title bar's Stop, or the mini-timer's: the engine's stop, not the screen's.
    await timer.stop()
    await settle(40)
    expect(fakeBridge.names((n) => n === 'get_time_entries').length).toBe(reads + 1)
    expect(fakeBridge.argsOf('set_entry_tags')).toEqual([{ entryId: 7, tagIds: [5] }])
    expect(wrapper.get('[data-testid="timer-recent"] [data-newest]').text()).toContain('From the title bar')
    expect(wrapper.findComponent(AppTagInput).props('modelValue')).toEqual([])
    // Only the screen's own Stop asks for overlaps.
    expect(fakeBridge.names()).not.toContain('check_entry_overlap')
    wrapper.unmount()
  })
})
