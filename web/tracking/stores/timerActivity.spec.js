// The running timer's watch: idle and application pauses, the prompts'
// choices, the timeline, the overlapping-check guard, and the goal and break
// reminders on the tick.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '../../kit/testing/fakeBridge.js'
import { freshPinia, settle } from '../../kit/testing/frame.js'
import { useSettingsStore } from '../../kit/stores/settings.js'
import { useAnnouncer } from '../../kit/composables/useAnnouncer.js'
import { useTimerStore } from './timer.js'
import { DEFAULT_SOUND_EVENTS, SoundEngine } from '../sound/soundEngine.js'
import { linkTimerToTrackedApps } from '@/app/domainLinks.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const MINUTE = 60_000
const EDITOR = { exe_name: 'code', exe_path: '/usr/bin/Code', title: 'main.rs' }
const BROWSER = { exe_name: 'firefox', exe_path: '/usr/lib/firefox/firefox', title: 'News' }

let timer
let settings
beforeEach(() => {
  vi.useFakeTimers()
  vi.setSystemTime(new Date('2025-03-10T09:00:00Z'))
  fakeBridge.reset()
  freshPinia()
  linkTimerToTrackedApps()
  fakeBridge.answers({
    get_projects: [{ id: 7, name: 'Website' }],
    update_settings: null,
    create_time_entry: 1,
    get_tracked_apps: [],
    get_idle_seconds: 0,
    get_platform: 'linux',
    get_visible_windows: [],
    play_sound: null,
  })
  settings = useSettingsStore()
  settings.settings = { app_check_interval: '5', idle_timeout: '5' }
  timer = useTimerStore()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
  SoundEngine.updateSettings({ enabled: false, events: { ...DEFAULT_SOUND_EVENTS } })
})

// Lets `ms` pass, with the page's answers arriving in between.
async function pass(ms) {
  await vi.advanceTimersByTimeAsync(ms)
  await settle()
}

// Selects project 7 (with these tracked applications) and starts a run.
async function startRun(apps = []) {
  fakeBridge.answer('get_tracked_apps', apps)
  timer.setProject(7)
  await settle()
  timer.start()
}

const calls = (name) => fakeBridge.argsOf(name)
const checkCalls = () =>
  fakeBridge.names((n) => ['get_idle_seconds', 'get_visible_windows', 'get_platform', 'create_timeline_event'].includes(n))
const lastSnapshot = () => JSON.parse(calls('update_settings').at(-1).value)
const sounded = () => calls('play_sound').map((a) => a.tones.length)
async function announced() {
  await new Promise((resolve) => requestAnimationFrame(resolve))
  return useAnnouncer().announcement.value
}

describe('pause for idle time', () => {
  it.each([
    { timeout: '5', idle: 300, pauses: true },
    { timeout: '5', idle: 299, pauses: false },
    { timeout: '0', idle: 300, pauses: true }, // 0 counts as 5 minutes
    { timeout: '10', idle: 599, pauses: false },
  ])('idle_timeout $timeout with $idle idle seconds pauses: $pauses', async ({ timeout, idle, pauses }) => {
    settings.settings.idle_timeout = timeout
    await startRun()
    fakeBridge.answer('get_idle_seconds', idle)
    await pass(5000)
    expect(timer.timerState).toBe(pauses ? 'PAUSED_IDLE' : 'RUNNING')
    expect(timer.showIdlePrompt).toBe(pauses)
  })

  it('does not ask for the idle time when idle detection is off', async () => {
    settings.settings.idle_detection = 'false'
    await startRun()
    fakeBridge.answer('get_idle_seconds', 3600)
    await pass(15_000)
    expect(timer.timerState).toBe('RUNNING')
    expect(calls('get_idle_seconds')).toEqual([])
  })

  it.each([
    { choice: 'keeping', act: (t) => t.handleIdleContinueKeep(), pausedMinutes: 0 },
    { choice: 'subtracting', act: (t) => t.handleIdleContinueSubtract(), pausedMinutes: 9 },
  ])('dates the pause to the last input; the $choice choice counts $pausedMinutes minutes as paused', async ({ act, pausedMinutes }) => {
    SoundEngine.updateSettings({ enabled: true })
    settings.settings.reminder_interval = '-1'
    await startRun()
    await pass(67 * MINUTE - 5000) // 10:06:55
    fakeBridge.answer('get_idle_seconds', 420)
    await pass(5000) // the check of 10:07:00
    expect(timer.timerState).toBe('PAUSED_IDLE')
    expect([timer.formattedTime, timer.idleDurationSeconds]).toEqual(['01:00:00', 420])
    expect(await announced()).toBe('Idle detected - timer paused')
    // The automatic pause writes the snapshot, dated to 10:00:00.
    expect(lastSnapshot()).toMatchObject({ timerState: 'PAUSED_IDLE', pausedAt: Date.parse('2025-03-10T10:00:00Z') })
    fakeBridge.answer('get_idle_seconds', 0)
    await pass(2 * MINUTE) // the prompt stands open until 10:09:00
    act(timer)
    expect([timer.timerState, timer.showIdlePrompt]).toEqual(['RUNNING', false])
    expect(timer.elapsedSeconds).toBe((69 - pausedMinutes) * 60)
    expect(lastSnapshot()).toMatchObject({ timerState: 'RUNNING', totalPausedMs: pausedMinutes * MINUTE, pausedAt: null })
    expect(sounded()).toEqual([2, 2, 1]) // start, idle alert, resume
  })

  it('stops at the start of the idle period with the stop choice', async () => {
    await startRun()
    await pass(30 * MINUTE)
    fakeBridge.answer('get_idle_seconds', 600)
    await pass(5000)
    await timer.handleIdleStop()
    expect(calls('create_time_entry')[0].entry).toMatchObject({ duration: 20 * 60 + 5, end_time: '2025-03-10T09:30:05.000Z' })
    expect(timer.isStopped).toBe(true)
  })

  it('never dates the pause before the end of the previous pause', async () => {
    await startRun()
    await pass(10 * MINUTE)
    timer.pauseManual()
    await pass(30 * MINUTE)
    timer.resumeFromPause() // 09:40
    fakeBridge.answer('get_idle_seconds', 45 * 60) // last input 08:55, before the run began
    await pass(5000)
    expect(timer.timerState).toBe('PAUSED_IDLE')
    expect(timer.formattedTime).toBe('00:10:00')
    await pass(MINUTE)
    timer.handleIdleContinueSubtract()
    expect(timer.elapsedSeconds).toBe(600)
  })

  it('does not begin a check while the previous one waits for the idle time', async () => {
    let answer
    await startRun()
    fakeBridge.answer('get_idle_seconds', () => new Promise((resolve) => (answer = resolve)))
    await pass(5000)
    await pass(10_000) // two more intervals pass while the query waits
    expect(calls('get_idle_seconds')).toHaveLength(1)
    answer(0)
    await settle()
    fakeBridge.answer('get_idle_seconds', 0)
    await pass(5000)
    expect(calls('get_idle_seconds')).toHaveLength(2)
  })
})

