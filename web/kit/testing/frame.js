// Helpers for page tests: a fresh store library per test, waits for pending
// promises, and runs in other time zones. Components mounted in the main
// page's frame: web/app/testing/mountInFrame.js.
import { createPinia, setActivePinia } from 'pinia'

// A new, active store library: every store starts empty.
export function freshPinia() {
  const pinia = createPinia()
  setActivePinia(pinia)
  return pinia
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
