// What the tracked-apps section works out for itself: the record of an
// executable picked by its path, and which icons can be shown.

// A tracked-app record for an executable picked by its path: the name is the
// last path component, the display name that without a final ".exe".
export function appFromPath(path) {
  const exeName = path.split(/[/\\]/).pop()
  return { project_id: 0, exe_name: exeName, exe_path: path, display_name: exeName.replace(/\.exe$/i, '') }
}

// Whether an icon can be shown as an image: only data URLs are.
export const isDataUrl = (icon) => typeof icon === 'string' && icon.startsWith('data:')
