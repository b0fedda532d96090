// The entry templates of the page: named shapes of a time entry (project,
// task, description, duration, billable) that new entries are made from.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invoke } from '../../kit/bridge.js'
import { reportError } from '../../kit/reportError.js'

export const useEntryTemplatesStore = defineStore('entryTemplates', () => {
  const templates = ref([])
  const loading = ref(false)

  // Replaces the list with every template, by name; resolves to true on success.
  async function fetchTemplates() {
    loading.value = true
    try {
      const result = await invoke('get_entry_templates')
      templates.value = Array.isArray(result) ? result : []
      return true
    } catch (error) {
      reportError(error, 'Failed to fetch entry templates', fetchTemplates)
      return false
    } finally {
      loading.value = false
    }
  }

  // Stores a new template and appends it; answers its id, or null.
  async function createTemplate(template) {
    try {
      const id = Number(await invoke('create_entry_template', { template }))
      templates.value.push({ ...template, id })
      return id
    } catch (error) {
      reportError(error, 'Failed to create template')
      return null
    }
  }

  // Stores a changed template and puts it in place of the listed one.
  async function updateTemplate(template) {
    try {
      await invoke('update_entry_template', { template })
      const index = templates.value.findIndex((t) => t.id === template.id)
      if (index >= 0) templates.value[index] = { ...template }
      return true
    } catch (error) {
      reportError(error, 'Failed to update template')
      return false
    }
  }

  // Deletes a template.
  async function deleteTemplate(id) {
    try {
      await invoke('delete_entry_template', { id })
      templates.value = templates.value.filter((t) => t.id !== id)
      return true
    } catch (error) {
      reportError(error, 'Failed to delete template')
      return false
    }
  }

  return { templates, loading, fetchTemplates, createTemplate, updateTemplate, deleteTemplate }
})
