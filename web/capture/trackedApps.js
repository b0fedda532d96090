// The commands behind a project's tracked applications and the picker of
// running applications.
import { dialog, invoke } from '../shell/bridge.js'

// The applications tracked for a project.
export function getTrackedApps(projectId) {
  return invoke('get_tracked_apps', { projectId })
}

// Stores one tracked application ({project_id, exe_name, exe_path, display_name, icon}).
export function addTrackedApp(app) {
  return invoke('add_tracked_app', { app })
}

export function removeTrackedApp(id) {
  return invoke('remove_tracked_app', { id })
}

// The graphical applications running now.
export function getRunningProcesses() {
  return invoke('get_running_processes')
}

// The path of one executable chosen in the desktop's open dialog, or null.
export async function pickExecutable() {
  const chosen = await dialog.open({ multiple: false, filters: [{ name: 'Executables', extensions: ['exe', '*'] }] })
  return typeof chosen === 'string' && chosen ? chosen : null
}

// A tracked-app record for an executable picked by its path: the name is the
// last path component, the display name that without a final ".exe".
export function appFromPath(path) {
  const exeName = path.split(/[/\\]/).pop()
  return { project_id: 0, exe_name: exeName, exe_path: path, display_name: exeName.replace(/\.exe$/i, '') }
}

// Whether an icon can be shown as an image: only data URLs are.
export const isDataUrl = (icon) => typeof icon === 'string' && icon.startsWith('data:')
