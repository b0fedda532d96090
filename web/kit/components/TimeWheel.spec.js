// The time wheel keeps the row its own scroll goes to: the rows a smooth scroll
// passes on the way, seen when a busy machine pauses it, are not chosen, and a
// wheel closed before its scroll arrives keeps that row.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import TimeWheel from './TimeWheel.vue'

const ROW = 36

let wrapper
beforeEach(() => vi.useFakeTimers())
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.useRealTimers()
})

// A wheel whose smooth scrolls do not move by themselves: the test moves it.
function wheelAt(value) {
  wrapper = mount(TimeWheel, { props: { modelValue: value, max: 59, label: 'Minute' }, attachTo: document.body })
  const el = wrapper.get('[role="spinbutton"]').element
  el.scrollTo = () => {}
  el.scrollTop = value * ROW
  return el
}

// The wheel scrolled to a row, then left alone for a while.
async function pauseAt(el, row) {
  el.scrollTop = row * ROW
  el.dispatchEvent(new Event('scroll'))
  await vi.advanceTimersByTimeAsync(200)
}

const chosen = () => (wrapper.emitted('update:modelValue') ?? []).map(([v]) => v)

describe('TimeWheel', () => {
  it('keeps the rows chosen with the keys while their scroll pauses half-way, and a pause of the user\'s own scroll chooses', async () => {
    const el = wheelAt(28)
    await wrapper.get('[role="spinbutton"]').trigger('keydown', { key: 'ArrowDown' })
    await wrapper.get('[role="spinbutton"]').trigger('keydown', { key: 'ArrowDown' })
    await pauseAt(el, 29)
    await pauseAt(el, 30)
    expect(chosen()).toEqual([29, 30])
    expect(el.getAttribute('aria-valuenow')).toBe('30')
    await pauseAt(el, 33)
    expect(chosen()).toEqual([29, 30, 33])
  })

  it('closed while a mouse-wheel step is on its way, keeps the row the step goes to', async () => {
    const el = wheelAt(10)
    el.dispatchEvent(new WheelEvent('wheel', { deltaY: 100, cancelable: true }))
    await pauseAt(el, 10.4)
    expect(chosen()).toEqual([])
    wrapper.unmount()
    expect(chosen()).toEqual([11])
    wrapper = null
  })
})
