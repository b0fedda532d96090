// One shared sentence for screen readers, spoken by the root component's
// assertive live region.
import { ref } from 'vue'

const announcement = ref('')

const nextFrame =
  typeof requestAnimationFrame === 'function' ? (fn) => requestAnimationFrame(fn) : (fn) => setTimeout(fn, 16)

// Empties the text at once and sets it on the next frame, so that the same
// sentence announced twice in a row is spoken twice.
export function announce(text) {
  announcement.value = ''
  nextFrame(() => {
    announcement.value = String(text)
  })
}

export function useAnnouncer() {
  return { announcement, announce }
}
