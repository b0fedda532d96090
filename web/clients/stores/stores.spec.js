// The clients, projects and tags stores when their commands fail: each action
// answers its fallback, leaves its list as it was and names the failed action
// in an error toast; list loads that failed for a passing reason offer Retry.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, settle } from '@/kit/testing/frame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { useClientsStore } from './clients.js'
import { useProjectsStore } from './projects.js'
import { useTagsStore } from './tags.js'
import { linkProjectsToTrackedApps } from '@/app/domainLinks.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const CLIENT = { id: 1, name: 'Acme' }
const PROJECT = { id: 5, client_id: 1, name: 'Site', hourly_rate: 50, color: '#F59E0B', archived: false }
const TAG = { id: 7, name: 'Urgent', color: '#EF4444' }

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  linkProjectsToTrackedApps()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

// What every command of the table below is refused with.
const REFUSED = 'UNIQUE constraint failed: tags.name'

// [action, command, toast, fallback, store, list key, arguments]; the saves of
// the client and project forms say why they were refused.
const CASES = [
  ['fetchClients', 'get_clients', 'Failed to fetch clients', false, useClientsStore, 'clients', []],
  ['createClient', 'create_client', `Failed to create client: ${REFUSED}`, null, useClientsStore, 'clients', [{ name: 'New' }]],
  ['updateClient', 'update_client', `Failed to update client: ${REFUSED}`, false, useClientsStore, 'clients', [{ ...CLIENT, name: 'Renamed' }]],
  ['deleteClient', 'delete_client', 'Failed to delete client', false, useClientsStore, 'clients', [1]],
  ['getClientDependents', 'get_client_dependents', 'Failed to check client dependencies', null, useClientsStore, 'clients', [1]],
  ['fetchProjects', 'get_projects', 'Failed to fetch projects', false, useProjectsStore, 'projects', []],
  ['createProject', 'create_project', `Failed to create project: ${REFUSED}`, null, useProjectsStore, 'projects', [{ ...PROJECT, id: undefined }]],
  ['updateProject', 'update_project', `Failed to update project: ${REFUSED}`, false, useProjectsStore, 'projects', [{ ...PROJECT, archived: true }]],
  ['deleteProject', 'delete_project', 'Failed to delete project', false, useProjectsStore, 'projects', [5]],
  ['getProjectDependents', 'get_project_dependents', 'Failed to check project dependencies', null, useProjectsStore, 'projects', [5]],
  ['fetchTasks', 'get_tasks', 'Failed to fetch tasks', [], useProjectsStore, 'projects', [5]],
  ['createTask', 'create_task', 'Failed to create task', null, useProjectsStore, 'projects', [{ project_id: 5, name: 'T' }]],
  ['updateTask', 'update_task', 'Failed to update task', false, useProjectsStore, 'projects', [{ id: 2, project_id: 5, name: 'T' }]],
  ['deleteTask', 'delete_task', 'Failed to delete task', false, useProjectsStore, 'projects', [2]],
  ['fetchTags', 'get_tags', 'Failed to fetch tags', false, useTagsStore, 'tags', []],
  ['createTag', 'create_tag', 'Failed to create tag', null, useTagsStore, 'tags', [{ name: 'Urgent', color: '#000000' }]],
  ['updateTag', 'update_tag', 'Failed to update tag', false, useTagsStore, 'tags', [{ ...TAG, name: 'Later' }]],
  ['deleteTag', 'delete_tag', 'Failed to delete tag', false, useTagsStore, 'tags', [7]],
  ['getEntryTags', 'get_entry_tags', 'Failed to get entry tags', [], useTagsStore, 'tags', [3]],
  ['setEntryTags', 'set_entry_tags', 'Failed to set entry tags', false, useTagsStore, 'tags', [3, [7]]],
]

const SEED = { clients: [CLIENT], projects: [PROJECT], tags: [TAG] }

describe('a failed command', () => {
  it.each(CASES)('%s (%s) shows "%s" and answers %o', async (action, command, text, fallback, useStore, list, args) => {
    const store = useStore()
    store[list] = SEED[list].map((row) => ({ ...row }))
    fakeBridge.fail(command, REFUSED)

    await expect(store[action](...args)).resolves.toEqual(fallback)
    expect(store[list]).toEqual(SEED[list])
    expect(useToastStore().toasts.map((t) => [t.message, t.actionLabel])).toEqual([[text, undefined]])
    if ('loading' in store) expect(store.loading).toBe(false)
  })

  it('of a list load offers Retry when the database was busy, and the retry loads the list', async () => {
    const store = useProjectsStore()
    fakeBridge.fail('get_projects', 'database is locked')
    expect(await store.fetchProjects()).toBe(false)
    const toast = useToastStore()
    expect(toast.toasts.map((t) => [t.message, t.actionLabel])).toEqual([
      ['Failed to fetch projects. Tap Retry to try again.', 'Retry'],
    ])
    fakeBridge.answer('get_projects', [PROJECT])
    toast.undoToast(toast.toasts[0].id)
    await settle()
    expect(store.projects).toEqual([PROJECT])
  })
})

