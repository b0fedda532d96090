// The budget figures of the Projects screen (its cards, the attention list,
// the task estimates) from the budget and task commands, and a delete whose
// dependents cannot be counted.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, settle } from '@/kit/testing/frame.js'
import { mountInFrame, testRouter } from '@/app/testing/mountInFrame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { localDate } from '@/kit/dates.js'
import { budgetHealth, paceLine } from '../projectFigures.js'
import Projects from './Projects.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

describe('pace line', () => {
  it.each([
    [null, ''],
    [{ pace: null, hours_remaining: null }, ''],
    [{ pace: 'complete', hours_remaining: 0, estimated_completion_days: 0, daily_average_hours: 3 }, 'Budget reached'],
    [{ pace: 'behind', hours_remaining: 12.4, estimated_completion_days: -1, daily_average_hours: 0 }, '12h remaining - no recent activity'],
    [{ pace: 'ahead', hours_remaining: 2.6, estimated_completion_days: 2, daily_average_hours: 1.25 }, '3h remaining - ahead of schedule (1.3h/day avg)'],
    [{ pace: 'on_track', hours_remaining: 20, estimated_completion_days: 20, daily_average_hours: 1 }, '20h remaining - on track (1.0h/day avg)'],
    [{ pace: 'behind', hours_remaining: 50, estimated_completion_days: 500, daily_average_hours: 0.1 }, '50h remaining - behind schedule (0.1h/day avg)'],
    [{ pace: 'on_track', hours_remaining: 5, estimated_completion_days: 7, daily_average_hours: 0 }, '5h remaining - on track'],
  ])('%o reads "%s"', (status, line) => {
    expect(paceLine(status)).toBe(line)
  })

  it('health: over budget first, then at risk when behind above 75 %, else on track', () => {
    const project = { budget_hours: 20 }
    expect(budgetHealth(project, { hours_used: 20.2, pace: 'ahead' }).text).toBe('Over Budget')
    expect(budgetHealth(project, { hours_used: 15.2, pace: 'behind' }).text).toBe('At Risk')
    expect(budgetHealth(project, { hours_used: 15, pace: 'behind' }).text).toBe('On Track')
    expect(budgetHealth(project, { hours_used: 19, pace: 'ahead' }).text).toBe('On Track')
    expect(budgetHealth({ budget_hours: null }, { hours_used: 99, pace: 'behind' }).text).toBe('On Track')
  })
})

const project = (id, name, extra = {}) => ({
  id,
  client_id: null,
  name,
  hourly_rate: 50,
  color: '#3B82F6',
  archived: false,
  budget_hours: null,
  budget_amount: null,
  rounding_override: null,
  notes: null,
  currency: null,
  ...extra,
})

const PROJECTS = [
  project(1, 'Alpha', { budget_hours: 40 }),
  project(2, 'Beta', { budget_hours: 10 }),
  project(3, 'Gamma', { budget_hours: 20 }),
  project(4, 'Delta', { budget_hours: 10, archived: true }),
  project(5, 'Epsilon', { budget_hours: 0 }),
]

const STATUS = {
  1: { hours_used: 38, pace: 'ahead', hours_remaining: 2, estimated_completion_days: 1, daily_average_hours: 2.5 },
  2: { hours_used: 10.1, pace: 'complete', hours_remaining: 0, estimated_completion_days: 0, daily_average_hours: 1 },
  3: { hours_used: 16, pace: 'behind', hours_remaining: 4, estimated_completion_days: -1, daily_average_hours: 0 },
  4: { hours_used: 20, pace: 'complete', hours_remaining: 0, estimated_completion_days: 0, daily_average_hours: 0 },
}

