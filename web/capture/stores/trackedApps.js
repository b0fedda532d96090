// The applications tracked for a project and the running applications they
// are picked from. Each action passes a failure on with its error text.
import { defineStore } from 'pinia'
import { invoke } from '../../kit/bridge.js'
import { useDesktopStore } from '../../kit/stores/desktop.js'

export const useTrackedAppsStore = defineStore('trackedApps', () => {
  // The applications tracked for a project.
  async function fetchTrackedApps(projectId) {
    const apps = await invoke('get_tracked_apps', { projectId })
    return Array.isArray(apps) ? apps : []
  }

  // Stores one tracked application ({project_id, exe_name, exe_path, display_name, icon}); answers its id.
  const addTrackedApp = async (app) => Number(await invoke('add_tracked_app', { app }))

  const removeTrackedApp = (id) => invoke('remove_tracked_app', { id })

  // The graphical applications running now.
  async function fetchRunningProcesses() {
    const apps = await invoke('get_running_processes')
    return Array.isArray(apps) ? apps : []
  }

  // The path of one executable chosen in the desktop's open dialog, or null.
  async function pickExecutable() {
    const chosen = await useDesktopStore().openFileDialog({
      multiple: false,
      filters: [{ name: 'Executables', extensions: ['exe', '*'] }],
    })
    return typeof chosen === 'string' && chosen ? chosen : null
  }

  // Writes a project's changed list, `changes` = { stored, removedIds, pending }
  // as the project form holds it: the removals, then the additions, one after
  // the other, each moved from its waiting list to `stored` once written. The
  // first failure stops there and is passed on; what was written stays written
  // and the lists keep only what is left, so a second call carries on.
  async function saveChanges(projectId, changes) {
    while (changes.removedIds.length) {
      const id = changes.removedIds[0]
      await removeTrackedApp(id)
      changes.removedIds.shift()
      const index = changes.stored.findIndex((app) => app.id === id)
      if (index >= 0) changes.stored.splice(index, 1)
    }
    while (changes.pending.length) {
      const app = { ...changes.pending[0], project_id: projectId }
      const id = await addTrackedApp(app)
      changes.pending.shift()
      changes.stored.push({ ...app, id })
    }
  }

  return { fetchTrackedApps, addTrackedApp, removeTrackedApp, fetchRunningProcesses, pickExecutable, saveChanges }
})
