import { describe, expect, it } from 'vitest'
import { rowsWanted } from './invoiceList.js'

describe('rowsWanted', () => {
  // 100 rows of 40 drawn from 0 to 4,000; the window ends at 1,000 and looks 1,000 further.
  const at = (over) => rowsWanted({ drawn: 100, total: 5000, firstTop: 0, restTop: 4000, viewBottom: 1000, ahead: 1000, step: 100, ...over })
  it.each([
    ['the drawn rows reach past the window', {}, 100],
    ['scrolled near their end: the rows that reach a window further, in steps of 20', { firstTop: -3000, restTop: 1000 }, 140],
    ['a jump far down: one step at a time', { firstTop: -40000, restTop: -36000 }, 200],
    ['never past the last row', { total: 130, firstTop: -3000, restTop: 1000 }, 130],
    ['every row drawn', { drawn: 5000, restTop: 200000 }, 5000],
    ['rows without room (not laid out)', { restTop: 0, viewBottom: 0, ahead: 0 }, 100],
  ])('%s', (_, over, wanted) => expect(at(over)).toBe(wanted))
})
