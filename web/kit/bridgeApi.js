// The bridge's page-side functions that only pass calls on: events, this page's
// window and the framework's plugins. Built over a transport, `call(name, args)`
// and `listen(event, handler)`, so that the real bridge and the page tests' stand-in
// offer exactly the same functions.

// The framework's event for the desktop's request to close this page's window.
export const CLOSE_REQUESTED = 'hourwick:close-requested'

export function passThroughApi(call, listen) {
  const w = (command, args = {}) => call(`plugin:window|${command}`, args)
  return {
    // Sends an event to every page that listens for it.
    emit: (event, payload = null) => call('plugin:event|emit', { event, payload }),
    // Sends an event to the page of one window ("main" or "mini-timer").
    emitTo: (target, event, payload = null) => call('plugin:event|emit_to', { target, event, payload }),

    // The window this page lives in.
    getCurrentWindow: () => ({
      show: () => w('show'),
      hide: () => w('hide'),
      setFocus: () => w('set_focus'),
      minimize: () => w('minimize'),
      toggleMaximize: () => w('toggle_maximize'),
      isMaximized: () => w('is_maximized'),
      startDragging: () => w('start_dragging'),
      destroy: () => w('destroy'),
      // The desktop asked to close this window; the handler decides (destroy() closes).
      onCloseRequested: (handler) => listen(CLOSE_REQUESTED, handler),
    }),

    dialog: {
      // Resolves with the chosen path (or list of paths with multiple: true), or null.
      open: (options = {}) => call('plugin:dialog|open', { options }),
      save: (options = {}) => call('plugin:dialog|save', { options }),
      message: (message, options = {}) => call('plugin:dialog|message', { message, options }),
      ask: (message, options = {}) => call('plugin:dialog|ask', { message, options }),
      confirm: (message, options = {}) => call('plugin:dialog|confirm', { message, options }),
    },

    fs: {
      readTextFile: (path) => call('plugin:fs|read_text_file', { path }),
      // Resolves with a Uint8Array.
      // The file's bytes as Base64 text; `maxBytes` refuses a larger file, naming its size.
      readFile: (path, { maxBytes } = {}) => call('plugin:fs|read_file', maxBytes ? { path, maxBytes } : { path }),
      writeTextFile: (path, contents) => call('plugin:fs|write_text_file', { path, contents }),
    },

    notification: {
      isPermissionGranted: () => call('plugin:notification|is_permission_granted'),
      requestPermission: () => call('plugin:notification|request_permission'),
      sendNotification: (options) =>
        call('plugin:notification|notify', { options: typeof options === 'string' ? { title: options } : options }),
    },

    // Opens an http(s), mailto or tel link with the desktop's handler.
    openLink: (url) => call('plugin:shell|open', { path: url }),

    // A GET of an http(s) address by the native side, which needs no CORS
    // headers from the server (main window only). Resolves like the page's
    // fetch, with { ok, status, text() }; rejects with the error text when the
    // address is refused, the network fails or the answer is too slow or too large.
    nativeFetch: async (url) => {
      const { status, text } = await call('plugin:http|fetch', { url })
      return { ok: status >= 200 && status <= 299, status, text: async () => text }
    },
  }
}
