import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { freshPinia } from '../testing/frame.js'
import { useSettingsStore } from '../stores/settings.js'
import { applyReduceMotion, applyTheme } from './apply.js'
import { applyTimerFont, applyUiFont, BASE_FONTS_CSS, loadBaseFonts, loadUiFont } from './fonts.js'
import { applyStandaloneAppearance } from './standalone.js'
import {
  applyUiZoom,
  fittedPanelTop,
  getZoomFactor,
  getZoomTransform,
  parseZoom,
  placeFixedPanel,
} from '../composables/useZoomMetrics.js'
import { fullWindowStyle } from '../composables/overlay.js'

let prefersDark
let prefersReducedMotion
beforeEach(() => {
  freshPinia()
  prefersDark = true
  prefersReducedMotion = false
  vi.spyOn(window, 'matchMedia').mockImplementation((query) => ({
    matches: query.includes('dark') ? prefersDark : query.includes('reduced') ? prefersReducedMotion : false,
    addEventListener() {},
  }))
  document.head.innerHTML = ''
  document.body.innerHTML = '<div id="app"></div>'
  document.documentElement.removeAttribute('style')
  document.documentElement.className = ''
})
afterEach(() => vi.restoreAllMocks())

const root = document.documentElement

describe('theme and accent', () => {
  it.each([
    [{}, true, 'dark', 'amber'],
    [{ theme_mode: '' }, false, 'dark', 'amber'],
    [{ theme_mode: 'system' }, true, 'dark', 'amber'],
    [{ theme_mode: 'system' }, false, 'light', 'amber'],
    [{ theme_mode: 'light', accent_color: 'teal' }, true, 'light', 'teal'],
  ])('%j with a dark desktop %s gives %s / %s', (settings, dark, theme, accent) => {
    useSettingsStore().settings = settings
    prefersDark = dark
    applyTheme()
    expect([root.getAttribute('data-theme'), root.getAttribute('data-accent')]).toEqual([theme, accent])
  })
})

describe('reduced motion', () => {
  it.each([
    ['on', false, true],
    ['off', true, false],
    ['system', true, true],
    [undefined, false, false],
  ])('%s with the system asking %s: class %s', (mode, system, on) => {
    useSettingsStore().settings = mode ? { reduce_motion: mode } : {}
    prefersReducedMotion = system
    applyReduceMotion()
    expect(root.classList.contains('reduce-motion')).toBe(on)
  })
})

describe('fonts', () => {
  const links = () => [...document.head.querySelectorAll('link')].map((l) => l.href)

  it('links a timer font once and sets the clocks’ font', () => {
    applyTimerFont('Fira Code')
    applyTimerFont('Fira Code')
    expect(links()).toEqual(['https://fonts.googleapis.com/css2?family=Fira%20Code:wght@400;500;600&display=swap'])
    expect(root.style.getPropertyValue('--font-timer')).toBe("'Fira Code', monospace")
  })

  it('overrides the interface font, and Inter removes the override without a link', () => {
    applyUiFont('Lato')
    expect(root.style.getPropertyValue('--font-ui')).toBe("'Lato', system-ui, sans-serif")
    expect(document.body.style.fontFamily).toBe('var(--font-ui)')
    applyUiFont('Inter')
    loadUiFont('Inter')
    expect(root.style.getPropertyValue('--font-ui')).toBe('')
    expect(document.body.style.fontFamily).toBe('')
    expect(links()).toEqual(['https://fonts.googleapis.com/css2?family=Lato:wght@400;500;600;700&display=swap'])
  })

  it('links font stylesheets only once the page has loaded, so the font service never holds its load', () => {
    let readyState = 'interactive'
    Object.defineProperty(document, 'readyState', { configurable: true, get: () => readyState })
    loadBaseFonts()
    applyTimerFont('Space Mono')
    expect(links()).toEqual([])
    // The clocks' font is set at once; the fallback shows until the font arrives.
    expect(root.style.getPropertyValue('--font-timer')).toBe("'Space Mono', monospace")
    readyState = 'complete'
    window.dispatchEvent(new Event('load'))
    delete document.readyState
    expect(links()).toEqual([BASE_FONTS_CSS, 'https://fonts.googleapis.com/css2?family=Space%20Mono:wght@400;500;600&display=swap'])
  })

  it('gives the mini-timer page the dyslexia font, the timer font and the theme', () => {
    prefersDark = false
    applyStandaloneAppearance({ dyslexia_mode: 'true', ui_font: 'Lato', theme_mode: 'system', accent_color: 'pink' })
    expect(root.style.getPropertyValue('--font-ui')).toBe("'OpenDyslexic', system-ui, sans-serif")
    expect(root.style.getPropertyValue('--font-timer')).toBe("'JetBrains Mono', monospace")
    expect([root.getAttribute('data-theme'), root.getAttribute('data-accent')]).toEqual(['light', 'pink'])
  })
})

