// Closing the main window, from the desktop or from the title bar's Close.
// Both write the close-time backup first; then the window hides to the tray
// when close_to_tray is "true", and otherwise the program ends.
import { useDesktopStore } from '../kit/stores/desktop.js'
import { useSettingsStore } from '../kit/stores/settings.js'
import { useBackupStore } from '../settings/stores/backup.js'

const closesToTray = () => useSettingsStore().settings.close_to_tray === 'true'

// The handler of the desktop's close request: the window is destroyed unless it hides.
export async function handleCloseRequest() {
  await useBackupStore().backupOnClose()
  const desktop = useDesktopStore()
  try {
    if (closesToTray()) await desktop.hideWindow()
    else await desktop.destroyWindow()
  } catch (error) {
    console.error('Failed to close the window:', error)
  }
}

// The title bar's Close: the same backup, then hide or quit the program.
export async function closeFromTitleBar() {
  await useBackupStore().backupOnClose()
  const desktop = useDesktopStore()
  if (closesToTray()) await desktop.hideWindow()
  else await desktop.quit()
}

// Listens for the desktop's close requests of this window.
export async function installCloseHandler(handler = handleCloseRequest) {
  try {
    await useDesktopStore().onCloseRequested(() => handler())
  } catch (error) {
    console.error('Failed to register close handler:', error)
  }
}
