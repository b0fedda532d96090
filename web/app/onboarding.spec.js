import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { fakeBridge } from '../kit/testing/fakeBridge.js'
import { freshPinia, settle } from '../kit/testing/frame.js'
import { mountInFrame, testRouter } from './testing/mountInFrame.js'
import { parseOnboardingState, serializeOnboardingState, useOnboardingStore } from '../kit/stores/onboarding.js'
import { useSettingsStore } from '../kit/stores/settings.js'
import { useToastStore } from '../kit/stores/toast.js'
import { useTourStore } from '../kit/stores/tour.js'
import { tours } from '../kit/tours.js'
import GettingStartedChecklist from '../kit/components/GettingStartedChecklist.vue'
import { installOnboardingChecks } from './onboardingChecks.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const ALL = ['create_client', 'create_project', 'track_entry', 'review_entries', 'create_invoice', 'explore_reports']
const ticked = (store) => store.items.filter((i) => i.completed).map((i) => i.key)
const stored = () => fakeBridge.argsOf('update_settings').filter((a) => a.key === 'onboarding_checklist').map((a) => a.value)

let store
let pinia
function withData({ clients = [], projects = [], entries = [], invoices = [] } = {}) {
  fakeBridge.answers({ get_clients: clients, get_projects: projects, get_time_entries: entries, get_invoices: invoices, update_settings: null })
}

