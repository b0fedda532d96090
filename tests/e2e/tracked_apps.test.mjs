// The project form's "Tracked Apps" section in the real program: the picker of
// running applications over the real process scan (a test program started from
// a temporary folder, its icon from a desktop entry in the program's HOME),
// the waiting additions and removals that only a save writes, and " Browse... "
// answered from the dialog answers file.
import assert from 'node:assert/strict'
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp, until } from './harness.mjs'
import { clickFound, finders } from './finders.mjs'
import { projectSeed, trackedProgram } from './timerPage.mjs'

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')

const ICON = '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32"><rect width="32" height="32" rx="6" fill="#0EA5E9"/></svg>'
const ICON_URL = `data:image/svg+xml;base64,${Buffer.from(ICON).toString('base64')}`

// A desktop entry that launches `program`, naming a theme icon installed in
// the user's own hicolor theme: the scan shows that icon with the program.
function installDesktopEntry(home, program) {
  const share = join(home, '.local', 'share')
  mkdirSync(join(share, 'applications'), { recursive: true })
  mkdirSync(join(share, 'icons', 'hicolor', 'scalable', 'apps'), { recursive: true })
  writeFileSync(join(share, 'icons', 'hicolor', 'scalable', 'apps', `${program.name}.svg`), ICON)
  writeFileSync(
    join(share, 'applications', `${program.name}.desktop`),
    `[Desktop Entry]\nType=Application\nName=Picked\nExec=${program.path} %F\nIcon=${program.name}\n`,
  )
}

// What the section shows: its header, its rows (name, executable, icon) and
// the empty text.
const section = (app) =>
  app.script(`
    const header = [...document.querySelectorAll('#app button[aria-expanded]')].find((b) => /^Tracked Apps \\(/.test(b.textContent.trim()))
    const box = header?.parentElement
    return header && {
      header: header.textContent.trim(),
      rows: [...box.querySelectorAll('li')].map((li) => {
        const [name, exe] = [...li.querySelectorAll('span.block')].map((s) => s.textContent.trim())
        return { name, exe, icon: li.querySelector('img')?.getAttribute('src') ?? null }
      }),
      empty: box.querySelector('p')?.textContent.trim() ?? null,
    }`)

// The picker's rows now: display name, executable name, icon.
const pickerRows = (app) =>
  app.script(`
    return [...document.querySelectorAll('[role=listbox][aria-label="Running applications"] [role=option]')].map((o) => {
      const [name, exe] = [...o.querySelectorAll('span.block')].map((s) => s.textContent.trim())
      return { name, exe, icon: o.querySelector('img')?.getAttribute('src') ?? null }
    })`)

