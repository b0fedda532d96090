import { describe, expect, it } from 'vitest'
import {
  categoryText,
  expenseForSaving,
  receiptUrl,
  shownExpenses,
  ZOOM,
  zoomedIn,
  zoomedOut,
} from './expenseList.js'

const row = (id, project_id, category, date) => ({ id, project_id, category, date })
const LOADED = [
  row(1, 5, 'travel', '2025-03-01'),
  row(2, 6, 'meals', '2025-03-09'),
  row(3, 5, 'meals', '2025-02-28'),
  row(4, 5, 'travel', '2025-03-05'),
]

describe('the table narrows the loaded list on the page', () => {
  it.each([
    ['nothing set: all, newest first', {}, [2, 4, 1, 3]],
    ['a single start date, which the command ignores', { start: '2025-03-01' }, [2, 4, 1]],
    ['a single end date', { end: '2025-03-01' }, [1, 3]],
    ['both dates, inclusive', { start: '2025-03-01', end: '2025-03-05' }, [4, 1]],
    ['a project', { projectId: 5 }, [4, 1, 3]],
    ['a category', { category: 'meals' }, [2, 3]],
    ['project, category and start together', { projectId: 5, category: 'travel', start: '2025-03-02' }, [4]],
  ])('%s', (_, filter, ids) => {
    expect(shownExpenses(LOADED, filter).map((e) => e.id)).toEqual(ids)
    expect(LOADED.map((e) => e.id)).toEqual([1, 2, 3, 4])
  })
})

describe('a row and its receipt', () => {
  it('addresses a receipt through the receipt scheme, each part of its path encoded', () => {
    expect(receiptUrl('/home/u/my receipts/taxi #1.png')).toBe('receipt://localhost/home/u/my%20receipts/taxi%20%231.png')
    expect(receiptUrl('C:\\r\\taxi.png')).toBe('receipt://localhost/C%3A%5Cr%5Ctaxi.png')
  })

  it('shows the stored category capitalised', () => {
    expect(['travel', 'subcontractor', 'custom thing', ''].map(categoryText)).toEqual(['Travel', 'Subcontractor', 'Custom thing', ''])
  })
})

describe('the viewer zoom', () => {
  const press = (times, step) => Array.from({ length: times }).reduce((z) => step(z), ZOOM.start)
  it('ten "+" stop at 300 %, twelve "-" stop at 50 %', () => {
    expect(press(10, zoomedIn)).toBe(300)
    expect(press(12, zoomedOut)).toBe(50)
    expect(press(1, zoomedIn)).toBe(125)
  })
})

describe('the expense as saved', () => {
  const project = { id: 5, client_id: 2 }
  const form = { project_id: 5, category: 'travel', description: '', amount: 12.5, date: '2025-03-01', receipt_path: '' }

  it('a new one takes the client of its project, leaves out empty texts and is uninvoiced', () => {
    expect(expenseForSaving(form, project)).toEqual({ project_id: 5, client_id: 2, category: 'travel', amount: 12.5, date: '2025-03-01', invoiced: 0 })
    expect(expenseForSaving({ ...form, description: 'Taxi', receipt_path: '/r/t.png' }, undefined)).toEqual({
      project_id: 5, category: 'travel', description: 'Taxi', amount: 12.5, date: '2025-03-01', receipt_path: '/r/t.png', invoiced: 0,
    })
  })

  it.each([1, 0, null])('an edited one keeps invoiced %j as it was', (invoiced) => {
    expect(expenseForSaving({ ...form, id: 7, invoiced }, project)).toMatchObject({ id: 7, invoiced })
  })
})
