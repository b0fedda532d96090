// The pipeline board's figures as tables: the column of each status, the drag
// threshold, where a drop leads and a column's total.
import { describe, expect, it } from 'vitest'
import { columnLabel, columnOf, columnTotal, droppedStatus, passedThreshold } from './invoicePipeline.js'

describe('the pipeline board', () => {
  it.each([
    ['draft', 'draft'],
    ['sent', 'sent'],
    ['overdue', 'overdue'],
    ['paid', 'paid'],
    ['partial', 'draft'],
    ['', 'draft'],
    [null, 'draft'],
    ['Sent', 'draft'],
  ])('puts the status %j under %s', (status, column) => {
    expect(columnOf(status)).toBe(column)
  })

  it.each([
    [{ x: 5, y: 0 }, false],
    [{ x: 0, y: -5 }, false],
    [{ x: 3, y: -2 }, false],
    [{ x: 6, y: 0 }, true],
    [{ x: -3, y: 3 }, true],
    [{ x: 0, y: 40 }, true],
  ])('a move of %j from the press is a drag: %s', (offset, drag) => {
    expect(passedThreshold({ x: 100, y: 200 }, { x: 100 + offset.x, y: 200 + offset.y })).toBe(drag)
  })

  it.each([
    ['draft', 'sent', 'sent'],
    ['draft', 'draft', null],
    ['partial', 'draft', 'draft'],
    ['paid', 'overdue', 'overdue'],
    ['sent', null, null],
  ])('an invoice %s dropped on %s becomes %s', (status, key, result) => {
    expect(droppedStatus({ status }, key)).toBe(result)
  })

  it('labels the columns and sums their totals, a missing total as 0', () => {
    expect(columnLabel('overdue')).toBe('Overdue')
    expect(columnTotal([{ total: 100 }, { total: 27.5 }])).toBe(127.5)
    expect(columnTotal([{ total: null }, {}, { total: 3 }])).toBe(3)
    expect(columnTotal([])).toBe(0)
    // Two cards of 368.303125 show 368.30 each: the column shows 736.60, not 736.61.
    expect(columnTotal([{ total: 368.303125 }, { total: 368.303125 }])).toBe(736.6)
  })
})
