// The peak resident memory of the program and of its web process when a
// large image is chosen as the business logo: for each size, a fresh program
// opens Settings > Billing, the open dialog answers with a file of that many
// bytes, Upload is pressed, and once the logo is stored or a message shows,
// VmHWM of both processes is read from /proc.
//
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" node bench/logo_memory.mjs [MB...]
//   (default 24 64; HOURWICK_BINARY measures another build)
import { mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

import { descendants, processName, startApp, until } from '../tests/e2e/harness.mjs'

const sizes = process.argv.slice(2).map(Number)
const peak = (pid) => {
  const kib = Number(/^VmHWM:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0)
  return `${(kib / 1024).toFixed(0)} MiB`
}

for (const mb of sizes.length ? sizes : [24, 64]) {
  const folder = mkdtempSync(join(tmpdir(), 'hourwick-logo-'))
  const logo = join(folder, 'logo.png')
  writeFileSync(logo, '')
  truncateSync(logo, mb * 1000 * 1000)
  const answers = join(folder, 'answers')
  writeFileSync(answers, `${JSON.stringify(logo)}\n`)
  const app = await startApp({ env: { HOURWICK_AUTOMATION_DIALOGS: answers } })
  try {
    const pid = app.programPid()
    const web = descendants(pid).filter((p) => processName(p) === 'WebKitWebProces')
    await app.script('location.hash = "#/settings"')
    await until('the tabs', () => app.script('return !!document.querySelector(\'[role="tab"]\')'))
    await app.script('[...document.querySelectorAll(\'[role="tab"]\')].find((t) => t.textContent.trim() === "Billing").click()')
    await until('the Billing tab', () => app.script('return document.getElementById("settings-panel")?.dataset.tab === "billing"'))
    const before = `program ${peak(pid)}, web ${web.map(peak).join(' + ')}`
    await app.script('[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Upload").click()')
    const outcome = await until(
      'the logo stored or a message',
      async () => {
        const toast = await app.script('return document.querySelector("[data-toast-id] .flex-1")?.textContent.trim() || ""')
        if (toast) return `message "${toast}"`
        const stored = app.runInvoke('get_settings').business_logo ?? ''
        return stored.length > 0 && `stored ${(stored.length / 1e6).toFixed(1)} MB of text`
      },
      600000,
      500,
    )
    console.log(`${mb} MB: ${outcome}; before: ${before}; after: program ${peak(pid)}, web ${web.map(peak).join(' + ')}`)
  } finally {
    await app.stop()
    rmSync(folder, { recursive: true, force: true })
  }
}
