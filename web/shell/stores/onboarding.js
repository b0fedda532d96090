// The getting-started checklist's store. For now it only marks itself loaded:
// the checklist, its progress and the feature tours are still to come, and
// until then it shows nothing and stores nothing.
import { defineStore } from 'pinia'
import { ref } from 'vue'

export const useOnboardingStore = defineStore('onboarding', () => {
  const loaded = ref(false)
  const isVisible = ref(false)
  const isDismissed = ref(false)

  // Loads the checklist's progress.
  async function load() {
    loaded.value = true
  }

  // Looks for steps done since the last look (run every 5 minutes).
  async function detectCompletions() {}

  // Notes a visit of a screen (after every navigation).
  function onRouteVisit(path) {}

  return { loaded, isVisible, isDismissed, load, detectCompletions, onRouteVisit }
})
