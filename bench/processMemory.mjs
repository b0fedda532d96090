// The resident memory of a running program's two processes, the page's web
// process and the program's own, in MiB, for the benchmarks that weigh what an
// action costs against the data it handles.
import { readFileSync, writeFileSync } from 'node:fs'
import { descendants, processName } from '../tests/e2e/harness.mjs'

export const processes = (app) => ({
  page: descendants(app.programPid()).find((pid) => processName(pid)?.startsWith('WebKitWebProc')),
  program: app.programPid(),
})

// A line of /proc/PID/status (VmRSS, VmHWM), in MiB.
export const memoryMiB = (pid, key) => Number(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm').exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024

// Starts each process's peak again from its present size; answers those sizes.
export function resetPeaks(app) {
  const sizes = {}
  for (const [name, pid] of Object.entries(processes(app))) {
    writeFileSync(`/proc/${pid}/clear_refs`, '5')
    sizes[name] = memoryMiB(pid, 'VmRSS')
  }
  return sizes
}

// Each process's peak since resetPeaks(), beside its size then (`before`).
export const peaks = (app, before) =>
  Object.fromEntries(Object.entries(processes(app)).map(([name, pid]) => [name, { peak: memoryMiB(pid, 'VmHWM'), before: before[name] }]))
