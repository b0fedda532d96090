// Finding elements of the page by a selector and, when given, their trimmed text.

// `find(css, text)` answers the first matching element or null; `el(css, text)`
// waits for one through the test's own `until(what, check)`.
export function finders(app, until) {
  const find = (css, text = null) =>
    app.script(
      `const [css, text] = arguments
       return [...document.querySelectorAll(css)].find((e) => text === null || e.textContent.trim() === text) ?? null`,
      css,
      text,
    )
  const el = (css, text = null) => until(`${css}${text ? ` "${text}"` : ''}`, () => find(css, text))
  return { find, el }
}
