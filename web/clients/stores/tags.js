// The tag list of the page, and the tag and entry-tag commands behind it.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invoke } from '../../kit/bridge.js'
import { reportError } from '../../kit/reportError.js'
import { dataChanged } from '../../kit/dataChanges.js'

export const useTagsStore = defineStore('tags', () => {
  const tags = ref([])

  // Replaces the list with every tag; resolves to true on success.
  async function fetchTags() {
    try {
      tags.value = await storedTags()
      return true
    } catch (error) {
      reportError(error, 'Failed to fetch tags', fetchTags)
      return false
    }
  }

  // Every stored tag, read again; rejects when they cannot be read.
  async function storedTags() {
    const result = await invoke('get_tags')
    return Array.isArray(result) ? result : []
  }

  // Stores a new tag ({name, color}) and appends it; answers its id, or null.
  async function createTag(tag) {
    try {
      const id = Number(await invoke('create_tag', { tag }))
      tags.value.push({ ...tag, id })
      return id
    } catch (error) {
      reportError(error, 'Failed to create tag')
      return null
    }
  }

  // Stores a renamed or recoloured tag and puts it in place of the listed one.
  async function updateTag(tag) {
    try {
      await invoke('update_tag', { tag })
      const index = tags.value.findIndex((t) => t.id === tag.id)
      if (index >= 0) tags.value[index] = { ...tag }
      return true
    } catch (error) {
      reportError(error, 'Failed to update tag')
      return false
    }
  }

  // Deletes a tag; entries that had it lose it.
  async function deleteTag(id) {
    try {
      await invoke('delete_tag', { id })
      tags.value = tags.value.filter((t) => t.id !== id)
      await dataChanged('tag')
      return true
    } catch (error) {
      reportError(error, 'Failed to delete tag')
      return false
    }
  }

  // The tags of one time entry, by name.
  async function getEntryTags(entryId) {
    try {
      const result = await invoke('get_entry_tags', { entryId })
      return Array.isArray(result) ? result : []
    } catch (error) {
      reportError(error, 'Failed to get entry tags')
      return []
    }
  }

  // Replaces the tags of one time entry.
  async function setEntryTags(entryId, tagIds) {
    try {
      await invoke('set_entry_tags', { entryId, tagIds })
      return true
    } catch (error) {
      reportError(error, 'Failed to set entry tags')
      return false
    }
  }

  return { tags, fetchTags, storedTags, createTag, updateTag, deleteTag, getEntryTags, setEntryTags }
})
