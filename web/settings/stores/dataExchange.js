// The whole database in and out: the export to a chosen file, restoring a
// backup document, importing a file of another tracker and clearing all data.
// Each action reports its own outcome: a toast, or for the import panel the
// text of its status line.
import { defineStore } from 'pinia'
import { invoke } from '../../kit/bridge.js'
import { errorMessage, reportError } from '../../kit/reportError.js'
import { dataChanged } from '../../kit/dataChanges.js'
import { useDesktopStore } from '../../kit/stores/desktop.js'
import { useSettingsStore } from '../../kit/stores/settings.js'
import { useToastStore } from '../../kit/stores/toast.js'
import { exportFileName, restoredText } from '../backupDocument.js'
import { localDate } from '../../kit/dates.js'
import { pageReadDates } from '../csvImport.js'

const JSON_FILTER = { name: 'JSON', extensions: ['json'] }

export const useDataExchangeStore = defineStore('dataExchange', () => {
  // Every table as one document, written to a file the user chooses as
  // two-space JSON text (the native side writes it, so the document does not
  // travel to the page and back), then the time of the export stored. Answers
  // true once written, false when cancelled or failed.
  async function exportToChosenFile(now = new Date()) {
    try {
      const saved = await useDesktopStore().saveToChosenFile({
        defaultPath: exportFileName(now),
        filter: JSON_FILTER,
        write: (path) => invoke('export_data_file', { path }),
      })
      if (!saved) return false
    } catch (error) {
      reportError(error, 'Failed to export data')
      return false
    }
    // The file is written: the export succeeded, whether or not its time could
    // be stored (the settings store reports that failure itself).
    await useSettingsStore().updateSetting('last_exported', new Date().toISOString())
    useToastStore().success('Data exported successfully')
    return true
  }

  // The import panel's view of the CSV file at `path` (chosen in the open
  // dialog) in `format`, read by the native side: { rows, columns, dateOrder }
  // with its first six rows (each by its first cells), the number of its
  // header's cells and the day order its dates decide (null: undecided), or
  // { status } with the status line's text when the file cannot be read or is
  // not text.
  async function previewCsvFile(path, format) {
    try {
      const preview = await invoke('preview_csv_file', { path, format })
      return { rows: preview.rows, columns: preview.columns, dateOrder: preview.date_order }
    } catch (error) {
      return { status: `Error: ${errorMessage(error)}` }
    }
  }

  // Hands the native side the page's reading of the file's date cells that
  // only the web platform's parser reads, a part at a time as it answers
  // them, so that neither side holds them all at once.
  async function keepPageDates(path, format) {
    let part = { at: 0, line: 1 }
    do {
      part = await invoke('csv_date_cells', { path, format, at: part.at, line: part.line })
      if (part.cells.length) await invoke('keep_csv_dates', { path, dates: pageReadDates(part.cells) })
    } while (part.at != null)
  }

  // The import panel's import of a chosen file in `format`: a backup document
  // ("json") is restored whole from its `path` by the native side, which reads
  // the file (the page never holds the document); another tracker's CSV file
  // is read natively too, with dates in `order`, the page's today and now,
  // and the page's own reading of the dates only its parser reads. Answers
  // { imported, status }: whether it was, and the status line's text (the
  // error's when it failed).
  async function importFile(format, path, order, now = new Date()) {
    try {
      if (format === 'json') {
        const keys = (await readBackupKinds(path)).map((kind) => kind.key)
        await invoke('restore_backup_file', { path, keys })
        await dataChanged('all')
        return { imported: true, status: 'Import complete!' }
      }
      await keepPageDates(path, format)
      const count = await invoke('import_csv_file', {
        path,
        format,
        dateOrder: order,
        today: localDate(now),
        now: now.toISOString(),
        dates: {},
      })
      return { imported: true, status: `Imported ${count} entries!` }
    } catch (error) {
      return { imported: false, status: `Error: ${errorMessage(error)}` }
    }
  }

  // The kinds of data of the backup file at `path` (chosen in the open
  // dialog), read by the native side: [{ key, count }] in the document's order.
  async function readBackupKinds(path) {
    const kinds = await invoke('read_backup_kinds', { path })
    return Array.isArray(kinds) ? kinds : []
  }

  // The restore wizard's restore of the chosen kinds (`keys`) of the backup
  // file at `path`, which the native side reads; answers true once restored,
  // with a toast of what was stored.
  async function restoreBackup(path, keys) {
    const toast = useToastStore()
    let counts
    try {
      counts = await invoke('restore_backup_file', { path, keys })
    } catch (error) {
      toast.error(`Import failed: ${errorMessage(error)}`)
      return false
    }
    toast.success(restoredText(counts))
    await dataChanged('all')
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
    await dataChanged('all')
    return true
  }

  return { exportToChosenFile, readBackupKinds, restoreBackup, previewCsvFile, importFile, clearAllData }
})
