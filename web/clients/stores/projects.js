// The project list shared by the page, the project and task commands behind
// it, and the counts shown before a project is deleted.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { invoke } from '../../shell/bridge.js'
import { reportError } from '../../shell/reportError.js'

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

  // The project with an id, or undefined.
  function projectById(id) {
    return id == null ? undefined : projects.value.find((p) => p.id === id)
  }

  // Stores a new project and appends it to the list; answers its id, or null.
  async function createProject(project) {
    try {
      const id = Number(await invoke('create_project', { project }))
      projects.value.push({ ...project, id })
      return id
    } catch (error) {
      reportError(error, 'Failed to create project')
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
      reportError(error, 'Failed to update project')
      return false
    }
  }

  // Deletes a project with everything that hangs on it.
  async function deleteProject(id) {
    try {
      await invoke('delete_project', { id })
      projects.value = projects.value.filter((p) => p.id !== id)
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

  return {
    projects,
    loading,
    activeProjects,
    archivedProjects,
    fetchProjects,
    projectById,
    createProject,
    updateProject,
    deleteProject,
    getProjectDependents,
    fetchTasks,
    createTask,
    deleteTask,
    updateTask,
  }
})
