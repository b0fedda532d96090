// Utility classes over the design tokens of kit/styles/main.css: a colour
// token --color-NAME gives bg-NAME, text-NAME, border-NAME, ring-NAME, ... and
// a suffix /N mixes the token with transparent at N per cent.

function pct(opacityValue) {
  const n = Number(opacityValue)
  return Number.isFinite(n) ? `${+(n * 100).toFixed(2)}%` : `calc(${opacityValue} * 100%)`
}

function token(name) {
  return ({ opacityValue } = {}) =>
    opacityValue === undefined || opacityValue === '1'
      ? `var(--color-${name})`
      : `color-mix(in oklab, var(--color-${name}) ${pct(opacityValue)}, transparent)`
}

/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './mini-timer.html', './**/*.{vue,js}', '!./node_modules/**', '!./dist/**'],
  theme: {
    extend: {
      colors: {
        bg: {
          base: token('bg-base'),
          surface: token('bg-surface'),
          elevated: token('bg-elevated'),
          inset: token('bg-inset'),
        },
        text: {
          primary: token('text-primary'),
          secondary: token('text-secondary'),
          tertiary: token('text-tertiary'),
        },
        border: {
          subtle: token('border-subtle'),
          visible: token('border-visible'),
        },
        accent: {
          DEFAULT: token('accent'),
          hover: token('accent-hover'),
          muted: token('accent-muted'),
          text: token('accent-text'),
        },
        status: {
          running: token('status-running'),
          warning: token('status-warning'),
          error: token('status-error'),
          'error-text': token('status-error-text'),
          info: token('status-info'),
        },
      },
      fontFamily: {
        sans: 'var(--font-sans)',
        mono: 'var(--font-mono)',
      },
    },
  },
  // The /N colour suffix replaces the separate opacity utilities.
  corePlugins: {
    backgroundOpacity: false,
    textOpacity: false,
    borderOpacity: false,
    divideOpacity: false,
    placeholderOpacity: false,
    ringOpacity: false,
  },
  plugins: [],
  // The defaults of the transform, ring, shadow, filter and numeric utilities
  // are set only on the elements that use them, not on every element: a table
  // of many rows resolves its style in much less time.
  experimental: { optimizeUniversalDefaults: true },
}
