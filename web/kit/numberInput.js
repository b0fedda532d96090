// The arithmetic of the number control: bounds, rounding and reading typed text.

// Rounds to `precision` decimal places (half away from zero on the decimal
// digits as written, so 1.005 gives 1.01).
export function roundTo(value, precision) {
  if (!Number.isFinite(value)) return value
  const p = Math.max(0, Math.trunc(precision) || 0)
  const sign = value < 0 ? -1 : 1
  return sign * Number(`${Math.round(Number(`${Math.abs(value)}e${p}`))}e-${p}`)
}

// Kept within [min, max], then rounded.
export function clampRound(value, { min = 0, max = Infinity, precision = 0 } = {}) {
  return roundTo(Math.min(max, Math.max(min, value)), precision)
}

// The number at the start of typed text (trailing characters ignored); null
// when the text does not begin with a number.
export function parseTyped(text) {
  const n = parseFloat(String(text ?? ''))
  return Number.isFinite(n) ? n : null
}
