// The favorites of the page: saved combinations of project, task and
// description that start a run with one click, in the user's order.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invoke } from '../../kit/bridge.js'
import { reportError } from '../../kit/reportError.js'

export const useFavoritesStore = defineStore('favorites', () => {
  const favorites = ref([])

  // Replaces the list; resolves to true on success.
  async function fetchFavorites() {
    try {
      const result = await invoke('get_favorites')
      favorites.value = Array.isArray(result) ? result : []
      return true
    } catch (error) {
      reportError(error, 'Failed to fetch favorites', fetchFavorites)
      return false
    }
  }

  // Appends the new favorite; answers its id, or null.
  async function createFavorite(fav) {
    try {
      const id = Number(await invoke('create_favorite', { fav }))
      favorites.value.push({ ...fav, id })
      return id
    } catch (error) {
      reportError(error, 'Failed to create favorite')
      return null
    }
  }

  async function deleteFavorite(id) {
    try {
      await invoke('delete_favorite', { id })
      favorites.value = favorites.value.filter((f) => f.id !== id)
      return true
    } catch (error) {
      reportError(error, 'Failed to delete favorite')
      return false
    }
  }

  // Shows the new order at once and stores it; a refusal puts the list back.
  async function reorderFavorites(ids) {
    const kept = favorites.value
    const byId = new Map(kept.map((f) => [f.id, f]))
    favorites.value = ids.map((id) => byId.get(id)).filter(Boolean)
    try {
      await invoke('reorder_favorites', { ids })
      return true
    } catch (error) {
      favorites.value = kept
      reportError(error, 'Failed to reorder favorites')
      return false
    }
  }

  return { favorites, fetchFavorites, createFavorite, deleteFavorite, reorderFavorites }
})
