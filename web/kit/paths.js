// File paths as the dialogs answer them.

// The last part of a path, split at "/" or "\"; `fallback` when it is empty.
export const fileNameOf = (path, fallback = '') => String(path ?? '').split(/[/\\]/).pop() || fallback
