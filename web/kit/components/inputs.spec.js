// The shared form controls: date picker, date range presets, number input,
// multi-line text and select.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import { mount } from '@vue/test-utils'
import { freshPinia, inTimeZone } from '../testing/frame.js'
import { tooltip } from '../directives/tooltip.js'
import AppDatePicker from './AppDatePicker.vue'
import AppDateRangePresets from './AppDateRangePresets.vue'
import AppMoneyInput from './AppMoneyInput.vue'
import AppMultilineInput from './AppMultilineInput.vue'
import AppNumberInput from './AppNumberInput.vue'
import AppSelect from './AppSelect.vue'
import { clampRound } from '../numberInput.js'
import { useSettingsStore } from '../stores/settings.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

let wrapper
beforeEach(() => {
  document.body.innerHTML = '<div id="app"></div>'
  freshPinia()
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.useRealTimers()
})

const mountIn = (component, props) =>
  (wrapper = mount(component, { props, attachTo: document.getElementById('app'), global: { directives: { tooltip } } }))

// A parent that binds the control's value two-way, as the screens do;
// `reported` collects every value the control reports.
function bound(component, initial, props = {}, reported = []) {
  const value = ref(initial)
  const Parent = defineComponent({
    setup: () => () =>
      h(component, {
        ...props,
        modelValue: value.value,
        'onUpdate:modelValue': (v) => {
          reported.push(v)
          value.value = v
        },
      }),
  })
  wrapper = mount(Parent, { attachTo: document.getElementById('app'), global: { directives: { tooltip } } })
  return value
}

describe('AppDatePicker', () => {
  const panel = () => document.querySelector('[aria-label="Date picker"]')
  const days = () => [...panel().querySelectorAll('[aria-label="Calendar days"] button')]

  it('shows the 42 cells of the chosen month, Monday first, and steps across the year', async () => {
    mountIn(AppDatePicker, { modelValue: '2025-01-15' })
    expect(wrapper.text()).toContain('Jan 15, 2025')
    await wrapper.get('button').trigger('click')
    expect(panel().querySelector('[data-calendar-title]').textContent).toBe('January 2025')
    expect(days()).toHaveLength(42)
    expect(days()[0].getAttribute('aria-label')).toBe('Monday, December 30, 2024')
    expect(days()[0].disabled).toBe(true)
    expect(panel().querySelector('[data-date="2025-01-15"]').getAttribute('aria-selected')).toBe('true')
    panel().querySelector('button[aria-label="Previous month"]').click()
    await nextTick()
    expect(panel().querySelector('[data-calendar-title]').textContent).toBe('December 2024')
    expect(wrapper.emitted('update:modelValue')).toBeUndefined()
  })

  it('reports a chosen day and closes; with showTime it stays open', async () => {
    mountIn(AppDatePicker, { modelValue: '' })
    expect(wrapper.text()).toContain('Select date')
    await wrapper.get('button').trigger('click')
    const firstOfMonth = days().find((d) => !d.disabled)
    firstOfMonth.click()
    await nextTick()
    expect(wrapper.emitted('update:modelValue')).toEqual([[firstOfMonth.dataset.date]])
    expect(panel()).toBeNull()

    await wrapper.setProps({ showTime: true, hour: 9, minute: 5 })
    await wrapper.get('button').trigger('click')
    days().find((d) => !d.disabled).click()
    await nextTick()
    expect(panel()).not.toBeNull()
    expect(panel().querySelectorAll('[role="spinbutton"]')).toHaveLength(2)
  })

  it('"Today" reports the local date, not the UTC one', async () => {
    await inTimeZone('America/Los_Angeles', async () => {
      vi.useFakeTimers({ toFake: ['Date'] })
      vi.setSystemTime(new Date('2025-03-10T02:00:00Z'))
      mountIn(AppDatePicker, { modelValue: '' })
      await wrapper.get('button').trigger('click')
      expect(panel().querySelector('[data-calendar-title]').textContent).toBe('March 2025')
      ;[...panel().querySelectorAll('button')].find((b) => b.textContent.trim() === 'Today').click()
      await nextTick()
      expect(wrapper.emitted('update:modelValue')).toEqual([['2025-03-09']])
    })
  })

  it('closes on a click outside trigger and panel', async () => {
    mountIn(AppDatePicker, { modelValue: '2025-03-09' })
    await wrapper.get('button').trigger('click')
    document.body.click()
    await nextTick()
    expect(panel()).toBeNull()
  })
})

