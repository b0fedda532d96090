// The feature tour that is running, if any, and its step. Tours keep nothing
// between runs.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'

export const useTourStore = defineStore('tour', () => {
  const activeTourId = ref(null)
  const activeTour = ref(null)
  const currentStepIndex = ref(0)

  const isActive = computed(() => activeTourId.value !== null)
  const totalSteps = computed(() => activeTour.value?.steps.length ?? 0)
  const currentStep = computed(() => activeTour.value?.steps[currentStepIndex.value] ?? null)
  const isFirstStep = computed(() => currentStepIndex.value === 0)
  const isLastStep = computed(() => currentStepIndex.value >= totalSteps.value - 1)

  // Runs a tour from its first step, replacing a running one.
  function start(tour) {
    activeTourId.value = tour.id
    activeTour.value = tour
    currentStepIndex.value = 0
  }

  // The next step; the last step ends the tour.
  function next() {
    if (isLastStep.value) stop()
    else currentStepIndex.value++
  }

  // The previous step; nothing on the first.
  function back() {
    if (!isFirstStep.value) currentStepIndex.value--
  }

  // Ends the tour.
  function stop() {
    activeTourId.value = null
    activeTour.value = null
    currentStepIndex.value = 0
  }

  return { activeTourId, activeTour, currentStepIndex, isActive, totalSteps, currentStep, isFirstStep, isLastStep, start, next, back, stop }
})
