// The quick entry dialog: when Save may be pressed, the entry it makes of a
// date and a duration in every time zone, the remembered project (only one
// its list offers), and a failed
// save that keeps the dialog with its values.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, inTimeZone, settle, TIME_ZONES } from '@/kit/testing/frame.js'
import { mountInFrame } from '@/app/testing/mountInFrame.js'
import { useSettingsStore } from '@/kit/stores/settings.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { quickEntryRecord, rememberedProjectId } from '../quickEntry.js'
import QuickEntryDialog from './QuickEntryDialog.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

describe('the quick entry record', () => {
  it.each(TIME_ZONES)('2025-03-04 with 1 h 30 min runs from 09:00 to 10:30 local time in %s', async (tz) => {
    await inTimeZone(tz, () => {
      const entry = quickEntryRecord({ projectId: 3, date: '2025-03-04', hours: 1, minutes: 30 })
      const start = new Date(entry.start_time)
      const end = new Date(entry.end_time)
      expect([start.getFullYear(), start.getMonth() + 1, start.getDate(), start.getHours(), start.getMinutes()]).toEqual([2025, 3, 4, 9, 0])
      expect([end.getDate(), end.getHours(), end.getMinutes()]).toEqual([4, 10, 30])
      expect(entry).toMatchObject({ project_id: 3, duration: 5400, billable: 1 })
      expect(entry).not.toHaveProperty('task_id')
      expect(entry).not.toHaveProperty('description')
    })
  })

  it.each([
    ['7', 7],
    ['0', null],
    ['', null],
    [undefined, null],
    ['x', null],
  ])('last_project_id %o preselects %o', (text, id) => {
    expect(rememberedProjectId(text)).toBe(id)
  })
})

const PROJECTS = [
  { id: 1, name: 'Atlas', color: '#3B82F6', archived: false },
  { id: 2, name: 'Old', color: '#EF4444', archived: true },
]

describe('QuickEntryDialog', () => {
  let wrapper

  beforeEach(() => {
    fakeBridge.reset()
    document.body.innerHTML = '<div id="app"></div>'
    vi.spyOn(console, 'error').mockImplementation(() => {})
    fakeBridge.answers({ get_projects: PROJECTS, get_tasks: [], update_settings: null, create_time_entry: 11 })
  })
  afterEach(() => {
    wrapper?.unmount()
    vi.restoreAllMocks()
  })

  async function open(lastProject) {
    const pinia = freshPinia()
    if (lastProject !== undefined) useSettingsStore().settings.last_project_id = lastProject
    wrapper = mountInFrame(QuickEntryDialog, { pinia, props: { show: true }, attachTo: document.getElementById('app') })
    await settle(40)
  }
  const saveButton = () => [...document.querySelectorAll('button[type="submit"]')].find((b) => b.textContent.trim() === 'Save')

  it.each([
    // last_project_id, the project shown
    ['1', 'Atlas'],
    ['2', 'Select project'],
    ['9', 'Select project'],
  ])('last_project_id %s preselects only a project the list offers: %s', async (last, shown) => {
    await open(last)
    expect(document.querySelector('[aria-labelledby="quick-entry-project-label"]').textContent.trim()).toBe(shown)
    expect(saveButton().disabled).toBe(shown === 'Select project')
  })

  it('enables Save only with a duration', async () => {
    await open('1')
    expect(saveButton().disabled).toBe(false)
    // 0 h 0 min: nothing to save.
    wrapper.vm.$.setupState.hours = 0
    await settle()
    expect(saveButton().disabled).toBe(true)
    wrapper.vm.$.setupState.minutes = 15
    await settle()
    expect(saveButton().disabled).toBe(false)
  })

  it('saves, remembers the project and closes; a refused save keeps the dialog and its values', async () => {
    await open('1')
    const state = wrapper.vm.$.setupState
    state.date = '2025-03-04'
    state.minutes = 30
    state.description = 'Review'
    await settle()
    await document.querySelector('[data-testid="quick-entry-form"]').dispatchEvent(new Event('submit'))
    await settle(40)
    expect(fakeBridge.argsOf('create_time_entry')[0].entry).toMatchObject({ project_id: 1, description: 'Review', duration: 5400 })
    expect(fakeBridge.argsOf('update_settings')).toEqual([{ key: 'last_project_id', value: '1' }])
    expect(wrapper.emitted('saved')).toHaveLength(1)
    expect(wrapper.emitted('close')).toHaveLength(1)
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Entry created'])

    fakeBridge.fail('create_time_entry', 'Cannot modify entries in a locked week')
    useToastStore().toasts.splice(0)
    await document.querySelector('[data-testid="quick-entry-form"]').dispatchEvent(new Event('submit'))
    await settle(40)
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Failed to create time entry', 'Failed to create entry'])
    expect(wrapper.emitted('close')).toHaveLength(1)
    expect([state.projectId, state.date, state.hours, state.minutes, state.description]).toEqual([1, '2025-03-04', 1, 30, 'Review'])
    expect(state.saving).toBe(false)
  })
})