describe('AppDateRangePresets', () => {
  it('shows the applied range pressed and reports a chip range computed at the click', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(2025, 2, 16, 12))
    mountIn(AppDateRangePresets, { startDate: '2025-03-10', endDate: '2025-03-16' })
    const chips = wrapper.findAll('button')
    expect(chips.map((c) => c.attributes('aria-pressed'))).toEqual(['false', 'true', 'false', 'false', 'false', 'false', 'false', 'false'])
    vi.setSystemTime(new Date(2025, 2, 17, 0, 5))
    await chips[0].trigger('click')
    expect(wrapper.emitted('select')).toEqual([[{ start: '2025-03-17', end: '2025-03-17' }]])
  })

  it('moves the one tab stop with the arrows, Home and End, wrapping at the ends', async () => {
    mountIn(AppDateRangePresets, {})
    const stop = () => wrapper.findAll('button').findIndex((c) => c.attributes('tabindex') === '0')
    await wrapper.findAll('button')[0].trigger('keydown', { key: 'ArrowLeft' })
    expect(stop()).toBe(7)
    await wrapper.findAll('button')[7].trigger('keydown', { key: 'ArrowRight' })
    expect(stop()).toBe(0)
    await wrapper.findAll('button')[0].trigger('keydown', { key: 'End' })
    expect(document.activeElement.textContent.trim()).toBe('This Year')
  })
})

describe('AppNumberInput', () => {
  it.each([
    [1.239, 2, 1.24],
    [1.005, 2, 1.01],
    [-2.5, 0, -3],
    [0.1 + 0.2, 1, 0.3],
  ])('rounds %s to %i decimals as %s', (value, precision, expected) => {
    expect(clampRound(value, { min: -Infinity, precision })).toBe(expected)
  })

  const typeValue = async (text) => {
    await wrapper.get('[role="button"]').trigger('click')
    await nextTick()
    const field = wrapper.get('input')
    await field.setValue(text)
    await field.trigger('keydown', { key: 'Enter' })
  }

  const message = () => wrapper.find('[role="alert"]')

  // Settings, the text, the control's properties, and what it reports (null:
  // nothing, and the message instead).
  it.each([
    [{}, '-5', {}, 0],
    [{}, '1.239', { precision: 2 }, 1.24],
    [{}, '500', { max: 100 }, 100],
    [{ locale: 'de-DE' }, '87,50', { precision: 2 }, 87.5],
    [{ locale: 'de-DE' }, '1,5', { precision: 2 }, 1.5],
    [{ locale: 'de-DE' }, '1.234,50', { precision: 2 }, 1234.5],
    [{ locale: 'zz-ZZ' }, '1,500', {}, 1500],
    [{}, '12abc', {}, null],
    [{}, '87,50', { precision: 2 }, null],
    [{ locale: 'de-DE' }, '1.500', {}, null],
    [{}, 'abc', {}, null],
    // A number the field cannot hold is refused, never shown as NaN or stored as 0.
    [{}, '1000000000000000000000', { precision: 2 }, null],
    [{}, '10000000000000', { precision: 2 }, null],
    [{}, '9999999999999.99', { precision: 2 }, 9999999999999.99],
    [{}, '1000000000000000000000', { max: 100 }, 100],
  ])('with %j typing "%s" with %j reports %s', async (settings, text, props, expected) => {
    useSettingsStore().settings = settings
    const reported = []
    const value = bound(AppNumberInput, 7, props, reported)
    await typeValue(text)
    expect(reported).toEqual(expected === null ? [] : [expected])
    expect(value.value).toBe(expected ?? 7)
    expect(message().exists()).toBe(expected === null)
  })

  it('keeps unread text open after Enter, shows the message beside the value after leaving, and clears it', async () => {
    useSettingsStore().settings = { locale: 'de-DE' }
    const reported = []
    bound(AppNumberInput, 1.5, { precision: 3 }, reported)
    await typeValue('1.500') // the shown value, untouched, reads as itself
    expect(reported).toEqual([1.5])
    expect(message().exists()).toBe(false)

    await typeValue('87,5x')
    const field = wrapper.get('input')
    expect(field.element.value).toBe('87,5x')
    expect(field.attributes('aria-invalid')).toBe('true')
    expect(field.attributes('aria-describedby')).toBe(message().attributes('id'))
    expect(message().text()).toBe('Could not read that number')
    await field.trigger('blur')
    expect(wrapper.find('input').exists()).toBe(false)
    expect(wrapper.get('[role="button"]').attributes('aria-label')).toBe('Edit value: 1.500')
    expect(wrapper.get('[role="button"]').attributes('aria-describedby')).toBe(message().attributes('id'))
    expect(reported).toEqual([1.5])

    await typeValue('') // empty text changes nothing and says nothing
    expect(message().exists()).toBe(false)
    await typeValue('2,25')
    expect(reported).toEqual([1.5, 2.25])
    expect(message().exists()).toBe(false)
  })

  it('shows the value with its decimals, and disables minus at the minimum', async () => {
    bound(AppNumberInput, 0, { precision: 2, prefix: '$' })
    expect(wrapper.get('[role="button"]').attributes('aria-label')).toBe('Edit value: 0.00')
    expect(wrapper.get('button[aria-label="Decrease value"]').attributes('disabled')).toBeDefined()
    expect(wrapper.get('button[aria-label="Increase value"]').attributes('disabled')).toBeUndefined()
  })

  it('repeats a held step after 400 ms every 80 ms: 8 steps in the first second', async () => {
    vi.useFakeTimers()
    const value = bound(AppNumberInput, 0)
    await wrapper.get('button[aria-label="Increase value"]').trigger('mousedown')
    expect(value.value).toBe(1)
    await vi.advanceTimersByTimeAsync(479)
    expect(value.value).toBe(1)
    await vi.advanceTimersByTimeAsync(521)
    expect(value.value).toBe(8)
    await wrapper.get('button[aria-label="Increase value"]').trigger('mouseup')
    await vi.advanceTimersByTimeAsync(1000)
    expect(value.value).toBe(8)
  })

  it('stops repeating at the bound, when its button is disabled, and when removed', async () => {
    vi.useFakeTimers()
    const atBound = []
    bound(AppNumberInput, 0, { max: 3 }, atBound)
    await wrapper.get('button[aria-label="Increase value"]').trigger('mousedown')
    await vi.advanceTimersByTimeAsync(2000)
    expect(atBound).toEqual([1, 2, 3])
    expect(vi.getTimerCount()).toBe(0)
    wrapper.unmount()

    const disabled = []
    const value = bound(AppNumberInput, 0, { max: 10 }, disabled)
    await wrapper.get('button[aria-label="Increase value"]').trigger('mousedown')
    await vi.advanceTimersByTimeAsync(600)
    value.value = 10 // set elsewhere: the plus button is disabled under the held pointer
    await nextTick()
    const count = disabled.length
    await vi.advanceTimersByTimeAsync(1000)
    expect(disabled).toHaveLength(count)
    expect(vi.getTimerCount()).toBe(0)
    wrapper.unmount()

    const removed = []
    bound(AppNumberInput, 10, {}, removed)
    await wrapper.get('button[aria-label="Decrease value"]').trigger('mousedown')
    await vi.advanceTimersByTimeAsync(600)
    wrapper.unmount()
    wrapper = null
    const before = removed.length
    await vi.advanceTimersByTimeAsync(1000)
    expect(removed).toHaveLength(before)
    expect(vi.getTimerCount()).toBe(0)
  })
})

