// The entry templates store: its list after each write, and what a failed
// command shows and answers.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia } from '@/kit/testing/frame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { useEntryTemplatesStore } from './entryTemplates.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const ALPHA = { id: 1, name: 'Alpha', project_id: 2, task_id: null, description: 'a', duration: 5400, billable: 1 }

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

describe('the entry templates store', () => {
  it('appends a new template with its id, replaces an edited one and drops a deleted one', async () => {
    const store = useEntryTemplatesStore()
    fakeBridge.answers({ get_entry_templates: [ALPHA], create_entry_template: 8, update_entry_template: null, delete_entry_template: null })
    await store.fetchTemplates()
    const { id: _, ...fresh } = { ...ALPHA, name: 'Beta' }
    expect(await store.createTemplate(fresh)).toBe(8)
    expect(await store.updateTemplate({ ...ALPHA, name: 'Renamed' })).toBe(true)
    expect(await store.deleteTemplate(8)).toBe(true)
    expect(store.templates).toEqual([{ ...ALPHA, name: 'Renamed' }])
    expect(fakeBridge.argsOf('create_entry_template')).toEqual([{ template: fresh }])
  })

  // [action, command, toast, answer, arguments]
  it.each([
    ['fetchTemplates', 'get_entry_templates', 'Failed to fetch entry templates', false, []],
    ['createTemplate', 'create_entry_template', 'Failed to create template', null, [{ name: 'x', project_id: 2 }]],
    ['updateTemplate', 'update_entry_template', 'Failed to update template', false, [{ ...ALPHA, name: 'y' }]],
    ['deleteTemplate', 'delete_entry_template', 'Failed to delete template', false, [1]],
  ])('%s failing shows "%s", answers %o and keeps the list', async (action, command, text, answer, args) => {
    const store = useEntryTemplatesStore()
    store.templates = [{ ...ALPHA }]
    fakeBridge.fail(command, 'FOREIGN KEY constraint failed')
    expect(await store[action](...args)).toEqual(answer)
    expect(store.templates).toEqual([ALPHA])
    expect(useToastStore().toasts.map((t) => t.message)).toEqual([text])
  })
})
