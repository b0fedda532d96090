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

export default {
  plugins: [tailwindcss(), autoprefixer(), remToPx()],
}
