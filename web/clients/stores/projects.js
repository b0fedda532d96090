// The project list shared by the page, the project and task commands behind
// it, the counts shown before a project is deleted, the budget figures of the
// project cards, and saving a project with its tasks and tracked apps.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { invoke } from '../../kit/bridge.js'
import { reportError, reportRefusal } from '../../kit/reportError.js'
import { localDate } from '../../kit/dates.js'
import { NO_PROJECT_COLOR } from '../../kit/appearance/entryColors.js'
import { dataChanged } from '../../kit/dataChanges.js'

export const DEFAULT_PROJECT_COLOR = '#F59E0B'

// A project as the project form holds it: the defaults of a new project with
// `values` laid over them (absent optional values as null). The form keeps no
// rounding override, so a project saved from it stores none.
export function newProject(values = {}) {
  const project = {}
  if (values.id != null) project.id = values.id
  return Object.assign(project, {
    name: values.name ?? '',
    client_id: values.client_id ?? null,
    hourly_rate: values.hourly_rate ?? 0,
    color: values.color ?? DEFAULT_PROJECT_COLOR,
    archived: values.archived ?? false,
    budget_hours: values.budget_hours ?? null,
    budget_amount: values.budget_amount ?? null,
    timeline_override: values.timeline_override ?? null,
    notes: values.notes ?? null,
    currency: values.currency ?? null,
  })
}

// A new task of a project, as the task list holds it.
export function newTask(values = {}) {
  const task = {}
  if (values.id != null) task.id = values.id
  return Object.assign(task, {
    project_id: values.project_id ?? null,
    name: values.name ?? '',
    estimated_hours: values.estimated_hours ?? null,
    hourly_rate: values.hourly_rate ?? null,
  })
}

// What a project delete takes along, as the delete dialog lists it.
export const projectImpacts = (counts) =>
  [
    ['time_entries', 'time entries'],
    ['favorites', 'favorites'],
    ['expenses', 'expenses'],
    ['recurring_entries', 'recurring entries'],
    ['timeline_events', 'timeline events'],
    ['tasks', 'tasks'],
    ['tracked_apps', 'tracked apps'],
  ].map(([key, label]) => ({ label, count: Number(counts[key] ?? 0) }))

// "fixed" for a project with a money budget, else "hourly".
export const billingTypeOf = (project) => (Number(project?.budget_amount) > 0 ? 'fixed' : 'hourly')

// The project as saved under a billing type: hourly billing has no money
// budget, a fixed budget no rate.
export function withBillingType(project, billingType) {
  return billingType === 'hourly' ? { ...project, budget_amount: null } : { ...project, hourly_rate: 0 }
}

