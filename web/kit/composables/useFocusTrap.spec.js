import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import { mount } from '@vue/test-utils'
import { useFocusTrap } from './useFocusTrap.js'
import AppSelect from '../components/AppSelect.vue'
import AppDatePicker from '../components/AppDatePicker.vue'
import AppTimePicker from '../components/AppTimePicker.vue'
import { tooltip } from '../directives/tooltip.js'

const TIMERS = ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'requestAnimationFrame', 'cancelAnimationFrame', 'Date']

const key = (target, init) => {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })
  target.dispatchEvent(event)
  return event
}

let wrapper
beforeEach(() => {
  vi.useFakeTimers({ toFake: TIMERS })
  document.body.innerHTML = '<button id="launcher">Open</button><div id="app"></div>'
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.useRealTimers()
})

// A dialog that traps the focus in itself while mounted; `inner` draws what it holds.
function mountDialog(inner = () => [h('button', { id: 'a' }, 'A'), h('button', { id: 'b', disabled: true }, 'B'), h('button', { id: 'c' }, 'C'), h('button', { id: 'd' }, 'D')]) {
  const dismissed = vi.fn()
  const Dialog = defineComponent({
    setup(_, { expose }) {
      const root = ref(null)
      const trap = useFocusTrap()
      expose({ activate: () => trap.activate(root.value, { onDeactivate: dismissed }), deactivate: trap.deactivate })
      return () => h('div', { ref: root, id: 'dialog' }, inner())
    },
  })
  document.getElementById('launcher').focus()
  wrapper = mount(Dialog, { attachTo: document.getElementById('app'), global: { directives: { tooltip } } })
  return { dismissed, trap: wrapper.vm }
}

const byId = (id) => document.getElementById(id)

describe('focus trap', () => {
  it('gives the first focus to the first focusable element on the next frame', () => {
    const { trap } = mountDialog()
    trap.activate()
    expect(document.activeElement.id).toBe('launcher')
    vi.advanceTimersToNextFrame()
    expect(document.activeElement.id).toBe('a')
  })

  it('keeps Tab inside: last to first, Shift+Tab first to last, skipping disabled and unrendered elements', () => {
    const { trap } = mountDialog()
    Object.defineProperty(byId('c'), 'offsetParent', { value: null })
    trap.activate()
    vi.advanceTimersToNextFrame()
    byId('d').focus()
    expect(key(byId('d'), { key: 'Tab' }).defaultPrevented).toBe(true)
    expect(document.activeElement.id).toBe('a')
    expect(key(byId('a'), { key: 'Tab', shiftKey: true }).defaultPrevented).toBe(true)
    expect(document.activeElement.id).toBe('d')
    // WebKitGTK's report of Shift+Tab: no key name, the code of the Tab key.
    byId('a').focus()
    expect(key(byId('a'), { key: 'Unidentified', code: 'Tab', shiftKey: true }).defaultPrevented).toBe(true)
    expect(document.activeElement.id).toBe('d')
    // In the middle of the list Tab is left to the browser.
    byId('a').focus()
    expect(key(byId('a'), { key: 'Tab', shiftKey: false }).defaultPrevented).toBe(false)
  })

  it('runs the dismissal on Escape and gives the focus back to the launcher', () => {
    const { trap, dismissed } = mountDialog()
    trap.activate()
    vi.advanceTimersToNextFrame()
    const event = key(byId('a'), { key: 'Escape' })
    expect(event.defaultPrevented).toBe(true)
    expect(dismissed).toHaveBeenCalledOnce()
    expect(document.activeElement.id).toBe('launcher')
    // Released: a second Escape reaches nothing.
    key(document.body, { key: 'Escape' })
    expect(dismissed).toHaveBeenCalledOnce()
  })

  it('does not run the dismissal when its dialog closes through its own buttons', () => {
    const { trap, dismissed } = mountDialog()
    trap.activate()
    vi.advanceTimersToNextFrame()
    trap.deactivate()
    expect(dismissed).not.toHaveBeenCalled()
    expect(document.activeElement.id).toBe('launcher')
  })

  it('releases itself with the dismissal on a second activation, and without it on removal', () => {
    const { trap, dismissed } = mountDialog()
    trap.activate()
    trap.activate()
    expect(dismissed).toHaveBeenCalledTimes(1)
    wrapper.unmount()
    wrapper = null
    // Leaving the screen is no answer to the dialog; the trap is gone all the same.
    key(document.body, { key: 'Escape' })
    expect(dismissed).toHaveBeenCalledTimes(1)
  })

  it('lets only the innermost of two open traps answer Escape', () => {
    const { trap, dismissed } = mountDialog()
    trap.activate()
    const inner = useFocusTrap()
    const innerDismissed = vi.fn()
    inner.activate(byId('c'), { onDeactivate: innerDismissed })
    key(document.body, { key: 'Escape' })
    expect(innerDismissed).toHaveBeenCalledOnce()
    expect(dismissed).not.toHaveBeenCalled()
    key(document.body, { key: 'Escape' })
    expect(dismissed).toHaveBeenCalledOnce()
  })

  it('still closes on Escape when the dialog holds nothing focusable', () => {
    const { trap, dismissed } = mountDialog(() => [h('p', 'Nothing to focus')])
    trap.activate()
    expect(key(document.body, { key: 'Tab' }).defaultPrevented).toBe(false)
    key(document.body, { key: 'Escape' })
    expect(dismissed).toHaveBeenCalledOnce()
  })
})

