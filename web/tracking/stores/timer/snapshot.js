// The snapshot of a running or paused timer in the setting timer_state_backup:
// written at every change of the run, cleared when it ends, and read at start
// to carry the run across a restart.
import { reportError } from '../../../kit/reportError.js'
import { announce } from '../../../kit/composables/useAnnouncer.js'
import { useProjectsStore } from '../../../clients/stores/projects.js'
import { formatRestoredTime } from '../../timerFormat.js'

// `engine` holds the timer's state (timerState, startTime, the selection,
// elapsedSeconds, run, settingsStore) and `resumeRun(state, startTime,
// pausedAt, now)`, which takes up a restored run's timing.
export function createSnapshot(engine) {
  const { timerState, startTime, selectedProjectId, selectedTaskId, description, billable, tagIds, run, settingsStore } = engine

  // Writes the snapshot of the running or paused timer, keys in their fixed
  // order; the run's chosen tags come last, only when there are any, so that
  // they come back with the run after a restart.
  function save() {
    const snapshot = {
      timerState: timerState.value,
      startTime: startTime.value ? startTime.value.toISOString() : null,
      selectedProjectId: selectedProjectId.value,
      selectedTaskId: selectedTaskId.value,
      description: description.value,
      billable: billable.value,
      totalPausedMs: run.totalPausedMs,
      pausedAt: run.pausedAt,
    }
    if (tagIds.value.length > 0) snapshot.tagIds = [...tagIds.value]
    return settingsStore.updateSetting('timer_state_backup', JSON.stringify(snapshot))
  }

  function clear() {
    return settingsStore.updateSetting('timer_state_backup', '')
  }

  // Rebuilds a run from the snapshot in the loaded settings: the selection
  // here, the timing through the engine. Never rejects.
  async function restore(now) {
    try {
      const text = settingsStore.settings.timer_state_backup
      if (!text) return
      const snapshot = JSON.parse(text)
      if (!snapshot || !snapshot.timerState || snapshot.timerState === 'STOPPED') return
      const projects = useProjectsStore()
      await projects.fetchProjects()
      const project = projects.projectById(snapshot.selectedProjectId)
      if (!project) {
        announce('Previous timer session could not be restored')
        await clear()
        return
      }
      selectedProjectId.value = project.id
      selectedTaskId.value = snapshot.selectedTaskId ?? null
      description.value = snapshot.description ?? ''
      billable.value = snapshot.billable ?? 1
      engine.setRestoredTags(snapshot.tagIds)
      run.totalPausedMs = Number(snapshot.totalPausedMs) || 0
      engine.resumeRun(snapshot.timerState, snapshot.startTime, snapshot.pausedAt, now)
      announce(`Timer restored: ${project.name}, ${formatRestoredTime(engine.elapsedSeconds.value)}`)
    } catch (error) {
      reportError(error, 'Failed to restore timer state')
    }
  }

  return { save, clear, restore }
}