// Every money field (an invoice line's rate, a discount, a payment, an
// expense, a project's rate and budget) is this control: what is typed under
// each currency, and what is stored (null: refused, with the message).
describe('AppMoneyInput', () => {
  const typeInto = async (text) => {
    await wrapper.get('[role="button"]').trigger('click')
    await nextTick()
    await wrapper.get('input').setValue(text)
    await wrapper.get('input').trigger('keydown', { key: 'Enter' })
  }
  it.each([
    ['EUR', {}, '12.345', 12.35, '€12.35'],
    ['EUR', {}, '0.125', 0.13, '€0.13'],
    ['EUR', { rate: true }, '87.505', 87.51, '€87.51'],
    ['JPY', {}, '1234.5', 1235, '¥1235'],
    ['JPY', {}, '0.4', 0, '¥0'],
    ['JPY', { rate: true }, '12.345', 12.35, '¥12.35'],
    ['jpy', {}, '3086.5', 3087, '¥3087'],
    ['KWD', {}, '12.345', 12.345, 'KWD12.345'],
    ['KWD', {}, '0.125', 0.125, 'KWD0.125'],
    ['KWD', {}, '1000.125', 1000.125, 'KWD1000.125'],
    ['KWD', { rate: true }, '12.3456', 12.346, 'KWD12.346'],
    ['BHD', { rate: true }, '1.485', 1.485, 'BHD1.485'],
    ['KWD', {}, '1000000000000000000000', null, 'KWD7.000'],
    ['JPY', {}, '1000000000000000', null, '¥7'],
  ])('under %s %j stores "%s" as %s, shown as %s', async (currency, props, text, stored, shown) => {
    useSettingsStore().settings = { locale: 'en-US', currency }
    const reported = []
    const value = bound(AppMoneyInput, 7, props, reported)
    await typeInto(text)
    if (stored === null) {
      await wrapper.get('input').trigger('blur')
      expect(wrapper.get('[role="alert"]').text()).toBe('That number is too large')
    }
    expect(reported).toEqual(stored === null ? [] : [stored])
    expect(value.value).toBe(stored ?? 7)
    expect(wrapper.get('[role="button"]').text().replace(/\s/g, '')).toBe(shown)
  })

  it('steps by at least one unit of the currency', async () => {
    useSettingsStore().settings = { currency: 'JPY' }
    const reported = []
    bound(AppMoneyInput, 10, { step: 0.01 }, reported)
    await wrapper.get('[aria-label="Increase value"]').trigger('click', { detail: 0 })
    expect(reported).toEqual([11])
  })
})

