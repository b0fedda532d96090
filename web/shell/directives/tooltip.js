// The directive "tooltip": a short text for an element, shown on hover and
// focus. Its value is the text, or { text, placement }; an empty text shows
// nothing. For now the text is handed to the web view as the element's title.
function textOf(value) {
  if (value && typeof value === 'object') return String(value.text ?? '')
  return value == null ? '' : String(value)
}

function apply(el, value) {
  const text = textOf(value)
  if (text) el.setAttribute('title', text)
  else el.removeAttribute('title')
}

export const tooltip = {
  mounted(el, binding) {
    apply(el, binding.value)
  },
  updated(el, binding) {
    apply(el, binding.value)
  },
  beforeUnmount(el) {
    el.removeAttribute('title')
  },
}
