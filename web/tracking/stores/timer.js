// The timer of the main window: its state, the run's selection and the
// measured time, the snapshot that carries a run across a restart, the events
// that keep the mini-timer window in step, the timer's sounds, the save dialog's
// choices, and saving a finished run.
import { defineStore } from 'pinia'
import { computed, ref, watch } from 'vue'
import { emit, invoke, listen } from '../../kit/bridge.js'
import { errorMessage, reportError } from '../../kit/reportError.js'
import { announce } from '../../kit/composables/useAnnouncer.js'
import { useSettingsStore } from '../../kit/stores/settings.js'
import { useToastStore } from '../../kit/stores/toast.js'
import { useDesktopStore } from '../../kit/stores/desktop.js'
import { useProjectsStore } from '../../clients/stores/projects.js'
import { useTrackedAppsStore } from '../../capture/stores/trackedApps.js'
import { SoundEngine } from '../sound/soundEngine.js'
import { newTimeEntry } from './entries.js'
import {
  appTrackingMode,
  breakIntervalMinutes,
  checkIntervalSeconds,
  dailyGoalHours,
  goalsOn,
  idleDetectionOn,
  idleTimeoutSeconds,
  timelineRecordingOn,
} from '../timerSettings.js'
import { MINI_TIMER_PAUSE, MINI_TIMER_READY, MINI_TIMER_RESUME, MINI_TIMER_STOP, TIMER_SYNC } from '../timerEvents.js'

export const TIMER_STATES = ['STOPPED', 'RUNNING', 'PAUSED_MANUAL', 'PAUSED_IDLE', 'PAUSED_APP']
const PAUSED_STATES = ['PAUSED_MANUAL', 'PAUSED_IDLE', 'PAUSED_APP']
// A run longer than this asks before it is saved (exactly 8 hours does not).
export const LONG_RUN_SECONDS = 28800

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

// "1 hour 5 minutes", "2 hours" or "less than a minute"; the save dialog joins
// the two parts with " and " ("1 hour and 5 minutes").
export function formatLogged(seconds, joiner = ' ') {
  const h = Math.floor(seconds / 3600)
  const m = Math.floor((seconds % 3600) / 60)
  const parts = []
  if (h) parts.push(`${h} ${h === 1 ? 'hour' : 'hours'}`)
  if (m) parts.push(`${m} ${m === 1 ? 'minute' : 'minutes'}`)
  return parts.length ? parts.join(joiner) : 'less than a minute'
}

// What a stop did: `saved` with the new entry's id when an entry was written,
// `stopped` when the timer is stopped afterwards (saved, or nothing to save).
// A stop that opened the save dialog, failed to save, or was not taken (already
// stopped, or another stop still saving) answers neither.
const notStopped = () => ({ saved: false, entryId: null, stopped: false })

// The open timeline event of a run: none.
export const noTimelineEvent = () => ({ id: null, exeName: '', windowTitle: '', startedAt: 0 })

