import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'

// The native channel as the window layer injects it: (name, argsText) -> Promise<resultText>.
let channel
beforeEach(() => {
  channel = vi.fn()
  window.__hourwick_ipc = channel
  vi.resetModules()
})
afterEach(() => {
  delete window.__hourwick_ipc
})

const load = () => import('./bridge.js')

describe('invoke', () => {
  it('sends the name and the arguments as JSON text and resolves with the parsed result', async () => {
    channel.mockResolvedValue('{"a":[1,2]}')
    const { invoke } = await load()
    await expect(invoke('get_settings', { key: 'x' })).resolves.toEqual({ a: [1, 2] })
    expect(channel).toHaveBeenCalledWith('get_settings', '{"key":"x"}')
  })

  it('sends an empty object when the call passes no arguments', async () => {
    channel.mockResolvedValue('null')
    const { invoke } = await load()
    await expect(invoke('quit_app')).resolves.toBeNull()
    await invoke('quit_app', null)
    expect(channel.mock.calls).toEqual([['quit_app', '{}'], ['quit_app', '{}']])
  })

  it('rejects with the error text itself, as a string', async () => {
    channel.mockRejectedValue(new Error('Command nope_nope not found'))
    const { invoke } = await load()
    await expect(invoke('nope_nope')).rejects.toBe('Command nope_nope not found')
  })

  it('rejects when the native side answers nothing', async () => {
    channel.mockResolvedValue(undefined)
    const { invoke } = await load()
    await expect(invoke('get_platform')).rejects.toBe('No answer to get_platform')
  })

  it('sends long arguments in pieces that join to their JSON text, and answers with the last one\'s reply', async () => {
    channel.mockImplementation(async (name) => (name === '+import_entries' ? '3' : 'null'))
    const { invoke } = await load()
    const entries = Array.from({ length: 50000 }, (_, i) => ({ project: `P ${i % 7}`, start_time: '2025-03-07T09:00:00', duration: i, skip: undefined }))
    const args = { entries, dropped: undefined, note: 'é 😀 "q"', nested: { list: [undefined, () => 1] } }
    await expect(invoke('import_entries', args)).resolves.toBe(3)
    const names = channel.mock.calls.map(([name]) => name)
    expect(names.at(-1)).toBe('+import_entries')
    expect(names.slice(0, -1)).toEqual(names.slice(0, -1).map((_, i) => `+${i}`))
    expect(names.length).toBeGreaterThan(2)
    expect(channel.mock.calls.map(([, text]) => text).join('')).toBe(JSON.stringify(args))
  })

  it('never parts a surrogate pair between two pieces', async () => {
    channel.mockResolvedValue('null')
    const { invoke } = await load()
    const args = { path: '/a.txt', contents: `x${'😀'.repeat(1 << 20)}` }
    await invoke('plugin:fs|write_text_file', args)
    const pieces = channel.mock.calls.map(([, text]) => text)
    expect(pieces.length).toBeGreaterThan(1)
    for (const piece of pieces) expect(piece).toBe(piece.toWellFormed())
    expect(pieces.join('')).toBe(JSON.stringify(args))
  })

  it('rejects when there is no native side', async () => {
    delete window.__hourwick_ipc
    const { invoke } = await load()
    await expect(invoke('get_platform')).rejects.toBe('The native side is not available')
  })
})

