// The cascade-delete confirmation, the form guard with its discard dialog, and tooltips.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick, withDirectives } from 'vue'
import { mount } from '@vue/test-utils'
import AppCascadeDeleteDialog from './AppCascadeDeleteDialog.vue'
import AppDiscardDialog from './AppDiscardDialog.vue'
import AppConfirmDialog from './AppConfirmDialog.vue'
import { useFormGuard } from '../composables/formGuard.js'
import { chooseSide, readBinding, tooltip, tooltipPosition } from '../directives/tooltip.js'

const TIMERS = ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'requestAnimationFrame', 'cancelAnimationFrame', 'Date']

let wrapper
beforeEach(() => {
  vi.useFakeTimers({ toFake: TIMERS })
  document.body.innerHTML = '<div id="app"></div>'
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.useRealTimers()
})

const escape = () => document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }))

describe('AppCascadeDeleteDialog', () => {
  const deleteButton = () => document.querySelector('button[aria-label="Permanently delete Acme and all related data"]')

  async function open() {
    wrapper = mount(AppCascadeDeleteDialog, {
      props: {
        show: false,
        entityType: 'client',
        entityName: 'Acme',
        impacts: [
          { label: 'projects', count: 3 },
          { label: 'invoices', count: 0 },
          { label: 'time entries', count: 1 },
        ],
      },
      attachTo: document.getElementById('app'),
    })
    await wrapper.setProps({ show: true })
    await nextTick()
  }

  it('lists the impacts above zero and arms the delete button after a 3-second countdown', async () => {
    await open()
    const dialog = document.querySelector('[role="alertdialog"]')
    expect(dialog.querySelector('#cascade-delete-title').textContent.trim()).toBe('Delete Acme?')
    expect(dialog.querySelector('#cascade-delete-desc').textContent.trim()).toBe(
      'This will permanently delete the client and all related data:',
    )
    expect([...dialog.querySelectorAll('li')].map((li) => li.textContent)).toEqual(['3 projects', '1 time entries'])
    vi.advanceTimersToNextFrame()
    expect(document.activeElement.textContent.trim()).toBe('Cancel')

    const texts = [deleteButton().textContent.trim()]
    for (let i = 0; i < 3; i++) {
      deleteButton().click()
      vi.advanceTimersByTime(1000)
      await nextTick()
      texts.push(deleteButton().textContent.trim())
    }
    expect(texts).toEqual(['Wait 3s...', 'Wait 2s...', 'Wait 1s...', 'Delete Everything'])
    expect(wrapper.emitted('confirm')).toBeUndefined()
    deleteButton().click()
    expect(wrapper.emitted('confirm')).toHaveLength(1)
  })

  it('counts down from 3 again when reopened, and stays open until its screen closes it', async () => {
    await open()
    vi.advanceTimersByTime(3000)
    await nextTick()
    deleteButton().click()
    await nextTick()
    // A delete that failed: the screen keeps it open and the button stays armed.
    expect(deleteButton().textContent.trim()).toBe('Delete Everything')
    await wrapper.setProps({ show: false })
    await wrapper.setProps({ show: true })
    await nextTick()
    expect(deleteButton().textContent.trim()).toBe('Wait 3s...')
    expect(wrapper.get('[aria-live="assertive"]').text()).toBe(
      'Delete Acme? This will also remove related data. Delete button available in 3 seconds.',
    )
  })

  it('cancels on Escape and on the backdrop, and not when its screen closes it', async () => {
    await open()
    vi.advanceTimersToNextFrame()
    escape()
    expect(wrapper.emitted('cancel')).toHaveLength(1)
    document.querySelector('[data-backdrop]').click()
    expect(wrapper.emitted('cancel')).toHaveLength(2)
    await wrapper.setProps({ show: false })
    expect(wrapper.emitted('cancel')).toHaveLength(2)
  })
})

describe('AppConfirmDialog', () => {
  it.each([
    ['a question that asks to delete', 'alertdialog', {}],
    ['any other question', 'dialog', { danger: false, confirmLabel: 'Lock' }],
  ])('%s has the role %s and is described by its sentence', async (_, role, props) => {
    wrapper = mount(AppConfirmDialog, {
      props: { show: true, title: 'Delete Thing', titleId: 'thing-title', message: 'Really?', ...props },
      attachTo: document.getElementById('app'),
    })
    await nextTick()
    const dialog = document.querySelector('[aria-labelledby="thing-title"]')
    expect(dialog.getAttribute('role')).toBe(role)
    expect(document.getElementById(dialog.getAttribute('aria-describedby')).textContent).toBe('Really?')
  })
})

