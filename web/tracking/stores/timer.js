// The timer of the main window: its state, the run's selection and the
// measured time, the snapshot that carries a run across a restart, and saving a
// finished run. The idle and application checks, the events to the mini-timer
// window, the sounds and the save dialog's view come with the Timer screen.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { invoke } from '../../shell/bridge.js'
import { reportError } from '../../shell/reportError.js'
import { announce } from '../../shell/composables/useAnnouncer.js'
import { useSettingsStore } from '../../shell/stores/settings.js'
import { useProjectsStore } from '../../clients/stores/projects.js'

export const TIMER_STATES = ['STOPPED', 'RUNNING', 'PAUSED_MANUAL', 'PAUSED_IDLE', 'PAUSED_APP']
const PAUSED_STATES = ['PAUSED_MANUAL', 'PAUSED_IDLE', 'PAUSED_APP']
const LONG_RUN_SECONDS = 28800

// Seconds as HH:MM:SS, hours not limited.
export function formatClock(seconds) {
  const s = Math.max(0, Math.floor(seconds))
  const pad = (n) => String(n).padStart(2, '0')
  return `${pad(Math.floor(s / 3600))}:${pad(Math.floor((s % 3600) / 60))}:${pad(s % 60)}`
}

// "1h 30m", "2h", "5m" or "less than a minute".
export function formatRestoredTime(seconds) {
  const h = Math.floor(seconds / 3600)
  const m = Math.floor((seconds % 3600) / 60)
  const parts = []
  if (h) parts.push(`${h}h`)
  if (m) parts.push(`${m}m`)
  return parts.length ? parts.join(' ') : 'less than a minute'
}

// "1 hour 5 minutes", "2 hours" or "less than a minute".
export function formatLogged(seconds) {
  const h = Math.floor(seconds / 3600)
  const m = Math.floor((seconds % 3600) / 60)
  const parts = []
  if (h) parts.push(`${h} ${h === 1 ? 'hour' : 'hours'}`)
  if (m) parts.push(`${m} ${m === 1 ? 'minute' : 'minutes'}`)
  return parts.length ? parts.join(' ') : 'less than a minute'
}

