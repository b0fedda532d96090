// A subscription of 10,000 events synced by hand (fetched by the native side
// from a local server, then imported), in the built program: the time from the
// store's sync to its answer, median of several runs. Each run imports the
// same feed again (the source then holds exactly its events, as before).
//   dbus-run-session -- xvfb-run -a node bench/calendar_sync_bench.mjs [runs]
import { startApp } from '../tests/e2e/harness.mjs'
import { startCalendarServer } from '../tests/e2e/calendarServer.mjs'

const runs = Number(process.argv[2] ?? 5)
const EVENTS = 10000
const pad = (n) => String(n).padStart(2, '0')
const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0']
for (let i = 0; i < EVENTS; i++) {
  const d = new Date(Date.UTC(2024, 0, 1, 8) + i * 3600000)
  const stamp = `${d.getUTCFullYear()}${pad(d.getUTCMonth() + 1)}${pad(d.getUTCDate())}T${pad(d.getUTCHours())}0000Z`
  lines.push('BEGIN:VEVENT', `UID:event-${i}`, `SUMMARY:Meeting ${i}`, `DTSTART:${stamp}`, 'DURATION:PT30M', 'LOCATION:Room 4', 'END:VEVENT')
}
lines.push('END:VCALENDAR', '')
const server = await startCalendarServer({ '/big.ics': lines.join('\r\n') })
const app = await startApp({
  seed: [['create_calendar_source', { source: { name: 'Big', source_type: 'url', url: `${server.base}/big.ics`, enabled: 0 } }]],
})
try {
  await app.driver.manage().setTimeouts({ script: 300000 })
  const times = []
  for (let i = 0; i < runs; i++) {
    const answer = await app.asyncScript(
      `const done = arguments[arguments.length - 1]
       const calendar = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('calendar')
       calendar.fetchSources().then((sources) => {
         const t0 = performance.now()
         return calendar.syncSource(sources[0]).then((count) => done({ ms: performance.now() - t0, count }))
       }).catch((e) => done({ error: String(e) }))`,
    )
    if (answer.error) throw new Error(answer.error)
    times.push(answer.ms)
    console.log(`run ${i + 1}: ${answer.count} events in ${answer.ms.toFixed(0)} ms`)
  }
  const sorted = [...times].sort((a, b) => a - b)
  console.log(`sync of ${EVENTS} events: median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms over ${runs} runs`)
} finally {
  await app.stop()
  await server.stop()
}
