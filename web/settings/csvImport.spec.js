// The dates of a CSV file that only the web platform's parser reads: each
// readable one as its local date, the others left to the import's today.
import { expect, it } from 'vitest'
import { inTimeZone, TIME_ZONES } from '@/kit/testing/frame.js'
import { pageReadDates } from './csvImport.js'

it.each(TIME_ZONES)('a parsed date cell is its local date, an unreadable one is left out (%s)', async (tz) => {
  await inTimeZone(tz, () => {
    expect(pageReadDates(['March 9, 2025 23:30', 'someday', 'Mar 1 2024', '__proto__'])).toEqual({
      'March 9, 2025 23:30': '2025-03-09',
      'Mar 1 2024': '2024-03-01',
    })
    expect(pageReadDates([])).toEqual({})
  })
})
