import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '../kit/testing/fakeBridge.js'
import { freshPinia, inTimeZone } from '../kit/testing/frame.js'
import { useSettingsStore } from '../kit/stores/settings.js'
import { useToastStore } from '../kit/stores/toast.js'
import { isBackupDue } from './backup.js'
import { useBackupStore } from './stores/backup.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

const file = (day) => ({ path: `/b/hourwick-backup-${day}.json`, name: `hourwick-backup-${day}.json` })

describe('backup schedule', () => {
  it.each([
    ['', 'daily', '2025-03-07', true],
    ['2025-03-07', 'daily', '2025-03-07', false],
    ['2025-03-06', 'daily', '2025-03-07', true],
    ['2025-03-01', 'weekly', '2025-03-07', false],
    ['2025-03-01', 'weekly', '2025-03-08', true],
    ['2025-03-01', 'monthly', '2025-06-01', false],
    ['', 'monthly', '2025-06-01', true],
  ])('last %j, %s, today %s: due %s', (last, frequency, today, due) => {
    expect(isBackupDue(last, frequency, today)).toBe(due)
  })
})

describe('scheduled backup', () => {
  function setUp(settings, files = []) {
    useSettingsStore().settings = { auto_backup: 'true', backup_path: '/b', ...settings }
    fakeBridge.answers({
      auto_backup: '/b/hourwick-backup-2025-03-10.json',
      update_settings: null,
      list_backup_files: files,
      delete_backup_file: null,
    })
  }

  it('takes today as the local date: late evening in Los Angeles is still the same day', async () => {
    await inTimeZone('America/Los_Angeles', async () => {
      setUp({ auto_backup_last: '2025-03-10' })
      await useBackupStore().runScheduledBackup(new Date('2025-03-11T06:30:00Z')) // 23:30 on the 10th, local
      expect(fakeBridge.calls).toHaveLength(0)
      await useBackupStore().runScheduledBackup(new Date('2025-03-11T08:30:00Z')) // 01:30 on the 11th, local
      expect(fakeBridge.argsOf('update_settings')).toEqual([{ key: 'auto_backup_last', value: '2025-03-11' }])
    })
  })

  it('prunes to the retention count, oldest first, and confirms', async () => {
    const days = ['09', '08', '07', '06', '05', '04', '03', '02', '01'].map((d) => file(`2025-03-${d}`))
    setUp({ auto_backup_retention: '7' }, days)
    await useBackupStore().runScheduledBackup(new Date(2025, 2, 9, 12))
    expect(fakeBridge.argsOf('delete_backup_file').map((a) => a.path)).toEqual([days[7].path, days[8].path])
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Auto-backup completed'])
  })

  it('keeps the file just written and at least one backup, whatever the retention', async () => {
    const written = { path: '/b/hourwick-backup-2025-03-10.json' }
    setUp({ auto_backup_retention: '0' }, [file('2025-03-11'), written, file('2025-03-09')])
    await useBackupStore().runScheduledBackup(new Date(2025, 2, 10, 12))
    expect(fakeBridge.argsOf('delete_backup_file').map((a) => a.path)).toEqual([file('2025-03-09').path])
  })

  it('deletes nothing when the retention is not a number', async () => {
    setUp({ auto_backup_retention: 'many' }, [file('2025-03-09'), file('2025-03-08')])
    await useBackupStore().runScheduledBackup(new Date(2025, 2, 10, 12))
    expect(fakeBridge.names((n) => n === 'delete_backup_file')).toHaveLength(0)
  })

  it('stops at a failed backup, leaves the date unchanged and tells the user', async () => {
    setUp({})
    fakeBridge.fail('auto_backup', 'Permission denied (os error 13)')
    await useBackupStore().runScheduledBackup(new Date(2025, 2, 10, 12))
    expect(fakeBridge.names()).toEqual(['auto_backup'])
    expect(console.error).toHaveBeenCalledWith('Scheduled backup failed:', 'Permission denied (os error 13)')
    expect(useToastStore().toasts.map((t) => [t.type, t.message])).toEqual([['error', 'Scheduled backup failed']])
  })

  it('does nothing without the switch or a folder', async () => {
    useSettingsStore().settings = { auto_backup: 'true' }
    await useBackupStore().runScheduledBackup(new Date())
    useSettingsStore().settings = { backup_path: '/b' }
    await useBackupStore().runScheduledBackup(new Date())
    expect(fakeBridge.calls).toHaveLength(0)
  })
})