describe('tracked applications', () => {
  it.each([
    { name: 'the same path', windows: [EDITOR], pauses: false },
    { name: 'a path differing only in case', windows: [{ ...EDITOR, exe_path: '/USR/BIN/code' }], pauses: false },
    { name: 'only other applications', windows: [BROWSER], pauses: true },
    { name: 'no window at all', windows: [], pauses: true },
    { name: 'a failed window query', windows: 'fail', pauses: false },
  ])('$name: pauses $pauses', async ({ windows, pauses }) => {
    await startRun([{ id: 1, project_id: 7, exe_name: 'code', exe_path: '/usr/bin/code' }])
    if (windows === 'fail') fakeBridge.fail('get_visible_windows', 'no display')
    else fakeBridge.answer('get_visible_windows', windows)
    await pass(5000)
    expect(timer.timerState).toBe(pauses ? 'PAUSED_APP' : 'RUNNING')
    if (windows === 'fail') expect(console.error).toHaveBeenCalledWith('Window check failed:', 'no display')
  })

  it.each([
    { mode: 'auto', resumes: true, prompt: false },
    { mode: 'notify', resumes: true, prompt: false },
    { mode: 'prompt', resumes: false, prompt: true },
  ])('mode $mode: back after 25 s resumes $resumes', async ({ mode, resumes, prompt }) => {
    settings.settings.app_tracking_mode = mode
    await startRun([{ id: 1, project_id: 7, exe_name: 'code', exe_path: '/usr/bin/code' }])
    fakeBridge.answer('get_visible_windows', [EDITOR])
    await pass(10 * MINUTE - 5000)
    fakeBridge.answer('get_visible_windows', [BROWSER])
    await pass(5000) // the check at 09:10:00 finds the editor gone
    expect([timer.timerState, timer.showAppPrompt]).toEqual(['PAUSED_APP', prompt])
    expect(lastSnapshot()).toMatchObject({ timerState: 'PAUSED_APP', pausedAt: Date.parse('2025-03-10T09:10:00Z') })
    await pass(20_000)
    fakeBridge.answer('get_visible_windows', [BROWSER, EDITOR])
    await pass(5000) // the check at 09:10:25 sees it again
    expect(timer.timerState).toBe(resumes ? 'RUNNING' : 'PAUSED_APP')
    if (resumes) expect(lastSnapshot()).toMatchObject({ timerState: 'RUNNING', totalPausedMs: 25_000 })
    else {
      timer.handleAppContinue()
      expect([timer.timerState, timer.elapsedSeconds]).toEqual(['RUNNING', 600])
    }
  })

  it('follows the selected project, and an answer overtaken by a later change is dropped', async () => {
    let slow
    fakeBridge.answer('get_tracked_apps', ({ projectId }) =>
      projectId === 7 ? new Promise((resolve) => (slow = resolve)) : [{ id: 2, exe_path: '/usr/bin/gimp' }],
    )
    timer.setProject(7)
    await settle()
    timer.setProject(8)
    await settle()
    slow([{ id: 1, exe_path: '/usr/bin/code' }])
    await settle()
    expect(timer.trackedApps.map((a) => a.id)).toEqual([2])
    fakeBridge.fail('get_tracked_apps', 'database is locked')
    timer.setProject(9)
    await settle()
    expect(timer.trackedApps).toEqual([])
    expect(console.error).toHaveBeenCalledWith('Failed to fetch tracked apps:', 'database is locked')
    timer.setProject(null)
    await settle()
    expect(calls('get_tracked_apps').map((a) => a.projectId)).toEqual([7, 8, 9])
  })
})

