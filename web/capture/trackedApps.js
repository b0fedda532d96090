// What the tracked-apps section works out for itself: the record of an
// executable picked by its path, which running applications the picker
// offers, and which icons can be shown.
import { fileNameOf } from '../kit/paths.js'

// A tracked-app record for an executable picked by its path: the name is the
// last path component, the display name that without a final ".exe".
export function appFromPath(path) {
  const exeName = fileNameOf(path)
  return { project_id: 0, exe_name: exeName, exe_path: path, display_name: exeName.replace(/\.exe$/i, '') }
}

// Whether an icon can be shown as an image: only data URLs are.
export const isDataUrl = (icon) => typeof icon === 'string' && icon.startsWith('data:')

// The running applications the picker offers, in the order loaded: those whose
// path is not already taken (`takenPaths` in lower case) and, with a search
// text, those whose display or executable name contains it, in any case.
export function pickableApps(apps, takenPaths, search) {
  const q = String(search ?? '').toLowerCase()
  return apps.filter((app) => {
    if (takenPaths.includes(String(app.exe_path ?? '').toLowerCase())) return false
    if (!q) return true
    return String(app.display_name ?? '').toLowerCase().includes(q) || String(app.exe_name ?? '').toLowerCase().includes(q)
  })
}
