import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { freshPinia } from '../testing/frame.js'
import { mountInFrame } from '../../app/testing/mountInFrame.js'
import ToastNotification from './ToastNotification.vue'
import { useToastStore } from '../stores/toast.js'
import { announce, useAnnouncer } from '../composables/useAnnouncer.js'

let toast
let wrapper
beforeEach(() => {
  vi.useFakeTimers()
  const pinia = freshPinia()
  toast = useToastStore()
  wrapper = mountInFrame(ToastNotification, { pinia })
})
afterEach(() => {
  wrapper.unmount()
  vi.useRealTimers()
})

describe('toast view', () => {
  it('renders the message as text, with the role and hidden prefix of its type', async () => {
    toast.error('<b>Failed</b> to save')
    toast.success('Saved')
    await flushPromises()
    const [error, success] = wrapper.findAll('[data-toast-id]')
    expect(error.attributes('role')).toBe('alert')
    expect(error.text()).toContain('Error:<b>Failed</b> to save')
    expect(error.find('b').exists()).toBe(false)
    expect(success.attributes('role')).toBe('status')
    expect(success.find('button[aria-label="Undo"]').exists()).toBe(false)
  })

  it('moves the countdown bar in steps of 125 ms over the toast’s duration, by a transform', async () => {
    toast.error('Eight seconds')
    toast.success('Four seconds')
    await flushPromises()
    const bars = wrapper.findAll('[data-toast-id] > div[aria-hidden="true"]').map((bar) => bar.element.style.animation)
    expect(bars).toEqual(['toast-progress 8000ms steps(64, end) forwards', 'toast-progress 4000ms steps(32, end) forwards'])
  })

  it('holds the stack while the pointer rests on a toast, bars and all, and dismisses on Escape', async () => {
    toast.success('Above')
    toast.success('Hover me')
    await flushPromises()
    const el = wrapper.findAll('[data-toast-id]')[1]
    await el.trigger('mouseenter')
    vi.advanceTimersByTime(10000)
    await flushPromises()
    expect(toast.toasts.map((t) => t.exiting)).toEqual([undefined, undefined])
    const bars = wrapper.findAll('[data-toast-id] > div[aria-hidden="true"]').map((bar) => bar.element.style.animationPlayState)
    expect(bars).toEqual(['paused', 'paused'])
    await el.trigger('mouseleave')
    await el.trigger('keydown', { key: 'Escape' })
    expect(toast.toasts[1].exiting).toBe(true)
  })

  it('labels an undo action "Undo" and runs it from its button', async () => {
    const onUndo = vi.fn()
    toast.info('Status changed', { onUndo })
    await flushPromises()
    await wrapper.get('button[aria-label="Undo"]').trigger('click')
    expect(onUndo).toHaveBeenCalledOnce()
  })
})

describe('announcer', () => {
  it('empties the text and sets it on the next frame, so a repeated sentence is spoken again', async () => {
    vi.useRealTimers()
    const { announcement } = useAnnouncer()
    const seen = []
    announce('Timer started')
    seen.push(announcement.value)
    await new Promise((resolve) => requestAnimationFrame(resolve))
    seen.push(announcement.value)
    announce('Timer started')
    seen.push(announcement.value)
    await new Promise((resolve) => requestAnimationFrame(resolve))
    seen.push(announcement.value)
    expect(seen).toEqual(['', 'Timer started', '', 'Timer started'])
  })
})
