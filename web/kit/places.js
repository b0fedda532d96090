// Named places. Where a screen of one domain shows a panel of a later domain
// (the Expenses tab on the Entries screen, the timeline strip on the Timer
// screen, the tracked applications in the project form), the screen leaves a
// place by its name and the frame (web/app/places.js) fills it, so that no
// domain imports a later one. A place nobody filled stays empty.
import { computed, inject } from 'vue'

// What the frame provides: place name -> component.
export const PLACES = Symbol('places')

// The component that fills the place `name` (a computed; null while none does).
export function usePlace(name) {
  const places = inject(PLACES, {})
  return computed(() => places[name] ?? null)
}
