// The Reports screen's figures of a range's entries, as the program sums them
// (get_entry_figures), against the page's own computation from the entries
// of the range (get_time_entries), each start placed by the page's Date in the
// real page, in three zones: a year of entries across both changes of daylight
// saving, past midnight, without time, with every billable flag, equal starts
// and a deleted project, written with "Z", offsets and as wall-clock times.
// Where the program leaves the starts to the page, the screen reads the
// entries and shows the page's own figures.
import assert from 'node:assert/strict'
import { after, describe, test } from 'node:test'

import { startApp, until } from './harness.mjs'
import { finders } from './finders.mjs'
import { fromStores, storeAction } from './timerPage.mjs'
import { entryFigures, roundingPreview } from '../../web/reports/reportFigures.js'

// 2024: a start about every 2.9 hours, as "Z" with and without milliseconds,
// "+05:30" and "-08:00"; durations up to ten hours (past midnight) and none
// every seventh; billable 1, 0, none and 2; project 6 deleted; every 97th
// start shared with an entry of project 3. 2023: wall-clock times, in June
// and on Los Angeles's days of change. 2022: starts no plain reading agrees on.
const SEED = [
  `INSERT INTO projects (name, color) VALUES ('P1', '#111111'), ('P2', '#222222'), ('P3', '#333333'),
     ('P4', '#444444'), ('P5', '#555555'), ('Gone', '#666666')`,
  `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999),
     t(i, s) AS (SELECT i, 1704067200 + i * 10513 FROM n)
   INSERT INTO time_entries (project_id, description, start_time, duration, billable)
   SELECT i % 6 + 1, 'work',
     CASE i % 4 WHEN 0 THEN strftime('%Y-%m-%dT%H:%M:%S.000Z', s, 'unixepoch')
                WHEN 1 THEN strftime('%Y-%m-%dT%H:%M:%SZ', s, 'unixepoch')
                WHEN 2 THEN strftime('%Y-%m-%dT%H:%M:%S', s + 19800, 'unixepoch') || '+05:30'
                ELSE strftime('%Y-%m-%dT%H:%M:%S', s - 28800, 'unixepoch') || '-08:00' END,
     CASE WHEN i % 7 = 0 THEN 0 ELSE (i * 7919) % 36000 END,
     CASE i % 5 WHEN 0 THEN NULL WHEN 1 THEN 0 WHEN 4 THEN 2 ELSE 1 END
   FROM t`,
  `INSERT INTO time_entries (project_id, description, start_time, duration, billable)
   SELECT 3, 'same start', start_time, 60, billable FROM time_entries WHERE id % 97 = 0`,
  `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199)
   INSERT INTO time_entries (project_id, description, start_time, duration, billable)
   SELECT i % 5 + 1, 'wall clock', strftime('%Y-%m-%dT%H:%M:%S', 1685577600 + i * 12007, 'unixepoch'), i * 37, 1 FROM n`,
  `INSERT INTO time_entries (project_id, description, start_time, duration, billable) VALUES
     (1, 'skipped hour', '2023-03-12T02:30:00', 1800, 1), (2, 'lived twice', '2023-11-05T01:30:00', 2700, 0),
     (1, 'plain', '2022-05-07T10:00:00Z', 3600, 1), (2, 'blank', '2022-05-05 09:00:00', 900, 1),
     (3, 'short fraction', '2022-05-06T09:00:00.5Z', 600, 0)`,
  `DELETE FROM projects WHERE id = 6`,
]

// Ranges of local days, and the zones in which the program leaves their starts to the page.
const EVERY = ['UTC', 'America/Los_Angeles', 'Asia/Kolkata']
const RANGES = [
  ['2024-01-01', '2024-12-31', []],
  ['2024-03-09', '2024-03-11', []],
  ['2024-11-02', '2024-11-04', []],
  ['2023-06-01', '2023-06-30', []],
  ['2023-03-01', '2023-11-30', ['America/Los_Angeles']],
  ['2022-05-01', '2022-05-31', EVERY],
]
const on = (increment, method) => ({ rounding_enabled: 'true', rounding_increment: String(increment), rounding_method: method })
const ROUNDINGS = [on(15, 'up'), on(6, 'nearest'), on(60, 'down'), on(7, 'nearest')]

// The page's own figures of a range: its entries, each start placed by the page's Date.
async function pageFigures(app, start, end) {
  const read = await app.invoke('get_time_entries', { startDate: start, endDate: end })
  assert.ok(read.ok, read.error)
  const entries = read.value
  const places = await app.script(
    `return arguments[0].map((s) => {
       const d = new Date(s)
       return Number.isNaN(d.getTime()) ? null : [(d.getDay() + 6) % 7, d.getHours()]
     })`,
    entries.map((e) => e.start_time),
  )
  const placeOf = new Map(entries.map((e, i) => [e.start_time, places[i]]))
  return { entries, figures: entryFigures(entries, (s) => placeOf.get(s)) }
}

describe('the report figures of a range', () => {
  let app
  after(async () => {
    await app?.stop()
  })

  for (const zone of EVERY) {
    test(`in ${zone} are the page's own`, async () => {
      await app?.stop()
      app = await startApp({ env: { TZ: zone }, sql: SEED })
      for (const [start, end, unsure] of RANGES) {
        const { entries, figures } = await pageFigures(app, start, end)
        assert.ok(entries.length > 0, `${start}..${end}`)
        const summed = await app.invoke('get_entry_figures', { startDate: start, endDate: end })
        assert.ok(summed.ok, summed.error)
        const { heatmap, ...sums } = summed.value
        assert.equal(heatmap === null, unsure.includes(zone), `${start}..${end}: the hours left to the page`)
        assert.deepEqual({ ...sums, heatmap: heatmap ?? figures.heatmap }, figures, `${start}..${end}`)
        // The rounding line as the page wrote it, entry by entry in the list's order.
        const eachEntry = entries.map((e) => ({ seconds: Number(e.duration) || 0, count: 1 }))
        for (const settings of ROUNDINGS) {
          assert.equal(roundingPreview(sums.durations, settings), roundingPreview(eachEntry, settings), JSON.stringify(settings))
        }
      }

      // The screen, where the program leaves the starts to the page, shows the page's own figures.
      const [start, end] = RANGES.at(-1)
      const { figures } = await pageFigures(app, start, end)
      await finders(app, until).go('/reports')
      await fromStores(app, `(Object.assign(store('reports'), { startDate: '${start}', endDate: '${end}' }), null)`)
      assert.equal(await storeAction(app, 'reports', 'generate'), true)
      assert.deepEqual(await fromStores(app, "store('reports').figures"), figures)
    })
  }
})
