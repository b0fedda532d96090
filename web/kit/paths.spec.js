import { describe, expect, it } from 'vitest'
import { fileNameOf } from './paths.js'

describe('fileNameOf', () => {
  it.each([
    ['C:\\receipts\\taxi.png', 'taxi.png'],
    ['/home/u/receipts/taxi.png', 'taxi.png'],
    ['taxi.png', 'taxi.png'],
    ['', ''],
  ])('the file name of %j is %j', (path, name) => expect(fileNameOf(path)).toBe(name))

  it.each([
    ['/home/ann/toggl.csv', 'toggl.csv'],
    ['C:\\Users\\ann\\export.csv', 'export.csv'],
    ['/home/ann/', 'file'],
  ])('the file name of %s is %s', (path, name) => {
    expect(fileNameOf(path, 'file')).toBe(name)
  })
})
