// Reading typed numbers as each locale writes them.
import { describe, expect, it } from 'vitest'
import { parseTyped } from './numberInput.js'

describe('parseTyped', () => {
  const LOCALES = ['de-DE', 'en-US', 'fr-FR', 'de-CH']
  // The text, then what it reads as under each locale above; null: not a
  // number, or two (the field says it could not read it).
  it.each([
    ['87,50', 87.5, null, 87.5, null],
    ['87.50', 87.5, 87.5, 87.5, 87.5],
    ['1,5', 1.5, null, 1.5, null],
    ['1.234,50', 1234.5, null, null, null],
    ['1,500', 1.5, 1500, 1.5, null],
    ['1,234.50', null, 1234.5, null, null],
    ['1.500', null, 1.5, 1.5, 1.5],
    ['1.234.567', 1234567, null, null, null],
    ['0.500', 0.5, 0.5, 0.5, 0.5],
    ['1\u202f234,50', null, null, 1234.5, null],
    ['1 234,50', null, null, 1234.5, null],
    ["1'234.50", null, null, null, 1234.5],
    ['1\u2019234.50', null, null, null, 1234.5],
    ['  -2,5 ', -2.5, null, -2.5, null],
    ['+.5', 0.5, 0.5, 0.5, 0.5],
    ['12.', 12, 12, 12, 12],
    ['1,50,000', null, null, null, null],
    ['1.2345,6', null, null, null, null],
    ['87,5x', null, null, null, null],
    ['12abc', null, null, null, null],
    ['1e3', null, null, null, null],
    ['abc', null, null, null, null],
    ['-', null, null, null, null],
    ['', null, null, null, null],
  ])('"%s" reads as %s, %s, %s, %s', (text, ...expected) => {
    expect(LOCALES.map((locale) => parseTyped(text, locale))).toEqual(expected)
  })

  it("reads the locale's own digits and minus sign", () => {
    expect(parseTyped('١٬٢٣٤٫٥', 'ar-SA')).toBe(1234.5)
    expect(parseTyped('\u22122,5', 'sv-SE')).toBe(-2.5)
    expect(parseTyped('1\u00a0234,5', 'sv-SE')).toBe(1234.5)
  })
})