export const useTimerStore = defineStore('timer', () => {
  const settingsStore = useSettingsStore()

  const timerState = ref('STOPPED')
  const startTime = ref(null) // Date
  const selectedProjectId = ref(null)
  const selectedTaskId = ref(null)
  const description = ref('')
  const billable = ref(1)
  const elapsedSeconds = ref(0)
  const showSaveDialog = ref(false)
  const saveDialogMode = ref('no-project')
  const pendingStopDuration = ref(0)

  let pausedAt = null // ms since the epoch while paused
  let totalPausedMs = 0
  let tickHandle = null
  let stopping = false

  const isRunning = computed(() => timerState.value === 'RUNNING')
  const isPaused = computed(() => PAUSED_STATES.includes(timerState.value))
  const isStopped = computed(() => timerState.value === 'STOPPED')
  const formattedTime = computed(() => formatClock(elapsedSeconds.value))

  // Worked seconds at an instant, from the timestamps (a late tick shifts nothing).
  function workedSeconds(now) {
    if (!startTime.value) return 0
    const pausedNow = pausedAt != null ? now - pausedAt : 0
    return Math.max(0, Math.floor((now - startTime.value.getTime() - totalPausedMs - pausedNow) / 1000))
  }

  function tick() {
    if (!startTime.value) return
    elapsedSeconds.value = workedSeconds(Date.now())
  }

  function startTick() {
    if (tickHandle == null) tickHandle = setInterval(tick, 1000)
  }

  function stopTick() {
    if (tickHandle != null) clearInterval(tickHandle)
    tickHandle = null
  }

  // Writes the snapshot of the running or paused timer.
  function saveStateBackup() {
    const snapshot = {
      timerState: timerState.value,
      startTime: startTime.value ? startTime.value.toISOString() : null,
      selectedProjectId: selectedProjectId.value,
      selectedTaskId: selectedTaskId.value,
      description: description.value,
      billable: billable.value,
      totalPausedMs,
      pausedAt,
    }
    return settingsStore.updateSetting('timer_state_backup', JSON.stringify(snapshot))
  }

  function clearStateBackup() {
    return settingsStore.updateSetting('timer_state_backup', '')
  }

  function setSelection(field, value) {
    field.value = value
    if (timerState.value !== 'STOPPED') saveStateBackup()
  }
  const setProject = (id) => setSelection(selectedProjectId, id)
  const setTask = (id) => setSelection(selectedTaskId, id)
  const setDescription = (text) => setSelection(description, text)
  const setBillable = (flag) => setSelection(billable, flag)

  // Begins a run (only while stopped).
  function start() {
    if (timerState.value !== 'STOPPED') return
    startTime.value = new Date()
    totalPausedMs = 0
    pausedAt = null
    elapsedSeconds.value = 0
    timerState.value = 'RUNNING'
    startTick()
    announce('Timer started')
    saveStateBackup()
  }

  // Pause by the user (only while running).
  function pauseManual() {
    if (timerState.value !== 'RUNNING') return
    pausedAt = Date.now()
    timerState.value = 'PAUSED_MANUAL'
    tick()
    announce('Timer paused')
    saveStateBackup()
  }

  // Back to running from any pause; the pause counts as paused time.
  function resumeFromPause() {
    if (pausedAt == null) return
    totalPausedMs += Date.now() - pausedAt
    pausedAt = null
    timerState.value = 'RUNNING'
    tick()
    announce('Timer resumed')
    saveStateBackup()
  }

  function resetRun() {
    stopTick()
    timerState.value = 'STOPPED'
    startTime.value = null
    pausedAt = null
    totalPausedMs = 0
    elapsedSeconds.value = 0
  }

  // Ends the run and saves it. A run without a project, or longer than 8 hours,
  // waits for the save dialog instead. A run whose save fails is kept, so
  // nothing is lost; a second stop while one saves does nothing.
  async function stop({ confirmed = false } = {}) {
    if (timerState.value === 'STOPPED' || stopping) return
    const now = Date.now()
    const worked = workedSeconds(now)
    if (!confirmed && ((selectedProjectId.value == null && worked > 0) || worked > LONG_RUN_SECONDS)) {
      pendingStopDuration.value = worked
      saveDialogMode.value = selectedProjectId.value == null ? 'no-project' : 'long-timer'
      showSaveDialog.value = true
      return
    }
    stopping = true
    try {
      if (selectedProjectId.value != null) {
        const entry = {
          project_id: selectedProjectId.value,
          start_time: startTime.value.toISOString(),
          end_time: new Date(now).toISOString(),
          duration: worked,
          billable: billable.value,
        }
        if (selectedTaskId.value != null) entry.task_id = selectedTaskId.value
        if (description.value) entry.description = description.value
        try {
          await invoke('create_time_entry', { entry })
        } catch (error) {
          reportError(error, 'Failed to save time entry')
          return
        }
      }
      announce(`Timer stopped - ${formatLogged(worked)} logged`)
      resetRun()
      await clearStateBackup()
    } finally {
      stopping = false
    }
  }

  // Closes the save dialog without stopping.
  function handleSaveDialogCancel() {
    showSaveDialog.value = false
  }

  // Stops without saving anything.
  async function handleSaveDialogDiscard() {
    showSaveDialog.value = false
    resetRun()
    announce('Timer stopped - entry discarded')
    await clearStateBackup()
  }

  // Saves the run under the chosen project and description, then restores the selection.
  async function handleSaveDialogSave(projectId, text) {
    showSaveDialog.value = false
    const keptProject = selectedProjectId.value
    const keptDescription = description.value
    selectedProjectId.value = projectId ?? keptProject
    description.value = text ?? ''
    try {
      await stop({ confirmed: true })
    } finally {
      if (timerState.value === 'STOPPED') {
        selectedProjectId.value = keptProject
        description.value = keptDescription
      }
    }
  }

  // Rebuilds a run from the snapshot in the loaded settings. Never rejects.
  async function restoreState(now = Date.now()) {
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
        await clearStateBackup()
        return
      }
      selectedProjectId.value = project.id
      selectedTaskId.value = snapshot.selectedTaskId ?? null
      description.value = snapshot.description ?? ''
      billable.value = snapshot.billable ?? 1
      totalPausedMs = Number(snapshot.totalPausedMs) || 0
      const state = snapshot.timerState
      if (state === 'RUNNING' || PAUSED_STATES.includes(state)) {
        const started = new Date(snapshot.startTime)
        if (Number.isNaN(started.getTime())) throw new Error(`Invalid start time: ${snapshot.startTime}`)
        startTime.value = started
        pausedAt = state === 'RUNNING' ? null : (snapshot.pausedAt ?? null)
        timerState.value = state
        elapsedSeconds.value = workedSeconds(pausedAt ?? now)
        startTick()
      }
      announce(`Timer restored: ${project.name}, ${formatRestoredTime(elapsedSeconds.value)}`)
    } catch (error) {
      reportError(error, 'Failed to restore timer state')
    }
  }

  return {
    timerState,
    startTime,
    selectedProjectId,
    selectedTaskId,
    description,
    billable,
    elapsedSeconds,
    showSaveDialog,
    saveDialogMode,
    pendingStopDuration,
    isRunning,
    isPaused,
    isStopped,
    formattedTime,
    setProject,
    setTask,
    setDescription,
    setBillable,
    start,
    pauseManual,
    resumeFromPause,
    stop,
    handleSaveDialogSave,
    handleSaveDialogDiscard,
    handleSaveDialogCancel,
    restoreState,
  }
})
