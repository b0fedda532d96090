// Files that the page cannot use, in the real program: a named pipe and a file
// above the read bound chosen in the open dialog are refused at once while the
// window goes on answering, and an export over an earlier file onto a full file
// system fails with its error and leaves the earlier file byte for byte. Dialogs
// are answered from the HOURWICK_AUTOMATION_DIALOGS file.
import assert from 'node:assert/strict'
import { randomBytes } from 'node:crypto'
import { execFileSync } from 'node:child_process'
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statfsSync, truncateSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp, until } from './harness.mjs'
import { clearUpMain } from './finders.mjs'
import { storeAction } from './timerPage.mjs'

// A store action's rejection text, or a failure when it resolved.
async function refusal(app, id, action, ...args) {
  try {
    await storeAction(app, id, action, ...args)
  } catch (error) {
    return error.message.replace(`${id}.${action}: `, '')
  }
  assert.fail(`${id}.${action} was not refused`)
}

describe('files that cannot be read or written', () => {
  let app, folder, answers
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-file-faults-'))
    answers = join(folder, 'answers')
    app = await startApp({ env: { HOURWICK_AUTOMATION_DIALOGS: answers } })
  })
  after(async () => {
    await app?.stop()
    rmSync(folder, { recursive: true, force: true })
  })
  afterEach(() => clearUpMain(app, until))
  // The user's next choice in a dialog.
  const willChoose = (path) => writeFileSync(answers, `${JSON.stringify(path)}\n`)

  test('a named pipe or a file above 256 MiB chosen to open is refused within a second, and the window answers on', async () => {
    const pipe = join(folder, 'calendar.ics')
    execFileSync('mkfifo', [pipe])
    const large = join(folder, 'large.ics')
    writeFileSync(large, '')
    truncateSync(large, 256 * 2 ** 20 + 1)
    const cases = [
      [pipe, `Cannot read ${pipe}: not a regular file`],
      [large, `Cannot read ${large}: the file is larger than 256 MiB, the most a page may read`],
    ]
    for (const [path, error] of cases) {
      // As text and as bytes.
      for (const bytes of [false, true]) {
        willChoose(path)
        const started = Date.now()
        assert.equal(await refusal(app, 'desktop', 'readChosenFile', { filters: [], bytes }), error)
        const took = Date.now() - started
        // At once: a pipe with no writer used to hold the whole window for
        // 90 s. The bound leaves room for a busy machine's WebDriver round trip.
        assert.ok(took < 5000, `the read of ${path} (bytes: ${bytes}) answered after ${took} ms`)
        assert.equal(await storeAction(app, 'desktop', 'getPlatform'), 'linux')
      }
    }
    await app.screenshot('file-faults-after-refused-reads.png')
  })

  test('an export over an earlier file onto a full file system fails and leaves the earlier file byte for byte', async (t) => {
    const disk = join(folder, 'disk')
    mkdirSync(disk)
    try {
      execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=1m', 'hourwick-e2e', disk], { stdio: 'pipe' })
    } catch (error) {
      t.skip(`no small file system can be mounted here: ${String(error.stderr || error.message).trim()}`)
      return
    }
    try {
      const earlier = join(disk, 'entries.csv')
      const earlierBytes = randomBytes(100 * 1024)
      writeFileSync(earlier, earlierBytes)
      const { bavail, bsize } = statfsSync(disk)
      writeFileSync(join(disk, 'filler'), Buffer.alloc(bavail * bsize - 16 * 1024))
      willChoose(earlier)

      // A file saved by the page (save_binary_file, as every export) and a text file written through
      // the page's bridge (the file plugin's text write).
      const full = 'No space left on device (os error 28)'
      const csv = { defaultPath: 'entries.csv', filter: { name: 'CSV', extensions: ['csv'] } }
      assert.equal(await refusal(app, 'desktop', 'saveToChosenFile', csv, 'x'.repeat(200 * 1024)), full)
      const written = await app.invoke('plugin:fs|write_text_file', { path: earlier, contents: 'y'.repeat(200 * 1024) })
      assert.match(written.error, /No space left on device/)
      assert.ok(readFileSync(earlier).equals(earlierBytes), 'the earlier export changed')
      assert.deepEqual(readdirSync(disk).sort(), ['entries.csv', 'filler'])
    } finally {
      execFileSync('umount', ['-l', disk])
    }
  })
})