describe('Projects screen', () => {
  let wrapper

  beforeEach(async () => {
    fakeBridge.reset()
    document.body.innerHTML = '<div id="app"></div>'
    vi.spyOn(console, 'error').mockImplementation(() => {})
    fakeBridge.answers({
      get_projects: PROJECTS,
      get_clients: [],
      get_settings: {},
      get_project_budget_statuses: ({ projectIds }) => Object.fromEntries(projectIds.map((id) => [id, STATUS[id]])),
      get_task_actuals: ({ projectId }) =>
        projectId === 1
          ? [
              { task_id: 1, task_name: 'Design', actual_hours: 12.5, estimated_hours: 10, progress: 125 },
              { task_id: 2, task_name: 'QA', actual_hours: 1, estimated_hours: null, progress: null },
            ]
          : [],
    })
    const router = testRouter()
    await router.push('/projects')
    wrapper = mountInFrame(Projects, { pinia: freshPinia(), router, attachTo: document.getElementById('app') })
    await settle(60)
  })
  afterEach(() => {
    wrapper?.unmount()
    vi.restoreAllMocks()
  })

  const card = (name) => wrapper.findAll('article').find((a) => a.find('h3').text() === name)

  it('asks for the budget of each project with an hour budget, and the tasks of each active one', () => {
    expect(fakeBridge.argsOf('get_project_budget_statuses')).toEqual([{ projectIds: [1, 2, 3, 4], today: localDate(new Date()) }])
    expect(fakeBridge.argsOf('get_task_actuals').map((a) => a.projectId)).toEqual([1, 2, 3, 5])
  })

  it('shows use, pace and health on the cards and lists the active projects in trouble', () => {
    const alpha = card('Alpha')
    expect(alpha.text()).toContain('38h / 40h')
    expect(alpha.text()).toContain('95%')
    expect(alpha.find('.progress-bar').classes()).toContain('bg-status-error')
    expect(alpha.find('.progress-bar').attributes('style')).toContain('width: 95%')
    expect(alpha.text()).toContain('2h remaining - ahead of schedule (2.5h/day avg)')
    expect(alpha.text()).toContain('On Track')

    expect(card('Beta').find('.progress-bar').attributes('style')).toContain('width: 100%')
    expect(card('Beta').text()).toContain('Budget reached')
    expect(card('Gamma').text()).toContain('4h remaining - no recent activity')
    expect(card('Gamma').find('.progress-bar').classes()).toContain('bg-status-warning')
    expect(card('Epsilon').text()).not.toContain('h / ')
    expect(card('Epsilon').text()).not.toContain('On Track')

    const attention = wrapper.get('[aria-label="Projects needing attention"]')
    expect(attention.findAll('li').map((li) => li.text())).toEqual(['BetaOver Budget', 'GammaAt Risk'])
  })

  it('shows each task against its estimate', () => {
    const rows = card('Alpha').findAll('li')
    expect(rows.map((r) => r.text().replace(/\s+/g, ' '))).toEqual(['Design12.5h / 10.0h', 'QA1.0h'])
    expect(rows[0].find('.bg-status-error').attributes('style')).toContain('width: 100%')
  })

  it('reports a failed dependents count as an error and opens no delete dialog', async () => {
    fakeBridge.fail('get_project_dependents', 'database disk image is malformed')
    await card('Alpha').get('button[aria-label="Delete"]').trigger('click')
    await settle()
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Failed to check project dependencies'])
    expect(document.querySelector('#project-delete-title')).toBeNull()
    expect(document.querySelector('#cascade-delete-title')).toBeNull()
    expect(fakeBridge.names((n) => n === 'delete_project')).toEqual([])
  })

  it('keeps the form open with what was typed when the save fails, and saves it again as it stands', async () => {
    fakeBridge.fail('create_project', 'FOREIGN KEY constraint failed')
    await wrapper.get('[data-tour-id="new-project"]').trigger('click')
    await settle()
    const name = document.getElementById('project-name')
    name.value = 'Orion'
    name.dispatchEvent(new Event('input'))
    const notes = document.getElementById('project-notes')
    notes.value = 'typed first'
    notes.dispatchEvent(new Event('input'))
    document.querySelector('#project-form-title').closest('[role="dialog"]').querySelector('form').dispatchEvent(new Event('submit'))
    await settle()
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Failed to create project: FOREIGN KEY constraint failed'])
    expect(document.getElementById('project-form-title').textContent.trim()).toBe('Create Project')
    expect([document.getElementById('project-name').value, document.getElementById('project-notes').value]).toEqual(['Orion', 'typed first'])

    fakeBridge.answer('create_project', 12)
    document.querySelector('#project-form-title').closest('[role="dialog"]').querySelector('form').dispatchEvent(new Event('submit'))
    await settle()
    expect(fakeBridge.argsOf('create_project').at(-1).project).toMatchObject({ name: 'Orion', notes: 'typed first', hourly_rate: 0, budget_amount: null })
    await settle()
    expect(document.getElementById('project-form-title')).toBeNull()
  })

  it('shows "Est. hrs" in an empty task estimate while renaming', async () => {
    fakeBridge.answers({ get_tracked_apps: [], get_tasks: [{ id: 3, project_id: 1, name: 'Design', estimated_hours: null, hourly_rate: null }] })
    await card('Alpha').get('button[aria-label="Edit"]').trigger('click')
    await settle()
    document.querySelector('button[aria-label="Rename task"]').click()
    await settle()
    const estimate = document.querySelector('[role="group"][aria-label="Est. hrs"] [role="button"]')
    expect([estimate.textContent.trim(), estimate.getAttribute('aria-label')]).toEqual(['Est. hrs', 'Edit value: Est. hrs'])
  })
})