describe('what a check asks', () => {
  it.each([
    { name: 'no tracked apps, timeline off', timeline: 'off', platform: 'linux', asks: ['get_idle_seconds'] },
    { name: 'timeline "on" on Linux', timeline: 'on', platform: 'linux', asks: ['get_idle_seconds', 'get_platform'] },
    {
      name: 'timeline "on" elsewhere',
      timeline: 'on',
      platform: 'windows',
      asks: ['get_idle_seconds', 'get_platform', 'get_visible_windows', 'create_timeline_event'],
    },
  ])('$name', async ({ timeline, platform, asks }) => {
    settings.settings.timeline_recording = timeline
    fakeBridge.answers({ get_platform: platform, get_visible_windows: [EDITOR], create_timeline_event: 5 })
    await startRun()
    await pass(5000)
    expect(checkCalls()).toEqual(asks)
  })
})

describe('the timeline', () => {
  beforeEach(() => {
    settings.settings.timeline_recording = 'on'
    fakeBridge.answer('get_platform', 'windows')
  })

  it('opens one event per application and title, closes it at a change and at the stop', async () => {
    let nextId = 20
    fakeBridge.answer('create_timeline_event', () => nextId++)
    fakeBridge.answer('update_timeline_event_ended', null)
    fakeBridge.answer('get_visible_windows', [EDITOR, BROWSER])
    await startRun()
    await pass(10_000)
    fakeBridge.answer('get_visible_windows', [{ ...EDITOR, title: 'lib.rs' }])
    await pass(5000)
    await pass(30_000)
    await timer.stop()
    expect(calls('create_timeline_event').map((a) => a.event)).toEqual([
      { project_id: 7, exe_name: 'code', exe_path: '/usr/bin/Code', window_title: 'main.rs', started_at: '2025-03-10T09:00:05.000Z' },
      { project_id: 7, exe_name: 'code', exe_path: '/usr/bin/Code', window_title: 'lib.rs', started_at: '2025-03-10T09:00:15.000Z' },
    ])
    expect(calls('update_timeline_event_ended')).toEqual([
      { id: 20, endedAt: '2025-03-10T09:00:15.000Z', duration: 10 },
      { id: 21, endedAt: '2025-03-10T09:00:45.000Z', duration: 30 },
    ])
  })

  it('tries a failed create again at the next check', async () => {
    fakeBridge.fail('create_timeline_event', 'disk full')
    fakeBridge.answer('get_visible_windows', [EDITOR])
    await startRun()
    await pass(5000)
    expect(console.error).toHaveBeenCalledWith('Failed to create timeline event:', 'disk full')
    fakeBridge.answer('create_timeline_event', 3)
    await pass(5000)
    await pass(5000)
    expect(calls('create_timeline_event')).toHaveLength(2)
  })
})

describe('goal and break reminders on the tick', () => {
  beforeEach(() => SoundEngine.updateSettings({ enabled: true }))

  it('sounds and announces the daily goal once per run, only while running', async () => {
    settings.settings = { goals_enabled: 'true', daily_goal_hours: '0.5' }
    await startRun()
    await pass(29 * MINUTE)
    timer.pauseManual()
    await pass(10 * MINUTE)
    expect(calls('play_sound').filter((a) => a.tones.length === 3)).toHaveLength(0)
    timer.resumeFromPause()
    await pass(MINUTE)
    expect(await announced()).toBe('Daily goal reached')
    await pass(30 * MINUTE)
    const goalSounds = () => calls('play_sound').filter((a) => a.tones.length === 3)
    expect(goalSounds()).toHaveLength(1)
    await timer.stop()
    timer.start()
    await pass(30 * MINUTE)
    expect(goalSounds()).toHaveLength(2)
  })

  it.each([
    { interval: '30', minutes: 95, reminders: 3 },
    { interval: '0', minutes: 95, reminders: 3 }, // 0 counts as 30
    { interval: '10', minutes: 35, reminders: 3 },
    { interval: '-1', minutes: 95, reminders: 0 },
  ])('reminder_interval $interval: $reminders reminders in $minutes minutes', async ({ interval, minutes, reminders }) => {
    settings.settings = { reminder_interval: interval }
    await startRun()
    await pass(minutes * MINUTE)
    const breakTone = calls('play_sound').filter((a) => a.tones.length === 1 && a.tones[0].freq === 659)
    expect(breakTone).toHaveLength(reminders)
  })
})
