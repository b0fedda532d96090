// The backup schedule's rules, as the backup store applies them.
import { daysBetween } from '../kit/dates.js'

// Automatic backups need the switch on and a folder: the folder, or null.
export function backupFolder(settings) {
  return settings.auto_backup === 'true' && settings.backup_path ? settings.backup_path : null
}

// Whether a scheduled backup is due today (both dates local, YYYY-MM-DD).
export function isBackupDue(last, frequency, today) {
  if (!last) return true
  if (frequency === 'daily') return last < today
  if (frequency === 'weekly') return daysBetween(last, today) >= 7
  return false
}