describe('events', () => {
  it('delivers an event to every handler of its name, with the parsed payload', async () => {
    channel.mockResolvedValue('null')
    const { listen } = await load()
    const a = vi.fn()
    const b = vi.fn()
    await listen('timer-sync', a)
    await listen('timer-sync', b)
    window.__hourwickEvent('timer-sync', '{"state":"RUNNING"}')
    window.__hourwickEvent('other', '1')
    expect(a).toHaveBeenCalledWith({ event: 'timer-sync', payload: { state: 'RUNNING' } })
    expect(b).toHaveBeenCalledTimes(1)
  })

  it('tells the native side to stop only when the last handler of a name goes', async () => {
    channel.mockResolvedValue('null')
    const { listen } = await load()
    const stopA = await listen('x', () => {})
    const stopB = await listen('x', () => {})
    await stopA()
    expect(channel.mock.calls.filter(([name]) => name === 'plugin:event|unlisten')).toHaveLength(0)
    await stopB()
    expect(channel).toHaveBeenLastCalledWith('plugin:event|unlisten', '{"event":"x"}')
  })

  it('keeps no handler when listening is refused', async () => {
    channel.mockRejectedValue(new Error('plugin:event|listen not allowed'))
    const { listen } = await load()
    const handler = vi.fn()
    await expect(listen('x', handler)).rejects.toBe('plugin:event|listen not allowed')
    window.__hourwickEvent('x', 'null')
    expect(handler).not.toHaveBeenCalled()
  })

  it('one failing handler does not keep the others from their event', async () => {
    channel.mockResolvedValue('null')
    const { listen } = await load()
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const after = vi.fn()
    await listen('x', () => {
      throw new Error('bad')
    })
    await listen('x', after)
    window.__hourwickEvent('x', 'null')
    expect(after).toHaveBeenCalled()
    error.mockRestore()
  })

  it('sends emit and emitTo with the payload', async () => {
    channel.mockResolvedValue('null')
    const { emit, emitTo } = await load()
    await emit('mini-timer-ready')
    await emitTo('main', 'mini-timer-stop', { a: 1 })
    expect(channel.mock.calls).toEqual([
      ['plugin:event|emit', '{"event":"mini-timer-ready","payload":null}'],
      ['plugin:event|emit_to', '{"target":"main","event":"mini-timer-stop","payload":{"a":1}}'],
    ])
  })
})

describe('the current window', () => {
  it('maps each operation to its window command and the close request to its event', async () => {
    channel.mockResolvedValue('true')
    const { getCurrentWindow } = await load()
    const w = getCurrentWindow()
    await expect(w.isMaximized()).resolves.toBe(true)
    await w.toggleMaximize()
    await w.startDragging()
    await w.onCloseRequested(() => {})
    expect(channel.mock.calls.map(([name]) => name)).toEqual([
      'plugin:window|is_maximized',
      'plugin:window|toggle_maximize',
      'plugin:window|start_dragging',
      'plugin:event|listen',
    ])
    expect(channel.mock.calls[3][1]).toBe('{"event":"hourwick:close-requested"}')
  })
})

describe('global shortcuts', () => {
  it('listens for the reports once, then hands each report to the handler of its shortcut', async () => {
    channel.mockResolvedValue('null')
    const { globalShortcut } = await load()
    const toggle = vi.fn()
    const show = vi.fn()
    await globalShortcut.register('CmdOrCtrl+Shift+T', toggle)
    await globalShortcut.register('CmdOrCtrl+Shift+Z', show)
    expect(channel.mock.calls).toEqual([
      ['plugin:event|listen', '{"event":"hourwick:global-shortcut"}'],
      ['plugin:global-shortcut|register', '{"shortcut":"CmdOrCtrl+Shift+T"}'],
      ['plugin:global-shortcut|register', '{"shortcut":"CmdOrCtrl+Shift+Z"}'],
    ])
    window.__hourwickEvent('hourwick:global-shortcut', '{"shortcut":"CmdOrCtrl+Shift+T","id":1,"state":"Pressed"}')
    window.__hourwickEvent('hourwick:global-shortcut', '{"shortcut":"CmdOrCtrl+Shift+T","id":1,"state":"Released"}')
    expect(toggle.mock.calls).toEqual([
      [{ shortcut: 'CmdOrCtrl+Shift+T', id: 1, state: 'Pressed' }],
      [{ shortcut: 'CmdOrCtrl+Shift+T', id: 1, state: 'Released' }],
    ])
    expect(show).not.toHaveBeenCalled()

    // After unregistering all, reports reach no handler.
    await globalShortcut.unregisterAll()
    window.__hourwickEvent('hourwick:global-shortcut', '{"shortcut":"CmdOrCtrl+Shift+T","id":1,"state":"Pressed"}')
    expect(toggle).toHaveBeenCalledTimes(2)
  })

  it('keeps no handler for a shortcut the native side refused, and tries the listener again', async () => {
    channel.mockRejectedValueOnce(new Error('no events')).mockResolvedValue('null')
    const { globalShortcut } = await load()
    const handler = vi.fn()
    await expect(globalShortcut.register('Ctrl+T', handler)).rejects.toBe('no events')
    channel.mockImplementation(async (name) => {
      if (name === 'plugin:global-shortcut|register') throw new Error('Invalid shortcut')
      return 'null'
    })
    await expect(globalShortcut.register('Ctrl+T', handler)).rejects.toBe('Invalid shortcut')
    expect(channel.mock.calls.filter(([name]) => name === 'plugin:event|listen')).toHaveLength(2)
    window.__hourwickEvent('hourwick:global-shortcut', '{"shortcut":"Ctrl+T","id":1,"state":"Pressed"}')
    expect(handler).not.toHaveBeenCalled()
  })
})

