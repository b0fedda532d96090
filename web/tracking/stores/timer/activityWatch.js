// The activity watch of a run: while a run is active it looks at the desktop
// every few seconds (the idle time, whether one of the project's tracked
// applications is visible, the foreground application for the timeline) and
// asks the timer to pause or resume. It keeps the tracked applications of the
// selected project and the run's open timeline event.
import { watch } from 'vue'
import { invoke } from '../../../kit/bridge.js'
import { errorMessage } from '../../../kit/reportError.js'
import {
  appTrackingMode,
  checkIntervalSeconds,
  idleDetectionOn,
  idleTimeoutSeconds,
  timelineRecordingOn,
} from '../../timerSettings.js'

// The open timeline event of a run: none.
export const noTimelineEvent = () => ({ id: null, exeName: '', windowTitle: '', startedAt: 0 })

// `engine` holds what the watch reads of the timer (timerState, startTime,
// selectedProjectId, trackedApps, run, settingsStore) and the moves it asks
// for (pauseForIdle, pauseForApp, resumeFromPause).
export function createActivityWatch(engine) {
  const { timerState, startTime, selectedProjectId, trackedApps, run, settingsStore, readTrackedApps } = engine
  let checkHandle = null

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
      const apps = await readTrackedApps(projectId)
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
          engine.pauseForIdle(idle)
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
      engine.pauseForApp()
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
      if (Array.isArray(windows) && trackedAppVisible(windows)) engine.resumeFromPause()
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

  return { fetchTrackedApps, runAppCheck, start: startActivityCheck, stop: stopActivityCheck, closeTimelineEvent }
}
