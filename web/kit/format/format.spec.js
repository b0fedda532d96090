import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { freshPinia, inTimeZone, TIME_ZONES } from '../testing/frame.js'
import { useSettingsStore } from '../stores/settings.js'
import {
  currencySymbol,
  formatCurrency,
  formatDate,
  formatDateLong,
  formatDateTime,
  formatLocalDate,
  formatNumber,
  getCurrency,
  getLocale,
  listCurrencies,
  LOCALE_OPTIONS,
  roundAmount,
} from './index.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

let settings
beforeEach(() => {
  freshPinia()
  settings = useSettingsStore()
})
afterEach(() => vi.restoreAllMocks())

const use = (values) => (settings.settings = values)
// Intl writes a narrow no-break space before a day period and in some groupings.
const plain = (text) => text.replace(/[\u202f\u00a0]/g, ' ')

describe('current locale and currency', () => {
  it.each([
    [{}, 'en-GB', 'en-GB'],
    [{ locale: '' }, 'fr-FR', 'fr-FR'],
    [{ locale: 'system' }, 'de-DE', 'de-DE'],
    [{ locale: 'system' }, '', 'en-US'],
    [{ locale: 'ja-JP' }, 'de-DE', 'ja-JP'],
  ])('setting %j with the engine in "%s" gives %s', (values, engine, expected) => {
    vi.spyOn(navigator, 'language', 'get').mockReturnValue(engine)
    use(values)
    expect(getLocale()).toBe(expected)
  })

  it('takes the currency setting, USD when absent or empty', () => {
    expect(getCurrency()).toBe('USD')
    use({ currency: '' })
    expect(getCurrency()).toBe('USD')
    use({ currency: 'EUR' })
    expect(getCurrency()).toBe('EUR')
  })
})

describe('formatters by locale and currency', () => {
  it.each([
    // locale, currency, formatCurrency(1234.5), formatCurrency(-5), symbol
    ['en-US', 'USD', '$1,234.50', '-$5.00', '$'],
    ['en-US', 'JPY', '¥1,235', '-¥5', '¥'],
    ['en-US', 'CAD', 'CA$1,234.50', '-CA$5.00', 'CA$'],
    ['de-DE', 'EUR', '1.234,50 €', '-5,00 €', '€'],
    ['fr-FR', 'EUR', '1 234,50 €', '-5,00 €', '€'],
    ['ja-JP', 'JPY', '￥1,235', '-￥5', '￥'],
    ['en-IN', 'INR', '₹1,234.50', '-₹5.00', '₹'],
  ])('%s with %s', (locale, currency, amount, negative, symbol) => {
    use({ locale, currency })
    expect(plain(formatCurrency(1234.5))).toBe(amount)
    expect(plain(formatCurrency(-5))).toBe(negative)
    expect(currencySymbol()).toBe(symbol)
  })

  it.each([
    // currency, amount, in the currency's unit, as shown
    ['USD', 1395.0528, 1395.05, '$1,395.05'],
    ['USD', 500 + 64.07, 564.07, '$564.07'],
    ['USD', 0.015, 0.02, '$0.02'],
    ['USD', 2.675, 2.68, '$2.68'],
    ['USD', 99.994, 99.99, '$99.99'],
    ['USD', 99.995, 100, '$100.00'],
    ['USD', -0.015, -0.02, '-$0.02'],
    ['USD', 0.004, 0, '$0.00'],
    ['USD', -0.004, 0, '$0.00'],
    ['USD', null, 0, '$0.00'],
    // 140.60 + 10.545 as the float adds them: the half is not lost.
    ['USD', 151.14499999999998, 151.15, '$151.15'],
    ['JPY', 999.5, 1000, '¥1,000'],
    ['KWD', 18.5175, 18.518, 'KWD 18.518'],
  ])('rounds %s %s to %s, as it is shown (%s)', (currency, amount, rounded, shown) => {
    use({ locale: 'de-DE', currency })
    expect(roundAmount(amount)).toBe(rounded)
    use({ locale: 'en-US', currency })
    expect(plain(formatCurrency(amount))).toBe(shown)
  })

  it('formats zero and null as zero', () => {
    use({ locale: 'en-US' })
    expect(formatCurrency(0)).toBe('$0.00')
    expect(formatCurrency(null)).toBe('$0.00')
  })

  it.each([
    ['en-US', 2.25, 1, '2.3'],
    ['en-US', 1234.5, 0, '1,235'],
    ['en-US', 3, 2, '3.00'],
    ['de-DE', 1234.5, 2, '1.234,50'],
    ['en-IN', 1234567.891, 1, '12,34,567.9'],
  ])('in %s, formatNumber(%s, %s) is %s', (locale, value, digits, expected) => {
    use({ locale })
    expect(formatNumber(value, digits)).toBe(expected)
  })

  it.each([
    ['en-US', 'Mar 9, 2025', 'Sunday, March 9, 2025'],
    ['en-GB', '9 Mar 2025', 'Sunday, 9 March 2025'],
    ['de-DE', '9. März 2025', 'Sonntag, 9. März 2025'],
  ])('dates in %s', (locale, short, long) => {
    use({ locale })
    expect(formatDate('2025-03-09')).toBe(short)
    expect(formatDateLong('2025-03-09')).toBe(long)
  })

  it('reads the calendar date of a timestamp without shifting it, in every time zone', async () => {
    use({ locale: 'en-US' })
    for (const tz of TIME_ZONES) {
      await inTimeZone(tz, () => {
        expect(formatDate('2025-03-09T23:30:00.000Z')).toBe('Mar 9, 2025')
        expect(formatDate('2025-03-09')).toBe('Mar 9, 2025')
      })
    }
  })

  // A stored time's date as the lists show it (the entries, a project's recent
  // entries): [text, in UTC, in Los Angeles, in Auckland].
  it.each([
    ['2026-12-09T21:00:00.000Z', 'Dec 9, 2026', 'Dec 9, 2026', 'Dec 10, 2026'], // Thursday 10:00 in Auckland
    ['2026-12-10T07:59:59.999Z', 'Dec 10, 2026', 'Dec 9, 2026', 'Dec 10, 2026'],
    ['2026-12-10T10:59:59.000Z', 'Dec 10, 2026', 'Dec 10, 2026', 'Dec 10, 2026'],
    ['2026-12-10T11:00:00.000Z', 'Dec 10, 2026', 'Dec 10, 2026', 'Dec 11, 2026'],
    ['2026-12-10T23:30:00', 'Dec 10, 2026', 'Dec 10, 2026', 'Dec 10, 2026'],
    ['2026-12-10', 'Dec 10, 2026', 'Dec 10, 2026', 'Dec 10, 2026'],
    ['2026-12-10T09:00:00+0530', '', '', ''], // no stored time: nothing to show
  ])('formatLocalDate(%s) is %s in UTC, %s in Los Angeles, %s in Auckland', async (text, ...dates) => {
    use({ locale: 'en-US' })
    for (const [i, tz] of ['UTC', 'America/Los_Angeles', 'Pacific/Auckland'].entries()) {
      await inTimeZone(tz, () => expect(formatLocalDate(text), tz).toBe(dates[i]))
    }
  })

  it('shows an instant in the local time zone, a zone-less time and a bare date as written', async () => {
    use({ locale: 'en-US' })
    await inTimeZone('Asia/Kolkata', () => {
      expect(plain(formatDateTime('2025-03-09T23:30:00.000Z'))).toBe('Mar 10, 2025, 5:00 AM')
    })
    await inTimeZone('America/Los_Angeles', () => {
      expect(plain(formatDateTime('2025-03-09T23:30:00.000Z'))).toBe('Mar 9, 2025, 4:30 PM')
      expect(plain(formatDateTime('2025-03-09'))).toBe('Mar 9, 2025, 12:00 AM')
      expect(plain(formatDateTime('2025-03-09 23:30:00'))).toBe('Mar 9, 2025, 11:30 PM')
      expect(formatDateTime('2025-03-09t23:30:00Z')).toBe('')
    })
  })

  it('follows a change of locale on the next call', () => {
    use({ locale: 'en-US' })
    expect(formatDate('2025-03-09')).toBe('Mar 9, 2025')
    settings.settings.locale = 'de-DE'
    expect(formatDate('2025-03-09')).toBe('9. März 2025')
  })
})