describe('AppMultilineInput', () => {
  // A form holding the field; `taken` lets a listener of the caller's take Enter first.
  function formWith({ text = 'Line one\r\nLine two', buttonDisabled = false, taken = false } = {}) {
    const value = ref(text)
    const submitted = []
    const Parent = defineComponent({
      setup: () => () =>
        h('form', { onSubmit: (e) => (e.preventDefault(), submitted.push(value.value)) }, [
          h(AppMultilineInput, {
            modelValue: value.value,
            'onUpdate:modelValue': (v) => (value.value = v),
            onKeydown: (e) => taken && e.preventDefault(),
          }),
          h('button', { type: 'submit', disabled: buttonDisabled }, 'Save'),
        ]),
    })
    wrapper = mount(Parent, { attachTo: document.getElementById('app') })
    return { value, submitted, area: wrapper.find('textarea') }
  }

  it('shows every line of its text, and reports typed text as it stands', async () => {
    const { value, area } = formWith({ text: 'a\rb\nc' })
    expect([area.element.value, area.attributes('rows')]).toEqual(['a\nb\nc', '3'])
    await area.setValue('a\nb\nc ok')
    expect(value.value).toBe('a\nb\nc ok')
  })

  it.each([
    ['Enter', {}, {}, 1],
    ['Shift+Enter', { shiftKey: true }, {}, 0],
    ['Enter with the form button disabled', {}, { buttonDisabled: true }, 0],
    ['Enter taken by the caller', {}, { taken: true }, 0],
  ])('%s submits the form %i time(s)', async (_name, keys, options, times) => {
    const { submitted, area } = formWith(options)
    const event = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true, ...keys })
    area.element.dispatchEvent(event)
    await nextTick()
    // Plain Enter never writes a break; Shift+Enter is left to the field.
    expect([submitted.length, event.defaultPrevented]).toEqual([times, !keys.shiftKey])
  })
})

describe('AppSelect', () => {
  const options = [
    { id: 1, name: 'Alpha' },
    { id: 2, name: 'Beta' },
    { id: '3', name: 'Gamma' },
  ]
  const shown = () => [...document.querySelectorAll('[role="option"]')].map((o) => o.textContent.trim())

  it('always offers the placeholder row, compares values strictly, and searches labels only', async () => {
    mountIn(AppSelect, { modelValue: 3, options, searchable: true })
    expect(wrapper.get('[role="combobox"]').text()).toBe('Select...')
    await wrapper.get('[role="combobox"]').trigger('click')
    expect(shown()).toEqual(['Select...', 'Alpha', 'Beta', 'Gamma'])
    const search = document.querySelector('input[aria-label="Search options"]')
    search.value = 'ET'
    search.dispatchEvent(new Event('input'))
    await nextTick()
    expect(shown()).toEqual(['Select...', 'Beta'])
    search.value = 'zzz'
    search.dispatchEvent(new Event('input'))
    await nextTick()
    expect(shown()).toEqual(['Select...'])
    document.querySelector('[role="option"]').click()
    expect(wrapper.emitted('update:modelValue')).toEqual([[undefined]])
  })

  it('opens on the current choice and keeps the arrows within the rows', async () => {
    mountIn(AppSelect, { modelValue: 2, options })
    const trigger = wrapper.get('[role="combobox"]')
    await trigger.trigger('keydown', { key: 'ArrowDown' })
    expect(trigger.attributes('aria-activedescendant')).toBe('appselect-option-2')
    for (let i = 0; i < 5; i++) await trigger.trigger('keydown', { key: 'ArrowDown' })
    expect(trigger.attributes('aria-activedescendant')).toBe('appselect-option-3')
    await trigger.trigger('keydown', { key: 'Enter' })
    expect(wrapper.emitted('update:modelValue')).toEqual([['3']])
    expect(trigger.attributes('aria-expanded')).toBe('false')
  })
})