describe('a command that succeeds', () => {
  it('changes the lists as the screens expect: new rows last with their ids, edits in place, deletes gone', async () => {
    const projects = useProjectsStore()
    projects.projects = [{ ...PROJECT }, { ...PROJECT, id: 6, name: 'App', archived: true }]
    fakeBridge.answers({ create_project: 9, update_project: null, delete_project: null })

    expect(await projects.createProject({ name: 'aardvark', hourly_rate: 0, color: '#000000', archived: false })).toBe(9)
    expect(await projects.updateProject({ ...PROJECT, archived: true })).toBe(true)
    expect(projects.projects.map((p) => [p.id, p.archived])).toEqual([
      [5, true],
      [6, true],
      [9, false],
    ])
    expect(projects.activeProjects.map((p) => p.id)).toEqual([9])
    expect(await projects.deleteProject(6)).toBe(true)
    expect(projects.archivedProjects.map((p) => p.id)).toEqual([5])
  })
})

describe('saving a project with its tracked apps and tasks', () => {
  const PROJECT_FORM = { name: 'Atlas', client_id: null, hourly_rate: 85, color: '#F59E0B', archived: false }
  // What the form holds: the tracked apps' and the tasks' waiting lists.
  const hangers = () => ({
    trackedApps: { stored: [{ id: 31, exe_name: 'old' }], removedIds: [31], pending: [{ exe_name: 'code', exe_path: '/usr/bin/code' }] },
    tasks: { saved: [{ id: 41, name: 'Old' }, { id: 42, name: 'Older' }], toDelete: [41, 42], toCreate: ['Design', 'Build'] },
  })

  it('saves the project, then the tracked apps, then deletes and creates tasks, in that order', async () => {
    fakeBridge.answers({ create_project: 7, remove_tracked_app: null, add_tracked_app: 51, delete_task: null, create_task: ({ task }) => (task.name === 'Design' ? 61 : 62) })
    const store = useProjectsStore()
    const lists = hangers()
    expect(await store.saveProject(PROJECT_FORM, lists)).toEqual({ id: 7, complete: true })
    expect(fakeBridge.calls.map((c) => [c.name, c.args])).toEqual([
      ['create_project', { project: PROJECT_FORM }],
      ['remove_tracked_app', { id: 31 }],
      ['add_tracked_app', { app: { exe_name: 'code', exe_path: '/usr/bin/code', project_id: 7 } }],
      ['delete_task', { id: 41 }],
      ['delete_task', { id: 42 }],
      ['create_task', { task: { project_id: 7, name: 'Design' } }],
      ['create_task', { task: { project_id: 7, name: 'Build' } }],
    ])
    expect(lists.trackedApps).toEqual({ stored: [{ exe_name: 'code', exe_path: '/usr/bin/code', project_id: 7, id: 51 }], removedIds: [], pending: [] })
    expect(lists.tasks.saved.map((t) => [t.id, t.name, t.project_id])).toEqual([
      [61, 'Design', 7],
      [62, 'Build', 7],
    ])
    expect(store.projects.map((p) => p.id)).toEqual([7])
  })

  it.each([
    ['the project', 'create_project', 'Failed to create project: FOREIGN KEY constraint failed', { id: null, complete: false }, ['create_project']],
    ['a tracked app', 'add_tracked_app', 'Failed to save tracked apps', { id: 7, complete: false }, ['create_project', 'remove_tracked_app', 'add_tracked_app']],
    ['a task delete', 'delete_task', 'Failed to delete task', { id: 7, complete: false }, ['create_project', 'remove_tracked_app', 'add_tracked_app', 'delete_task']],
    [
      'a task create',
      'create_task',
      'Failed to create task',
      { id: 7, complete: false },
      ['create_project', 'remove_tracked_app', 'add_tracked_app', 'delete_task', 'delete_task', 'create_task'],
    ],
  ])('stops at the first failure (%s), reports it and keeps what is left to save', async (_what, failing, toast, answer, names) => {
    fakeBridge.answers({ create_project: 7, remove_tracked_app: null, add_tracked_app: 51, delete_task: null, create_task: 61 })
    fakeBridge.fail(failing, 'FOREIGN KEY constraint failed')
    const store = useProjectsStore()
    const lists = hangers()
    expect(await store.saveProject(PROJECT_FORM, lists)).toEqual(answer)
    expect(fakeBridge.names()).toEqual(names)
    expect(useToastStore().toasts.map((t) => t.message)).toEqual([toast])
    // What failed, and all after it, still waits.
    const waiting = { ...lists.trackedApps, ...lists.tasks }
    if (failing === 'add_tracked_app') expect(waiting.pending).toHaveLength(1)
    if (failing === 'delete_task') expect([waiting.toDelete, waiting.toCreate]).toEqual([[41, 42], ['Design', 'Build']])
    if (failing === 'create_task') expect([waiting.toDelete, waiting.toCreate]).toEqual([[], ['Design', 'Build']])
  })

  it('carries on where a failed save stopped, updating the project it created', async () => {
    fakeBridge.answers({ create_project: 7, remove_tracked_app: null, add_tracked_app: 51, delete_task: null, update_project: null })
    fakeBridge.fail('create_task', 'database is locked')
    const store = useProjectsStore()
    const lists = hangers()
    const { id } = await store.saveProject(PROJECT_FORM, lists)
    fakeBridge.reset()
    fakeBridge.answers({ update_project: null, create_task: 61 })
    expect(await store.saveProject({ ...PROJECT_FORM, id }, lists)).toEqual({ id: 7, complete: true })
    expect(fakeBridge.names()).toEqual(['update_project', 'create_task', 'create_task'])
  })
})
