// Helpers for page tests: a fresh store library per test, and components
// mounted the way the main page mounts them.
import { createPinia, setActivePinia } from 'pinia'
import { createMemoryHistory, createRouter } from 'vue-router'
import { mount } from '@vue/test-utils'
import { installNavigationEffects, routes } from '../../app/router.js'
import { tooltip } from '../directives/tooltip.js'

// A new, active store library: every store starts empty.
export function freshPinia() {
  const pinia = createPinia()
  setActivePinia(pinia)
  return pinia
}

// The main page's router over an in-memory history.
export function testRouter() {
  return installNavigationEffects(createRouter({ history: createMemoryHistory(), routes }))
}

// Mounts a component with the store library, the router and the tooltip directive.
export function mountInFrame(component, { pinia = freshPinia(), router = testRouter(), ...options } = {}) {
  return mount(component, {
    ...options,
    global: { plugins: [pinia, router], directives: { tooltip }, ...(options.global ?? {}) },
  })
}

// Lets pending promise callbacks run (several turns, for chains of awaits).
export async function settle(turns = 20) {
  for (let i = 0; i < turns; i++) await Promise.resolve()
}

// Runs a function with the process in another time zone, then restores it.
export async function inTimeZone(tz, fn) {
  const previous = process.env.TZ
  process.env.TZ = tz
  try {
    return await fn()
  } finally {
    if (previous === undefined) delete process.env.TZ
    else process.env.TZ = previous
  }
}

export const TIME_ZONES = ['UTC', 'America/Los_Angeles', 'Asia/Kolkata', 'Pacific/Auckland']