describe('plugins', () => {
  it('sends each plugin call with its arguments', async () => {
    channel.mockImplementation(async (name) => (name === 'plugin:fs|read_file' ? '"AQL/"' : 'null'))
    const { dialog, fs, notification, openLink } = await load()
    await dialog.save({ defaultPath: 'a.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] })
    await expect(fs.readFile('/a.png')).resolves.toBe('AQL/')
    await fs.readFile('/b.png', { maxBytes: 2048 })
    await fs.writeTextFile('/a.json', '{}')
    await notification.sendNotification({ title: 'Hourwick', body: 'Paused' })
    await openLink('mailto:a@b.c')
    expect(channel.mock.calls).toEqual([
      ['plugin:dialog|save', '{"options":{"defaultPath":"a.pdf","filters":[{"name":"PDF","extensions":["pdf"]}]}}'],
      ['plugin:fs|read_file', '{"path":"/a.png"}'],
      ['plugin:fs|read_file', '{"path":"/b.png","maxBytes":2048}'],
      ['plugin:fs|write_text_file', '{"path":"/a.json","contents":"{}"}'],
      ['plugin:notification|notify', '{"options":{"title":"Hourwick","body":"Paused"}}'],
      ['plugin:shell|open', '{"path":"mailto:a@b.c"}'],
    ])
  })
})

describe('native fetch', () => {
  it('answers like the page fetch: ok for a 2xx status, the status, and the body through text()', async () => {
    const answers = {
      a: '{"status":200,"text":"BEGIN:VCALENDAR"}',
      b: '{"status":404,"text":"gone"}',
      c: '{"status":299,"text":""}',
      d: '{"status":302,"text":""}',
    }
    channel.mockImplementation(async (name, argsText) => answers[JSON.parse(argsText).url])
    const { nativeFetch } = await load()
    const results = []
    for (const url of ['a', 'b', 'c', 'd']) {
      const response = await nativeFetch(url)
      results.push([response.ok, response.status, await response.text()])
    }
    expect(results).toEqual([
      [true, 200, 'BEGIN:VCALENDAR'],
      [false, 404, 'gone'],
      [true, 299, ''],
      [false, 302, ''],
    ])
    expect(channel).toHaveBeenCalledWith('plugin:http|fetch', '{"url":"a"}')
  })

  it('rejects with the native error text', async () => {
    channel.mockRejectedValue(new Error('Not allowed to fetch file:///x: only http and https addresses are fetched'))
    const { nativeFetch } = await load()
    await expect(nativeFetch('file:///x')).rejects.toBe(
      'Not allowed to fetch file:///x: only http and https addresses are fetched',
    )
  })
})
