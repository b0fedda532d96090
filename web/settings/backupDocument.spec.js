import { describe, expect, it } from 'vitest'
import { unreadBackupText } from './backupDocument.js'

describe('unreadBackupText', () => {
  it.each([
    ['This file is not a backup: it holds a list, not an object of tables', 'This file is not a backup: it holds a list, not an object of tables'],
    [
      "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal",
      "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal",
    ],
    ['Cannot read /home/ann/backups: not a regular file', 'Cannot read /home/ann/backups: not a regular file'],
    ['Permission denied (os error 13)', 'Permission denied (os error 13)'],
    ['number longer than 1100 characters: `123…`', 'number longer than 1100 characters: `123…`'],
    ['', 'Failed to parse JSON file'],
    [undefined, 'Failed to parse JSON file'],
  ])('a chosen file refused with %j is shown as %j', (message, shown) => {
    expect(unreadBackupText(message)).toBe(shown)
  })
})
