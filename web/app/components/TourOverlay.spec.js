import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { freshPinia } from '../../kit/testing/frame.js'
import { createMemoryHistory, createRouter } from 'vue-router'
import { mountInFrame } from '../testing/mountInFrame.js'
import TourOverlay from './TourOverlay.vue'
import { useTourStore } from '../../kit/stores/tour.js'
import { tours } from '../../kit/tours.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

let wrapper
let tour
let router

function target(id, rect) {
  const el = document.createElement('button')
  el.setAttribute('data-tour-id', id)
  el.getBoundingClientRect = () => ({ ...rect, right: rect.left + rect.width, bottom: rect.top + rect.height })
  document.getElementById('app').appendChild(el)
  return el
}

const key = (k) => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }))
const dialog = () => document.querySelector('[role="dialog"][aria-label^="Feature tour"]')
const buttons = () => [...document.querySelectorAll('[aria-label="Tour navigation"] button')].map((b) => b.textContent.trim())

// Lets the overlay find, scroll to and place the step.
async function placed() {
  await nextTick()
  await nextTick()
  await nextTick()
  vi.advanceTimersByTime(350)
  await nextTick()
}

beforeEach(() => {
  vi.useFakeTimers()
  document.body.innerHTML = '<div id="app"></div>'
  const pinia = freshPinia()
  tour = useTourStore()
  // Screens of nothing: what counts is the path the tour stands on.
  const blank = { render: () => null }
  router = createRouter({ history: createMemoryHistory(), routes: ['/reports', '/timer'].map((path) => ({ path, component: blank })) })
  wrapper = mountInFrame(TourOverlay, { pinia, router, attachTo: document.getElementById('app') })
})
afterEach(() => {
  wrapper.unmount()
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('a feature tour', () => {
  it('steps through its targets with the arrow keys, skipping one that is not on the screen', async () => {
    target('reports-daterange', { top: 100, left: 100, width: 200, height: 40 })
    target('reports-tabs', { top: 300, left: 100, width: 200, height: 40 })
    tour.start(tours.reports)
    await placed()
    expect(dialog().getAttribute('aria-label')).toBe('Feature tour: step 1 of 3')
    expect(document.querySelector('[data-tour-tooltip] h2').textContent.trim()).toBe('Set your date range')
    expect(buttons()).toEqual(['Skip', 'Next'])
    expect(document.activeElement).toBe(document.querySelector('[data-tour-tooltip]'))

    key('ArrowLeft')
    await placed()
    expect(tour.currentStepIndex).toBe(0)

    key('ArrowRight')
    await placed()
    await placed()
    expect(dialog().getAttribute('aria-label')).toBe('Feature tour: step 3 of 3')
    expect(document.querySelector('[data-tour-tooltip] h2').textContent.trim()).toBe('Explore report types')
    expect(buttons()).toEqual(['Skip', 'Back', 'Done'])

    key('ArrowDown')
    await nextTick()
    expect(tour.isActive).toBe(false)
  })

  it('keeps Tab and Shift+Tab among the card’s buttons, from a button, the card itself or outside it', async () => {
    const outside = target('reports-daterange', { top: 100, left: 100, width: 200, height: 40 })
    tour.start(tours.reports)
    await placed()
    const tab = (shiftKey) =>
      document.activeElement.dispatchEvent(
        new KeyboardEvent('keydown', { key: 'Tab', shiftKey, bubbles: true, cancelable: true }),
      )
    const label = () => document.activeElement.textContent.trim()
    const cases = [
      // where the focus stands, the key, where it goes
      [() => document.querySelector('[data-tour-tooltip]'), true, 'Next'],
      [() => document.querySelector('[data-tour-tooltip]'), false, 'Skip'],
      [() => outside, true, 'Next'],
      [() => outside, false, 'Skip'],
      [() => document.querySelector('[data-tour-tooltip] button'), true, 'Next'],
      [() => [...document.querySelectorAll('[data-tour-tooltip] button')].at(-1), false, 'Skip'],
    ]
    for (const [from, shiftKey, to] of cases) {
      from().focus()
      tab(shiftKey)
      expect(label()).toBe(to)
    }
  })

  it('places the spotlight once the screen holding its element has slid in', async () => {
    const screen = document.createElement('div')
    screen.className = 'page-enter-active'
    document.getElementById('app').appendChild(screen)
    let top = 108 // the element's place during the slide
    const add = target('new-project', { top: 0, left: 100, width: 80, height: 32 })
    add.getBoundingClientRect = () => ({ top, left: 100, width: 80, height: 32, right: 180, bottom: top + 32 })
    screen.appendChild(add)
    tour.start(tours.projects)
    await placed()
    expect(document.querySelector('[data-tour-spotlight]')).toBeNull()

    screen.className = ''
    top = 100
    vi.advanceTimersByTime(50)
    await nextTick()
    expect(document.querySelector('[data-tour-spotlight]').style.top).toBe('94px')
  })

  it('keeps the spotlight on its element when the screen beneath it changes or scrolls, until the tour ends', async () => {
    const observed = []
    vi.stubGlobal('ResizeObserver', class {
      constructor(callback) {
        this.callback = callback
      }
      observe(el) {
        observed.push({ el, observer: this })
      }
      disconnect() {
        observed.splice(0, observed.length, ...observed.filter((o) => o.observer !== this))
      }
    })
    document.body.insertAdjacentHTML('beforeend', '<main id="main-content"><section></section></main>')
    let top = 100
    const add = target('new-project', { top: 0, left: 100, width: 80, height: 32 })
    add.getBoundingClientRect = () => ({ top, left: 100, width: 80, height: 32, right: 180, bottom: top + 32 })
    tour.start(tours.projects)
    await placed()
    const spotlight = () => document.querySelector('[data-tour-spotlight]')
    expect(spotlight().style.top).toBe('94px')
    expect(observed.map((o) => o.el.tagName)).toEqual(['MAIN', 'SECTION', 'BUTTON'])

    top = 140 // the screen's data came in above the element
    observed[0].observer.callback([])
    await nextTick()
    expect(spotlight().style.top).toBe('134px')
    top = 60
    document.getElementById('main-content').dispatchEvent(new Event('scroll'))
    await nextTick()
    expect(spotlight().style.top).toBe('54px')

    key('Escape')
    await nextTick()
    expect(observed).toEqual([])
    vi.unstubAllGlobals()
  })

  it('ends at once when none of its targets is on the screen', async () => {
    tour.start(tours.timer)
    await placed()
    await placed()
    await placed()
    expect(tour.isActive).toBe(false)
  })

  it('stays while its screen shows, and ends when the user goes to another screen', async () => {
    await router.push('/reports')
    target('reports-daterange', { top: 100, left: 100, width: 200, height: 40 })
    tour.start(tours.reports)
    await placed()
    await router.push('/reports?tab=hours')
    await nextTick()
    expect(tour.isActive).toBe(true)
    await router.push('/timer')
    await vi.waitFor(() => expect([tour.isActive, dialog()]).toEqual([false, null]))
  })

  it('ends on Escape and on a click outside the card', async () => {
    target('new-client', { top: 10, left: 10, width: 50, height: 20 })
    tour.start(tours.clients)
    await placed()
    key('Escape')
    expect(tour.isActive).toBe(false)
    tour.start(tours.clients)
    await placed()
    document.querySelector('[data-tour-backdrop]').click()
    expect(tour.isActive).toBe(false)
  })

  // The engine's answers under a zoom z. Some engines answer rectangles inside
  // the zoomed #app in window pixels; WebKitGTK answers them in the zoomed
  // element's own pixels (window pixels / z). The probe of the zoom transform
  // is answered accordingly; `unit` is rectangle units per window pixel.
  function engine(z, windowPixels) {
    const unit = windowPixels ? 1 : 1 / z
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function () {
      const scale = windowPixels ? z : 1
      const top = (parseFloat(this.style.top) || 0) * scale
      const left = (parseFloat(this.style.left) || 0) * scale
      return { top, left, width: window.innerWidth * unit, height: window.innerHeight * unit, right: 0, bottom: 0 }
    })
    return unit
  }

  it.each([
    ['window pixels', true],
    ['the zoomed element’s own pixels (WebKitGTK)', false],
  ])(
    'surrounds the element with 6 px at a zoom of 120%% and keeps the card 12 px from the right edge: rectangles in %s',
    async (_name, windowPixels) => {
      document.getElementById('app').style.zoom = '120%'
      const unit = engine(1.2, windowPixels)
      // The element at 1000, 100 of the window, 50 x 20 window pixels.
      target('new-project', { top: 100 * unit, left: 1000 * unit, width: 50 * unit, height: 20 * unit })
      tour.start(tours.projects)
      await placed()
      // CSS pixels of #app, drawn at 1.2 window pixels each.
      const spot = document.querySelector('[data-tour-spotlight]').style
      const box = [spot.top, spot.left, spot.width, spot.height].map((v) => parseFloat(v) * 1.2)
      box.forEach((v, i) => expect(v).toBeCloseTo([94, 994, 62, 32][i], 3))
      const card = document.querySelector('[data-tour-tooltip]').style
      const right = parseFloat(card.left) * 1.2 + 280 * 1.2
      expect(right).toBeCloseTo(window.innerWidth - 12, 3)
      expect(parseFloat(card.top) * 1.2).toBeCloseTo(132, 3)
    },
  )

  it('ends at once when its targets are on the page but not shown (an empty anchor, a hidden one)', async () => {
    target('timer-project', { top: 10, left: 10, width: 0, height: 0 })
    const hidden = target('timer-start', { top: 10, left: 10, width: 50, height: 20 })
    hidden.style.visibility = 'hidden'
    target('timer-description', { top: 0, left: 0, width: 0, height: 0 })
    tour.start(tours.timer)
    await placed()
    await placed()
    await placed()
    expect(tour.isActive).toBe(false)
    expect(document.querySelector('[data-tour-spotlight]')).toBeNull()
  })
})
