// The backups of the page: the scheduled one at start-up and the one written
// when the main window closes, each reporting its own failure, over the
// backup commands (writing a backup into a folder, listing the backups there
// and deleting one), which pass a failure on with its error text.
import { defineStore } from 'pinia'
import { invoke } from '../../kit/bridge.js'
import { useDesktopStore } from '../../kit/stores/desktop.js'
import { useSettingsStore } from '../../kit/stores/settings.js'
import { useToastStore } from '../../kit/stores/toast.js'
import { errorMessage } from '../../kit/reportError.js'
import { localDate } from '../../kit/dates.js'
import { backupFolder, isBackupDue } from '../backup.js'

export const useBackupStore = defineStore('backup', () => {
  // Writes a backup file into the folder; answers its path.
  const writeBackup = (backupDir) => invoke('auto_backup', { backupDir })

  // The backup files of the folder, newest first ({ path, ... }).
  async function listBackups(backupDir) {
    const files = await invoke('list_backup_files', { backupDir })
    return Array.isArray(files) ? files : []
  }

  // Deletes one backup file of a listed folder.
  const deleteBackup = (path) => invoke('delete_backup_file', { path })

  // Writes the day's backup when the schedule says it is due, then prunes the
  // folder to the retention count. Never rejects; a failure is logged and shown.
  async function runScheduledBackup(now = new Date()) {
    const settingsStore = useSettingsStore()
    const { settings } = settingsStore
    const backupDir = backupFolder(settings)
    if (!backupDir) return
    const last = settings.auto_backup_last || ''
    const frequency = settings.auto_backup_frequency || 'daily'
    const retentionText = settings.auto_backup_retention || '7'
    const retentionMatch = /^\s*(\d+)/.exec(retentionText)
    const keep = retentionMatch ? Number(retentionMatch[1]) : null
    const today = localDate(now)
    if (!isBackupDue(last, frequency, today)) return
    try {
      const written = await writeBackup(backupDir)
      if (!(await settingsStore.updateSetting('auto_backup_last', today))) {
        throw new Error('Failed to save setting')
      }
      const files = await listBackups(backupDir)
      if (keep != null && files.length > keep) {
        // Never the file just written, whatever its place in the list.
        for (const file of files.slice(Math.max(keep, 1))) {
          if (file.path === written) continue
          await deleteBackup(file.path)
        }
      }
      useToastStore().success('Auto-backup completed')
    } catch (error) {
      console.error('Scheduled backup failed:', error)
      useToastStore().error('Scheduled backup failed')
    }
  }

  // The backup written when the main window closes: no schedule test, no
  // pruning, auto_backup_last untouched. A failure is logged and shown in a
  // message dialog before the window goes; it never stops the close.
  async function backupOnClose() {
    const backupDir = backupFolder(useSettingsStore().settings)
    if (!backupDir) return
    try {
      await writeBackup(backupDir)
    } catch (error) {
      console.error('Auto-backup failed:', error)
      try {
        await useDesktopStore().showMessage(`Auto-backup failed: ${errorMessage(error)}`, { title: 'Hourwick', kind: 'error' })
      } catch (shown) {
        console.error('Failed to show the backup failure:', shown)
      }
    }
  }

  return { writeBackup, listBackups, deleteBackup, runScheduledBackup, backupOnClose }
})
