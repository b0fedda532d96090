// The colour picker: its hue/saturation/value arithmetic and what the panel
// reports for presets, keys, pointer presses and typed text.
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import { mount } from '@vue/test-utils'
import AppColorPicker from './AppColorPicker.vue'
import { COLOR_PRESETS, fieldAt, hexToHsv, hsvToHex, hueAt } from '../color.js'

describe('colour arithmetic', () => {
  it.each([
    // [h, s, v, colour]: one case per sextant of the hue circle, and its ends
    [0, 100, 100, '#FF0000'],
    [60, 100, 100, '#FFFF00'],
    [120, 100, 100, '#00FF00'],
    [180, 100, 100, '#00FFFF'],
    [240, 100, 100, '#0000FF'],
    [300, 100, 100, '#FF00FF'],
    [360, 100, 100, '#FF0000'],
    [30, 50, 50, '#806040'],
    [217, 76, 96, '#3B82F5'],
    [0, 0, 0, '#000000'],
    [123, 0, 100, '#FFFFFF'],
  ])('h %d s %d v %d gives %s', (h, s, v, hex) => {
    expect(hsvToHex(h, s, v)).toBe(hex)
  })

  it('reads colour texts into hue, saturation and value', () => {
    expect(hexToHsv('#FF0000')).toEqual({ h: 0, s: 100, v: 100 })
    expect(hexToHsv('ff00ff')).toEqual({ h: 300, s: 100, v: 100 })
    expect(hexToHsv('#000000')).toEqual({ h: 0, s: 0, v: 0 })
    const grey = hexToHsv('#808080')
    expect(grey.h).toBe(0)
    expect(grey.s).toBe(0)
    // Red slightly above blue: the hue wraps just below 360, never negative.
    expect(hexToHsv('#FF0001').h).toBeCloseTo(359.76, 2)
    for (const bad of ['#12345', '#1234567', 'red', '#GG0000', '', null]) expect(hexToHsv(bad)).toBeNull()
  })

  it('gives every preset and a spread of colours back unchanged through hue, saturation and value', () => {
    const samples = [...COLOR_PRESETS, '#F59E0B', '#010203', '#FEFDFC', '#7F7F80', '#123456']
    for (const hex of samples) {
      const { h, s, v } = hexToHsv(hex)
      expect(hsvToHex(h, s, v)).toBe(hex)
    }
  })

  it('maps pointer positions on the field and the strip, clamped to their edges', () => {
    const rect = { left: 100, top: 50, width: 200, height: 100 }
    expect(fieldAt(150, 75, rect)).toEqual({ s: 25, v: 75 })
    expect(fieldAt(50, 0, rect)).toEqual({ s: 0, v: 100 })
    expect(fieldAt(400, 400, rect)).toEqual({ s: 100, v: 0 })
    expect(hueAt(200, rect)).toBe(180)
    expect(hueAt(-5, rect)).toBe(0)
    expect(hueAt(1000, rect)).toBe(360)
  })
})

