// The backup commands of the page: writing a backup into a folder, listing
// the backups there and deleting one. Each action passes a failure on with
// its error text: the scheduled backup, the close-time backup and the Settings
// screen each report it in their own way.
import { defineStore } from 'pinia'
import { invoke } from '../../kit/bridge.js'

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

  return { writeBackup, listBackups, deleteBackup }
})
