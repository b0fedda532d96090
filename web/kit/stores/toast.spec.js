import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useToastStore } from './toast.js'
import { freshPinia } from '../testing/frame.js'

let toast
beforeEach(() => {
  vi.useFakeTimers()
  freshPinia()
  toast = useToastStore()
})
afterEach(() => vi.useRealTimers())

const live = () => toast.toasts.filter((t) => !t.exiting)

describe('toast durations', () => {
  it.each([
    ['success', 4000],
    ['error', 8000],
    ['info', 6000],
  ])('a %s toast leaves after %i ms and is gone 150 ms later', (type, ms) => {
    const id = toast[type]('Saved')
    vi.advanceTimersByTime(ms - 1)
    expect(toast.toasts[0].exiting).toBeUndefined()
    vi.advanceTimersByTime(1)
    expect(toast.toasts[0]).toMatchObject({ id, exiting: true })
    vi.advanceTimersByTime(150)
    expect(toast.toasts).toHaveLength(0)
  })

  it('gives ids from a counter that starts at 0', () => {
    expect([toast.info('a'), toast.info('b'), toast.error('c')]).toEqual([0, 1, 2])
  })

  it('starts a full timer after a pause, whatever time had passed', () => {
    const id = toast.success('Hover me')
    vi.advanceTimersByTime(3000)
    toast.pauseToast(id)
    vi.advanceTimersByTime(10000)
    expect(toast.toasts[0].exiting).toBeUndefined()
    toast.resumeToast(id)
    vi.advanceTimersByTime(3999)
    expect(toast.toasts[0].exiting).toBeUndefined()
    vi.advanceTimersByTime(1)
    expect(toast.toasts[0].exiting).toBe(true)
  })

  it('holds the whole stack while one toast is paused: none above it leaves and moves it', () => {
    const above = toast.error('Above')
    vi.advanceTimersByTime(7000)
    const below = toast.error('Below')
    toast.pauseToast(below)
    expect(toast.held).toBe(true)
    vi.advanceTimersByTime(60000)
    expect(live().map((t) => t.message)).toEqual(['Above', 'Below'])
    // A toast that comes meanwhile waits too.
    toast.success('Later')
    vi.advanceTimersByTime(60000)
    expect(live()).toHaveLength(3)
    toast.resumeToast(below)
    vi.advanceTimersByTime(3999)
    expect(live()).toHaveLength(3)
    vi.advanceTimersByTime(1)
    expect(live().map((t) => t.message)).toEqual(['Above', 'Below'])
    vi.advanceTimersByTime(4150)
    expect(toast.toasts.find((t) => t.id === above)).toBeUndefined()
    expect(toast.toasts).toHaveLength(0)
  })

  it('lets the stack count down again when the paused toast is dismissed', () => {
    toast.error('Stays a while')
    const pointed = toast.info('Pointed at')
    toast.pauseToast(pointed)
    toast.removeToast(pointed)
    expect(toast.held).toBe(false)
    vi.advanceTimersByTime(7999)
    expect(live()).toHaveLength(1)
    vi.advanceTimersByTime(1)
    expect(live()).toHaveLength(0)
  })

  it('ignores ids that match no toast', () => {
    toast.info('one')
    for (const op of ['removeToast', 'pauseToast', 'resumeToast', 'undoToast']) toast[op](99)
    expect(live()).toHaveLength(1)
  })
})

describe('toast cap', () => {
  it('pushes out the oldest when a sixth arrives, never holding more than five that stay', () => {
    for (let i = 1; i <= 6; i++) toast.info(`t${i}`)
    expect(toast.toasts).toHaveLength(6)
    expect(toast.toasts[0]).toMatchObject({ message: 't1', exiting: true })
    expect(live().map((t) => t.message)).toEqual(['t2', 't3', 't4', 't5', 't6'])
    vi.advanceTimersByTime(150)
    expect(toast.toasts).toHaveLength(5)
  })

  it('dismisses a new toast at once when the five older ones are all leaving', () => {
    const ids = [1, 2, 3, 4, 5].map((i) => toast.info(`t${i}`))
    ids.forEach((id) => toast.removeToast(id))
    toast.info('new')
    expect(toast.toasts.at(-1)).toMatchObject({ message: 'new', exiting: true })
  })
})

describe('persistent mode', () => {
  it('keeps toasts until dismissed; hovering changes nothing; leaving the mode starts full timers', () => {
    toast.setPersistentNotifications(true)
    const id = toast.success('stays')
    vi.advanceTimersByTime(60000)
    expect(live()).toHaveLength(1)
    toast.pauseToast(id)
    expect(toast.toasts[0].paused).toBe(false)
    toast.setPersistentNotifications(false)
    vi.advanceTimersByTime(3999)
    expect(live()).toHaveLength(1)
    vi.advanceTimersByTime(1)
    expect(live()).toHaveLength(0)
  })

  it('stops running timers when switched on', () => {
    toast.error('running')
    vi.advanceTimersByTime(7000)
    toast.setPersistentNotifications(true)
    vi.advanceTimersByTime(60000)
    expect(live()).toHaveLength(1)
  })
})

describe('toast action', () => {
  it('runs the action and dismisses the toast', () => {
    const onUndo = vi.fn()
    const id = toast.success('Status changed', { onUndo })
    expect(toast.toasts[0].actionLabel).toBe('Undo')
    toast.undoToast(id)
    expect(onUndo).toHaveBeenCalledOnce()
    expect(toast.toasts[0].exiting).toBe(true)
  })
})