describe('Escape in an open drop-down inside a dialog', () => {
  const options = [
    { id: 1, name: 'Alpha' },
    { id: 2, name: 'Beta' },
  ]

  it('closes an open select only; the next Escape closes the dialog', async () => {
    const { trap, dismissed } = mountDialog(() => [h(AppSelect, { modelValue: 1, options, searchable: true })])
    trap.activate()
    vi.advanceTimersToNextFrame()
    const trigger = wrapper.get('[role="combobox"]')
    await trigger.trigger('click')
    await nextTick()
    expect(document.querySelector('[role="listbox"]')).not.toBeNull()

    key(document.querySelector('input[aria-label="Search options"]'), { key: 'Escape' })
    await nextTick()
    expect(document.querySelector('[role="listbox"]')).toBeNull()
    expect(dismissed).not.toHaveBeenCalled()
    expect(document.activeElement).toBe(trigger.element)

    key(trigger.element, { key: 'Escape' })
    expect(dismissed).toHaveBeenCalledOnce()
  })

  it('closes an open date picker (a trap inside the trap) only', async () => {
    const { trap, dismissed } = mountDialog(() => [h(AppDatePicker, { modelValue: '2025-03-09' })])
    trap.activate()
    vi.advanceTimersToNextFrame()
    const trigger = wrapper.get('button[aria-haspopup="dialog"]')
    await trigger.trigger('click')
    await nextTick()
    vi.advanceTimersToNextFrame()
    const previous = document.querySelector('button[aria-label="Previous month"]')
    expect(document.activeElement).toBe(previous)

    key(previous, { key: 'Escape' })
    await nextTick()
    expect(document.querySelector('[aria-label="Date picker"]')).toBeNull()
    expect(dismissed).not.toHaveBeenCalled()
    expect(document.activeElement).toBe(trigger.element)
  })

  it('closes an open time picker only, also with the focus left on its trigger', async () => {
    const { trap, dismissed } = mountDialog(() => [h(AppTimePicker, { hour: 9, minute: 30 })])
    trap.activate()
    const trigger = wrapper.get('button[aria-haspopup="dialog"]')
    await trigger.trigger('click')
    await nextTick()
    key(trigger.element, { key: 'Escape' })
    await nextTick()
    expect(document.querySelector('[aria-label="Time picker"]')).toBeNull()
    expect(dismissed).not.toHaveBeenCalled()
  })
})
