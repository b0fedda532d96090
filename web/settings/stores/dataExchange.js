// The whole database in and out: the export document, restoring a document,
// importing time entries and clearing all data. Each action passes a failure
// on with its error text: the Data tab reports it in the way each control asks.
import { defineStore } from 'pinia'
import { invoke } from '../../kit/bridge.js'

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

  // Empties every table but the settings.
  const clearAllData = () => invoke('clear_all_data')

  return { exportDataTo, restoreData, importEntries, clearAllData }
})
