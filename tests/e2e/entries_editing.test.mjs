// Changing and creating single entries on the Entries screen in the real
// program: split, the entry dialog, entry templates and bulk add.
import assert from 'node:assert/strict'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp } from './harness.mjs'
import { announcement, mondayOf, until } from './timerPage.mjs'
import { insertEntries, pageOf, project, rowIds, untilCount, value } from './entriesPage.mjs'

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')

describe('split, edit and templates', () => {
  let app
  let page
  const now = new Date()
  // Today at 00:10:30 local: the seconds are seen to be kept by the dialog's save.
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 0, 10, 30)

  before(async () => {
    app = await startApp({
      seed: [
        project('Alpha'),
        ['create_task', { task: { project_id: 1, name: 'Design' } }],
        ['create_tag', { tag: { name: 'urgent', color: '#EF4444' } }],
      ],
      sql: [
        insertEntries([
          { task: 1, description: 'to split', start, duration: 600 }, // id 1
          { task: 1, description: 'to edit', start: new Date(start.getTime() + 3600e3), duration: 1800 }, // id 2
          { description: 'refuse me', start: new Date(start.getTime() + 7200e3), duration: 600 }, // id 3
        ]),
        'INSERT INTO entry_tags (entry_id, tag_id) VALUES (1, 1)',
        // The second half of a split described "refused half" cannot be stored.
        `CREATE TRIGGER refuse_half BEFORE INSERT ON time_entries WHEN NEW.description = 'refused half'
         BEGIN SELECT RAISE(ABORT, 'second half refused'); END`,
      ],
    })
    page = pageOf(app)
    await page.go('#/entries')
    await until('the rows', () => app.script('return document.querySelectorAll("tbody tr[data-entry-id]").length === 3'))
  })
  // A test that failed half-way leaves nothing open over the next one.
  afterEach(() => page?.clearUp())
  after(async () => {
    await app?.stop()
  })

  test('splitting a 600-s entry at 5 minutes gives two entries of 300 s, the second with the old end and tags', async () => {
    const [before] = (await page.entries()).filter((e) => e.id === 1)
    await page.rowButton(1, 'Split')
    await until('the split dialog', async () => (await page.dialogTitle('entry-split-title')) === 'Split Entry')
    assert.deepEqual(
      await app.script('const s = document.getElementById("entry-split-point"); return [s.min, s.max, s.step, s.value]'),
      ['60', '540', '60', '300'],
    )
    await page.settled()
    await app.screenshot('entries-split-dialog.png')
    await page.click('[role="dialog"] button[type="submit"]', 'Split')
    await page.toastSeen('Entry split into two')
    const all = await page.entries()
    const first = all.find((e) => e.id === 1)
    const second = all.find((e) => e.id !== 1 && e.description === 'to split')
    assert.equal(first.duration, 300)
    assert.equal(Date.parse(first.end_time) - Date.parse(first.start_time), 300e3)
    assert.deepEqual(
      [second.duration, Date.parse(second.start_time) - Date.parse(before.start_time), second.end_time, second.task_id],
      [300, 300e3, before.end_time, 1],
    )
    assert.deepEqual(value(await app.invoke('get_entry_tags', { entryId: second.id })).map((t) => t.name), ['urgent'])
  })

  test('a split whose second half is refused leaves the entry as it was and keeps the dialog with the error', async () => {
    const [before] = (await page.entries()).filter((e) => e.id === 3)
    await page.rowButton(3, 'Split')
    await until('the split dialog', async () => (await page.dialogTitle('entry-split-title')) === 'Split Entry')
    const field = await page.el('#entry-split-description')
    await app.script('arguments[0].select()', field)
    await field.sendKeys('refused half')
    await page.click('[role="dialog"] button[type="submit"]', 'Split')
    await until('the error', () => app.script('return document.getElementById("entry-split-title").closest(\'[role="dialog"]\').querySelector(\'[role="alert"]\')?.textContent.trim() === "second half refused"'))
    assert.deepEqual((await page.entries()).find((e) => e.id === 3), before)
    assert.equal((await page.entries()).filter((e) => e.description === 'refused half').length, 0)
    await page.click('[role="dialog"] button', 'Cancel')
  })

  test('editing the duration keeps the task and the start as stored, and stores the end at start + duration', async () => {
    const [before] = (await page.entries()).filter((e) => e.id === 2)
    await page.rowButton(2, 'Edit')
    await until('the entry dialog', async () => (await page.dialogTitle('entry-dialog-title')) === 'Edit Entry')
    await page.number('[role="dialog"]', 'Duration (minutes)', 45)
    await page.settled()
    await app.screenshot('entries-entry-dialog.png')
    await page.click('[role="dialog"] button[type="submit"]', 'Save')
    await until('the dialog to close', async () => (await page.dialogTitle('entry-dialog-title')) === null)
    const edited = (await page.entries()).find((e) => e.id === 2)
    const startMs = Date.parse(edited.start_time)
    assert.deepEqual(
      [edited.task_id, edited.duration, edited.start_time, Date.parse(edited.end_time) - startMs],
      [1, 2700, before.start_time, 2700e3],
    )
  })

  test('a click beside a changed form asks "Unsaved Changes"', async () => {
    await page.rowButton(2, 'Edit')
    await until('the entry dialog', async () => (await page.dialogTitle('entry-dialog-title')) === 'Edit Entry')
    await (await page.el('#entry-dialog-description')).sendKeys(' more')
    await app.script(`const backdrop = document.getElementById('entry-dialog-title').closest('[role="dialog"]').parentElement
      backdrop.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))
      backdrop.dispatchEvent(new MouseEvent('click', { bubbles: true }))`)
    await page.el('h2, h3, [id]', 'Unsaved Changes')
    await page.click('button', 'Discard')
    await until('the dialog to close', async () => (await page.dialogTitle('entry-dialog-title')) === null)
  })

  test('an edit refused for a locked week shows the locked-week text and keeps what was typed', async () => {
    value(await app.invoke('lock_timesheet_week', { weekStart: mondayOf(start) }))
    await page.rowButton(2, 'Edit')
    await until('the entry dialog', async () => (await page.dialogTitle('entry-dialog-title')) === 'Edit Entry')
    await (await page.el('#entry-dialog-description')).sendKeys(' typed')
    await page.click('[role="dialog"] button[type="submit"]', 'Save')
    await page.toastSeen('Cannot modify entries in a locked week')
    assert.equal(await page.dialogTitle('entry-dialog-title'), 'Edit Entry')
    assert.equal(await app.script('return document.getElementById("entry-dialog-description").value'), 'to edit typed')
    value(await app.invoke('unlock_timesheet_week', { weekStart: mondayOf(start) }))
    await page.click('[role="dialog"] button', 'Cancel')
  })

  test('a template saved from an entry creates a new entry through the picker', async () => {
    await page.rowButton(2, 'Edit')
    await until('the entry dialog', async () => (await page.dialogTitle('entry-dialog-title')) === 'Edit Entry')
    await page.click('[role="dialog"] button', 'Save as Template')
    await page.toastSeen('Saved as template')
    await page.click('[role="dialog"] button', 'Cancel')
    const [template] = value(await app.invoke('get_entry_templates'))
    assert.deepEqual([template.name, template.project_id, template.duration, template.billable], ['to edit', 1, 2700, 1])

    const count = (await page.entries()).length
    await page.addMenu('From Template')
    await until('the announcement', async () => (await announcement(app)) === 'Template picker opened. 1 templates available.')
    const list = await page.el('#template-picker-list')
    await until('the list to have the focus', () => app.script('return document.activeElement?.id === "template-picker-list"'))
    await list.sendKeys(Key.ARROW_DOWN, Key.ARROW_UP, Key.ENTER)
    await until('the new-entry dialog', async () => (await page.dialogTitle('entry-dialog-title')) === 'New Entry')
    await page.click('[role="dialog"] button[type="submit"]', 'Save')
    await page.toastSeen('Entry created from template')
    const all = await page.entries()
    assert.equal(all.length, count + 1)
    // The open list shows the new entry once, and counts what is stored.
    await untilCount(app, `Showing ${count + 1} of ${count + 1} entries`)
    const ids = await rowIds(app)
    assert.deepEqual([...ids].sort((a, b) => a - b), all.map((e) => e.id).sort((a, b) => a - b))
    const created = all.reduce((a, b) => (a.id > b.id ? a : b))
    assert.deepEqual([created.project_id, created.task_id, created.description, created.duration, created.billable], [1, null, 'to edit', 2700, 1])
  })

  test('a template reads "Alpha - 1h 30m" on the Settings screen\'s Timer tab, and its delete button removes it', async () => {
    for (const t of value(await app.invoke('get_entry_templates'))) value(await app.invoke('delete_entry_template', { id: t.id }))
    value(await app.invoke('create_entry_template', { template: { name: 'Standup', project_id: 1, duration: 5400 } }))
    await page.go('#/settings')
    await page.click('#settings-tab-timer')
    // The list is drawn again once the templates arrive: its row is looked up anew on every try.
    await until('the template row', async () =>
      (await app.script('return document.querySelector(\'[aria-label="Entry templates"] li\')?.innerText ?? ""'))
        .replace(/\s+/g, ' ')
        .trim() === 'Standup Alpha - 1h 30m',
    )
    const row = await page.el('[aria-label="Entry templates"] li')
    await app.script('arguments[0].scrollIntoView({ block: "center" })', row)
    await page.settled()
    await app.screenshot('settings-entry-templates.png')
    await page.click('button[aria-label="Delete template Standup"]')
    await page.el('p', 'No saved templates. Use "Save as Template" in the Entries view.')
    assert.deepEqual(value(await app.invoke('get_entry_templates')), [])
  })
})

