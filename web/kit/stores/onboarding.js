// The getting-started checklist: six steps that tick themselves when the data
// shows a step done or when the user visits a screen. Its state is kept in the
// setting `onboarding_checklist` as compact JSON. Which reads show a step done
// the frame tells it (setDataChecks): the stores that own the records know them.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { useSettingsStore } from './settings.js'

export const ONBOARDING_SETTING = 'onboarding_checklist'

export const ONBOARDING_ITEMS = Object.freeze([
  { key: 'create_client', label: 'Create your first client', description: 'Add a client to bill your work to', route: '/clients', tourId: 'clients' },
  { key: 'create_project', label: 'Create a project', description: 'Organize your work under a project', route: '/projects', tourId: 'projects' },
  { key: 'track_entry', label: 'Track your first time entry', description: 'Start the timer and log some work', route: '/timer', tourId: 'timer' },
  { key: 'review_entries', label: 'Review your entries', description: 'See your tracked time in list or timeline view', route: '/entries', tourId: 'entries' },
  { key: 'create_invoice', label: 'Create an invoice', description: 'Generate an invoice from tracked time', route: '/invoices', tourId: 'invoices' },
  { key: 'explore_reports', label: 'Explore reports', description: 'View hours, profitability, and expense reports', route: '/reports', tourId: 'reports' },
])

// Screens whose visit ticks a step.
const VISIT_TICKS = { '/entries': 'review_entries', '/reports': 'explore_reports' }

// A fresh state: not dismissed, every step open.
export function defaultOnboardingState() {
  const items = {}
  for (const item of ONBOARDING_ITEMS) items[item.key] = { completed: false }
  return { dismissed: false, items }
}

const isPlainObject = (value) => value != null && typeof value === 'object' && !Array.isArray(value)

// The state from the stored text: the defaults with the stored values laid
// over them (items key by key); the defaults when the text is empty or not a
// state.
export function parseOnboardingState(text) {
  const state = defaultOnboardingState()
  if (!text) return state
  try {
    const stored = JSON.parse(text)
    if (!isPlainObject(stored)) return state
    if (stored.items !== undefined && !isPlainObject(stored.items)) return state
    const { items = {}, ...rest } = stored
    return { ...state, ...rest, items: { ...state.items, ...items } }
  } catch {
    return state
  }
}

// The state as stored: `dismissed` first, then `items` (catalogue order, then
// any other item keys), then any other keys.
export function serializeOnboardingState(state) {
  const items = {}
  for (const item of ONBOARDING_ITEMS) if (item.key in state.items) items[item.key] = state.items[item.key]
  for (const [key, value] of Object.entries(state.items)) if (!(key in items)) items[key] = value
  const ordered = { dismissed: state.dismissed, items }
  for (const [key, value] of Object.entries(state)) if (!(key in ordered)) ordered[key] = value
  return JSON.stringify(ordered)
}

// A check's read: its answer, or null when it failed.
function readCheck(check) {
  try {
    return Promise.resolve(check()).catch(() => null)
  } catch {
    return Promise.resolve(null)
  }
}

export const useOnboardingStore = defineStore('onboarding', () => {
  const settingsStore = useSettingsStore()

  const state = ref(defaultOnboardingState())
  const loaded = ref(false)
  // [step key, read] pairs, checked in this order: a read that answers a
  // non-empty list ticks its step.
  let dataChecks = []

  const items = computed(() =>
    ONBOARDING_ITEMS.map((item) => ({ ...item, completed: state.value.items?.[item.key]?.completed === true })),
  )
  const completedCount = computed(() => items.value.filter((item) => item.completed).length)
  const totalCount = computed(() => ONBOARDING_ITEMS.length)
  const allComplete = computed(() => completedCount.value >= totalCount.value)
  const isDismissed = computed(() => state.value.dismissed === true)
  const isVisible = computed(() => loaded.value && !isDismissed.value && !allComplete.value)

  // Writes the whole state; a failure is reported by the settings store and the
  // state in memory keeps the change.
  function persist() {
    return settingsStore.updateSetting(ONBOARDING_SETTING, serializeOnboardingState(state.value))
  }

  // Reads the stored checklist, looks for steps already done, then marks itself
  // loaded. `checksRead` (see readOpenChecks) holds reads already sent.
  async function load(checksRead = null) {
    state.value = parseOnboardingState(settingsStore.settings[ONBOARDING_SETTING])
    await detectCompletions(checksRead)
    loaded.value = true
  }

  // Sets the reads that show steps done (see `dataChecks`).
  function setDataChecks(checks) {
    dataChecks = checks
  }

  // Sends the reads of the steps still open in `stored` (the stored state by
  // default) together: [step key, its answer, null when the read failed]
  // pairs, in the order of the checks.
  function readOpenChecks(stored = parseOnboardingState(settingsStore.settings[ONBOARDING_SETTING])) {
    return dataChecks.filter(([key]) => stored.items?.[key]?.completed !== true).map(([key, check]) => [key, readCheck(check)])
  }

  // Ticks the steps whose data exists; never clears a tick, never reports. A
  // step already ticked is not read again; the reads of the others are sent
  // together (those `checksRead` holds were sent already) and their answers
  // taken in order. A failed read is tried again at the next check.
  async function detectCompletions(checksRead = null) {
    const held = new Map(checksRead ?? [])
    const open = dataChecks.filter(([key]) => state.value.items?.[key]?.completed !== true)
    const answers = open.map(([key, check]) => held.get(key) ?? readCheck(check))
    for (const [i, [key]] of open.entries()) {
      const answer = await answers[i]
      if (Array.isArray(answer) && answer.length > 0) await markComplete(key)
    }
  }

  // Ticks one step, once.
  async function markComplete(key) {
    if (state.value.items?.[key]?.completed === true) return
    state.value.items = { ...state.value.items, [key]: { ...state.value.items?.[key], completed: true } }
    await persist()
  }

  // Hides the card.
  async function dismiss() {
    state.value.dismissed = true
    await persist()
  }

  // Shows the card again.
  async function restore() {
    state.value.dismissed = false
    await persist()
  }

  // Opens every step again and shows the card.
  async function reset() {
    state.value = defaultOnboardingState()
    await persist()
  }

  // Notes the arrival at a screen (after every navigation, once loaded).
  function onRouteVisit(path) {
    const key = VISIT_TICKS[path]
    if (key) markComplete(key)
  }

  return {
    state,
    loaded,
    items,
    completedCount,
    totalCount,
    allComplete,
    isDismissed,
    isVisible,
    load,
    setDataChecks,
    readOpenChecks,
    detectCompletions,
    markComplete,
    dismiss,
    restore,
    reset,
    onRouteVisit,
  }
})
