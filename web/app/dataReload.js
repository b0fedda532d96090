// What the page holds of the data follows a delete, a clear or a restore
// (kit/dataChanges.js): the settings (with the onboarding checklist kept in
// them), the projects and invoices the global search looks through, the
// recurring entries and their open question, and the timer's chosen project,
// task and tags.
import { onDataChanged } from '../kit/dataChanges.js'

// `stores` holds the settings, onboarding, projects, invoices, recurring and
// timer stores; answers the function that stops listening.
export function installDataReload(stores) {
  const { settings, onboarding, projects, invoices, recurring, timer } = stores
  return onDataChanged(async (change) => {
    const whole = change === 'all'
    if (whole) {
      await settings.fetchSettings()
      await onboarding.load()
      await timer.keepSnapshot()
    }
    // A project delete already left the list; a client takes its projects and invoices along.
    if (whole || change === 'client') {
      await projects.fetchProjects()
      await invoices.fetchInvoices()
    }
    await recurring.fetchEntries()
    await timer.releaseRemovedSelection()
  })
}
