// The project list shared by the page.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invoke } from '../../shell/bridge.js'
import { reportError } from '../../shell/reportError.js'

export const useProjectsStore = defineStore('projects', () => {
  const projects = ref([])
  const loading = ref(false)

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

  return { projects, loading, fetchProjects, projectById }
})