describe('descriptions over several lines, and starts kept as stored', () => {
  let app
  let page
  const now = new Date()
  const today = (h, m, sec) => new Date(now.getFullYear(), now.getMonth(), now.getDate(), h, m, sec)
  const pad = (n) => String(n).padStart(2, '0')
  const localText = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`
  // The instant of today's 12:00:37 here, written with a +02:00 offset.
  const withOffset = (d) => `${new Date(d.getTime() + 2 * 3600e3).toISOString().slice(0, 19)}+02:00`
  const q = (text) => `'${text.replaceAll("'", "''")}'`
  // [id, description, start, end, duration]
  const rows = [
    [1, 'Line one\nLine two\nLine three', today(1, 0, 37).toISOString(), today(1, 30, 37).toISOString(), 1800],
    [2, 'Gamma\rDelta', today(3, 0, 0).toISOString(), today(3, 10, 0).toISOString(), 600],
    [3, 'offset', withOffset(today(12, 0, 37)), withOffset(today(12, 30, 37)), 1800],
    [4, 'zone-less', localText(today(14, 0, 37)), localText(today(14, 30, 37)), 1800],
    [5, 'Alpha\nBeta', today(16, 0, 0).toISOString(), today(16, 10, 0).toISOString(), 600],
  ]
  const stored = async (id) => (await page.entries()).find((e) => e.id === id)
  const openEdit = async (id) => {
    await page.rowButton(id, 'Edit')
    await until('the entry dialog', async () => (await page.dialogTitle('entry-dialog-title')) === 'Edit Entry')
    return page.el('#entry-dialog-description')
  }
  // Shift+Enter in the focused field, the Shift let go after it.
  const shiftEnter = () => app.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.ENTER).keyUp(Key.SHIFT).perform()
  const fieldValue = (id) => app.script('return document.getElementById(arguments[0])?.value ?? null', id)

  before(async () => {
    app = await startApp({
      seed: [project('Alpha')],
      sql: [
        `INSERT INTO time_entries (id, project_id, description, start_time, end_time, duration, billable) VALUES ${rows
          .map(([id, description, start, end, duration]) => `(${id}, 1, ${q(description)}, ${q(start)}, ${q(end)}, ${duration}, 1)`)
          .join(', ')}`,
      ],
    })
    page = pageOf(app)
    await page.go('#/entries')
    await until('the rows', () => app.script('return document.querySelectorAll("tbody tr[data-entry-id]").length === 5'))
  })
  afterEach(() => page?.clearUp())
  after(async () => {
    await app?.stop()
  })

  test('Edit shows the lines, keeps them as typed into, breaks a line with Shift+Enter and saves with Enter, the start kept to the second', async () => {
    const field = await openEdit(1)
    assert.equal(await fieldValue('entry-dialog-description'), 'Line one\nLine two\nLine three')
    await field.sendKeys(' ok')
    await shiftEnter()
    await field.sendKeys('Line four')
    assert.equal(await fieldValue('entry-dialog-description'), 'Line one\nLine two\nLine three ok\nLine four')
    await field.sendKeys(Key.ENTER)
    await until('the dialog to close', async () => (await page.dialogTitle('entry-dialog-title')) === null)
    const [, , start, end] = rows[0]
    const entry = await stored(1)
    assert.deepEqual([entry.description, entry.start_time, entry.end_time], ['Line one\nLine two\nLine three ok\nLine four', start, end])
    await until('the row drawn over four lines', () =>
      app.script('return document.querySelectorAll(\'tr[data-entry-id="1"] .markdown-inline br\').length === 3'))
  })

  test('a break written with a carriage return alone is drawn as a break', async () => {
    assert.equal(await app.script('return document.querySelector(\'tr[data-entry-id="2"] .markdown-inline\').innerHTML'), 'Gamma<br>Delta')
  })

  test('an edit of the description alone keeps an offset and a zone-less start as stored', async () => {
    for (const [id, description, start, end] of rows.filter(([id]) => id === 3 || id === 4)) {
      const field = await openEdit(id)
      await field.sendKeys(' edited', Key.ENTER)
      await until('the dialog to close', async () => (await page.dialogTitle('entry-dialog-title')) === null)
      const entry = await stored(id)
      assert.deepEqual([entry.description, entry.start_time, entry.end_time], [`${description} edited`, start, end])
    }
  })

  test('Split shows the lines for Entry B, takes Shift+Enter as a break and splits with Enter', async () => {
    await page.rowButton(5, 'Split')
    await until('the split dialog', async () => (await page.dialogTitle('entry-split-title')) === 'Split Entry')
    const field = await page.el('#entry-split-description')
    assert.equal(await fieldValue('entry-split-description'), 'Alpha\nBeta')
    await field.sendKeys(Key.END)
    await shiftEnter()
    await field.sendKeys('Gamma', Key.ENTER)
    await page.toastSeen('Entry split into two')
    const all = await page.entries()
    assert.deepEqual(
      [all.find((e) => e.id === 5).description, all.filter((e) => e.id > 5).map((e) => e.description)],
      ['Alpha\nBeta', ['Alpha\nBeta\nGamma']],
    )
  })
})

