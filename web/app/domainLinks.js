// What a store of an earlier domain uses of a later one, handed over by the
// frame (the screens' panels go through named places, kit/places.js): the
// projects store writes a project's tracked applications and the timer reads
// them, both through the capture domain's store.
import { useProjectsStore } from '../clients/stores/projects.js'
import { useTimerStore } from '../tracking/stores/timer.js'
import { useTrackedAppsStore } from '../capture/stores/trackedApps.js'

export function linkProjectsToTrackedApps() {
  useProjectsStore().setTrackedAppsSaver((projectId, changes) => useTrackedAppsStore().saveChanges(projectId, changes))
}

export function linkTimerToTrackedApps() {
  useTimerStore().setTrackedAppsReader((projectId) => useTrackedAppsStore().fetchTrackedApps(projectId))
}

export function linkDomainStores() {
  linkProjectsToTrackedApps()
  linkTimerToTrackedApps()
}