describe('AppColorPicker', () => {
  let wrapper

  beforeEach(() => {
    document.body.innerHTML = '<div id="app"></div>'
  })
  afterEach(() => {
    wrapper?.unmount()
    wrapper = null
  })

  async function openPicker(modelValue) {
    wrapper = mount(AppColorPicker, { props: { modelValue }, attachTo: document.getElementById('app') })
    await wrapper.get('button[aria-label="Color picker"]').trigger('click')
    await nextTick()
    return document.querySelector('[role="dialog"][aria-label="Choose color"]')
  }

  const emitted = () => (wrapper.emitted('update:modelValue') ?? []).map((e) => e[0])
  const key = (el, k) => el.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }))

  it('opens #FF0000 with the hue marker at the left end and the field marker at the top right', async () => {
    const panel = await openPicker('#ff0000')
    const [fieldMarker] = panel.querySelector('[aria-label="Saturation and brightness"]').querySelectorAll('span')
    const [hueMarker] = panel.querySelector('[aria-label="Hue"]').querySelectorAll('span')
    expect(hueMarker.style.left).toBe('0%')
    expect([fieldMarker.style.left, fieldMarker.style.top]).toEqual(['100%', '0%'])
    expect(panel.querySelector('input[aria-label="Hex color value"]').value).toBe('#FF0000')
    expect(wrapper.get('[role="img"]').attributes('aria-label')).toBe('Current color: #FF0000')
  })

  it('keeps arrow-key steps within 0 to 100 on the field and 0 to 360 on the strip', async () => {
    // #FF0505: hue 0, saturation 98.04, value 100.
    const panel = await openPicker('#FF0505')
    const field = panel.querySelector('[aria-label="Saturation and brightness"]')
    key(field, 'ArrowRight')
    key(field, 'ArrowUp')
    expect(emitted().at(-1)).toBe('#FF0000')
    key(field, 'ArrowDown')
    expect(emitted().at(-1)).toBe(hsvToHex(0, 100, 95))

    const strip = panel.querySelector('[aria-label="Hue"]')
    key(strip, 'ArrowLeft')
    await nextTick()
    expect(strip.getAttribute('aria-valuenow')).toBe('0')
    key(strip, 'ArrowUp')
    await nextTick()
    expect(strip.getAttribute('aria-valuenow')).toBe('5')
    expect(emitted().at(-1)).toBe(hsvToHex(5, 100, 95))
  })

  it('sets saturation and value from a pointer press in the field, and hue from the strip', async () => {
    const panel = await openPicker('#0000FF')
    const field = panel.querySelector('[aria-label="Saturation and brightness"]')
    field.querySelector('canvas').getBoundingClientRect = () => ({ left: 10, top: 20, width: 260, height: 150 })
    field.dispatchEvent(new PointerEvent('pointerdown', { clientX: 140, clientY: 95, bubbles: true }))
    expect(emitted().at(-1)).toBe(hsvToHex(240, 50, 50))
    // Dragging on past the corner stays at the corner.
    field.dispatchEvent(new PointerEvent('pointermove', { clientX: 900, clientY: -50, bubbles: true }))
    expect(emitted().at(-1)).toBe('#0000FF')
    field.dispatchEvent(new PointerEvent('pointerup', { bubbles: true }))
    field.dispatchEvent(new PointerEvent('pointermove', { clientX: 10, clientY: 170, bubbles: true }))
    expect(emitted().at(-1)).toBe('#0000FF')

    const strip = panel.querySelector('[aria-label="Hue"]')
    strip.querySelector('canvas').getBoundingClientRect = () => ({ left: 10, top: 0, width: 260, height: 14 })
    strip.dispatchEvent(new PointerEvent('pointerdown', { clientX: 10 + 260 / 3, clientY: 5, bubbles: true }))
    expect(emitted().at(-1)).toBe('#00FF00')
  })

  it('emits a typed colour only when it is "#" and six hex digits, in upper case', async () => {
    const panel = await openPicker('#D97706')
    const input = panel.querySelector('input[aria-label="Hex color value"]')
    for (const text of ['3B82F6', '#3b82f', '#3b82fg']) {
      input.value = text
      input.dispatchEvent(new Event('input'))
    }
    expect(emitted()).toEqual([])
    input.value = '#3b82f6'
    input.dispatchEvent(new Event('input'))
    expect(emitted()).toEqual(['#3B82F6'])
  })

  it('shows the preset of the current colour pressed whatever its case, and emits a chosen preset', async () => {
    wrapper = mount(AppColorPicker, {
      props: { modelValue: '#3b82f6', presets: ['#d97706', '#3b82f6'] },
      attachTo: document.getElementById('app'),
    })
    await wrapper.get('button[aria-label="Color picker"]').trigger('click')
    await nextTick()
    const pressed = (preset) => document.querySelector(`button[aria-label="Color preset ${preset}"]`).getAttribute('aria-pressed')
    expect([pressed('#d97706'), pressed('#3b82f6')]).toEqual(['false', 'true'])
    document.querySelector('button[aria-label="Color preset #d97706"]').click()
    await nextTick()
    expect(emitted()).toEqual(['#D97706'])
    expect(pressed('#d97706')).toBe('true')
  })

  it('closes on a click outside and on Escape', async () => {
    await openPicker('#D97706')
    document.body.click()
    await nextTick()
    expect(document.querySelector('[aria-label="Choose color"]')).toBeNull()

    await wrapper.get('button[aria-label="Color picker"]').trigger('click')
    await nextTick()
    key(document.querySelector('[aria-label="Hue"]'), 'Escape')
    await nextTick()
    expect(document.querySelector('[aria-label="Choose color"]')).toBeNull()
    expect(wrapper.get('button[aria-label="Color picker"]').attributes('aria-expanded')).toBe('false')
  })
})
