// The window this page lives in and the desktop's services behind the
// framework: window buttons and close requests, global shortcuts, the file
// dialogs and message boxes, and quitting the program. Every action passes the
// native side's answer on as it is (a rejection with its error text): the
// callers decide what a failure means for them. Every screen saves and reads
// the files the user chooses through saveToChosenFile and readChosenFile (or
// chooseFileToRead, for a file the native side reads itself).
import { defineStore } from 'pinia'
import { dialog, fs, getCurrentWindow, globalShortcut, invoke, openLink } from '../bridge.js'

export const useDesktopStore = defineStore('desktop', () => {
  const win = () => getCurrentWindow()
  async function chooseFileToRead({ filters }) {
    const picked = await dialog.open({ multiple: false, filters })
    return (Array.isArray(picked) ? picked[0] : picked) || null
  }

  return {
    // ---- This page's window ----
    showWindow: () => win().show(),
    hideWindow: () => win().hide(),
    focusWindow: () => win().setFocus(),
    minimizeWindow: () => win().minimize(),
    toggleMaximizeWindow: () => win().toggleMaximize(),
    isWindowMaximized: async () => Boolean(await win().isMaximized()),
    startDraggingWindow: () => win().startDragging(),
    destroyWindow: () => win().destroy(),
    // The desktop asked to close this window; the handler decides (destroyWindow() closes).
    onCloseRequested: (handler) => win().onCloseRequested(handler),
    // Ends the whole program.
    quit: () => invoke('quit_app'),
    // The operating system's name ("linux" here).
    getPlatform: () => invoke('get_platform'),

    // ---- Global shortcuts ----
    // The handler receives { shortcut, id, state } with state "Pressed" or "Released".
    registerShortcut: (accelerator, handler) => globalShortcut.register(accelerator, handler),
    unregisterAllShortcuts: () => globalShortcut.unregisterAll(),
    // Whether the desktop takes an accelerator: it is registered and released
    // at once; rejects with the reason when it is not taken.
    async tryShortcut(accelerator) {
      await globalShortcut.register(accelerator, () => {})
      await globalShortcut.unregister(accelerator)
    },

    // ---- Dialogs ----
    // Resolves with the chosen path (or list of paths with multiple: true), or null.
    openFileDialog: (options = {}) => dialog.open(options),
    saveFileDialog: (options = {}) => dialog.save(options),
    showMessage: (message, options = {}) => dialog.message(message, options),

    // ---- Files ----
    // The page reads only files the user chose in the open dialog, and writes
    // only paths chosen in the save dialog, during this run: the native side
    // refuses any other path.

    // Asks for a path with the save dialog (`defaultPath`, one `filter`) and
    // writes `content` there: a text (as UTF-8), bytes (a Uint8Array), or a
    // function that makes either once the path is chosen. A file the native
    // side makes itself is written by `write(path)` in place of `content`.
    // Resolves to true once written, false when the dialog was cancelled.
    async saveToChosenFile({ defaultPath, filter, write }, content) {
      const path = await dialog.save({ defaultPath, filters: [filter] })
      if (!path) return false
      if (write) {
        await write(path)
        return true
      }
      const made = typeof content === 'function' ? await content() : content
      const bytes = typeof made === 'string' ? new TextEncoder().encode(made) : made
      await invoke('save_binary_file', { path, data: Array.from(bytes) })
      return true
    },
    // Asks for one file with the open dialog (`filters`); resolves to its path,
    // which the native side may then read, or null when the dialog was cancelled.
    chooseFileToRead,
    // Asks for one file with the open dialog (`filters`) and reads it: resolves
    // to { path, text }, or { path, base64 } (the bytes as Base64 text) when
    // `base64` is set, a file above `maxBytes` refused with its size; null
    // when the dialog was cancelled.
    async readChosenFile({ filters, base64 = false, maxBytes }) {
      const path = await chooseFileToRead({ filters })
      if (!path) return null
      return base64 ? { path, base64: await fs.readFile(path, { maxBytes }) } : { path, text: await fs.readTextFile(path) }
    },

    // ---- Links ----
    // Opens a web, mail or phone link in the desktop's handler.
    openLink: (url) => openLink(url),
  }
})
