// One shared sentence for screen readers, spoken by the root component's
// assertive live region. A page with a live region of its own (the mini-timer)
// makes its own announcer.
import { ref } from 'vue'

const nextFrame =
  typeof requestAnimationFrame === 'function' ? (fn) => requestAnimationFrame(fn) : (fn) => setTimeout(fn, 16)

// A sentence and its announce(): empties the text at once and sets it on the
// next frame, so that the same sentence announced twice in a row is spoken twice.
export function createAnnouncer() {
  const announcement = ref('')
  function announce(text) {
    announcement.value = ''
    nextFrame(() => {
      announcement.value = String(text)
    })
  }
  return { announcement, announce }
}

const shared = createAnnouncer()
const { announcement } = shared
export const announce = shared.announce

export function useAnnouncer() {
  return { announcement, announce }
}