beforeEach(() => {
  fakeBridge.reset()
  pinia = freshPinia()
  store = useOnboardingStore()
  installOnboardingChecks(store)
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

describe('the checklist rules', () => {
  it('leaves all six open on an empty database and is shown once loaded', async () => {
    withData()
    expect(store.isVisible).toBe(false)
    await store.load()
    expect(ticked(store)).toEqual([])
    expect([store.completedCount, store.totalCount, store.isVisible]).toEqual([0, 6, true])
    expect(fakeBridge.argsOf('get_time_entries')).toEqual([{ startDate: null, endDate: null }])
  })

  it('ticks the steps whose data exists and never clears a tick', async () => {
    withData({ clients: [{ id: 1 }], projects: [{ id: 2 }] })
    await store.load()
    expect(ticked(store)).toEqual(['create_client', 'create_project'])
    withData()
    await store.detectCompletions()
    expect(ticked(store)).toEqual(['create_client', 'create_project'])
    expect(JSON.parse(stored().at(-1)).items.create_client).toEqual({ completed: true })
  })

  it('leaves a step open, silently, when its command fails', async () => {
    withData({ projects: [{ id: 2 }] })
    fakeBridge.fail('get_clients', 'Command get_clients is not implemented yet')
    await store.load()
    expect(ticked(store)).toEqual(['create_project'])
    expect(useToastStore().toasts).toEqual([])
  })

  // The first visits load the screens' modules, which takes a while on a busy machine.
  it('counts a visit of Entries or Reports only once loaded', async () => {
    withData()
    const router = testRouter()
    await router.push('/entries')
    expect(ticked(store)).toEqual([])
    await store.load()
    await router.push('/reports')
    await router.push('/entries')
    await router.push('/clients')
    expect(ticked(store)).toEqual(['review_entries', 'explore_reports'])
  }, 30_000)

  it('hides the card with all six done, even after restore(); reset() opens all six again', async () => {
    withData()
    useSettingsStore().settings = {
      onboarding_checklist: JSON.stringify({ dismissed: true, items: Object.fromEntries(ALL.map((k) => [k, { completed: true }])) }),
    }
    await store.load()
    expect([store.allComplete, store.isVisible]).toEqual([true, false])
    await store.restore()
    expect(store.isVisible).toBe(false)
    await store.reset()
    expect([store.completedCount, store.isDismissed, store.isVisible]).toEqual([0, false, true])
    expect(stored().at(-1)).toBe(serializeOnboardingState(parseOnboardingState('')))
  })

  it.each([
    ['only dismissed', '{"dismissed":true}', true, []],
    ['not JSON', '{dismissed', false, []],
    ['items not an object', '{"items":[1]}', false, []],
    ['one tick', '{"items":{"track_entry":{"completed":true}}}', false, ['track_entry']],
  ])('reads a stored checklist with %s', async (_, text, dismissed, ticks) => {
    withData()
    useSettingsStore().settings = { onboarding_checklist: text }
    await store.load()
    expect(store.isDismissed).toBe(dismissed)
    expect(ticked(store)).toEqual(ticks)
  })

  it('stores compact JSON: dismissed, items in catalogue order, then keys it does not know', () => {
    const state = parseOnboardingState('{"extra":1,"items":{"old_step":{"completed":true},"track_entry":{"completed":true}},"dismissed":false}')
    expect(serializeOnboardingState(state)).toBe(
      '{"dismissed":false,"items":{"create_client":{"completed":false},"create_project":{"completed":false},' +
        '"track_entry":{"completed":true},"review_entries":{"completed":false},"create_invoice":{"completed":false},' +
        '"explore_reports":{"completed":false},"old_step":{"completed":true}},"extra":1}',
    )
  })

  it('keeps a tick in memory when saving it fails, and writes it with the next save', async () => {
    withData()
    await store.load()
    fakeBridge.fail('update_settings', 'disk full')
    await store.markComplete('create_invoice')
    expect(ticked(store)).toEqual(['create_invoice'])
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Failed to save setting'])
    fakeBridge.answer('update_settings', null)
    await store.dismiss()
    expect(JSON.parse(stored().at(-1))).toMatchObject({ dismissed: true, items: { create_invoice: { completed: true } } })
  })
})

describe('the Getting Started card', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  async function mountCard() {
    withData({ clients: [{ id: 1 }] })
    await store.load()
    const router = testRouter()
    router.push('/')
    await router.isReady()
    const wrapper = mountInFrame(GettingStartedChecklist, { pinia, router })
    return { wrapper, router }
  }

  it('shows progress and offers Go there and Show me only for open steps', async () => {
    const { wrapper } = await mountCard()
    expect(wrapper.get('[aria-label="Completed 1 of 6 steps"]').text()).toBe('1 / 6')
    expect(wrapper.get('[role="progressbar"]').attributes()).toMatchObject({ 'aria-valuenow': '1', 'aria-valuemax': '6' })
    expect(wrapper.findAll('button').map((b) => b.attributes('aria-label')).filter(Boolean)).not.toContain('Go to Create your first client')
    expect(wrapper.find('[aria-label="Show me how to create a project"]').exists()).toBe(true)
    await wrapper.get('button[aria-controls="checklist-body"]').trigger('click')
    expect(wrapper.get('button[aria-controls="checklist-body"]').attributes('aria-expanded')).toBe('false')
  })

  it('"Show me" opens the screen and starts its tour 400 ms later, once a target of the tour shows', async () => {
    const { wrapper, router } = await mountCard()
    const tour = useTourStore()
    await router.push('/timer')
    await router.push('/')
    // The screen's first target, drawn with a size.
    const target = document.createElement('div')
    target.dataset.tourId = tours.timer.steps[0].target.match(/data-tour-id="([^"]+)"/)[1]
    target.getBoundingClientRect = () => ({ left: 0, top: 0, right: 100, bottom: 30, width: 100, height: 30 })
    document.body.appendChild(target)
    await wrapper.get('[aria-label="Show me how to track your first time entry"]').trigger('click')
    await flushPromises()
    await settle()
    expect(router.currentRoute.value.path).toBe('/timer')
    vi.advanceTimersByTime(399)
    expect(tour.isActive).toBe(false)
    vi.advanceTimersByTime(1)
    expect(tour.activeTourId).toBe('timer')
    target.remove()
  })

  it('"Show me" on a screen drawn late waits for it as long as it takes, and for nothing once the user has gone on', async () => {
    const { wrapper, router } = await mountCard()
    const tour = useTourStore()
    // A screen still loading its data in the main region, none of the tour's targets in it.
    const main = document.createElement('main')
    main.id = 'main-content'
    main.innerHTML = '<div><div aria-busy="true"></div></div>'
    document.body.appendChild(main)
    await wrapper.get('[aria-label="Show me how to track your first time entry"]').trigger('click')
    await flushPromises()
    await settle()
    expect(router.currentRoute.value.path).toBe('/timer')
    vi.advanceTimersByTime(30000)
    expect(tour.isActive).toBe(false)
    main.querySelector('[aria-busy]').setAttribute('aria-busy', 'false')
    vi.advanceTimersByTime(100)
    expect(tour.activeTourId).toBe('timer')

    tour.stop()
    main.querySelector('[aria-busy]').setAttribute('aria-busy', 'true')
    await wrapper.get('[aria-label="Show me how to track your first time entry"]').trigger('click')
    await flushPromises()
    await router.push('/clients')
    main.querySelector('[aria-busy]').setAttribute('aria-busy', 'false')
    vi.advanceTimersByTime(5000)
    expect(tour.isActive).toBe(false)
    main.remove()
  })

  it('"Dismiss checklist" hides the card', async () => {
    const { wrapper } = await mountCard()
    const dismiss = wrapper.findAll('button').find((b) => b.text() === 'Dismiss checklist')
    await dismiss.trigger('click')
    await flushPromises()
    expect(wrapper.find('section').exists()).toBe(false)
  })
})
