// Names and descriptions written from right to left, on the screens that show
// them: each runs in its own direction beside the program's left-to-right
// labels, one cut short with "…" keeps its beginning in sight, and the entry
// dialog's description box shows a text that wraps whole.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'

import { startApp } from './harness.mjs'
import { insertEntries, pageOf, project } from './entriesPage.mjs'
import { startupDone, until } from './timerPage.mjs'

const MIXED = 'موقع v2.0 الجديد'
const OFFICE = 'مكتب القاهرة 2026 Ltd'
const LONG =
  'مراجعة شاملة لتصميم الموقع الجديد مع العميل وتحديث جميع الصفحات والنماذج قبل الإطلاق النهائي في نهاية الشهر القادم مع فريق العمل كله'

// The layout of the text of the first element matching `css` that holds the
// first word asked for: its computed
// direction, its box, whether its text is cut, and the box of each word asked
// for (by its first occurrence in the element's text).
const LAYOUT = `
  const [css, words] = arguments
  const el = [...document.querySelectorAll(css)].find((e) => e.textContent.includes(words[0]))
  if (!el) return null
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT)
  const nodes = []
  while (walker.nextNode()) nodes.push(walker.currentNode)
  const boxOf = (word) => {
    for (const node of nodes) {
      const at = node.data.indexOf(word)
      if (at < 0) continue
      const range = document.createRange()
      range.setStart(node, at)
      range.setEnd(node, at + word.length)
      const r = range.getBoundingClientRect()
      return { left: r.left, right: r.right }
    }
    return null
  }
  const r = el.getBoundingClientRect()
  return {
    direction: getComputedStyle(el).direction,
    left: r.left,
    right: r.right,
    cut: el.scrollWidth > el.clientWidth,
    words: Object.fromEntries(words.map((w) => [w, boxOf(w)])),
  }`

const layoutOf = (app, css, words) => until(`the text of ${css}`, () => app.script(LAYOUT, css, words), 60000)

describe('text written from right to left', () => {
  let app
  let page

  before(async () => {
    // Today's local midnight, so that both entries fall on today in any zone.
    const midnight = new Date()
    midnight.setHours(0, 0, 0, 0)
    app = await startApp({
      seed: [project(OFFICE)],
      sql: [
        insertEntries([
          { description: MIXED, start: new Date(midnight.getTime() + 60000), duration: 1800 },
          { description: LONG, start: new Date(midnight.getTime() + 3600000), duration: 7200 },
        ]),
      ],
    })
    page = pageOf(app)
    await startupDone(app)
  })
  afterEach(() => page?.clearUp())
  after(async () => {
    await app?.stop()
  })

  test('a mixed-direction name reads from the right on the Entries and Projects screens, the labels around it left to right', async () => {
    await page.go('#/entries')
    const description = await layoutOf(app, 'tr[data-entry-id="1"] .markdown-inline', ['موقع', 'v2.0', 'الجديد'])
    assert.equal(description.direction, 'rtl')
    const { موقع: first, 'v2.0': version, الجديد: last } = description.words
    assert.ok(first.left > version.right && version.left > last.right, JSON.stringify(description.words))

    // The name in the row, and the row's cells themselves, which stay left to right.
    const name = await layoutOf(app, 'tr[data-entry-id="1"] td span[dir="auto"]', ['مكتب', 'Ltd'])
    assert.equal(name.direction, 'rtl')
    assert.ok(name.words.Ltd.right <= name.words['مكتب'].left, JSON.stringify(name.words))
    assert.equal(await app.script('return getComputedStyle(document.querySelector(\'tr[data-entry-id="1"] td\')).direction'), 'ltr')

    await page.go('#/projects')
    const card = await layoutOf(app, '[data-project-id="1"] h3', ['مكتب', 'القاهرة', '2026', 'Ltd'])
    assert.equal(card.direction, 'rtl')
    const words = card.words
    assert.ok(
      words['مكتب'].left > words['القاهرة'].right && words['القاهرة'].left > words['2026'].right && words['2026'].left > words.Ltd.right,
      JSON.stringify(words),
    )
    // A short name stays at the card's left, where its left-to-right neighbours start.
    assert.ok(words.Ltd.left - card.left < 2, JSON.stringify(card))
  })

  // The element holds the long description; it is cut, its first word stands
  // inside its box at the right, its last word is hidden at the left (drawn
  // nowhere: beyond the left edge, or folded to nothing where the "…" stands).
  function keepsBeginning(where, layout) {
    assert.equal(layout.direction, 'rtl', where)
    assert.ok(layout.cut, `${where}: the text is cut`)
    const head = layout.words['مراجعة']
    const tail = layout.words['كله']
    assert.ok(head.left >= layout.left - 1 && head.right <= layout.right + 1 && layout.right - head.right < 20, `${where}: ${JSON.stringify(layout)}`)
    assert.ok(tail.right <= layout.left + 1 || (tail.right - tail.left < 1 && tail.right < head.left), `${where}: ${JSON.stringify(layout)}`)
  }

  test('a cut Arabic description keeps its beginning on the Timer\'s Recent card and in the Calendar', async () => {
    await page.go('#/timer')
    keepsBeginning('Recent card', await layoutOf(app, '[data-testid="timer-recent"] div[dir="auto"]', ['مراجعة', 'كله']))

    await page.go('#/calendar')
    keepsBeginning('Calendar', await layoutOf(app, '[data-testid="calendar-entry"][data-entry-id="2"] span.text-text-secondary', ['مراجعة', 'كله']))
  })

  test('the entry dialog\'s description box shows every line of a text that wraps', async () => {
    await page.go('#/entries')
    await page.rowButton(2, 'Edit')
    await until('the entry dialog', async () => (await page.dialogTitle('entry-dialog-title')) === 'Edit Entry')
    await page.settled()
    const box = await app.script(`const area = document.getElementById('entry-dialog-description')
      return { direction: getComputedStyle(area).direction, client: area.clientHeight, scroll: area.scrollHeight,
               line: parseFloat(getComputedStyle(area).lineHeight) }`)
    assert.equal(box.direction, 'rtl')
    assert.ok(box.client >= 2 * box.line && box.scroll <= box.client, JSON.stringify(box))
  })
})
