// The favorites store: the optimistic reorder put back on a refusal, and the
// sort order a new favorite takes from the caller.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia } from '@/kit/testing/frame.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { useFavoritesStore } from './favorites.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const fav = (id, sort_order) => ({ id, project_id: 1, task_id: null, description: `f${id}`, sort_order })

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

describe('the favorites store', () => {
  it('reorders at once and keeps the new order once stored', async () => {
    const store = useFavoritesStore()
    store.favorites = [fav(1, 0), fav(2, 1), fav(3, 2)]
    fakeBridge.answers({ reorder_favorites: null })
    expect(await store.reorderFavorites([3, 1, 2])).toBe(true)
    expect(store.favorites.map((f) => f.id)).toEqual([3, 1, 2])
    expect(fakeBridge.argsOf('reorder_favorites')).toEqual([{ ids: [3, 1, 2] }])
  })

  it('puts the strip back when the reorder is refused', async () => {
    const store = useFavoritesStore()
    const kept = [fav(1, 0), fav(2, 1), fav(3, 2)]
    store.favorites = kept
    fakeBridge.fail('reorder_favorites', 'database is locked')
    expect(await store.reorderFavorites([3, 1, 2])).toBe(false)
    expect(store.favorites.map((f) => f.id)).toEqual([1, 2, 3])
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Failed to reorder favorites'])
  })

  it.each([
    ['fetchFavorites', 'get_favorites', 'Failed to fetch favorites', false, []],
    ['createFavorite', 'create_favorite', 'Failed to create favorite', null, [{ project_id: 9, sort_order: 1 }]],
    ['deleteFavorite', 'delete_favorite', 'Failed to delete favorite', false, [1]],
  ])('%s failing shows "%s" and keeps the list', async (action, command, text, answer, args) => {
    const store = useFavoritesStore()
    store.favorites = [fav(1, 0)]
    fakeBridge.fail(command, 'FOREIGN KEY constraint failed')
    expect(await store[action](...args)).toEqual(answer)
    expect(store.favorites).toEqual([fav(1, 0)])
    expect(useToastStore().toasts.map((t) => t.message)).toEqual([text])
  })
})