describe('useFormGuard with AppDiscardDialog', () => {
  function mountForm() {
    const closed = vi.fn()
    let guard
    const Form = defineComponent({
      setup() {
        guard = useFormGuard()
        return () =>
          h(AppDiscardDialog, {
            show: guard.showDiscardDialog.value,
            onCancel: guard.cancelDiscard,
            onDiscard: guard.confirmDiscard,
          })
      },
    })
    wrapper = mount(Form, { attachTo: document.getElementById('app') })
    return { guard, closed }
  }

  it('closes at once when nothing changed, and asks first otherwise (also before any snapshot)', async () => {
    const { guard, closed } = mountForm()
    guard.tryClose({ name: 'x' }, closed)
    expect(guard.showDiscardDialog.value).toBe(true)
    guard.cancelDiscard()
    guard.snapshot({ name: 'x', rate: 5 })
    guard.tryClose({ name: 'x', rate: 5 }, closed)
    expect(closed).toHaveBeenCalledOnce()
    guard.tryClose({ name: 'x', rate: '5' }, closed)
    expect(guard.showDiscardDialog.value).toBe(true)
    expect(closed).toHaveBeenCalledOnce()
  })

  it('"Discard" closes the form; "Keep Editing" and Escape keep it open', async () => {
    const { guard, closed } = mountForm()
    guard.snapshot({ name: '' })
    guard.tryClose({ name: 'edited' }, closed)
    await nextTick()
    vi.advanceTimersByTime(50)
    vi.advanceTimersToNextFrame()
    expect(document.activeElement.textContent.trim()).toBe('Keep Editing')
    escape()
    await nextTick()
    expect(guard.showDiscardDialog.value).toBe(false)
    expect(closed).not.toHaveBeenCalled()

    guard.tryClose({ name: 'edited' }, closed)
    await nextTick()
    vi.advanceTimersByTime(50)
    ;[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Discard').click()
    await nextTick()
    expect(closed).toHaveBeenCalledOnce()
    expect(guard.showDiscardDialog.value).toBe(false)
  })
})

describe('the tooltip directive', () => {
  // A button carrying the directive with a value and modifiers.
  function mountButton(value, modifiers = {}) {
    wrapper = mount(
      defineComponent({
        setup: () => () => withDirectives(h('button', { id: 'host' }, 'Host'), [[tooltip, value, undefined, modifiers]]),
      }),
      { attachTo: document.getElementById('app') },
    )
    return document.getElementById('host')
  }

  const tip = () => document.querySelector('[role="tooltip"]')

  it('shows after 400 ms of hover and goes 100 ms after leaving; a quick pass shows nothing', () => {
    const host = mountButton('Delete entry')
    host.dispatchEvent(new MouseEvent('mouseenter'))
    vi.advanceTimersByTime(399)
    host.dispatchEvent(new MouseEvent('mouseleave'))
    vi.advanceTimersByTime(1000)
    expect(tip()).toBeNull()

    host.dispatchEvent(new MouseEvent('mouseenter'))
    host.dispatchEvent(new FocusEvent('focus'))
    vi.advanceTimersByTime(400)
    expect(document.querySelectorAll('[role="tooltip"]')).toHaveLength(1)
    expect(tip().querySelector('[data-content]').textContent).toBe('Delete entry')
    expect(tip().parentElement.id).toBe('app')
    expect(host.getAttribute('aria-describedby')).toBe(tip().id)

    host.dispatchEvent(new MouseEvent('mouseleave'))
    vi.advanceTimersByTime(50)
    host.dispatchEvent(new MouseEvent('mouseenter'))
    vi.advanceTimersByTime(200)
    expect(tip()).not.toBeNull()
    host.dispatchEvent(new MouseEvent('mouseleave'))
    host.dispatchEvent(new FocusEvent('blur'))
    vi.advanceTimersByTime(100)
    expect(tip()).toBeNull()
    expect(host.hasAttribute('aria-describedby')).toBe(false)
  })

  it('never shows an empty text, and a press cancels a pending show', () => {
    let host = mountButton('')
    host.dispatchEvent(new MouseEvent('mouseenter'))
    vi.advanceTimersByTime(1000)
    expect(tip()).toBeNull()
    wrapper.unmount()

    host = mountButton('Stop timer')
    host.dispatchEvent(new MouseEvent('mouseenter'))
    host.dispatchEvent(new PointerEvent('pointerdown'))
    vi.advanceTimersByTime(1000)
    expect(tip()).toBeNull()
  })

  it.each([
    ['near the top', { top: 5, left: 400, width: 40, height: 20 }, 'bottom', { left: 380, top: 31 }],
    ['in the middle', { top: 300, left: 400, width: 40, height: 20 }, 'top', { left: 380, top: 270 }],
    ['at the left edge', { top: 300, left: 0, width: 10, height: 20 }, 'top', { left: 4, top: 270 }],
    ['filling the window', { top: 0, left: 0, width: 1024, height: 768 }, 'top', { left: 472, top: 4 }],
  ])('places an auto tooltip of 80 x 24 for an element %s', (_, box, side, position) => {
    const r = { ...box, right: box.left + box.width, bottom: box.top + box.height }
    expect(chooseSide('auto', r, 80, 24, 1024, 768)).toBe(side)
    expect(tooltipPosition(side, r, 80, 24, 1024, 768)).toEqual(position)
  })

  it('reads the text form, the object form and the modifiers, the later modifier winning', () => {
    expect(readBinding({ value: 'Hi', modifiers: {} })).toEqual({ text: 'Hi', placement: 'auto' })
    expect(readBinding({ value: { text: 'Hi', placement: 'left' }, modifiers: { bottom: true } })).toEqual({ text: 'Hi', placement: 'bottom' })
    expect(readBinding({ value: { placement: 'top' }, modifiers: { top: true, right: true } })).toEqual({ text: '', placement: 'right' })
  })
})
