// Backups from the page: the scheduled one at start-up and the one on close.
import { useDesktopStore } from '../kit/stores/desktop.js'
import { useSettingsStore } from '../kit/stores/settings.js'
import { useToastStore } from '../kit/stores/toast.js'
import { errorMessage } from '../kit/reportError.js'
import { daysBetween, localDate } from '../kit/dates.js'
import { useBackupStore } from './stores/backup.js'

// Automatic backups need the switch on and a folder.
function backupFolder(settings) {
  return settings.auto_backup === 'true' && settings.backup_path ? settings.backup_path : null
}

// Whether a scheduled backup is due today (both dates local, YYYY-MM-DD).
export function isBackupDue(last, frequency, today) {
  if (!last) return true
  if (frequency === 'daily') return last < today
  if (frequency === 'weekly') return daysBetween(last, today) >= 7
  return false
}

// Writes the day's backup when the schedule says it is due, then prunes the
// folder to the retention count. Never rejects; a failure is logged and shown.
export async function runScheduledBackup(now = new Date()) {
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
  const backups = useBackupStore()
  try {
    const written = await backups.writeBackup(backupDir)
    if (!(await settingsStore.updateSetting('auto_backup_last', today))) {
      throw new Error('Failed to save setting')
    }
    const files = await backups.listBackups(backupDir)
    if (keep != null && files.length > keep) {
      // Never the file just written, whatever its place in the list.
      for (const file of files.slice(Math.max(keep, 1))) {
        if (file.path === written) continue
        await backups.deleteBackup(file.path)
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
export async function backupOnClose() {
  const backupDir = backupFolder(useSettingsStore().settings)
  if (!backupDir) return
  try {
    await useBackupStore().writeBackup(backupDir)
  } catch (error) {
    console.error('Auto-backup failed:', error)
    try {
      await useDesktopStore().showMessage(`Auto-backup failed: ${errorMessage(error)}`, { title: 'Hourwick', kind: 'error' })
    } catch (shown) {
      console.error('Failed to show the backup failure:', shown)
    }
  }
}
