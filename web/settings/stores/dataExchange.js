// The whole database in and out: the export document, restoring a document,
// importing time entries and clearing all data. The restore wizard's restore
// and the clearing report their own outcome; the export and the import panel's
// calls pass a failure on with its error text, which the Data tab shows where
// each control asks (a toast, the panel's status line).
import { defineStore } from 'pinia'
import { invoke } from '../../kit/bridge.js'
import { errorMessage, reportError } from '../../kit/reportError.js'
import { useToastStore } from '../../kit/stores/toast.js'
import { restoredText } from '../backupDocument.js'

export const useDataExchangeStore = defineStore('dataExchange', () => {
  // Every table as one document, written to a path chosen in the save dialog
  // as two-space JSON text (the native side writes it, so the document does
  // not travel to the page and back).
  const exportDataTo = (path) => invoke('export_data_file', { path })

  // Adds a document's rows (an object of table arrays); answers the counts
  // (five tables', every row stored, the rows left out).
  const restoreData = (data) => invoke('import_json_data', { data })

  // Inserts import rows as time entries; answers how many were inserted.
  const importEntries = (entries) => invoke('import_entries', { entries })

  // The restore wizard's restore of the chosen kinds of a document; answers
  // true once restored, with a toast of what was stored.
  async function restoreBackup(data) {
    const toast = useToastStore()
    let counts
    try {
      counts = await restoreData(data)
    } catch (error) {
      toast.error(`Import failed: ${errorMessage(error)}`)
      return false
    }
    toast.success(restoredText(counts))
    return true
  }

  // Empties every table but the settings; answers true once cleared.
  async function clearAllData() {
    try {
      await invoke('clear_all_data')
    } catch (error) {
      reportError(error, 'Failed to clear data')
      return false
    }
    useToastStore().success('All data has been cleared')
    return true
  }

  return { exportDataTo, restoreData, restoreBackup, importEntries, clearAllData }
})
