// What fills the named places that screens leave for later domains' panels
// (see kit/places.js). A screen's route loads the panels of its places with
// the screen's own code, so that the screen draws them at once.
import { markRaw, reactive } from 'vue'
import { PLACES } from '../kit/places.js'

const PANELS = {
  'entries.expenses': () => import('../billing/components/ExpensesTab.vue'),
  'timer.timeline': () => import('../capture/components/TimelineStrip.vue'),
  'projectForm.trackedApps': () => import('../capture/components/TrackedAppsSection.vue'),
}

const places = reactive({})

// A route's component loader that loads the panels of the named places too.
export const withPlaces =
  (load, ...names) =>
  () =>
    Promise.all([
      load(),
      ...names.map((name) => PANELS[name]().then((panel) => (places[name] = markRaw(panel.default)))),
    ]).then(([screen]) => screen)

// Provides the places to every screen of the page.
export const installPlaces = (app) => app.provide(PLACES, places)
