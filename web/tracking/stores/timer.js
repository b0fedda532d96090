// The timer of the main window, the one public face of the timer: its state
// machine (stopped, running, paused by the user, for idle time or for a
// missing application), the run's selection and measured time, the tick, the
// prompts' and the save dialog's choices, and saving a finished run. It drives
// the modules of stores/timer/: the activity watch, the mini-timer sync, the
// snapshot and the run's reminders.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { invoke } from '../../kit/bridge.js'
import { errorMessage } from '../../kit/reportError.js'
import { announce } from '../../kit/composables/useAnnouncer.js'
import { useSettingsStore } from '../../kit/stores/settings.js'
import { useToastStore } from '../../kit/stores/toast.js'
import { useTagsStore } from '../../clients/stores/tags.js'
import { useProjectsStore } from '../../clients/stores/projects.js'
import { SoundEngine } from '../sound/soundEngine.js'
import { appTrackingMode } from '../timerSettings.js'
import { formatClock, formatLogged } from '../timerFormat.js'
import { newTimeEntry } from './entries.js'
import { createActivityWatch, noTimelineEvent } from './timer/activityWatch.js'
import { createMiniTimerSync } from './timer/miniTimerSync.js'
import { createRunReminders } from './timer/runReminders.js'
import { createSnapshot, PROJECT_GONE_TEXT } from './timer/snapshot.js'

export { formatClock, formatLogged, formatRestoredTime } from '../timerFormat.js'
export { noTimelineEvent, PROJECT_GONE_TEXT }

const PAUSED_STATES = ['PAUSED_MANUAL', 'PAUSED_IDLE', 'PAUSED_APP']
// A run longer than this asks before it is saved (exactly 8 hours does not).
export const LONG_RUN_SECONDS = 28800

// What a stop did: `saved` with the new entry's id and the entry as it was
// sent when an entry was written, `stopped` when the timer is stopped
// afterwards (saved, or nothing to save). A stop that opened the save dialog,
// failed to save, or was not taken (already stopped, or another stop still
// saving) answers neither.
const notStopped = () => ({ saved: false, entryId: null, entry: null, stopped: false })

