// The window this page lives in and the desktop's services behind the
// framework: window buttons and close requests, global shortcuts, the file
// dialogs and message boxes, and quitting the program. Every action passes the
// native side's answer on as it is (a rejection with its error text): the
// callers decide what a failure means for them.
import { defineStore } from 'pinia'
import { dialog, fs, getCurrentWindow, globalShortcut, invoke, openLink } from '../bridge.js'

export const useDesktopStore = defineStore('desktop', () => {
  const win = () => getCurrentWindow()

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

    // ---- Dialogs ----
    // Resolves with the chosen path (or list of paths with multiple: true), or null.
    openFileDialog: (options = {}) => dialog.open(options),
    saveFileDialog: (options = {}) => dialog.save(options),
    showMessage: (message, options = {}) => dialog.message(message, options),
    // The bytes (a Uint8Array) of a file chosen in an open dialog during this run.
    readFileBytes: (path) => fs.readFile(path),
    // The text of a file chosen in an open dialog during this run.
    readTextFile: (path) => fs.readTextFile(path),
    // Writes the text to a path chosen in a save dialog during this run.
    writeTextFile: (path, text) => fs.writeTextFile(path, text),
    // Asks for a path with the save dialog and writes the bytes (a Uint8Array)
    // there; resolves to false when the dialog was cancelled.
    async saveBytesThroughDialog(defaultPath, filter, bytes) {
      const path = await dialog.save({ defaultPath, filters: [filter] })
      if (!path) return false
      await invoke('save_binary_file', { path, data: Array.from(bytes) })
      return true
    },

    // ---- Links ----
    // Opens a web, mail or phone link in the desktop's handler.
    openLink: (url) => openLink(url),
  }
})