describe('bulk add', () => {
  let app
  let page

  before(async () => {
    app = await startApp({ seed: [project('Alpha')] })
    page = pageOf(app)
    await page.go('#/entries')
    await until('the list', () => app.script('return !!document.querySelector(".empty-state")'))
  })
  // A test that failed half-way leaves nothing open over the next one.
  afterEach(() => page?.clearUp())
  after(async () => {
    await app?.stop()
  })

  // Fills a bulk-add row: a date (through the calendar), the project (none
  // when `project` is null) and the hours.
  async function fillRow(index, date, hours, project = 'Alpha') {
    const scope = `[data-testid="bulk-row-${index}"]`
    if (date) {
      await page.click(`${scope} button[aria-haspopup="dialog"]`)
      const [y, m] = date.split('-').map(Number)
      const now = new Date()
      const months = (now.getFullYear() - y) * 12 + (now.getMonth() + 1 - m)
      for (let i = 0; i < months; i++) await page.click('[aria-label="Previous month"]')
      await page.click(`[aria-label="Date picker"] button[data-date="${date}"]:not([disabled])`)
      await until('the calendar to close', () => app.script('return !document.querySelector(\'[aria-label="Date picker"]\')'))
    }
    if (project) await page.select(`${scope} [aria-labelledby="bulk-add-title"]`, project)
    await page.number(scope, 'Hours', hours)
  }

  test('one valid row of 1.5 h on 2024-03-05 creates an entry from 09:00 local of 5400 s', async () => {
    await page.addMenu('Bulk Add')
    await until('the dialog', async () => (await page.dialogTitle('bulk-add-title')) === 'Bulk Add Entries')
    await fillRow(0, '2024-03-05', 1.5)
    await until('the summary', () => app.script('return document.querySelector(\'[data-testid="bulk-summary"]\').textContent.trim() === "1 valid entries, 1.5h total"'))
    await page.settled()
    await app.screenshot('entries-bulk-add.png')
    await page.click('[role="dialog"] button', 'Create Entries')
    await page.toastSeen('Created 1 entries')
    const [entry] = await page.entries()
    assert.deepEqual([entry.start_time, entry.duration, entry.billable], [new Date(2024, 2, 5, 9, 0).toISOString(), 5400, 1])
  })

  test('a row in a locked week stays in the dialog with its reason, and the rows created leave it', async () => {
    value(await app.invoke('lock_timesheet_week', { weekStart: '2024-03-04' }))
    const before = new Set((await page.entries()).map((e) => e.id))
    await page.addMenu('Bulk Add')
    await until('the dialog', async () => (await page.dialogTitle('bulk-add-title')) === 'Bulk Add Entries')
    await fillRow(0, null, 2)
    await fillRow(1, '2024-03-06', 1)
    await (await page.el('[data-testid="bulk-row-1"] input[aria-label="Description"]')).sendKeys('refused')
    await fillRow(2, null, 3)
    await page.click('[role="dialog"] button', 'Create Entries')
    await page.toastSeen('Cannot add entries to a locked week')
    await page.toastSeen('Created 2 entries')
    const created = (await page.entries()).filter((e) => !before.has(e.id))
    assert.deepEqual(created.map((e) => e.duration).sort((a, b) => a - b), [7200, 10800])
    // The refused row alone is left, as it was typed, under its reason.
    await until('one row left', () => app.script('return document.querySelectorAll(\'[data-testid^="bulk-row-"]:not([data-testid="bulk-row-error"])\').length === 1'))
    assert.equal(await page.dialogTitle('bulk-add-title'), 'Bulk Add Entries')
    const row = await app.script(`const row = document.querySelector('[data-testid="bulk-row-0"]')
      return [row.querySelector('input[aria-label="Description"]').value, row.querySelector('[data-testid="bulk-row-error"]')?.textContent.trim()]`)
    assert.deepEqual(row, ['refused', 'Cannot add entries to a locked week'])
    assert.equal(await app.script('return document.querySelector(\'[data-testid="bulk-summary"]\').textContent.trim()'), '1 valid entries, 1.0h total')
  })

  test('a row of 3 h without a project stays in the dialog with its reason, and the toast counts the row created', async () => {
    const before = new Set((await page.entries()).map((e) => e.id))
    await page.addMenu('Bulk Add')
    await until('the dialog', async () => (await page.dialogTitle('bulk-add-title')) === 'Bulk Add Entries')
    await fillRow(0, null, 3, null)
    await (await page.el('[data-testid="bulk-row-0"] input[aria-label="Description"]')).sendKeys('no project')
    await fillRow(1, null, 1)
    await page.click('[role="dialog"] button', 'Create Entries')
    await page.toastSeen('Created 1 entries')
    const created = (await page.entries()).filter((e) => !before.has(e.id))
    assert.deepEqual(created.map((e) => e.duration), [3600])
    // The row without a project, as typed, under its reason, beside the untouched third.
    await until('two rows left', () => app.script('return document.querySelectorAll(\'[data-testid^="bulk-row-"]:not([data-testid="bulk-row-error"])\').length === 2'))
    const row = await app.script(`const row = document.querySelector('[data-testid="bulk-row-0"]')
      return [row.querySelector('input[aria-label="Description"]').value, row.querySelector('[data-testid="bulk-row-error"]')?.textContent.trim()]`)
    assert.deepEqual(row, ['no project', 'Choose a project for this row'])
    assert.equal(await page.dialogTitle('bulk-add-title'), 'Bulk Add Entries')
  })
})
