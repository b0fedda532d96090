// The text cells of the CSV files the page writes (the hours report; the
// native side writes the entries export's cells by the same rules). A text that a spreadsheet would run as a formula (one
// beginning with "=", "+", "-", "@", a tab or a carriage return) is written
// with a leading apostrophe inside double quotes, so that it shows as the text
// it is; a text holding a comma, a double quote, a line feed or a carriage
// return is written in double quotes with each double quote doubled. Number
// cells are the callers' own, written as they stand.

const FORMULA_START = /^[=+\-@\t\r]/
const NEEDS_QUOTES = /[",\n\r]/

// One text cell; `quoted` puts it in double quotes whatever it holds.
export function csvText(value, { quoted = false } = {}) {
  const text = String(value ?? '')
  const formula = FORMULA_START.test(text)
  const cell = formula ? `'${text}` : text
  return quoted || formula || NEEDS_QUOTES.test(cell) ? `"${cell.replaceAll('"', '""')}"` : cell
}
