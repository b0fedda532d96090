// Colour arithmetic of the colour picker: hue (0 to 360), saturation and
// value (0 to 100) to and from "#RRGGBB" texts, and pointer positions on the
// saturation/brightness field and the hue strip.

const HEX6 = /^#?([0-9a-fA-F]{6})$/

export const clamp = (n, lo, hi) => Math.min(hi, Math.max(lo, n))

const hex2 = (n) => n.toString(16).toUpperCase().padStart(2, '0')

// "#RRGGBB" (upper case) of a hue, saturation and value.
export function hsvToHex(h, s, v) {
  const sf = s / 100
  const vf = v / 100
  const c = vf * sf
  const x = c * (1 - Math.abs(((h / 60) % 2) - 1))
  const m = vf - c
  let rgb
  if (h < 60) rgb = [c, x, 0]
  else if (h < 120) rgb = [x, c, 0]
  else if (h < 180) rgb = [0, c, x]
  else if (h < 240) rgb = [0, x, c]
  else if (h < 300) rgb = [x, 0, c]
  else rgb = [c, 0, x]
  return `#${rgb.map((ch) => hex2(Math.round((ch + m) * 255))).join('')}`
}

// Hue, saturation and value of a colour text of six hexadecimal digits (with
// or without "#", any case); null for anything else.
export function hexToHsv(text) {
  const match = HEX6.exec(String(text ?? ''))
  if (!match) return null
  const n = parseInt(match[1], 16)
  const r = ((n >> 16) & 255) / 255
  const g = ((n >> 8) & 255) / 255
  const b = (n & 255) / 255
  const max = Math.max(r, g, b)
  const min = Math.min(r, g, b)
  const d = max - min
  let h = 0
  if (d !== 0) {
    if (max === r) h = 60 * ((((g - b) / d) % 6 + 6) % 6)
    else if (max === g) h = 60 * ((b - r) / d + 2)
    else h = 60 * ((r - g) / d + 4)
    if (h < 0) h += 360
  }
  return { h, s: max === 0 ? 0 : (d / max) * 100, v: max * 100 }
}

// The normalised text of a readable colour ("#" and upper case), or null.
export function normalizeHex(text) {
  const match = HEX6.exec(String(text ?? ''))
  return match ? `#${match[1].toUpperCase()}` : null
}

// Whether typed text is a whole colour: "#" and six hexadecimal digits.
export const isTypedHex = (text) => /^#[0-9a-fA-F]{6}$/.test(String(text ?? ''))

// Saturation and value under a pointer at (x, y) on the field's rectangle.
export function fieldAt(x, y, rect) {
  const fx = rect.width > 0 ? clamp((x - rect.left) / rect.width, 0, 1) : 0
  const fy = rect.height > 0 ? clamp((y - rect.top) / rect.height, 0, 1) : 0
  return { s: fx * 100, v: (1 - fy) * 100 }
}

// Hue under a pointer at x on the strip's rectangle.
export function hueAt(x, rect) {
  return (rect.width > 0 ? clamp((x - rect.left) / rect.width, 0, 1) : 0) * 360
}

// Colours given to new tags in turn, by the number of tags there are.
export const NEW_TAG_COLORS = ['#3B82F6', '#8B5CF6', '#EC4899', '#10B981', '#EF4444', '#06B6D4', '#F59E0B', '#6B7280']

// The preset swatches of the colour picker, and of the project form.
export const COLOR_PRESETS = ['#D97706', '#3B82F6', '#8B5CF6', '#EC4899', '#10B981', '#EF4444', '#06B6D4', '#6B7280']
