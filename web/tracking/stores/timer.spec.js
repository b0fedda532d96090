import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '../../shell/testing/fakeBridge.js'
import { freshPinia, settle } from '../../shell/testing/frame.js'
import { useSettingsStore } from '../../shell/stores/settings.js'
import { useToastStore } from '../../shell/stores/toast.js'
import { useAnnouncer } from '../../shell/composables/useAnnouncer.js'
import { formatClock, useTimerStore } from './timer.js'

vi.mock('@/shell/bridge.js', () => import('@/shell/testing/fakeBridge.js'))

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

  it('clears a snapshot whose project is gone', async () => {
    snapshot({ selectedProjectId: 99 })
    await timer.restoreState()
    expect(timer.isStopped).toBe(true)
    expect(fakeBridge.argsOf('update_settings')).toEqual([{ key: 'timer_state_backup', value: '' }])
    expect(await announced()).toBe('Previous timer session could not be restored')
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
