import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '../../kit/testing/fakeBridge.js'
import { freshPinia, settle } from '../../kit/testing/frame.js'
import { useSettingsStore } from '../../kit/stores/settings.js'
import { useToastStore } from '../../kit/stores/toast.js'
import { useAnnouncer } from '../../kit/composables/useAnnouncer.js'
import { formatClock, PROJECT_GONE_TEXT, useTimerStore } from './timer.js'
import { DEFAULT_SOUND_EVENTS, SOUND_CATALOGUE, SoundEngine } from '../sound/soundEngine.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const HOUR = 3600_000
let timer
beforeEach(() => {
  vi.useFakeTimers()
  vi.setSystemTime(new Date('2025-03-10T12:00:00Z'))
  fakeBridge.reset()
  freshPinia()
  fakeBridge.answers({ get_projects: [{ id: 7, name: 'Website' }], update_settings: null })
  timer = useTimerStore()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

function snapshot(fields) {
  useSettingsStore().settings = {
    timer_state_backup: JSON.stringify({
      timerState: 'RUNNING',
      startTime: new Date(Date.now() - 2 * HOUR).toISOString(),
      selectedProjectId: 7,
      selectedTaskId: null,
      description: 'Landing page',
      billable: 1,
      totalPausedMs: 0,
      pausedAt: null,
      ...fields,
    }),
  }
}

async function announced() {
  await new Promise((resolve) => requestAnimationFrame(resolve))
  return useAnnouncer().announcement.value
}

describe('timer restore', () => {
  it('runs on with the closed time counted as worked', async () => {
    snapshot({ totalPausedMs: 30 * 60_000 })
    await timer.restoreState()
    expect(timer.timerState).toBe('RUNNING')
    expect(timer.formattedTime).toBe('01:30:00')
    expect(await announced()).toBe('Timer restored: Website, 1h 30m')
    vi.advanceTimersByTime(5000)
    expect(timer.elapsedSeconds).toBe(5405)
  })

  it('keeps a manual pause at the stored pause time', async () => {
    snapshot({ timerState: 'PAUSED_MANUAL', pausedAt: Date.now() - HOUR })
    await timer.restoreState()
    expect(timer.timerState).toBe('PAUSED_MANUAL')
    vi.advanceTimersByTime(10_000)
    expect(timer.formattedTime).toBe('01:00:00')
  })

  it.each([
    // snapshot's project and task, what get_tasks answers, the selection restored, whether the user is told
    ['a project that is gone: kept without it', { selectedProjectId: 99, selectedTaskId: 4 }, [], [null, null], true],
    ['a task that is gone: kept on its project', { selectedTaskId: 4 }, [{ id: 5 }], [7, null], false],
    ['a task still stored: kept', { selectedTaskId: 4 }, [{ id: 4 }], [7, 4], false],
    ['a run without a project: kept', { selectedProjectId: null }, [], [null, null], false],
  ])('%s', async (_name, fields, tasks, [projectId, taskId], told) => {
    fakeBridge.answer('get_tasks', tasks)
    snapshot(fields)
    await timer.restoreState()
    expect(timer.timerState).toBe('RUNNING')
    expect([timer.selectedProjectId, timer.selectedTaskId]).toEqual([projectId, taskId])
    expect(timer.description).toBe('Landing page')
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(told ? [PROJECT_GONE_TEXT] : [])
    const stored = fakeBridge.argsOf('update_settings').at(-1)
    if (told) expect(JSON.parse(stored.value)).toMatchObject({ selectedProjectId: null, selectedTaskId: null })
    else expect(stored).toBeUndefined()
  })

  it('keeps the snapshot\'s project when the projects cannot be read', async () => {
    fakeBridge.fail('get_projects', 'database is locked')
    snapshot({})
    await timer.restoreState()
    expect(timer.timerState).toBe('RUNNING')
    expect(timer.selectedProjectId).toBe(7)
    expect(fakeBridge.names((n) => n === 'update_settings')).toHaveLength(0)
  })

  it('reports a snapshot that is not JSON and leaves it', async () => {
    useSettingsStore().settings = { timer_state_backup: '{broken' }
    await timer.restoreState()
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Failed to restore timer state'])
    expect(fakeBridge.names((n) => n === 'update_settings')).toHaveLength(0)
  })
})

describe('stopping a run', () => {
  it('keeps the run and its snapshot when saving fails, and ignores a second stop meanwhile', async () => {
    let answer
    fakeBridge.answer('create_time_entry', () => new Promise((_, reject) => (answer = reject)))
    timer.setProject(7)
    timer.start()
    vi.advanceTimersByTime(90_000)
    const first = timer.stop()
    await settle()
    timer.stop()
    await settle()
    answer('Cannot modify entries in a locked week')
    await first
    expect(fakeBridge.names((n) => n === 'create_time_entry')).toHaveLength(1)
    expect(timer.isRunning).toBe(true)
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Failed to save time entry'])
    expect(fakeBridge.argsOf('update_settings').at(-1).value).not.toBe('')
  })

  it('saves the worked time without the pauses and clears the snapshot', async () => {
    fakeBridge.answer('create_time_entry', 1)
    timer.setProject(7)
    timer.start()
    vi.advanceTimersByTime(600_000)
    timer.pauseManual()
    vi.advanceTimersByTime(300_000)
    timer.resumeFromPause()
    vi.advanceTimersByTime(330_000)
    await timer.stop()
    expect(fakeBridge.argsOf('create_time_entry')[0].entry).toMatchObject({
      project_id: 7,
      start_time: '2025-03-10T12:00:00.000Z',
      end_time: '2025-03-10T12:20:30.000Z',
      duration: 930,
      billable: 1,
    })
    expect(timer.isStopped).toBe(true)
    expect(fakeBridge.argsOf('update_settings').at(-1)).toEqual({ key: 'timer_state_backup', value: '' })
  })

  it('formats long runs without limiting the hours', () => {
    expect(formatClock(3909)).toBe('01:05:09')
    expect(formatClock(360000)).toBe('100:00:00')
  })
})

// The time entries and setting writes that a stop left behind.
const saved = () => fakeBridge.argsOf('create_time_entry').map((a) => a.entry)
const lastSnapshot = () => fakeBridge.argsOf('update_settings').at(-1)?.value
const syncs = () =>
  fakeBridge
    .argsOf('plugin:event|emit')
    .filter((a) => a.event === 'timer-sync')
    .map((a) => a.payload)

describe('what a stop does', () => {
  it.each([
    { name: 'exactly 8 hours saves at once', project: 7, seconds: 28800, saves: true, dialog: null },
    { name: 'one second more asks "Long Timer"', project: 7, seconds: 28801, saves: false, dialog: 'long-timer' },
    { name: 'no project and no time saves nothing', project: null, seconds: 0, saves: false, dialog: null },
    { name: 'no project after 90 s asks "Save Entry"', project: null, seconds: 90, saves: false, dialog: 'no-project' },
  ])('$name', async ({ project, seconds, saves, dialog }) => {
    fakeBridge.answer('create_time_entry', 41)
    timer.setProject(project)
    timer.start()
    vi.advanceTimersByTime(seconds * 1000)
    const outcome = await timer.stop()
    expect(saved().map((e) => e.duration)).toEqual(saves ? [seconds] : [])
    expect(timer.showSaveDialog).toBe(dialog != null)
    if (dialog) {
      expect([timer.saveDialogMode, timer.pendingStopDuration, timer.timerState]).toEqual([dialog, seconds, 'RUNNING'])
      expect(outcome).toEqual({ saved: false, entryId: null, entry: null, stopped: false })
    } else {
      expect(timer.timerState).toBe('STOPPED')
      const entry = saves ? { ...saved()[0], id: 41 } : null
      expect(outcome).toEqual({ saved: saves, entryId: saves ? 41 : null, entry, stopped: true })
      expect(lastSnapshot()).toBe('')
    }
    if (!saves && !dialog) expect(await announced()).toBe('Timer stopped - less than a minute logged')
  })

  it('saves a run without a project under the chosen one, then selects no project again', async () => {
    fakeBridge.answer('create_time_entry', 5)
    timer.setDescription('Draft')
    timer.start()
    vi.advanceTimersByTime(90_000)
    await timer.stop()
    vi.advanceTimersByTime(30_000) // the dialog stood open: that time counts
    expect(await timer.handleSaveDialogSave(7, '')).toMatchObject({ saved: true, entryId: 5, entry: { id: 5 }, stopped: true })
    expect(saved()).toEqual([
      { project_id: 7, start_time: '2025-03-10T12:00:00.000Z', end_time: '2025-03-10T12:02:00.000Z', duration: 120, billable: 1 },
    ])
    expect([timer.selectedProjectId, timer.description, timer.showSaveDialog]).toEqual([null, 'Draft', false])
  })

  it('answers "Long Timer" with keep running, stop and save, or discard', async () => {
    fakeBridge.answer('create_time_entry', 9)
    timer.setProject(7)
    timer.setDescription('Migration')
    const longRun = async () => {
      timer.start()
      vi.advanceTimersByTime(8 * HOUR + 5 * 60_000)
      await timer.stop()
      expect([timer.showSaveDialog, timer.saveDialogMode]).toEqual([true, 'long-timer'])
    }
    await longRun()
    timer.handleSaveDialogCancel() // Keep Running
    expect([timer.showSaveDialog, timer.timerState]).toEqual([false, 'RUNNING'])
    await timer.stop()
    await timer.handleSaveDialogSave(null, '') // Stop & Save: the run's own project and description
    expect(saved()).toMatchObject([{ project_id: 7, description: 'Migration', duration: 8 * 3600 + 5 * 60 }])
    expect(timer.isStopped).toBe(true)

    await longRun()
    expect(await timer.handleSaveDialogDiscard()).toBe(true)
    expect(saved()).toHaveLength(1)
    expect([timer.timerState, timer.elapsedSeconds, lastSnapshot()]).toEqual(['STOPPED', 0, ''])
    expect(await announced()).toBe('Timer stopped - entry discarded')
  })

  it('lets the user discard a run whose save failed, from the error toast', async () => {
    fakeBridge.fail('create_time_entry', 'Cannot modify entries in a locked week')
    timer.setProject(7)
    timer.start()
    vi.advanceTimersByTime(60_000)
    expect(await timer.stop()).toEqual({ saved: false, entryId: null, entry: null, stopped: false })
    vi.advanceTimersByTime(3000)
    expect([timer.timerState, timer.elapsedSeconds]).toEqual(['RUNNING', 63]) // the tick goes on
    const toast = useToastStore()
    const [failure] = toast.toasts
    expect([failure.message, failure.actionLabel]).toEqual(['Failed to save time entry', 'Discard'])
    toast.undoToast(failure.id)
    await settle()
    expect([timer.timerState, lastSnapshot()]).toEqual(['STOPPED', ''])
    expect(saved()).toHaveLength(1) // the failed attempt only
  })

  it('saves up to the start of the idle period when asked to leave the idle time out', async () => {
    fakeBridge.answer('create_time_entry', 3)
    snapshot({ timerState: 'PAUSED_IDLE', startTime: new Date(Date.now() - HOUR).toISOString(), pausedAt: Date.now() - 20 * 60_000 })
    await timer.restoreState()
    vi.advanceTimersByTime(60_000)
    await timer.stop({ subtractIdleTime: true })
    expect(saved()).toMatchObject([{ duration: 40 * 60, end_time: '2025-03-10T12:01:00.000Z' }])
  })
})

// The tag sets written, as [entry id, tag ids].
const tagged = () => fakeBridge.argsOf('set_entry_tags').map((a) => [a.entryId, a.tagIds])

// A run of project 7 with tags 2 and 3 chosen, ended one way or another.
async function runEnded(end) {
  timer.setProject(7)
  timer.setTags([2, 3])
  timer.start()
  vi.advanceTimersByTime(90_000)
  await end()
  await settle()
}

describe('a run whose project or task is deleted', () => {
  it.each([
    // what is still stored, whether a run is on, the selection after, whether the user is told
    ['the project gone while running', [], [], true, [null, null], true],
    ['the task gone while running', [{ id: 7, name: 'Website' }], [{ id: 5 }], true, [7, null], false],
    ['both still stored', [{ id: 7, name: 'Website' }], [{ id: 4 }], true, [7, 4], false],
    ['the project gone while stopped', [], [], false, [null, null], false],
  ])('%s', async (_name, projects, tasks, running, selection, told) => {
    timer.setProject(7)
    timer.setTask(4)
    if (running) timer.start()
    fakeBridge.answers({ get_projects: projects, get_tasks: tasks })
    await timer.releaseRemovedSelection()
    expect([timer.selectedProjectId, timer.selectedTaskId]).toEqual(selection)
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(told ? [PROJECT_GONE_TEXT] : [])
    if (running) expect(JSON.parse(lastSnapshot())).toMatchObject({ selectedProjectId: selection[0], selectedTaskId: selection[1] })
  })

  it('is saved under the project chosen at Stop once its own is gone', async () => {
    fakeBridge.answer('create_time_entry', 12)
    timer.setProject(7)
    timer.start()
    vi.advanceTimersByTime(90_000)
    fakeBridge.answer('get_projects', [{ id: 8, name: 'Intranet' }])
    await timer.releaseRemovedSelection()
    await timer.stop()
    expect([timer.showSaveDialog, timer.saveDialogMode]).toEqual([true, 'no-project'])
    await timer.handleSaveDialogSave(8, 'Rescued')
    expect(saved()).toMatchObject([{ project_id: 8, description: 'Rescued', duration: 90 }])
    expect(timer.isStopped).toBe(true)
  })

  it('keeps its selection when the projects cannot be read', async () => {
    timer.setProject(7)
    timer.start()
    fakeBridge.fail('get_projects', 'database is locked')
    await timer.releaseRemovedSelection()
    expect(timer.selectedProjectId).toBe(7)
  })
})

describe("the run's chosen tags", () => {
  beforeEach(() => fakeBridge.answers({ create_time_entry: 41, set_entry_tags: null }))

  // However the run ends in a saved entry, its tags go onto that entry once.
  it.each([
    ['Stop', () => timer.stop()],
    ['the mini-timer\'s Stop', () => fakeBridge.emitEvent('mini-timer-stop')],
    ['the application prompt\'s Stop & Save', () => timer.handleAppStop()],
    [
      'Stop & Save of a long run',
      async () => {
        vi.advanceTimersByTime(8 * HOUR)
        await timer.stop()
        expect([timer.showSaveDialog, tagged()]).toEqual([true, []])
        await timer.handleSaveDialogSave(null, '')
      },
    ],
    [
      'Save of a run without a project',
      async () => {
        timer.setProject(null)
        await timer.stop()
        expect([timer.saveDialogMode, tagged()]).toEqual(['no-project', []])
        await timer.handleSaveDialogSave(7, '')
      },
    ],
    ['the idle prompt\'s Stop & Save', () => timer.handleIdleStop()],
  ])('go onto its own entry at %s, and none onto the next', async (_, end) => {
    const runs = timer.savedRuns
    await runEnded(end)
    expect([timer.timerState, tagged(), timer.tagIds, timer.savedRuns]).toEqual(['STOPPED', [[41, [2, 3]]], [], runs + 1])
    // Saved before the run counts as stopped, so a screen that reads the entry again finds them.
    expect(fakeBridge.names((n) => ['create_time_entry', 'set_entry_tags', 'update_settings'].includes(n)).slice(-3)).toEqual([
      'create_time_entry',
      'set_entry_tags',
      'update_settings',
    ])
    fakeBridge.answer('create_time_entry', 42)
    timer.setProject(7)
    timer.start()
    vi.advanceTimersByTime(60_000)
    await timer.stop()
    expect([tagged(), timer.savedRuns]).toEqual([[[41, [2, 3]]], runs + 2])
  })

  it('stay chosen after the save dialog\'s Discard, which saves nothing', async () => {
    await runEnded(async () => {
      vi.advanceTimersByTime(9 * HOUR)
      await timer.stop()
      await timer.handleSaveDialogDiscard()
    })
    expect([timer.timerState, tagged(), timer.tagIds, timer.savedRuns]).toEqual(['STOPPED', [], [2, 3], 0])
  })

  it('stay with a run whose save failed, and go onto its entry when the save is tried again', async () => {
    fakeBridge.fail('create_time_entry', 'Cannot modify entries in a locked week')
    await runEnded(() => timer.stop())
    expect([timer.timerState, tagged(), timer.tagIds]).toEqual(['RUNNING', [], [2, 3]])
    fakeBridge.answer('create_time_entry', 43)
    await timer.stop()
    expect([timer.timerState, tagged(), timer.tagIds]).toEqual(['STOPPED', [[43, [2, 3]]], []])
  })

  it('are let go when they cannot be set: the entry stays saved and the failure is shown', async () => {
    fakeBridge.fail('set_entry_tags', 'FOREIGN KEY constraint failed')
    await runEnded(() => timer.stop())
    expect([timer.timerState, saved().length, timer.tagIds, timer.savedRuns]).toEqual(['STOPPED', 1, [], 1])
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Failed to set entry tags'])
  })

  it('lose a tag deleted while the run goes on, and keep all when the tags cannot be read', async () => {
    timer.setProject(7)
    timer.setTags([2, 3])
    timer.start()
    fakeBridge.fail('get_tags', 'database is locked')
    await timer.releaseRemovedSelection()
    expect(timer.tagIds).toEqual([2, 3])
    fakeBridge.answer('get_tags', [{ id: 3, name: 'Design' }])
    await timer.releaseRemovedSelection()
    expect([timer.tagIds, JSON.parse(lastSnapshot()).tagIds]).toEqual([[3], [3]])
    await timer.stop()
    expect(tagged()).toEqual([[41, [3]]])
  })

  it('are written with the snapshot while the run goes on, and come back with it after a restart', async () => {
    timer.setProject(7)
    timer.start()
    expect(JSON.parse(lastSnapshot())).not.toHaveProperty('tagIds')
    timer.setTags([5, 5, '6', 0, 'x'])
    expect(JSON.parse(lastSnapshot()).tagIds).toEqual([5, 6])
    const written = lastSnapshot()
    freshPinia()
    useSettingsStore().settings = { timer_state_backup: written }
    timer = useTimerStore()
    fakeBridge.answers({ get_projects: [{ id: 7, name: 'Website' }], create_time_entry: 44 })
    await timer.restoreState()
    expect([timer.timerState, timer.tagIds]).toEqual(['RUNNING', [5, 6]])
    await timer.stop()
    expect(tagged()).toEqual([[44, [5, 6]]])
  })
})

describe('calls in the wrong state do nothing', () => {
  it.each([
    ['start() while running', 'RUNNING', (t) => t.start()],
    ['pauseManual() while paused', 'PAUSED_MANUAL', (t) => t.pauseManual()],
    ['resumeFromPause() while running', 'RUNNING', (t) => t.resumeFromPause()],
    ['stop() while stopped', 'STOPPED', (t) => t.stop()],
    ['the save dialog\'s Save while it is closed', 'RUNNING', (t) => t.handleSaveDialogSave(7, 'x')],
    ['the save dialog\'s Discard while it is closed', 'RUNNING', (t) => t.handleSaveDialogDiscard()],
  ])('%s', async (_, state, call) => {
    fakeBridge.answer('create_time_entry', 1)
    timer.setProject(7)
    if (state !== 'STOPPED') timer.start()
    vi.advanceTimersByTime(30_000)
    if (state === 'PAUSED_MANUAL') timer.pauseManual()
    await settle() // the look-up of the project's tracked applications
    const before = fakeBridge.calls.length
    const elapsed = timer.elapsedSeconds
    await call(timer)
    await settle()
    expect([timer.timerState, timer.elapsedSeconds]).toEqual([state, elapsed])
    expect(fakeBridge.calls.length).toBe(before)
  })
})

describe('the snapshot', () => {
  it('is written byte for byte in its key order', async () => {
    timer.setProject(7)
    timer.setTask(3)
    timer.setDescription('Fix "quotes" & ü')
    timer.setBillable(0)
    expect(fakeBridge.argsOf('update_settings')).toEqual([]) // nothing while stopped
    timer.start()
    vi.advanceTimersByTime(10 * 60_000)
    timer.pauseManual()
    expect(lastSnapshot()).toBe(
      '{"timerState":"PAUSED_MANUAL","startTime":"2025-03-10T12:00:00.000Z","selectedProjectId":7,' +
        '"selectedTaskId":3,"description":"Fix \\"quotes\\" & ü","billable":0,"totalPausedMs":0,"pausedAt":1741608600000}',
    )
    vi.advanceTimersByTime(60_000)
    timer.resumeFromPause()
    expect(JSON.parse(lastSnapshot())).toMatchObject({ timerState: 'RUNNING', totalPausedMs: 60_000, pausedAt: null })
  })

  it('takes over the selection of an unknown state and stays stopped', async () => {
    snapshot({ timerState: 'WALKING', selectedTaskId: 4, billable: 0 })
    await timer.restoreState()
    expect([timer.timerState, timer.selectedProjectId, timer.selectedTaskId, timer.description, timer.billable]).toEqual([
      'STOPPED',
      7,
      4,
      'Landing page',
      0,
    ])
    expect(await announced()).toBe('Timer restored: Website, less than a minute')
    vi.advanceTimersByTime(5000)
    expect(syncs()).toEqual([])
  })

  it.each([
    { state: 'PAUSED_IDLE', mode: 'auto', idlePrompt: true, appPrompt: false },
    { state: 'PAUSED_APP', mode: 'prompt', idlePrompt: false, appPrompt: true },
    { state: 'PAUSED_APP', mode: 'auto', idlePrompt: false, appPrompt: false },
    { state: 'PAUSED_MANUAL', mode: 'prompt', idlePrompt: false, appPrompt: false },
  ])('brings the prompt of $state back in mode $mode: $idlePrompt, $appPrompt', async ({ state, mode, idlePrompt, appPrompt }) => {
    snapshot({ timerState: state, pausedAt: Date.now() - 10 * 60_000 })
    useSettingsStore().settings.app_tracking_mode = mode
    await timer.restoreState()
    expect([timer.timerState, timer.showIdlePrompt, timer.showAppPrompt]).toEqual([state, idlePrompt, appPrompt])
    expect(timer.idleDurationSeconds).toBe(idlePrompt ? 600 : 0)
    expect(timer.formattedTime).toBe('01:50:00')
  })
})

describe('the mini-timer window', () => {
  it('is sent the state at start, every tick, pause, resume, stop and when it asks', async () => {
    fakeBridge.answer('create_time_entry', 1)
    fakeBridge.emitEvent('mini-timer-ready')
    timer.setProject(7)
    timer.start()
    vi.advanceTimersByTime(2000)
    timer.pauseManual()
    timer.resumeFromPause()
    await timer.stop()
    const sync = (timerState, elapsedSeconds, projectId = 7) => ({ projectId, timerState, elapsedSeconds })
    expect(syncs()).toEqual([
      sync('STOPPED', 0, null),
      sync('RUNNING', 0),
      sync('RUNNING', 1),
      sync('RUNNING', 2),
      sync('PAUSED_MANUAL', 2),
      sync('RUNNING', 2),
      sync('STOPPED', 0),
    ])
  })

  it('pauses, resumes and stops on its requests; a stop that asks brings the main window forward', async () => {
    timer.start()
    vi.advanceTimersByTime(90_000)
    fakeBridge.emitEvent('mini-timer-pause')
    expect(timer.timerState).toBe('PAUSED_MANUAL')
    fakeBridge.emitEvent('mini-timer-resume')
    expect(timer.timerState).toBe('RUNNING')
    fakeBridge.emitEvent('mini-timer-stop')
    await settle()
    expect([timer.showSaveDialog, timer.saveDialogMode]).toEqual([true, 'no-project'])
    expect(fakeBridge.names((n) => n.startsWith('plugin:window|'))).toEqual(['plugin:window|show', 'plugin:window|set_focus'])
  })
})

describe('a stop asked for away from the main window', () => {
  const SOURCES = [
    ['the mini-timer', () => fakeBridge.emitEvent('mini-timer-stop')],
    ['the shortcut', () => timer.stopFromElsewhere()],
  ]
  // [what the stop meets, the project of the run, whether its save fails, whether the main window comes forward]
  const CASES = [
    ['a saved run', 7, false, false],
    ['the save dialog', null, false, true],
    ['a failed save, the run going on', 7, true, true],
  ]
  it.each(SOURCES.flatMap(([source, ask]) => CASES.map((c) => [source, ...c, ask])))(
    'from %s, on %s, brings the main window forward: %s',
    async (_source, _what, project, fails, forward, ask) => {
      if (fails) fakeBridge.fail('create_time_entry', 'Cannot modify entries in a locked week')
      else fakeBridge.answer('create_time_entry', 3)
      timer.setProject(project)
      timer.start()
      vi.advanceTimersByTime(90_000)
      await ask()
      await settle()
      expect(timer.timerState).toBe(project != null && !fails ? 'STOPPED' : 'RUNNING')
      expect(fakeBridge.names((n) => n.startsWith('plugin:window|'))).toEqual(forward ? ['plugin:window|show', 'plugin:window|set_focus'] : [])
    },
  )
})

describe('the timer sounds', () => {
  afterEach(() => SoundEngine.updateSettings({ enabled: false, events: { ...DEFAULT_SOUND_EVENTS } }))

  it('sounds start, pause, resume, stop and discard, as the switches allow', async () => {
    useSettingsStore().settings = { reminder_interval: '-1' }
    SoundEngine.updateSettings({ enabled: true, events: { ...DEFAULT_SOUND_EVENTS, timer_pause: false } })
    fakeBridge.answer('create_time_entry', 1)
    timer.setProject(7)
    timer.start()
    timer.pauseManual()
    timer.resumeFromPause()
    await timer.stop()
    timer.start()
    vi.advanceTimersByTime(9 * HOUR)
    await timer.stop()
    await timer.handleSaveDialogDiscard()
    const sounded = fakeBridge.argsOf('play_sound').map((a) => a.tones)
    const { timer_start, timer_resume, timer_stop } = SOUND_CATALOGUE
    expect(sounded).toEqual([timer_start, timer_resume, timer_stop, timer_start, timer_stop])
  })
})