export const useProjectsStore = defineStore('projects', () => {
  const projects = ref([])
  const loading = ref(false)

  const activeProjects = computed(() => projects.value.filter((p) => !p.archived))
  const archivedProjects = computed(() => projects.value.filter((p) => p.archived))

  // Replaces the list with every project; resolves to true on success.
  async function fetchProjects() {
    loading.value = true
    try {
      const result = await invoke('get_projects')
      projects.value = Array.isArray(result) ? result : []
      return true
    } catch (error) {
      reportError(error, 'Failed to fetch projects', fetchProjects)
      return false
    } finally {
      loading.value = false
    }
  }

  // Every stored project, kept nowhere. Rejects with the error text.
  async function storedProjects() {
    const result = await invoke('get_projects')
    return Array.isArray(result) ? result : []
  }

  // The projects by id, made once for each change of the list.
  const byId = computed(() => new Map(projects.value.map((p) => [p.id, p])))

  // The project with an id, or undefined.
  function projectById(id) {
    return id == null ? undefined : byId.value.get(id)
  }

  // The name of the project with an id; `unknown` when no such project is held.
  const projectName = (id, unknown = 'Unknown Project') => projectById(id)?.name ?? unknown

  // The colour of the project with an id; the no-project colour when none is held.
  const projectColor = (id) => projectById(id)?.color ?? NO_PROJECT_COLOR

  // Stores a new project and appends it to the list; answers its id, or null.
  async function createProject(project) {
    try {
      const id = Number(await invoke('create_project', { project }))
      projects.value.push({ ...project, id })
      return id
    } catch (error) {
      reportRefusal(error, 'Failed to create project')
      return null
    }
  }

  // Stores a changed project and puts it in place of the listed one.
  async function updateProject(project) {
    try {
      await invoke('update_project', { project })
      const index = projects.value.findIndex((p) => p.id === project.id)
      if (index >= 0) projects.value[index] = { ...project }
      return true
    } catch (error) {
      reportRefusal(error, 'Failed to update project')
      return false
    }
  }

  // Deletes a project with everything that hangs on it.
  async function deleteProject(id) {
    try {
      await invoke('delete_project', { id })
      projects.value = projects.value.filter((p) => p.id !== id)
      await dataChanged('project')
      return true
    } catch (error) {
      reportError(error, 'Failed to delete project')
      return false
    }
  }

  // The counts of what a project delete takes with it, or null when they
  // could not be counted.
  async function getProjectDependents(projectId) {
    try {
      return await invoke('get_project_dependents', { projectId })
    } catch (error) {
      reportError(error, 'Failed to check project dependencies')
      return null
    }
  }

  // The stored tasks of one project, kept nowhere. Rejects with the error text.
  async function storedTasks(projectId) {
    const result = await invoke('get_tasks', { projectId })
    return Array.isArray(result) ? result : []
  }

  // The tasks of one project, by name (not kept here).
  async function fetchTasks(projectId) {
    try {
      const result = await invoke('get_tasks', { projectId })
      return Array.isArray(result) ? result : []
    } catch (error) {
      reportError(error, 'Failed to fetch tasks')
      return []
    }
  }

  // Stores a new task; answers its id, or null.
  async function createTask(task) {
    try {
      return Number(await invoke('create_task', { task }))
    } catch (error) {
      reportError(error, 'Failed to create task')
      return null
    }
  }

  // Deletes a task.
  async function deleteTask(id) {
    try {
      await invoke('delete_task', { id })
      await dataChanged('task')
      return true
    } catch (error) {
      reportError(error, 'Failed to delete task')
      return false
    }
  }

  // Stores a task's new name, estimate and rate.
  async function updateTask(task) {
    try {
      await invoke('update_task', { task })
      return true
    } catch (error) {
      reportError(error, 'Failed to update task')
      return false
    }
  }

  // The budget status of each project with an hour budget (archived ones
  // included), read in one call and keyed by project id; one that could not
  // be read is left out (its card shows no budget figures), and so are all
  // when the call fails.
  async function fetchBudgetStatuses(list = projects.value, now = new Date()) {
    const projectIds = list.filter((p) => p.id != null && Number(p.budget_hours)).map((p) => p.id)
    if (!projectIds.length) return {}
    try {
      const statuses = await invoke('get_project_budget_statuses', { projectIds, today: localDate(now) })
      return statuses && typeof statuses === 'object' && !Array.isArray(statuses) ? statuses : {}
    } catch {
      return {}
    }
  }

  // The task estimates against tracked hours of each project that is not
  // archived, keyed by project id; projects without tasks, and failed loads,
  // are left out.
  async function fetchTaskActuals(list = projects.value) {
    const actuals = {}
    for (const project of list) {
      if (project.id == null || project.archived) continue
      try {
        const rows = await invoke('get_task_actuals', { projectId: project.id })
        if (Array.isArray(rows) && rows.length) actuals[project.id] = rows
      } catch {
        // left out
      }
    }
    return actuals
  }

  // Writes a project's tracked applications (the tracked-apps section's
  // lists): a write the frame gives, as they belong to a later domain.
  let saveTrackedApps = null
  const setTrackedAppsSaver = (save) => (saveTrackedApps = save)

  // Saves a project from its form with what hangs on it, one step after the
  // other: the project (updated when it has an id, else created), then its
  // tracked apps' changes, then the task deletions, then the new tasks.
  //   trackedApps: { stored, removedIds, pending } of the tracked-apps section
  //   tasks:       { saved, toDelete, toCreate } (saved tasks, ids, names)
  // The first failure stops the save and is reported; what was saved before it
  // stays saved and leaves its waiting list, so saving again carries on where
  // it stopped. Answers { id, complete }: the project's id (null when it could
  // not be created) and whether everything was saved.
  async function saveProject(project, { trackedApps = null, tasks = null } = {}) {
    let id = project.id ?? null
    if (id != null) {
      if (!(await updateProject(project))) return { id, complete: false }
    } else {
      id = await createProject(project)
      if (id == null) return { id: null, complete: false }
    }
    if (trackedApps && saveTrackedApps) {
      try {
        await saveTrackedApps(id, trackedApps)
      } catch (error) {
        reportError(error, 'Failed to save tracked apps')
        return { id, complete: false }
      }
    }
    if (tasks) {
      while (tasks.toDelete.length) {
        const taskId = tasks.toDelete[0]
        if (!(await deleteTask(taskId))) return { id, complete: false }
        tasks.toDelete.shift()
        const index = tasks.saved.findIndex((t) => t.id === taskId)
        if (index >= 0) tasks.saved.splice(index, 1)
      }
      while (tasks.toCreate.length) {
        const name = tasks.toCreate[0]
        const taskId = await createTask({ project_id: id, name })
        if (taskId == null) return { id, complete: false }
        tasks.toCreate.shift()
        tasks.saved.push(newTask({ id: taskId, project_id: id, name }))
      }
    }
    return { id, complete: true }
  }

  return {
    projects,
    loading,
    activeProjects,
    archivedProjects,
    fetchProjects,
    storedProjects,
    projectById,
    projectName,
    projectColor,
    createProject,
    updateProject,
    deleteProject,
    getProjectDependents,
    fetchTasks,
    createTask,
    deleteTask,
    storedTasks,
    updateTask,
    fetchBudgetStatuses,
    fetchTaskActuals,
    saveProject,
    setTrackedAppsSaver,
  }
})