describe('fallbacks instead of errors', () => {
  it.each([
    [{ locale: 'not a locale!' }, '$1,234.50', 'Mar 9, 2025'],
    [{ locale: 'zz-ZZ' }, '$1,234.50', 'Mar 9, 2025'],
    [{ locale: 'de-DE', currency: 'dollars' }, '1.234,50 $', '9. März 2025'],
    [{ locale: '@@', currency: '1' }, '$1,234.50', 'Mar 9, 2025'],
  ])('settings %j format in en-US / USD where they cannot be used', (values, amount, date) => {
    use(values)
    expect(plain(formatCurrency(1234.5))).toBe(amount)
    expect(formatDate('2025-03-09')).toBe(date)
    expect(() => formatNumber(1, 2)).not.toThrow()
    expect(() => currencySymbol()).not.toThrow()
  })
})

describe('locale and currency lists', () => {
  it('offers System Default first, then 169 locales in name order ending with Zulu', () => {
    expect(LOCALE_OPTIONS).toHaveLength(170)
    expect(LOCALE_OPTIONS.slice(0, 5).map((o) => o.name)).toEqual([
      'System Default',
      'Afrikaans (South Africa)',
      'Albanian (Albania)',
      'Amharic (Ethiopia)',
      'Arabic (Algeria)',
    ])
    expect(LOCALE_OPTIONS.at(-1)).toEqual({ code: 'zu-ZA', name: 'Zulu (South Africa)' })
    expect(LOCALE_OPTIONS.find((o) => o.code === 'zh-TW').name).toBe('Chinese (Traditional, Taiwan)')
  })

  it('lists the engine currencies in English, the same list every time', () => {
    const list = listCurrencies()
    expect(listCurrencies()).toBe(list)
    expect(list.find((c) => c.code === 'EUR').name).toBe('Euro')
    expect(list.length).toBeGreaterThan(100)
  })

  it('falls back to the 128 fixed currencies when the engine cannot list them', async () => {
    vi.resetModules()
    vi.spyOn(Intl, 'supportedValuesOf').mockImplementation(() => {
      throw new RangeError('unsupported')
    })
    const { listCurrencies: fresh } = await import('./currencies.js')
    const list = fresh()
    expect(list).toHaveLength(128)
    expect(list.slice(0, 3).map((c) => c.name)).toEqual(['Afghan Afghani', 'Albanian Lek', 'Algerian Dinar'])
  })
})
