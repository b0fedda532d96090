// One program per data folder: a start on the folder of a running program
// brings that program's window forward and ends; a program on another folder
// runs beside it.
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { mkdirSync, rmSync, symlinkSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'

import { launchProgram, prepareFolder, startApp, startFakeTray, until } from './harness.mjs'

// A folder of its own with a link to the program, its per-user files inside it.
function programFolder() {
  const { dir, binary, programEnv } = prepareFolder()
  return { dir, binary, env: programEnv }
}

// Runs a start to its end: { code, signal, stdout, stderr }. One that runs on
// past `timeoutMs` is killed and reported as such.
function runToEnd(binary, env, timeoutMs = 60000) {
  return new Promise((resolveRun, reject) => {
    const child = spawn(binary, [], { env, stdio: ['ignore', 'pipe', 'pipe'] })
    let stdout = ''
    let stderr = ''
    child.stdout.on('data', (d) => (stdout += d))
    child.stderr.on('data', (d) => (stderr += d))
    const timer = setTimeout(() => {
      child.kill('SIGKILL')
      reject(new Error(`the start ran on past ${timeoutMs / 1000} s:\n${stderr}`))
    }, timeoutMs)
    child.once('error', reject)
    child.once('exit', (code, signal) => {
      clearTimeout(timer)
      resolveRun({ code, signal, stdout, stderr })
    })
  })
}

const pageState = (app) => app.script('return [document.visibilityState, document.hasFocus()]')

describe('one program per data folder', () => {
  let tray
  before(async () => {
    tray = await startFakeTray()
  })
  after(() => tray?.stop())

  test('a start on a running program\'s folder, through a link, shows its window from the tray and ends', async () => {
    const app = await startApp()
    const second = programFolder()
    let other
    try {
      await tray.registered()
      await app.use('main')
      await app.invoke('plugin:window|hide')
      await until('the window hidden into the tray', async () => (await pageState(app))[0] === 'hidden')
      // The focus elsewhere: on the mini-timer.
      await app.invoke('plugin:window|show', {}, 'mini-timer')
      await app.invoke('plugin:window|set_focus', {}, 'mini-timer')
      await until('the mini-timer focused', async () => (await pageState(app))[1])
      await app.use('main')

      // Another copy of the program whose data folder is a link to the running one's.
      symlinkSync(join(app.dir, 'data'), join(second.dir, 'data'))
      const run = await runToEnd(second.binary, second.env)
      assert.deepEqual({ code: run.code, signal: run.signal }, { code: 0, signal: null }, run.stderr)
      assert.match(run.stdout, /already runs on .*: its window was brought forward/)
      await until('the window shown and focused', async () => {
        const [visibility, focused] = await pageState(app)
        return visibility === 'visible' && focused
      })
      assert.ok(app.programPid(), 'the first program runs on')

      // A program on another folder starts and runs beside it.
      other = await launchProgram()
      await tray.registered()
      assert.equal(other.child.exitCode, null, other.stderr())
      assert.deepEqual(await app.invoke('get_platform'), { ok: true, value: 'linux' })
    } finally {
      await other?.stop()
      await app.stop()
      rmSync(second.dir, { recursive: true, force: true })
    }
  })

  test('a start on a folder held by a program that does not answer says so and ends with a failure', async () => {
    const start = programFolder()
    const data = join(start.dir, 'data')
    mkdirSync(data)
    // Holds the folder as a running program would, but answers nothing.
    // (--close: only flock itself holds the lock, and its command ends with its input.)
    const holder = spawn('flock', ['--close', '--exclusive', data, '-c', 'echo held; exec cat'], { stdio: ['pipe', 'pipe', 'inherit'] })
    try {
      let said = ''
      holder.stdout.on('data', (d) => (said += d))
      await until('the folder held', () => said.includes('held'))
      const run = await runToEnd(start.binary, start.env)
      assert.equal(run.code, 1, run.stderr)
      assert.match(run.stderr, /already runs on .*data, but cannot be asked to show its window: another program holds this data folder and cannot be reached/)
    } finally {
      holder.stdin.end()
      holder.kill('SIGKILL')
      rmSync(start.dir, { recursive: true, force: true })
    }
  })
})
