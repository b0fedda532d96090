// Helpers for page tests that need the main page's frame: its router, and
// components mounted the way the main page mounts them, with the named places
// filled.
import { createMemoryHistory, createRouter } from 'vue-router'
import { mount } from '@vue/test-utils'
import { installNavigationEffects, routes } from '../router.js'
import { tooltip } from '../../kit/directives/tooltip.js'
import { freshPinia } from '../../kit/testing/frame.js'
import { PLACES } from '../../kit/places.js'
import ExpensesTab from '../../billing/components/ExpensesTab.vue'
import TimelineStrip from '../../capture/components/TimelineStrip.vue'
import TrackedAppsSection from '../../capture/components/TrackedAppsSection.vue'

const places = {
  'entries.expenses': ExpensesTab,
  'timer.timeline': TimelineStrip,
  'projectForm.trackedApps': TrackedAppsSection,
}

// The main page's router over an in-memory history.
export function testRouter() {
  return installNavigationEffects(createRouter({ history: createMemoryHistory(), routes }))
}

// Mounts a component with the store library, the router and the tooltip directive.
export function mountInFrame(component, { pinia = freshPinia(), router = testRouter(), ...options } = {}) {
  return mount(component, {
    ...options,
    global: { plugins: [pinia, router], directives: { tooltip }, provide: { [PLACES]: places }, ...(options.global ?? {}) },
  })
}