// The inner timing of a run, all instants in ms since the epoch: where the
// current pause began (set exactly while paused), the finished pauses, where
// the current idle period began, since when the run has been running without a
// pause, the goal and break reminders' marks, and the open timeline event.
function newRunTiming() {
  return {
    pausedAt: null,
    activeSince: null,
    totalPausedMs: 0,
    idleStartedAt: null,
    goalReachedFired: false,
    lastBreakReminderAt: null,
    timeline: noTimelineEvent(),
  }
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
  const trackedApps = ref([])
  const showIdlePrompt = ref(false)
  const showAppPrompt = ref(false)
  const idleDurationSeconds = ref(0)
  const showSaveDialog = ref(false)
  const saveDialogMode = ref('no-project')
  const pendingStopDuration = ref(0)

  // The run's inner timing, read by nothing outside the engine.
  const run = newRunTiming()
  let tickHandle = null
  let checkHandle = null
  let stopping = false

  const isRunning = computed(() => timerState.value === 'RUNNING')
  const isPaused = computed(() => PAUSED_STATES.includes(timerState.value))
  const isStopped = computed(() => timerState.value === 'STOPPED')
  const formattedTime = computed(() => formatClock(elapsedSeconds.value))

  // Worked seconds at an instant, from the timestamps (a late tick shifts nothing).
  function workedSeconds(now) {
    if (!startTime.value) return 0
    const pausedNow = run.pausedAt != null ? now - run.pausedAt : 0
    return Math.max(0, Math.floor((now - startTime.value.getTime() - run.totalPausedMs - pausedNow) / 1000))
  }

  // ---- The mini-timer window ----

  // Tells every window what the timer shows; a failed send is ignored.
  function sendSync() {
    const payload = {
      projectId: selectedProjectId.value,
      timerState: timerState.value,
      elapsedSeconds: elapsedSeconds.value,
    }
    emit(TIMER_SYNC, payload).catch(() => {})
  }

  // A stop asked for in the mini-timer: when it opens the save dialog, the main
  // window comes forward, so the question never waits in a hidden window.
  async function stopFromMiniTimer() {
    const outcome = await stop()
    if (showSaveDialog.value) {
      const desktop = useDesktopStore()
      await desktop.showWindow().catch(() => {})
      await desktop.focusWindow().catch(() => {})
    }
    return outcome
  }

  function installWindowListeners() {
    const on = (event, handler) => listen(event, () => handler()).catch(() => {})
    on(MINI_TIMER_READY, sendSync)
    on(MINI_TIMER_STOP, stopFromMiniTimer)
    on(MINI_TIMER_PAUSE, pauseManual)
    on(MINI_TIMER_RESUME, resumeFromPause)
  }

  // ---- The tick and the activity check ----

  // The daily goal: this run's worked time alone reaching the goal sounds and
  // is announced, once per run.
  function checkDailyGoal() {
    const settings = settingsStore.settings
    if (run.goalReachedFired || !goalsOn(settings)) return
    if (elapsedSeconds.value / 3600 < dailyGoalHours(settings)) return
    run.goalReachedFired = true
    SoundEngine.play('goal_reached')
    announce('Daily goal reached')
  }

  // The break reminder: a sound every interval of wall-clock time since the
  // run began (pauses included); an interval below 1 minute switches it off.
  function checkBreakReminder() {
    const minutes = breakIntervalMinutes(settingsStore.settings)
    if (minutes <= 0) return
    const now = Date.now()
    if (run.lastBreakReminderAt == null) {
      run.lastBreakReminderAt = now
      return
    }
    if (now - run.lastBreakReminderAt < minutes * 60_000) return
    run.lastBreakReminderAt = now
    SoundEngine.play('break_reminder')
  }

  function tick() {
    if (!startTime.value) return
    elapsedSeconds.value = workedSeconds(Date.now())
    sendSync()
    if (timerState.value === 'RUNNING') {
      checkDailyGoal()
      checkBreakReminder()
    }
  }

  function startTick() {
    if (tickHandle == null) tickHandle = setInterval(tick, 1000)
  }

  function stopTick() {
    if (tickHandle != null) clearInterval(tickHandle)
    tickHandle = null
  }

  // ---- The activity check ----

  // The tracked applications of the selected project, fetched at every change of
  // the project; an answer that a later change has overtaken is dropped.
  let trackedAppsRequest = 0
  async function fetchTrackedApps() {
    const request = ++trackedAppsRequest
    const projectId = selectedProjectId.value
    if (projectId == null) {
      trackedApps.value = []
      return
    }
    try {
      const apps = await useTrackedAppsStore().fetchTrackedApps(projectId)
      if (request === trackedAppsRequest) trackedApps.value = apps
    } catch (error) {
      console.error('Failed to fetch tracked apps:', errorMessage(error))
      if (request === trackedAppsRequest) trackedApps.value = []
    }
  }
  watch(selectedProjectId, () => fetchTrackedApps())

  // The platform the program runs on, asked once. No timeline is recorded on
  // Linux, whatever the setting holds.
  let platform = null
  async function timelineRecording() {
    if (!timelineRecordingOn(settingsStore.settings)) return false
    if (platform == null) {
      try {
        platform = String(await invoke('get_platform'))
      } catch (error) {
        console.error('Timeline recording failed:', errorMessage(error))
        return false
      }
    }
    return platform !== 'linux'
  }

  const lowerPath = (path) => String(path ?? '').toLowerCase()

  // Whether one of the windows belongs to a tracked application (paths
  // compared without regard to case).
  function trackedAppVisible(windows) {
    const tracked = new Set(trackedApps.value.map((app) => lowerPath(app.exe_path)))
    return windows.some((w) => tracked.has(lowerPath(w.exe_path)))
  }

  // Pause for idle time, dated back to the user's last input (never before the
  // run began or before its last pause ended, which would count a pause twice).
  function pauseForIdle(idleSeconds) {
    if (timerState.value !== 'RUNNING') return
    const now = Date.now()
    run.idleStartedAt = Math.min(now, Math.max(now - idleSeconds * 1000, run.activeSince ?? now))
    run.pausedAt = run.idleStartedAt
    timerState.value = 'PAUSED_IDLE'
    idleDurationSeconds.value = idleSeconds
    tick()
    announce('Idle detected - timer paused')
    SoundEngine.play('idle_alert')
    showIdlePrompt.value = true
    saveStateBackup()
  }

  // Pause because no tracked application is visible.
  function pauseForApp() {
    if (timerState.value !== 'RUNNING') return
    run.pausedAt = Date.now()
    timerState.value = 'PAUSED_APP'
    tick()
    announce('App not visible - timer paused')
    SoundEngine.play('timer_pause')
    if (appTrackingMode(settingsStore.settings) === 'prompt') showAppPrompt.value = true
    saveStateBackup()
  }

  // The foreground application (the first window) as the open timeline event:
  // a new name or title closes the open event and opens one for it.
  async function recordTimeline(windows, sameRun) {
    const top = windows[0]
    const exeName = top.exe_name || ''
    const windowTitle = top.title || ''
    if (exeName === run.timeline.exeName && windowTitle === run.timeline.windowTitle) return
    await closeTimelineEvent()
    if (selectedProjectId.value == null || !sameRun()) return
    const startedAt = Date.now()
    let id
    try {
      id = await invoke('create_timeline_event', {
        event: {
          project_id: selectedProjectId.value,
          exe_name: exeName || null,
          exe_path: top.exe_path || null,
          window_title: windowTitle || null,
          started_at: new Date(startedAt).toISOString(),
        },
      })
    } catch (error) {
      console.error('Failed to create timeline event:', errorMessage(error))
      return
    }
    run.timeline = { id, exeName, windowTitle, startedAt }
    // The run ended while the event was being written: end the event with it.
    if (!sameRun()) await closeTimelineEvent()
  }

  async function checkRunning(sameRun) {
    const settings = settingsStore.settings
    if (idleDetectionOn(settings)) {
      try {
        const idle = Number(await invoke('get_idle_seconds')) || 0
        if (!sameRun()) return
        if (idle >= idleTimeoutSeconds(settings)) {
          pauseForIdle(idle)
          return
        }
      } catch (error) {
        console.error('Idle check failed:', errorMessage(error))
      }
    }
    const timeline = await timelineRecording()
    if (trackedApps.value.length === 0 && !timeline) return
    let windows = null
    try {
      const answer = await invoke('get_visible_windows')
      windows = Array.isArray(answer) ? answer : []
    } catch (error) {
      console.error('Window check failed:', errorMessage(error))
    }
    if (!sameRun()) return
    if (trackedApps.value.length > 0 && windows && !trackedAppVisible(windows)) {
      pauseForApp()
      return
    }
    if (timeline && windows && windows.length > 0) {
      try {
        await recordTimeline(windows, sameRun)
      } catch (error) {
        console.error('Timeline recording failed:', errorMessage(error))
      }
    }
  }

  // A run paused for a missing application resumes by itself (modes "auto"
  // and "notify") once one of its applications is visible again.
  async function checkPausedForApp(sameRun) {
    if (appTrackingMode(settingsStore.settings) === 'prompt') return
    try {
      const windows = await invoke('get_visible_windows')
      if (!sameRun()) return
      if (Array.isArray(windows) && trackedAppVisible(windows)) resumeFromPause()
    } catch (error) {
      console.error('Visibility resume check failed:', errorMessage(error))
    }
  }

  // The periodic look at the desktop while a run is active: idle time, tracked
  // applications, timeline. A check that finds the previous one still waiting
  // for an answer is skipped, so two checks never act on one change.
  let checking = false
  async function runAppCheck() {
    if (checking) return
    const state = timerState.value
    if (state !== 'RUNNING' && state !== 'PAUSED_APP') return
    const started = startTime.value
    // The check acts only while the run and the state it began in last.
    const sameRun = () => startTime.value === started && timerState.value === state
    checking = true
    try {
      if (state === 'RUNNING') await checkRunning(sameRun)
      else await checkPausedForApp(sameRun)
    } finally {
      checking = false
    }
  }

  // Installs the activity check at the interval set now (a change of the
  // setting takes effect at the next run).
  function startActivityCheck() {
    if (checkHandle != null) return
    checkHandle = setInterval(runAppCheck, checkIntervalSeconds(settingsStore.settings) * 1000)
  }

  function stopActivityCheck() {
    if (checkHandle != null) clearInterval(checkHandle)
    checkHandle = null
  }

  // Ends the open timeline event, if any, and forgets it.
  async function closeTimelineEvent() {
    const open = run.timeline
    run.timeline = noTimelineEvent()
    if (open.id == null) return
    const now = Date.now()
    try {
      await invoke('update_timeline_event_ended', {
        id: open.id,
        endedAt: new Date(now).toISOString(),
        duration: Math.max(0, Math.floor((now - open.startedAt) / 1000)),
      })
    } catch (error) {
      console.error('Failed to close timeline event:', errorMessage(error))
    }
  }

  // ---- The snapshot ----

  // Writes the snapshot of the running or paused timer, keys in their fixed order.
  function saveStateBackup() {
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
    return settingsStore.updateSetting('timer_state_backup', JSON.stringify(snapshot))
  }

  function clearStateBackup() {
    return settingsStore.updateSetting('timer_state_backup', '')
  }

  // ---- Selection ----

  function setSelection(field, value) {
    field.value = value
    if (timerState.value !== 'STOPPED') saveStateBackup()
  }
  const setProject = (id) => setSelection(selectedProjectId, id)
  const setTask = (id) => setSelection(selectedTaskId, id)
  const setDescription = (text) => setSelection(description, text)
  const setBillable = (flag) => setSelection(billable, flag)

  // ---- Running, pausing, resuming ----

  // Begins a run (only while stopped) with whatever is selected.
  function start() {
    if (timerState.value !== 'STOPPED') return
    const now = Date.now()
    startTime.value = new Date(now)
    run.totalPausedMs = 0
    run.pausedAt = null
    run.activeSince = now
    run.idleStartedAt = null
    elapsedSeconds.value = 0
    timerState.value = 'RUNNING'
    showIdlePrompt.value = false
    showAppPrompt.value = false
    run.goalReachedFired = false
    run.lastBreakReminderAt = now
    run.timeline = noTimelineEvent()
    startTick()
    startActivityCheck()
    sendSync()
    announce('Timer started')
    SoundEngine.play('timer_start')
    saveStateBackup()
  }

  // Starts a run with an entry's project, task, description and billable flag.
  // While a run is on nothing changes and the user is told to stop it first.
  // Answers whether the run began.
  function replay(entry) {
    if (timerState.value !== 'STOPPED') {
      useToastStore().info('Timer is already running. Stop it first.')
      return false
    }
    setProject(entry.project_id)
    setTask(entry.task_id ?? null)
    setDescription(entry.description ?? '')
    setBillable(entry.billable ?? 1)
    start()
    return true
  }

  // Pause by the user (only while running).
  function pauseManual() {
    if (timerState.value !== 'RUNNING') return
    run.pausedAt = Date.now()
    timerState.value = 'PAUSED_MANUAL'
    tick()
    announce('Timer paused')
    SoundEngine.play('timer_pause')
    saveStateBackup()
  }

  // Back to running from any pause; the pause counts as paused time. The tick
  // and the activity check ran on through the pause.
  function resumeFromPause() {
    if (run.pausedAt == null) return
    const now = Date.now()
    run.totalPausedMs += now - run.pausedAt
    run.pausedAt = null
    run.activeSince = now
    run.idleStartedAt = null
    timerState.value = 'RUNNING'
    showIdlePrompt.value = false
    showAppPrompt.value = false
    tick()
    announce('Timer resumed')
    SoundEngine.play('timer_resume')
    saveStateBackup()
  }

  // ---- Stopping ----

  function resetRun() {
    timerState.value = 'STOPPED'
    startTime.value = null
    run.pausedAt = null
    run.totalPausedMs = 0
    run.idleStartedAt = null
    elapsedSeconds.value = 0
    showIdlePrompt.value = false
    showAppPrompt.value = false
  }

  // Worked seconds of a stop at `now`; with `subtractIdleTime` the run ends
  // where the current idle period began.
  function stopSeconds(now, subtractIdleTime) {
    if (subtractIdleTime && run.idleStartedAt != null) {
      return Math.max(0, Math.floor((run.idleStartedAt - startTime.value.getTime() - run.totalPausedMs) / 1000))
    }
    return workedSeconds(now)
  }

  function timeEntryOf(now, worked) {
    return newTimeEntry({
      project_id: selectedProjectId.value,
      task_id: selectedTaskId.value ?? undefined,
      description: description.value || undefined,
      start: startTime.value,
      end: new Date(now),
      duration: worked,
      billable: billable.value,
    })
  }

  // The run could not be saved: it goes on as it was, with its snapshot, and
  // the error toast offers to discard it (a later stop tries the save again).
  function reportFailedSave(error) {
    console.error('Failed to save time entry:', errorMessage(error))
    useToastStore().error('Failed to save time entry', { actionLabel: 'Discard', onUndo: () => discard() })
    startTick()
    startActivityCheck()
  }

  // Ends the run and saves it as one time entry. A run without a project, or
  // longer than 8 hours, opens the save dialog instead (unless `confirmed`).
  // A run whose save fails is kept; a second stop while one saves does
  // nothing. Answers what it did (see notStopped).
  async function stop({ subtractIdleTime = false, confirmed = false } = {}) {
    if (timerState.value === 'STOPPED' || stopping) return notStopped()
    const now = Date.now()
    const worked = stopSeconds(now, subtractIdleTime)
    if (!confirmed && ((selectedProjectId.value == null && worked > 0) || worked > LONG_RUN_SECONDS)) {
      pendingStopDuration.value = worked
      saveDialogMode.value = selectedProjectId.value == null ? 'no-project' : 'long-timer'
      showSaveDialog.value = true
      return notStopped()
    }
    stopping = true
    try {
      stopTick()
      stopActivityCheck()
      await closeTimelineEvent()
      let entryId = null
      if (selectedProjectId.value != null) {
        try {
          entryId = Number(await invoke('create_time_entry', { entry: timeEntryOf(now, worked) }))
        } catch (error) {
          reportFailedSave(error)
          return notStopped()
        }
      }
      announce(`Timer stopped - ${formatLogged(worked)} logged`)
      SoundEngine.play('timer_stop')
      resetRun()
      sendSync()
      await clearStateBackup()
      return { saved: entryId != null, entryId, stopped: true }
    } finally {
      stopping = false
    }
  }

  // Ends the run without saving anything. Answers whether it did.
  async function discard() {
    if (timerState.value === 'STOPPED' || stopping) return false
    stopping = true
    try {
      stopTick()
      stopActivityCheck()
      await closeTimelineEvent()
      resetRun()
      sendSync()
      announce('Timer stopped - entry discarded')
      SoundEngine.play('timer_stop')
      await clearStateBackup()
      return true
    } finally {
      stopping = false
    }
  }

  // ---- The idle and application prompts' choices ----

  // Back to running with the idle period (and the time the prompt stood open)
  // counted as worked.
  function handleIdleContinueKeep() {
    if (timerState.value !== 'PAUSED_IDLE') return
    run.pausedAt = null
    run.idleStartedAt = null
    timerState.value = 'RUNNING'
    showIdlePrompt.value = false
    tick()
    announce('Timer resumed')
    SoundEngine.play('timer_resume')
    saveStateBackup()
  }

  // Back to running with the idle period counted as paused.
  const handleIdleContinueSubtract = () => resumeFromPause()

  // Ends the run where the idle period began.
  const handleIdleStop = () => stop({ subtractIdleTime: true })

  const handleAppContinue = () => resumeFromPause()

  // Ends the run; the current pause does not count.
  const handleAppStop = () => stop()

  // ---- The save dialog's choices ----

  // Closes the save dialog; the timer goes on as before.
  function handleSaveDialogCancel() {
    showSaveDialog.value = false
  }

  // Closes the save dialog and ends the run without saving it.
  async function handleSaveDialogDiscard() {
    if (!showSaveDialog.value) return false
    showSaveDialog.value = false
    return discard()
  }

  // "Save" of a run without a project: saves it under the chosen project and
  // the dialog's description, then puts the selection back (no project again).
  // "Stop & Save" of a long run: saves it as it is. The worked time is taken
  // at this moment. Answers what the stop did.
  async function handleSaveDialogSave(projectId = null, text = '') {
    const longRun = saveDialogMode.value !== 'no-project'
    if (!showSaveDialog.value || (!longRun && projectId == null)) return notStopped()
    showSaveDialog.value = false
    if (longRun) return stop({ confirmed: true })
    const keptProject = selectedProjectId.value
    const keptDescription = description.value
    selectedProjectId.value = projectId
    description.value = text ?? ''
    try {
      return await stop({ confirmed: true })
    } finally {
      selectedProjectId.value = keptProject
      description.value = keptDescription
    }
  }

  // ---- Restore ----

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
      run.totalPausedMs = Number(snapshot.totalPausedMs) || 0
      const state = snapshot.timerState
      if (state === 'RUNNING' || PAUSED_STATES.includes(state)) {
        const started = new Date(snapshot.startTime)
        if (Number.isNaN(started.getTime())) throw new Error(`Invalid start time: ${snapshot.startTime}`)
        startTime.value = started
        run.pausedAt = state === 'RUNNING' ? null : (snapshot.pausedAt ?? null)
        run.activeSince = started.getTime()
        timerState.value = state
        elapsedSeconds.value = workedSeconds(run.pausedAt ?? now)
        run.goalReachedFired = false
        run.lastBreakReminderAt = null
        restorePrompt(state, now)
        startTick()
        startActivityCheck()
      }
      announce(`Timer restored: ${project.name}, ${formatRestoredTime(elapsedSeconds.value)}`)
    } catch (error) {
      reportError(error, 'Failed to restore timer state')
    }
  }

  // An automatic pause restored from its snapshot asks its question again: an
  // idle pause its idle prompt (the idle time running from the pause to now),
  // a missing application its prompt in the mode that asks.
  function restorePrompt(state, now) {
    if (run.pausedAt == null) return
    if (state === 'PAUSED_IDLE') {
      run.idleStartedAt = run.pausedAt
      idleDurationSeconds.value = Math.max(0, Math.floor((now - run.pausedAt) / 1000))
      showIdlePrompt.value = true
    } else if (state === 'PAUSED_APP' && appTrackingMode(settingsStore.settings) === 'prompt') {
      showAppPrompt.value = true
    }
  }

  installWindowListeners()

  return {
    timerState,
    startTime,
    selectedProjectId,
    selectedTaskId,
    description,
    billable,
    elapsedSeconds,
    trackedApps,
    showIdlePrompt,
    showAppPrompt,
    idleDurationSeconds,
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
    replay,
    pauseManual,
    resumeFromPause,
    stop,
    discard,
    handleSaveDialogSave,
    handleSaveDialogDiscard,
    handleSaveDialogCancel,
    restoreState,
    fetchTrackedApps,
    runAppCheck,
    handleIdleContinueKeep,
    handleIdleContinueSubtract,
    handleIdleStop,
    handleAppContinue,
    handleAppStop,
  }
})
