// The one rule every invoice's money follows, the native side's own: amounts
// are reckoned in the smallest unit their currency is shown in (cents; whole
// yen; thousandths of a dinar), halves away from zero, so that what is stored
// is what every screen and design prints, and the parts printed add up to the
// totals printed. Pure: the currency is given.

const WHOLE = new Set(['BIF', 'CLP', 'DJF', 'GNF', 'ISK', 'JPY', 'KMF', 'KRW', 'PYG', 'RWF', 'UGX', 'UYI', 'VND', 'VUV', 'XAF', 'XOF', 'XPF'])
const THOUSANDTHS = new Set(['BHD', 'IQD', 'JOD', 'KWD', 'LYD', 'OMR', 'TND'])
const TEN_THOUSANDTHS = new Set(['CLF', 'UYW'])

// The fraction digits a currency is shown with: 0 for the yen and its kind,
// 3 for the dinars, 4 for the two units of account, else 2.
export function currencyDigits(code) {
  const c = String(code ?? '').toUpperCase()
  if (WHOLE.has(c)) return 0
  if (THOUSANDTHS.has(c)) return 3
  if (TEN_THOUSANDTHS.has(c)) return 4
  return 2
}

// `value` rounded to `digits` fraction digits, halves away from zero. The
// value is first read to its 15 significant digits, so that the float's error
// never moves a half (1.48 × 95 × 7.5 / 100 is 10.545, not 10.544999...). A
// value of 10^15 units or more, and one not finite, comes back as it is; one
// that rounds to nothing is 0.
export function roundDecimal(value, digits) {
  const number = Number(value)
  if (!Number.isFinite(number) || number === 0) return Number.isFinite(number) ? 0 : number
  const [mantissa, power] = Math.abs(number).toExponential(14).split('e')
  const figures = mantissa.replace('.', '')
  const kept = Number(power) + 1 + digits
  if (kept >= 16) return number
  if (kept < 0) return 0
  let units = kept === 0 ? 0 : Number(figures.slice(0, kept))
  if (kept < 15 && figures[kept] >= '5') units += 1
  if (units === 0) return 0
  const scaled = units / 10 ** digits
  return number < 0 ? -scaled : scaled
}

// An amount in the unit of `currency`.
export const roundMoney = (amount, currency) => roundDecimal(Number(amount) || 0, currencyDigits(currency))

// The sum of amounts, each rounded to the unit first, as a total beside its rows.
export function sumMoney(amounts, currency) {
  const sum = amounts.reduce((s, a) => s + roundMoney(a, currency), 0)
  return roundMoney(sum, currency)
}
