// Tailwind, then the vendor prefixes, then lengths in rem become px (1rem = 16px; the pages never change the root font
// size). Inside the zoomed #app, WebKitGTK scales px lengths by the page's
// zoom but rem lengths only in font sizes: with rem the rail, the title bar,
// paddings and dialog widths kept their size while the text grew or shrank.
// Media queries keep their rem (they measure the window, not the page).
import tailwindcss from 'tailwindcss'
import autoprefixer from 'autoprefixer'

const REM_PX = 16

function remToPx() {
  return {
    postcssPlugin: 'rem-to-px',
    Declaration(decl) {
      if (!decl.value.includes('rem')) return
      decl.value = decl.value.replace(/(-?(?:\d+\.?\d*|\.\d+))rem\b/g, (_, n) => `${+(Number(n) * REM_PX).toFixed(4)}px`)
    },
  }
}
remToPx.postcss = true

// A ::before or ::after exists only where a rule gives it content, and on
// screen no rule of the pages does: every other rule that names them (the
// base defaults Tailwind gives every element "and its ::before and ::after",
// the reduced-motion rules) concerns boxes that are never made. Yet such a
// rule, naming them for every element, makes the engine work out both
// pseudo-elements' style for each element it styles: most of a long table's
// style time. Those names are dropped from the rules outside print, and a
// stylesheet whose rule would make one on screen is refused, so that what
// the pages show stays the same.
const PSEUDO = /::?(before|after)$/

function screenPseudoElementsUnmade() {
  return {
    postcssPlugin: 'screen-pseudo-elements-unmade',
    Rule(rule) {
      for (let at = rule.parent; at; at = at.parent) if (at.type === 'atrule' && /\bprint\b/.test(at.params)) return
      if (!rule.selectors.some((s) => PSEUDO.test(s))) return
      if (rule.some((node) => node.type === 'decl' && node.prop === 'content')) {
        throw rule.error('A ::before or ::after with content on screen: screenPseudoElementsUnmade no longer holds')
      }
      const kept = rule.selectors.filter((s) => !PSEUDO.test(s))
      if (kept.length) rule.selectors = kept
      else rule.remove()
    },
  }
}
screenPseudoElementsUnmade.postcss = true

export default {
  plugins: [tailwindcss(), autoprefixer(), remToPx(), screenPseudoElementsUnmade()],
}
