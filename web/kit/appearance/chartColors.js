// The chart palette, read from the theme's tokens at the moment of the call.

const TOKENS = {
  accent: '--color-accent',
  accentMuted: '--color-accent-muted',
  textPrimary: '--color-text-primary',
  textSecondary: '--color-text-secondary',
  textTertiary: '--color-text-tertiary',
  gridColor: '--color-border-subtle',
  bgSurface: '--color-bg-surface',
}

export function getChartColors() {
  const style = getComputedStyle(document.documentElement)
  return Object.fromEntries(Object.entries(TOKENS).map(([key, token]) => [key, style.getPropertyValue(token).trim()]))
}

// Chart.js options that every chart starts from; owners add to them.
export function baseChartOptions(colors) {
  const ticks = { color: colors.textTertiary, font: { size: 11 } }
  return {
    responsive: true,
    maintainAspectRatio: false,
    plugins: {
      legend: { display: false },
      tooltip: {
        backgroundColor: colors.bgSurface,
        titleColor: colors.textPrimary,
        bodyColor: colors.textSecondary,
        borderColor: colors.gridColor,
        borderWidth: 1,
      },
    },
    scales: {
      x: { ticks: { ...ticks }, grid: { display: false }, border: { display: false } },
      y: { ticks: { ...ticks }, grid: { color: colors.gridColor }, border: { display: false } },
    },
  }
}
