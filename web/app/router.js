// The twelve screens of the main window, by path, and what follows every navigation.
import { createRouter, createWebHashHistory } from 'vue-router'
import { useOnboardingStore } from '../kit/stores/onboarding.js'
import { FOCUS_DELAY_MS } from '../kit/composables/useFocusTrap.js'
import { withPlaces } from './places.js'

// What a screen reads on opening is read while the screen it replaces leaves
// (the navigation does not wait for it; the screen's own code is loaded by
// then): `read` loads the reading module and sends the reads (of the route
// `to`). The window's first screen has none to wait for: it reads for itself.
const readAhead = (read) => (to, from) => {
  if (from.matched.length > 0) read(to)
}

const readEntriesAhead = readAhead(() =>
  Promise.all([import('../tracking/entryList.js'), import('../tracking/entryDecorations.js')]).then(
    ([{ presetFilter }, { readEntriesScreenAhead }]) => {
      const { start, end } = presetFilter(new Date())
      readEntriesScreenAhead(start, end)
    },
  ),
)
const readDashboardAhead = readAhead(() =>
  import('../reports/stores/dashboard.js').then(({ useDashboardStore }) => useDashboardStore().readAhead()),
)
const readCalendarAhead = readAhead(() =>
  import('../capture/calendarOpening.js').then(({ readCalendarScreenAhead }) => readCalendarScreenAhead()),
)
const readReportsAhead = readAhead(() =>
  import('../reports/stores/reports.js').then(({ useReportsStore }) => useReportsStore().readAhead()),
)
const readProjectAhead = readAhead((to) =>
  Promise.all([import('../reports/stores/projectDetail.js'), import('../reports/projectDetailFigures.js')]).then(
    ([{ useProjectDetailStore }, { routeProjectId }]) => useProjectDetailStore().readAhead(routeProjectId(to.params.id)),
  ),
)
const readInvoicesAhead = readAhead(() =>
  import('../billing/invoicesOpening.js').then(({ readInvoicesScreenAhead }) => readInvoicesScreenAhead()),
)

export const routes = [
  {
    path: '/',
    name: 'Dashboard',
    component: () => import('../reports/views/Dashboard.vue'),
    beforeEnter: readDashboardAhead,
  },
  { path: '/timer', name: 'Timer', component: withPlaces(() => import('../tracking/views/Timer.vue'), 'timer.timeline') },
  { path: '/clients', name: 'Clients', component: () => import('../clients/views/Clients.vue') },
  {
    path: '/projects',
    name: 'Projects',
    component: withPlaces(() => import('../clients/views/Projects.vue'), 'projectForm.trackedApps'),
  },
  {
    path: '/projects/:id',
    name: 'ProjectDetail',
    component: () => import('../reports/views/ProjectDetail.vue'),
    beforeEnter: readProjectAhead,
  },
  {
    path: '/entries',
    name: 'Entries',
    component: withPlaces(() => import('../tracking/views/Entries.vue'), 'entries.expenses'),
    beforeEnter: readEntriesAhead,
  },
  {
    path: '/calendar',
    name: 'Calendar',
    component: () => import('../capture/views/CalendarView.vue'),
    beforeEnter: readCalendarAhead,
  },
  { path: '/timesheet', name: 'Timesheet', component: () => import('../tracking/views/TimesheetView.vue') },
  {
    path: '/reports',
    name: 'Reports',
    component: () => import('../reports/views/Reports.vue'),
    beforeEnter: readReportsAhead,
  },
  { path: '/mini-timer', name: 'MiniTimer', component: () => import('../tracking/views/MiniTimer.vue') },
  {
    path: '/invoices',
    name: 'Invoices',
    component: () => import('../billing/views/Invoices.vue'),
    beforeEnter: readInvoicesAhead,
  },
  { path: '/settings', name: 'Settings', component: () => import('../settings/views/Settings.vue') },
]

export { FOCUS_DELAY_MS }

// After every navigation: the window title at once, then the focus on the main
// region and the polite announcement 300 ms later; the onboarding store hears
// of the visit. A dialog keeps the focus, and so does any place the user has
// put it in the meantime (a dialog opened with Ctrl+K right after a click in
// the rail, a field or list of the new screen): the main region takes the focus
// only from where it was at the navigation, or from nowhere (the old screen's
// element gone with it).
export function installNavigationEffects(router) {
  router.afterEach((to) => {
    const name = typeof to.name === 'string' && to.name ? to.name : 'Hourwick'
    document.title = `${name} - Hourwick`
    const focusedThen = document.activeElement
    setTimeout(() => {
      // Nothing to focus once the document itself has been torn down.
      if (typeof document === 'undefined') return
      const focused = document.activeElement
      const moved = focused && focused !== document.body && focused !== focusedThen
      if (!moved && !focused?.closest?.('[aria-modal="true"]')) document.getElementById('main-content')?.focus()
      const region = document.getElementById('route-announcer')
      if (region) region.textContent = `Navigated to ${name}`
    }, FOCUS_DELAY_MS)
    try {
      const onboarding = useOnboardingStore()
      if (onboarding.loaded) onboarding.onRouteVisit(to.path)
    } catch {
      // The checklist never stands in the way of a navigation.
    }
  })
  return router
}

export function createAppRouter(history = createWebHashHistory()) {
  return installNavigationEffects(createRouter({ history, routes }))
}
