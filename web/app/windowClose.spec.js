import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '../kit/testing/fakeBridge.js'
import { freshPinia, settle } from '../kit/testing/frame.js'
import { installCloseHandler } from './windowClose.js'
import { useSettingsStore } from '../kit/stores/settings.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const closing = () =>
  fakeBridge.names((n) => ['auto_backup', 'quit_app', 'plugin:window|hide', 'plugin:window|destroy', 'plugin:dialog|message'].includes(n))

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

describe('close request of the main window', () => {
  it.each([
    [{ close_to_tray: 'true', auto_backup: 'true', backup_path: '/b' }, ['auto_backup', 'plugin:window|hide']],
    [{ close_to_tray: 'false', auto_backup: 'true', backup_path: '/b' }, ['auto_backup', 'plugin:window|destroy']],
    [{ auto_backup: 'true', backup_path: '' }, ['plugin:window|destroy']],
    [{ auto_backup: 'false', backup_path: '/b' }, ['plugin:window|destroy']],
  ])('with %j does %j', async (settings, calls) => {
    useSettingsStore().settings = settings
    fakeBridge.answer('auto_backup', (args) => `${args.backupDir}/hourwick-backup-2025-03-10.json`)
    await installCloseHandler()
    fakeBridge.requestClose()
    await settle()
    expect(closing()).toEqual(calls)
    expect(fakeBridge.argsOf('auto_backup').every((a) => a.backupDir === '/b')).toBe(true)
  })

  it('writes the backup at every close request, and shows a failed one before closing', async () => {
    useSettingsStore().settings = { close_to_tray: 'true', auto_backup: 'true', backup_path: '/b' }
    fakeBridge.answer('auto_backup', '/b/x.json')
    await installCloseHandler()
    for (let i = 0; i < 3; i++) {
      fakeBridge.requestClose()
      await settle()
    }
    expect(fakeBridge.names((n) => n === 'auto_backup')).toHaveLength(3)

    fakeBridge.reset()
    useSettingsStore().settings = { auto_backup: 'true', backup_path: '/gone' }
    fakeBridge.fail('auto_backup', 'No such file or directory (os error 2)')
    await installCloseHandler()
    fakeBridge.requestClose()
    await settle()
    expect(closing()).toEqual(['auto_backup', 'plugin:dialog|message', 'plugin:window|destroy'])
    expect(fakeBridge.argsOf('plugin:dialog|message')[0].message).toBe(
      'Auto-backup failed: No such file or directory (os error 2)',
    )
    expect(console.error).toHaveBeenCalledWith('Auto-backup failed:', 'No such file or directory (os error 2)')
  })

  it('logs a handler that cannot be installed and goes on', async () => {
    fakeBridge.fail('plugin:event|listen', 'not allowed')
    await installCloseHandler()
    expect(console.error).toHaveBeenCalledWith('Failed to register close handler:', 'not allowed')
  })
})
