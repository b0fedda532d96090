// The snapshot of a running or paused timer in the setting timer_state_backup:
// written at every change of the run, cleared when it ends, and read at start
// to carry the run across a restart.
import { reportError } from '../../../kit/reportError.js'
import { useToastStore } from '../../../kit/stores/toast.js'
import { announce } from '../../../kit/composables/useAnnouncer.js'
import { useProjectsStore } from '../../../clients/stores/projects.js'
import { formatRestoredTime } from '../../timerFormat.js'

// Told when a run's project is no longer stored.
export const PROJECT_GONE_TEXT = "The timer's project no longer exists: choose a project when you stop it"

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

  // The project and task of a snapshot that are still stored: a project (or
  // a task) that is gone is let go, and the run is kept without it. When the
  // projects cannot be read, the snapshot's choice stands.
  async function storedSelection(snapshot) {
    const projects = useProjectsStore()
    const projectId = snapshot.selectedProjectId ?? null
    const taskId = snapshot.selectedTaskId ?? null
    if (projectId == null || !(await projects.fetchProjects())) return { project: null, projectId, taskId, projectGone: false }
    const project = projects.projectById(projectId)
    if (!project) return { project: null, projectId: null, taskId: null, projectGone: true }
    if (taskId == null) return { project, projectId, taskId, projectGone: false }
    let tasks
    try {
      tasks = await projects.storedTasks(projectId)
    } catch {
      return { project, projectId, taskId, projectGone: false }
    }
    return { project, projectId, taskId: tasks.some((t) => t.id === taskId) ? taskId : null, projectGone: false }
  }

  // Rebuilds a run from the snapshot in the loaded settings: the selection
  // here, the timing through the engine. A run whose project is gone is kept
  // without it, and the user told. Never rejects.
  async function restore(now) {
    try {
      const text = settingsStore.settings.timer_state_backup
      if (!text) return
      const snapshot = JSON.parse(text)
      if (!snapshot || !snapshot.timerState || snapshot.timerState === 'STOPPED') return
      const { project, projectId, taskId, projectGone } = await storedSelection(snapshot)
      selectedProjectId.value = projectId
      selectedTaskId.value = taskId
      description.value = snapshot.description ?? ''
      billable.value = snapshot.billable ?? 1
      engine.setRestoredTags(snapshot.tagIds)
      run.totalPausedMs = Number(snapshot.totalPausedMs) || 0
      engine.resumeRun(snapshot.timerState, snapshot.startTime, snapshot.pausedAt, now)
      const name = project?.name ?? 'No project'
      announce(`Timer restored: ${name}, ${formatRestoredTime(engine.elapsedSeconds.value)}`)
      if (projectGone && timerState.value !== 'STOPPED') {
        useToastStore().info(PROJECT_GONE_TEXT)
        await save()
      }
    } catch (error) {
      reportError(error, 'Failed to restore timer state')
    }
  }

  return { save, clear, restore }
}
