// Copy Yesterday and Copy Last Week in the real program, in time zones away
// from UTC, with entries near local midnight: exactly the local day's and the
// local week's entries are copied, at the same local clock times.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp } from './harness.mjs'
import { until } from './timerPage.mjs'
import { insertEntries, pageOf, project } from './entriesPage.mjs'

// Copies in a zone away from UTC: `tz` is the program's zone and, while the
// test computes its local times, this process's too.
for (const tz of ['America/Los_Angeles', 'Asia/Tokyo']) {
  describe(`copies under TZ=${tz}`, () => {
    let app
    let page
    let local
    let today
    const previousTz = process.env.TZ

    before(async () => {
      process.env.TZ = tz
      const now = new Date()
      today = [now.getFullYear(), now.getMonth(), now.getDate()]
      local = (days, h, m) => new Date(today[0], today[1], today[2] + days, h, m)
      const back = (now.getDay() + 6) % 7 // days since this Monday
      const rows = [
        { description: 'yesterday early', start: local(-1, 0, 5), duration: 600 }, // 1
        { description: 'yesterday late', start: local(-1, 23, 50), duration: 300 }, // 2
        { description: 'two days ago', start: local(-2, 23, 55), duration: 60 }, // 3
        { description: 'last monday', start: local(-back - 7, 0, 5), duration: 900 }, // 4
        { description: 'last sunday', start: local(-back - 1, 23, 50), duration: 600 }, // 5
        { description: 'week before', start: local(-back - 8, 23, 55), duration: 60 }, // 6
      ]
      app = await startApp({ env: { TZ: tz }, seed: [project('Alpha')], sql: [insertEntries(rows)] })
      page = pageOf(app)
      await page.go('#/entries')
      await until('the list', () => app.script('return !!document.querySelector("table, .empty-state")'))
    })
    // A test that failed half-way leaves nothing open over the next one.
    afterEach(() => page?.clearUp())
    after(async () => {
      if (previousTz === undefined) delete process.env.TZ
      else process.env.TZ = previousTz
      await app?.stop()
    })

    const copiesOf = async (known) => (await page.entries()).filter((e) => !known.has(e.id))
    // The list is loaded again once the copying is over: its loads are counted
    // (the entries store loading) from before the copying starts. The week's
    // list may be empty then (on a Monday), with no table to watch.
    const countLoads = () =>
      app.script(`const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('entries')
        window.listLoads = 0
        let loading = store.loading
        store.$subscribe(() => {
          if (store.loading && !loading) window.listLoads++
          loading = store.loading
        }, { flush: 'sync', detached: true })`)
    const copyingOver = () =>
      until('the list loaded again', () =>
        app.script('return window.listLoads > 0 && document.querySelector(\'table[aria-label="Time entries"]\')?.getAttribute("aria-busy") === "false"'))

    test('Copy Yesterday copies the local yesterday to today at the same local clock times', async () => {
      const held = await page.entries()
      const known = new Set(held.map((e) => e.id))
      // Every entry that starts in yesterday's local day, last Sunday's among them on a Monday.
      const expected = held
        .filter((e) => Date.parse(e.start_time) >= local(-1, 0, 0).getTime() && Date.parse(e.start_time) < local(0, 0, 0).getTime())
        .map((e) => {
          const from = new Date(e.start_time)
          return [e.description, local(0, from.getHours(), from.getMinutes()).toISOString(), e.duration]
        })
      assert.deepEqual(expected.filter(([d]) => d.startsWith('yesterday')).sort(), [
        ['yesterday early', local(0, 0, 5).toISOString(), 600],
        ['yesterday late', local(0, 23, 50).toISOString(), 300],
      ])
      assert.ok(!expected.some(([d]) => d === 'two days ago'))
      await countLoads()
      await page.addMenu('Copy Yesterday')
      await until('the copies', async () => (await copiesOf(known)).length === expected.length)
      await copyingOver()
      const copies = (await copiesOf(known)).map((e) => [e.description, e.start_time, e.duration]).sort()
      assert.deepEqual(copies, expected.sort())
    })

    test('Copy Last Week copies the local last week seven days later at the same local clock times', async () => {
      const held = await page.entries()
      const known = new Set(held.map((e) => e.id))
      const back = (new Date().getDay() + 6) % 7
      const [first, last] = [local(-back - 7, 0, 0), local(-back, 0, 0)]
      // Every entry that starts in last week's local days, yesterday's among them on a Monday or Tuesday.
      const expected = held
        .filter((e) => Date.parse(e.start_time) >= first.getTime() && Date.parse(e.start_time) < last.getTime())
        .map((e) => {
          const from = new Date(e.start_time)
          return [e.description, new Date(from.getFullYear(), from.getMonth(), from.getDate() + 7, from.getHours(), from.getMinutes()).toISOString()]
        })
      assert.ok(expected.some(([d]) => d === 'last monday') && expected.some(([d]) => d === 'last sunday'))
      assert.ok(!expected.some(([d]) => d === 'week before'))
      await countLoads()
      await page.addMenu('Copy Last Week')
      await until('the copies', async () => (await copiesOf(known)).length === expected.length)
      await copyingOver()
      const copies = (await copiesOf(known)).map((e) => [e.description, e.start_time]).sort()
      assert.deepEqual(copies, expected.sort())
      assert.ok(copies.some(([d, at]) => d === 'last monday' && at === local(-back, 0, 5).toISOString()))
    })
  })
}