describe('the tracked-apps section of the project form', () => {
  // A name of this run's own: the picker lists every copy running on the machine.
  const program = trackedProgram(`hwpicked${process.pid}`)
  const EXE = program.name
  const NAME = `H${EXE.slice(1)}`
  const editor = { exe_name: 'editor', exe_path: '/opt/Editor/editor', display_name: 'Editor' }
  let app, page, folder, answers, alpha, beta, delta
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hourwick-apps-'))
    answers = join(folder, 'answers')
    mkdirSync(join(folder, 'Tool'))
    writeFileSync(join(folder, 'Tool', 'tool.exe'), 'MZ')
    program.launch()
    app = await startApp({
      seed: [
        projectSeed('Alpha'),
        projectSeed('Beta', '#10B981'),
        projectSeed('Delta', '#F43F5E'),
        ['add_tracked_app', { app: { project_id: 3, ...editor } }],
      ],
      env: { HOURWICK_AUTOMATION_DIALOGS: answers },
    })
    installDesktopEntry(join(app.dir, 'home'), program)
    ;[alpha, beta, delta] = ['Alpha', 'Beta', 'Delta'].map((name) => app.runInvoke('get_projects').find((p) => p.name === name).id)
    page = finders(app, until)
  })
  after(async () => {
    await app?.stop()
    await program.remove()
    rmSync(folder, { recursive: true, force: true })
  })
  afterEach(() => page.clearUp())

  // The user's next choices in the open dialog (a path, or null for a closed dialog).
  const willChoose = (...lines) => writeFileSync(answers, lines.map((l) => `${JSON.stringify(l)}\n`).join(''))
  // A list or dialog still fading out takes a click for a moment: it is tried again.
  const click = (css, text = null) => clickFound(until, `${css}${text ? ` "${text}"` : ''}`, () => page.find(css, text))
  const gone = (css) => until(`${css} to go`, () => app.script('return !document.querySelector(arguments[0])', css))
  const sectionIs = (what, check) => until(what, async () => {
    const s = await section(app)
    return s && check(s) && s
  })
  const stored = (projectId) =>
    app.runInvoke('get_tracked_apps', { projectId }).map(({ exe_name, exe_path, display_name }) => ({ exe_name, exe_path, display_name }))

  // Opens the project's form from its card, as a user does.
  async function openForm(projectId) {
    await page.go('/projects')
    await click(`article[data-project-id="${projectId}"] button[aria-label="Edit"]`)
    await until('the project form', () =>
      app.script(`const heading = document.getElementById('project-form-title')
        return heading?.textContent.trim() === 'Edit Project' && heading.closest('[role="dialog"]').contains(document.activeElement)`))
  }
  async function openPicker() {
    await click('button[aria-haspopup="listbox"]', 'From Running Apps')
    // Loaded once the search field has the focus.
    await until('the loaded picker', () => app.script('return document.activeElement?.getAttribute("aria-label") === "Search running applications"'))
  }
  const closeForm = async (button) => {
    await click('#app [role="dialog"] button', button)
    await gone('#project-form-title')
  }

  test('the picker lists the program with its icon; picked, it is offered no more, and the save stores it once', async () => {
    await openForm(alpha)
    await click('#app button[aria-expanded]', 'Tracked Apps (0)')
    await sectionIs('the empty section', (s) => s.empty === 'No tracked apps. Timer will run without app visibility checks.')

    await openPicker()
    const listed = await until('the program in the picker', async () => (await pickerRows(app)).find((r) => r.exe === EXE))
    assert.deepEqual(listed, { name: NAME, exe: EXE, icon: ICON_URL })
    await page.settled()
    await app.screenshot('tracked-apps-picker-list.png')
    // The search looks at both names in any case.
    await (await page.el('input[aria-label="Search running applications"]')).sendKeys(EXE.toUpperCase())
    await until('the search', async () => (await pickerRows(app)).every((r) => r.exe === EXE))
    await page.settled()
    // The shorter list keeps to its button, below it where it now fits.
    const gap = await app.script(`const panel = document.querySelector('[data-popover-panel]').getBoundingClientRect()
      const button = [...document.querySelectorAll('button[aria-haspopup="listbox"]')]
        .find((b) => b.textContent.trim() === 'From Running Apps').getBoundingClientRect()
      return panel.top >= button.bottom ? panel.top - button.bottom : button.top - panel.bottom`)
    assert.ok(gap >= 0 && gap <= 12, `the panel stands ${gap}px from its button`)
    await app.screenshot('tracked-apps-picker.png')

    await click('[role=option] span.block', NAME)
    await gone('[role=listbox][aria-label="Running applications"]')
    let s = await sectionIs('the picked row', (x) => x.rows.length === 1)
    assert.deepEqual(s, { header: 'Tracked Apps (1)', rows: [{ name: NAME, exe: EXE, icon: ICON_URL }], empty: null })
    await page.settled()
    await app.screenshot('tracked-apps-section.png')

    // Picked once, it is no longer offered: a second pick cannot add it again.
    await openPicker()
    await until('the list without the program', async () => {
      const rows = await pickerRows(app)
      const text = await app.script('return document.querySelector("[role=listbox][aria-label=\\"Running applications\\"]").textContent')
      return !rows.some((r) => r.exe === EXE) && (rows.length > 0 || text.includes('No apps found'))
    })
    await app.driver.actions().sendKeys(Key.ESCAPE).perform() // Escape closes the list, not the form
    await gone('[role=listbox][aria-label="Running applications"]')
    s = await section(app)
    assert.equal(s.header, 'Tracked Apps (1)')

    await closeForm('Update')
    assert.deepEqual(stored(alpha), [{ exe_name: EXE, exe_path: program.path, display_name: NAME }])
  })

  test('a path already tracked that differs only in case is not offered and not added again', async () => {
    const upper = program.path.toUpperCase()
    app.runInvoke('add_tracked_app', { app: { project_id: beta, exe_name: EXE.toUpperCase(), exe_path: upper, display_name: 'Shouting' } })
    await openForm(beta)
    await sectionIs('the stored row', (s) => s.header === 'Tracked Apps (1)')

    await openPicker()
    await until('the list without the program', async () => {
      const rows = await pickerRows(app)
      return rows.length > 0 && !rows.some((r) => r.exe === EXE)
    })
    await app.driver.actions().sendKeys(Key.ESCAPE).perform()
    await gone('[role=listbox][aria-label="Running applications"]')

    // The same path in lower case through the open dialog adds nothing; the
    // file chosen after it shows that its answer has been taken.
    const tool = join(folder, 'Tool', 'tool.exe')
    willChoose(program.path, tool)
    await click('#app button', 'Browse...')
    await click('#app button', 'Browse...')
    const s = await sectionIs('the second file', (x) => x.rows.length === 2)
    assert.deepEqual(s.rows.map((r) => r.name), ['Shouting', 'tool'])
    // A waiting addition removed is dropped.
    await click('#app li:last-child button[aria-label="Remove tracked app"]')
    await sectionIs('the addition dropped', (x) => x.header === 'Tracked Apps (1)')

    await closeForm('Update')
    assert.deepEqual(stored(beta), [{ exe_name: EXE.toUpperCase(), exe_path: upper, display_name: 'Shouting' }])
  })

  test('a removal waits for the save: cancelled it stays stored, saved it is gone', async () => {
    await openForm(delta)
    // The section opens by itself for a project with tracked applications.
    await sectionIs('the stored row', (s) => s.rows.length === 1)
    await click('#app button[aria-label="Remove tracked app"]')
    await sectionIs('the row removed', (s) => s.header === 'Tracked Apps (0)' && s.rows.length === 0)
    await closeForm('Cancel')
    assert.deepEqual(stored(delta), [editor])

    await openForm(delta)
    await sectionIs('the stored row back', (s) => s.header === 'Tracked Apps (1)' && s.rows[0]?.name === 'Editor')
    await click('#app button[aria-label="Remove tracked app"]')
    await sectionIs('the row removed', (s) => s.header === 'Tracked Apps (0)')
    await closeForm('Update')
    assert.deepEqual(stored(delta), [])
  })

  test('keys: the arrows move within the list, Enter picks, Escape returns to the button and keeps the form', async () => {
    await page.go('/projects')
    await click('[data-tour-id="new-project"]')
    await until('the project form', () => app.script('return document.getElementById("project-form-title")?.textContent.trim() === "Create Project"'))
    await click('#app button[aria-expanded]', 'Tracked Apps (0)')
    await openPicker()
    const search = await page.el('input[aria-label="Search running applications"]')
    await search.sendKeys(EXE)
    await until('the one row', async () => (await pickerRows(app)).length === 1)
    const selected = () => app.script('return [...document.querySelectorAll("[role=option]")].map((o) => o.getAttribute("aria-selected"))')
    await search.sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN, Key.ARROW_UP)
    assert.deepEqual(await selected(), ['true'])
    await search.sendKeys(Key.ENTER)
    await sectionIs('the picked row', (s) => s.rows.length === 1 && s.rows[0].exe === EXE)

    await openPicker()
    assert.equal(await app.script('return document.activeElement.getAttribute("aria-label")'), 'Search running applications')
    await app.driver.actions().sendKeys(Key.ESCAPE).perform()
    await until('the focus back on the button', () =>
      app.script('const b = document.activeElement; return b.textContent.trim() === "From Running Apps" && b.getAttribute("aria-expanded") === "false"'))
    assert.equal(await app.script('return document.getElementById("project-form-title")?.textContent.trim()'), 'Create Project')
    await closeForm('Cancel')
  })

  test('" Browse... " in a new project stores the chosen file once, named after it', async () => {
    const tool = join(folder, 'Tool', 'tool.exe')
    await page.go('/projects')
    await click('[data-tour-id="new-project"]')
    await until('the project form', () => app.script('return document.getElementById("project-form-title")?.textContent.trim() === "Create Project"'))
    await (await page.el('#project-name')).sendKeys('Gamma')
    await click('#app button[aria-expanded]', 'Tracked Apps (0)')

    // A closed dialog adds nothing, the same file in other case neither; the
    // last file shows that the answers before it have been taken.
    const other = join(folder, 'Tool', 'helper')
    willChoose(null, tool, tool.replace('Tool/tool.exe', 'TOOL/TOOL.EXE'), other)
    for (let i = 0; i < 4; i++) await click('#app button', 'Browse...')
    const s = await sectionIs('the last file', (x) => x.rows.some((r) => r.exe === 'helper'))
    assert.deepEqual(s.rows, [
      { name: 'tool', exe: 'tool.exe', icon: null },
      { name: 'helper', exe: 'helper', icon: null },
    ])
    assert.equal(s.header, 'Tracked Apps (2)')
    await click('#app li:last-child button[aria-label="Remove tracked app"]')
    await sectionIs('the last file dropped', (x) => x.rows.length === 1)

    await closeForm('Create')
    const gamma = app.runInvoke('get_projects').find((p) => p.name === 'Gamma')
    assert.deepEqual(stored(gamma.id), [{ exe_name: 'tool.exe', exe_path: tool, display_name: 'tool' }])
  })
})
