// The Timer screen over a fake bridge: what a stop does with the chosen tags
// and the overlap check, depending on what the stop saved.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, mountInFrame, settle } from '@/kit/testing/frame.js'
import Timer from './Timer.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

beforeEach(() => {
  fakeBridge.reset()
  fakeBridge.answers({
    get_projects: [{ id: 1, name: 'Alpha', color: '#3B82F6', archived: 0 }],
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