describe('zoom', () => {
  it.each([
    ['110', 110],
    ['75abc', 75],
    ['0', 100],
    ['abc', 100],
    [undefined, 100],
  ])('reads ui_zoom %j as %i', (text, n) => expect(parseZoom(text)).toBe(n))

  it('zooms #app and reports the factor', () => {
    expect(getZoomFactor()).toBe(1)
    applyUiZoom(125)
    expect(document.getElementById('app').style.zoom).toBe('125%')
    expect(getZoomFactor()).toBe(1.25)
  })

  // The engine's layout under a zoom: fixed elements in #app are scaled from an origin.
  function fakeLayout(scale, offset = 0) {
    return vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function () {
      const top = parseFloat(this.style.top) || 0
      const left = parseFloat(this.style.left) || 0
      return { top: offset + top * scale, left: offset + left * scale, bottom: 0, right: 0, width: 0, height: 0 }
    })
  }

  it('measures the transform once per zoom value', () => {
    const rects = fakeLayout(1.5, 10)
    applyUiZoom(150)
    expect(getZoomTransform()).toMatchObject({ scaleX: 1.5, scaleY: 1.5, offsetX: 10, offsetY: 10 })
    getZoomTransform()
    expect(rects).toHaveBeenCalledTimes(2)
    applyUiZoom(110)
    getZoomTransform()
    expect(rects).toHaveBeenCalledTimes(4)
  })

  describe('placing a panel', () => {
    const anchor = (rect) => ({ getBoundingClientRect: () => ({ width: rect.right - rect.left, ...rect }) })
    beforeEach(() => {
      vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(800)
      vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(600)
      fakeLayout(1)
      applyUiZoom(100)
    })

    it('opens below its anchor, as wide as the anchor or the minimum', () => {
      const style = placeFixedPanel(anchor({ top: 100, bottom: 130, left: 50, right: 150 }), { minWidth: 200 })
      expect(style).toEqual({ position: 'fixed', top: '134px', left: '50px', width: '200px', zIndex: '9999' })
    })

    it('opens above only when it fits there', () => {
      const near = anchor({ top: 500, bottom: 530, left: 50, right: 150 })
      expect(placeFixedPanel(near, { panelEl: { offsetHeight: 200 } }).top).toBe('296px')
      // Too tall for either side: moved up until its bottom is 4 px inside the window.
      expect(placeFixedPanel(near, { panelEl: { offsetHeight: 550 } }).top).toBe('46px')
    })

    it('pins a panel wider than the window 4 px from its left edge', () => {
      const style = placeFixedPanel(anchor({ top: 0, bottom: 20, left: 300, right: 400 }), { minWidth: 900 })
      expect(style.left).toBe('4px')
    })

    // WebKitGTK answers rectangles inside the zoomed #app in its own pixels:
    // at 80 % the 800 x 600 window measures 1000 x 750 of them, and a fixed
    // element at 100 px stands 100 of them from the edge.
    function webkitLayout(z) {
      vi.restoreAllMocks()
      vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(800)
      vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(600)
      vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function () {
        return { top: parseFloat(this.style.top) || 0, left: parseFloat(this.style.left) || 0, width: 800 / z, height: 600 / z }
      })
      applyUiZoom(z * 100)
    }

    it('opens below a field with room below it when rectangles come in the zoomed page’s own pixels', () => {
      webkitLayout(0.8)
      // The field's bottom at 600 of 750: 150 left below for a 120 px panel.
      const style = placeFixedPanel(anchor({ top: 570, bottom: 600, left: 50, right: 250 }), { panelEl: { offsetHeight: 120 } })
      expect(style).toMatchObject({ top: '605px', left: '50px', width: '200px' })
      // Near the right edge it keeps 4 window pixels (5 of its own) inside the window.
      expect(placeFixedPanel(anchor({ top: 0, bottom: 20, left: 900, right: 990 }), { minWidth: 200 }).left).toBe('795px')
    })

    // A 1000 px tall window: at zoom 1.5 it measures 666.7 units of the zoomed
    // page, and the 4 px gap 2.67 of them.
    const windowAt = (z) => ({ viewportHeight: 1000 / z, rectPerPixel: 1 / z })
    it.each([
      // zoom, anchor top/bottom, panel height, expected top
      [1, 'room below', 100, 130, 300, 134],
      [1, 'no room below: above', 800, 830, 300, 496],
      [1, 'no room either side: up to the bottom edge', 300, 330, 700, 296],
      [1, 'taller than the window: at the top', 300, 330, 1200, 4],
      [1.5, 'room below', 100, 130, 300, 130 + 4 / 1.5],
      [1.5, 'no room below: above', 500, 520, 300, 500 - 4 / 1.5 - 300],
      [1.5, 'no room either side: up to the bottom edge', 200, 220, 500, 1000 / 1.5 - 4 / 1.5 - 500],
    ])('at zoom %s, %s', (z, _case, top, bottom, height, expected) => {
      expect(fittedPanelTop({ top, bottom }, height, windowAt(z))).toBeCloseTo(expected, 6)
    })

    it('covers the whole window with an overlay in either kind of engine', () => {
      webkitLayout(0.8)
      expect(fullWindowStyle()).toEqual({ position: 'fixed', top: '0px', left: '0px', width: '1000px', height: '750px' })
      webkitLayout(1.5)
      expect(fullWindowStyle()).toMatchObject({ width: '533.3333333333334px', height: '400px' })
    })

    it('converts into the zoomed page’s coordinates', () => {
      vi.restoreAllMocks()
      vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(800)
      vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(600)
      fakeLayout(2)
      applyUiZoom(200)
      const style = placeFixedPanel(anchor({ top: 100, bottom: 140, left: 60, right: 160 }))
      expect(style).toMatchObject({ top: '72px', left: '30px', width: '50px' })
    })
  })
})