// The tag ids of a list as the run keeps them: whole positive numbers, each once.
const tagIdsOf = (list) => [...new Set((Array.isArray(list) ? list : []).map(Number))].filter((id) => Number.isInteger(id) && id > 0)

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
  // The tags chosen for the run (or the next one): they go onto the run's own
  // entry when it is saved, however the stop was asked for, and are then let go.
  const tagIds = ref([])
  const elapsedSeconds = ref(0)
  const trackedApps = ref([])
  const showIdlePrompt = ref(false)
  const showAppPrompt = ref(false)
  const idleDurationSeconds = ref(0)
  const showSaveDialog = ref(false)
  const saveDialogMode = ref('no-project')
  const pendingStopDuration = ref(0)
  // How many runs were saved as entries since the page started: screens that
  // list entries read them again when it grows (the run may have been stopped
  // from another screen, the title bar, the mini-timer or a shortcut).
  const savedRuns = ref(0)

  // The run's inner timing, read by nothing outside the engine.
  const run = newRunTiming()
  let tickHandle = null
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

  // The tracked applications of a project: a read the frame gives, as they
  // belong to a later domain (none are read until it does).
  let readTrackedApps = async () => []
  const setTrackedAppsReader = (read) => (readTrackedApps = read)

  // What the modules read of the run, and the moves they ask of the engine.
  const engine = {
    readTrackedApps: (projectId) => readTrackedApps(projectId),
    timerState,
    startTime,
    selectedProjectId,
    selectedTaskId,
    description,
    billable,
    tagIds,
    elapsedSeconds,
    trackedApps,
    showSaveDialog,
    run,
    settingsStore,
    stop,
    pauseManual,
    resumeFromPause,
    pauseForIdle,
    pauseForApp,
    resumeRun,
    setRestoredTags: (ids) => (tagIds.value = tagIdsOf(ids)),
  }
  const mini = createMiniTimerSync(engine)
  const activity = createActivityWatch(engine)
  const snapshot = createSnapshot(engine)
  const reminders = createRunReminders(engine)

  // ---- The tick ----

  function tick() {
    if (!startTime.value) return
    elapsedSeconds.value = workedSeconds(Date.now())
    mini.sendSync()
    if (timerState.value === 'RUNNING') reminders.check()
  }

  function startTick() {
    if (tickHandle == null) tickHandle = setInterval(tick, 1000)
  }

  function stopTick() {
    if (tickHandle != null) clearInterval(tickHandle)
    tickHandle = null
  }

  // ---- The automatic pauses ----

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
    snapshot.save()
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
    snapshot.save()
  }

  // ---- Selection ----

  function setSelection(field, value) {
    field.value = value
    if (timerState.value !== 'STOPPED') snapshot.save()
  }
  const setProject = (id) => setSelection(selectedProjectId, id)
  const setTask = (id) => setSelection(selectedTaskId, id)
  const setDescription = (text) => setSelection(description, text)
  const setBillable = (flag) => setSelection(billable, flag)
  const setTags = (ids) => setSelection(tagIds, tagIdsOf(ids))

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
    activity.start()
    mini.sendSync()
    announce('Timer started')
    SoundEngine.play('timer_start')
    snapshot.save()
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
    snapshot.save()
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
    snapshot.save()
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
    activity.start()
  }

  // Puts the run's chosen tags on its saved entry and lets them go, so that
  // they never reach a later entry (a failure to set them is reported by the
  // tags store).
  async function tagSavedEntry(entryId) {
    const chosen = tagIds.value
    tagIds.value = []
    if (chosen.length > 0) await useTagsStore().setEntryTags(entryId, chosen)
  }

  // Ends the run and saves it as one time entry with the run's chosen tags. A
  // run without a project, or longer than 8 hours, opens the save dialog
  // instead (unless `confirmed`). A run whose save fails is kept, its tags with
  // it; a second stop while one saves does nothing. Answers what it did (see
  // notStopped).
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
      activity.stop()
      await activity.closeTimelineEvent()
      let entry = null
      if (selectedProjectId.value != null) {
        const sent = timeEntryOf(now, worked)
        try {
          entry = { ...sent, id: Number(await invoke('create_time_entry', { entry: sent })) }
        } catch (error) {
          reportFailedSave(error)
          return notStopped()
        }
        await tagSavedEntry(entry.id)
      }
      announce(`Timer stopped - ${formatLogged(worked)} logged`)
      SoundEngine.play('timer_stop')
      resetRun()
      mini.sendSync()
      if (entry) savedRuns.value += 1
      await snapshot.clear()
      return { saved: entry != null, entryId: entry?.id ?? null, entry, stopped: true }
    } finally {
      stopping = false
    }
  }

  // Ends the run without saving anything; its chosen tags stay chosen.
  // Answers whether it did.
  async function discard() {
    if (timerState.value === 'STOPPED' || stopping) return false
    stopping = true
    try {
      stopTick()
      activity.stop()
      await activity.closeTimelineEvent()
      resetRun()
      mini.sendSync()
      announce('Timer stopped - entry discarded')
      SoundEngine.play('timer_stop')
      await snapshot.clear()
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
    snapshot.save()
  }

  // Back to running with the idle period counted as paused.
  const handleIdleContinueSubtract = () => resumeFromPause()

  // Ends the run where the idle period began.
  const handleIdleStop = () => stop({ subtractIdleTime: true })

  const handleAppContinue = () => resumeFromPause()

  // Ends the run; the current pause does not count.
  const handleAppStop = () => stop()

  // ---- The save dialog's choices ----

  // The last choice made in the dialog, settled once its save or discard has
  // finished (the dialog closes before).
  let dialogChoice = Promise.resolve(null)
  const dialogSettled = () => dialogChoice

  // Closes the save dialog; the timer goes on as before.
  function handleSaveDialogCancel() {
    showSaveDialog.value = false
    dialogChoice = Promise.resolve(null)
  }

  // Closes the save dialog and ends the run without saving it.
  function handleSaveDialogDiscard() {
    if (!showSaveDialog.value) return Promise.resolve(false)
    showSaveDialog.value = false
    dialogChoice = discard()
    return dialogChoice
  }

  // "Save" of a run without a project: saves it under the chosen project and
  // the dialog's description, then puts the selection back (no project again).
  // "Stop & Save" of a long run: saves it as it is. The worked time is taken
  // at this moment. Answers what the stop did.
  function handleSaveDialogSave(projectId = null, text = '') {
    const longRun = saveDialogMode.value !== 'no-project'
    if (!showSaveDialog.value || (!longRun && projectId == null)) return Promise.resolve(notStopped())
    showSaveDialog.value = false
    dialogChoice = longRun ? stop({ confirmed: true }) : saveUnderProject(projectId, text)
    return dialogChoice
  }

  async function saveUnderProject(projectId, text) {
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

  // ---- What a delete, a clear or a restore took away ----

  // Lets go of the chosen project when it is no longer stored, and of the
  // chosen task when its project no longer has it. A run goes on without
  // them, and the user is told that its stop will ask for a project, as for a
  // run begun without one. A list that cannot be read changes nothing.
  async function releaseRemovedSelection() {
    await releaseRemovedTags()
    const projectId = selectedProjectId.value
    const taskId = selectedTaskId.value
    if (projectId == null && taskId == null) return
    const projects = useProjectsStore()
    let projectGone
    let taskGone
    try {
      projectGone = projectId != null && !(await projects.storedProjects()).some((p) => p.id === projectId)
      taskGone =
        taskId != null && (projectGone || projectId == null || !(await projects.storedTasks(projectId)).some((t) => t.id === taskId))
    } catch (error) {
      console.error('Failed to check the timer\'s project:', errorMessage(error))
      return
    }
    if (!projectGone && !taskGone) return
    if (projectId !== selectedProjectId.value || taskId !== selectedTaskId.value) return
    if (projectGone) selectedProjectId.value = null
    if (taskGone) selectedTaskId.value = null
    if (timerState.value === 'STOPPED') return
    if (projectGone) useToastStore().info(PROJECT_GONE_TEXT)
    mini.sendSync()
    await snapshot.save()
  }

  // Lets go of chosen tags that are no longer stored, so that the run's entry
  // gets the others; kept as they are when the tags cannot be read.
  async function releaseRemovedTags() {
    const chosen = tagIds.value
    if (!chosen.length) return
    let stored
    try {
      stored = new Set((await useTagsStore().storedTags()).map((t) => t.id))
    } catch (error) {
      console.error('Failed to check the timer\'s tags:', errorMessage(error))
      return
    }
    if (tagIds.value !== chosen || chosen.every((id) => stored.has(id))) return
    setTags(chosen.filter((id) => stored.has(id)))
  }

  // The snapshot stored in the settings describes this page's run, whatever a
  // restore wrote over it: rewritten while a run is on, emptied while none is.
  function keepSnapshot() {
    if (timerState.value !== 'STOPPED') return snapshot.save()
    if (settingsStore.settings.timer_state_backup) return snapshot.clear()
  }

  // ---- Restore ----

  // Rebuilds a run from the snapshot in the loaded settings. Never rejects.
  const restoreState = (now = Date.now()) => snapshot.restore(now)

  // Takes up a run restored from its snapshot in `state` (any other state
  // leaves the timer stopped): its start, its pause, its prompt, the tick and
  // the activity watch.
  function resumeRun(state, startText, pausedAt, now) {
    if (state !== 'RUNNING' && !PAUSED_STATES.includes(state)) return
    const started = new Date(startText)
    if (Number.isNaN(started.getTime())) throw new Error(`Invalid start time: ${startText}`)
    startTime.value = started
    run.pausedAt = state === 'RUNNING' ? null : (pausedAt ?? null)
    run.activeSince = started.getTime()
    timerState.value = state
    elapsedSeconds.value = workedSeconds(run.pausedAt ?? now)
    run.goalReachedFired = false
    run.lastBreakReminderAt = null
    restorePrompt(state, now)
    startTick()
    activity.start()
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

  mini.install()

  return {
    timerState,
    startTime,
    selectedProjectId,
    selectedTaskId,
    description,
    billable,
    tagIds,
    elapsedSeconds,
    trackedApps,
    showIdlePrompt,
    showAppPrompt,
    idleDurationSeconds,
    showSaveDialog,
    saveDialogMode,
    pendingStopDuration,
    savedRuns,
    isRunning,
    isPaused,
    isStopped,
    formattedTime,
    setProject,
    setTask,
    setDescription,
    setBillable,
    setTags,
    start,
    replay,
    pauseManual,
    resumeFromPause,
    stop,
    stopFromElsewhere: mini.stopFromElsewhere,
    discard,
    handleSaveDialogSave,
    handleSaveDialogDiscard,
    handleSaveDialogCancel,
    dialogSettled,
    restoreState,
    releaseRemovedSelection,
    keepSnapshot,
    setTrackedAppsReader,
    fetchTrackedApps: activity.fetchTrackedApps,
    runAppCheck: activity.runAppCheck,
    handleIdleContinueKeep,
    handleIdleContinueSubtract,
    handleIdleStop,
    handleAppContinue,
    handleAppStop,
  }
})
