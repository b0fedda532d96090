// The Clients and Projects screens in the real program, with the real
// commands behind them: what the user does in the page, what the lists show,
// and what the database holds afterwards.
import assert from 'node:assert/strict'
import { rmSync } from 'node:fs'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'

import { repoRoot, startApp, until } from './harness.mjs'
import { finders } from './finders.mjs'

const { Key } = createRequire(join(repoRoot, 'web', 'package.json'))('selenium-webdriver')

// Page helpers over one running app.
function pageOf(app) {

  const { find, el, go, settled, clearUp } = finders(app, until)

  return {
    until,
    find,
    el,
    go,
    settled,
    clearUp,
    async click(css, text = null) {
      const target = await el(css, text)
      try {
        await target.click()
      } catch (error) {
        error.message = `clicking ${css}${text ? ` "${text}"` : ''}: ${error.message}`
        throw error
      }
    },
    async type(css, keys) {
      await (await el(css)).sendKeys(keys)
    },
    innerText: async (css) => app.script('return arguments[0].innerText', await el(css)),
    bodyText: () => app.script('return document.getElementById("app").innerText'),
    // Waits for a dialog by its title's id to take the focus (it does so on the
    // next frame; typing before that would lose keys to the move).
    dialog: (titleId, title = null) =>
      until(`the dialog ${titleId}`, () =>
        app.script(
          `const [id, title] = arguments
           const heading = document.getElementById(id)
           if (!heading || (title !== null && heading.textContent.trim() !== title)) return false
           return heading.closest('[role="dialog"]').contains(document.activeElement)`,
          titleId,
          title,
        ),
      ),
    // Waits until no element matches `css`.
    gone: (css) => until(`${css} to go`, () => app.script('return !document.querySelector(arguments[0])', css)),
    // Picks a choice of the AppSelect labelled by the element with `labelId`.
    async select(labelId, optionText) {
      await (await el(`[aria-labelledby="${labelId}"]`)).click()
      await (await el('[role="listbox"] [role="option"]', optionText)).click()
      await this.gone('[role="listbox"]')
    },
    // Types a number into the AppNumberInput with this accessible name.
    async number(label, value) {
      await (await el(`[role="group"][aria-label="${label}"] [role="button"]`)).click()
      const field = await el(`[role="group"][aria-label="${label}"] input`)
      await app.script('arguments[0].select()', field)
      await field.sendKeys(String(value), Key.ENTER)
    },
  }
}

// Ends the app. WebKit's helper processes may still be writing their caches
// into its folder for a moment after the program ended: the removal is tried
// again a little later.
async function stopApp(app) {
  if (!app) return
  try {
    await app.stop()
  } catch (error) {
    if (error.code !== 'ENOTEMPTY') throw error
    rmSync(app.dir, { recursive: true, force: true, maxRetries: 20, retryDelay: 200 })
  }
}

const value = (answer) => {
  assert.equal(answer.ok, true, answer.error)
  return answer.value
}

describe('clients and projects through their screens', () => {
  let app
  let page
  let clientId
  let projectId

  before(async () => {
    app = await startApp()
    page = pageOf(app)
  })
  // A test that failed half-way leaves nothing open over the next one.
  afterEach(() => page?.clearUp())
  after(async () => {
    await stopApp(app)
  })

  test('a client is created and edited from the Clients screen', async () => {
    await page.go('#/clients')
    await page.el('h2', 'No clients yet')
    await page.click('[data-tour-id="new-client"]')
    await page.dialog('client-form-title', 'Create Client')
    await page.type('#client-name', 'Northwind')
    await page.type('#client-email', 'billing@northwind.test')
    await page.type('#client-terms', 'Net 30')
    await page.select('client-currency-label', 'EUR - Euro')
    await page.click('button[type="submit"]', 'Create')
    await page.gone('#client-form-title')

    await page.el('[role="button"] h2', 'Northwind')
    const [client] = value(await app.invoke('get_clients'))
    assert.deepEqual(
      { name: client.name, email: client.email, payment_terms: client.payment_terms, currency: client.currency, phone: client.phone },
      { name: 'Northwind', email: 'billing@northwind.test', payment_terms: 'Net 30', currency: 'EUR', phone: null },
    )
    clientId = client.id

    // Editing from the card.
    await page.click('[role="button"][aria-label="Edit Northwind"]')
    await page.dialog('client-form-title', 'Edit Client')
    await page.type('#client-company', 'Northwind Traders')
    await page.click('button[type="submit"]', 'Update')
    await page.gone('#client-form-title')
    await page.el('[role="button"] div', 'Northwind Traders')
    assert.equal(value(await app.invoke('get_clients'))[0].company, 'Northwind Traders')
  })

  test('a project is created with client, rate, budget, picked colour and tasks', async () => {
    await page.go('#/projects')
    await page.el('h2', 'No projects yet')
    await page.click('[data-tour-id="new-project"]')
    await page.dialog('project-form-title', 'Create Project')
    await page.type('#project-name', 'Atlas')
    await page.select('project-client-label', 'Northwind')
    await page.number('Hourly Rate', 85)
    await page.number('Budget Hours', 20)

    // A preset, then a pointer press in the saturation/brightness field.
    await page.click('button[aria-label="Color picker"]')
    await page.click('button[aria-label="Color preset #8B5CF6"]')
    const field = await page.el('[aria-label="Saturation and brightness"]')
    await app.driver.actions({ async: true }).move({ origin: field, x: -40, y: 20 }).press().release().perform()
    const picked = await app.script('return document.querySelector("input[aria-label=\\"Hex color value\\"]").value')
    assert.match(picked, /^#[0-9A-F]{6}$/)
    assert.notEqual(picked, '#8B5CF6')
    await page.click('button[aria-label="Color picker"]')
    await page.gone('[aria-label="Choose color"]')
    await page.el('button[aria-label="Color picker"] span.font-mono', picked)

    await page.click('button', 'Tasks (0)')
    await page.type('input[aria-label="New task name"]', `Design${Key.ENTER}`)
    await page.type('input[aria-label="New task name"]', 'Build')
    await page.click('button', 'Add')
    await page.el('button', 'Tasks (2)')

    await page.click('button[type="submit"]', 'Create')
    await page.gone('#project-form-title')

    const [project] = value(await app.invoke('get_projects'))
    assert.deepEqual(
      { name: project.name, client_id: project.client_id, hourly_rate: project.hourly_rate, budget_hours: project.budget_hours,
        budget_amount: project.budget_amount, color: project.color, archived: project.archived },
      { name: 'Atlas', client_id: clientId, hourly_rate: 85, budget_hours: 20, budget_amount: null, color: picked, archived: false },
    )
    projectId = project.id
    const tasks = value(await app.invoke('get_tasks', { projectId }))
    assert.deepEqual(tasks.map((t) => t.name), ['Build', 'Design'])

    const text = await page.innerText(`article[data-project-id="${projectId}"]`)
    assert.match(text, /Northwind · \$85\.00\/hr/)
    assert.match(text, /0h \/ 20h/)
  })

  test('archiving and unarchiving move the card between the filters', async () => {
    const card = `article[data-project-id="${projectId}"]`
    await page.click(`${card} button[aria-label="Archive"]`)
    await page.gone(card)
    assert.equal(value(await app.invoke('get_projects'))[0].archived, true)

    await page.click('button[aria-pressed]', 'Archived')
    await page.click(`${card} button[aria-label="Unarchive"]`)
    await page.gone(card)
    assert.equal(value(await app.invoke('get_projects'))[0].archived, false)

    await page.click('button[aria-pressed]', 'Active')
    await page.el(card)
  })

  test('the edit query opens the project form, and the edit is stored', async () => {
    await page.go('#/')
    // The announcements of the navigation and of the query's removal, each made
    // with the frame's focus move.
    await app.script(`window.announced = 0
      const region = document.getElementById('route-announcer')
      new MutationObserver(() => { if (region.textContent) window.announced++ }).observe(region, { childList: true })`)
    await page.go(`#/projects?edit=${projectId}`, { wait: false })
    await page.dialog('project-form-title', 'Edit Project')
    await page.until('the query to go', async () => (await app.script('return location.hash')) === '#/projects')
    // The page's focus move after the navigation does not leave the form without the focus.
    await page.until('both focus moves', () => app.script('return window.announced >= 2'))
    await page.dialog('project-form-title', 'Edit Project')
    assert.equal(await app.script('return document.getElementById("project-name").value'), 'Atlas')

    // The tasks section opens by itself when the project has tasks. (The card
    // behind the form lists the tasks' actual hours too: the row is the form's.)
    await page.el('button', 'Tasks (2)')
    const designRow = await page.until('the Design row', () =>
      app.script(`return [...document.querySelectorAll('li')].find((li) => li.textContent.trim().startsWith('Design') &&
        li.querySelector('button[aria-label="Remove task"]')) ?? null`),
    )
    await (await designRow.findElement({ css: 'button[aria-label="Remove task"]' })).click()
    await page.type('input[aria-label="New task name"]', `Test${Key.ENTER}`)
    await (await page.el('#project-name')).clear()
    await page.type('#project-name', 'Atlas Rebuild')
    await page.click('button[role="radio"]', 'Fixed Budget')
    await page.number('Budget Amount', 5000)
    await page.click('button[type="submit"]', 'Update')
    await page.gone('#project-form-title')

    const project = value(await app.invoke('get_projects'))[0]
    assert.deepEqual(
      { name: project.name, hourly_rate: project.hourly_rate, budget_amount: project.budget_amount },
      { name: 'Atlas Rebuild', hourly_rate: 0, budget_amount: 5000 },
    )
    assert.deepEqual(value(await app.invoke('get_tasks', { projectId })).map((t) => t.name), ['Build', 'Test'])
    assert.match(await page.innerText(`article[data-project-id="${projectId}"]`), /Northwind · \$5,000\.00 fixed/)
  })

  test('a save that the database refuses keeps the form open with what was typed', async () => {
    // A second client chosen in the form, then deleted behind the page's back.
    const doomedId = value(await app.invoke('create_client', { client: { name: 'Vanishing Ltd' } }))
    await page.go('#/')
    await page.go('#/projects')
    await page.click('[data-tour-id="new-project"]')
    await page.dialog('project-form-title', 'Create Project')
    await page.type('#project-name', 'Orphan')
    await page.type('#project-notes', 'typed before the failure')
    await page.select('project-client-label', 'Vanishing Ltd')
    value(await app.invoke('delete_client', { id: doomedId }))

    await page.click('button[type="submit"]', 'Create')
    await page.until('the error toast', async () => (await page.bodyText()).includes('Failed to create project'))
    // The save is over (its button enabled again), and the form stayed.
    await page.until('the save to end', () =>
      app.script('return [...document.querySelectorAll(\'button[type="submit"]\')].some((b) => b.textContent.trim() === "Create" && !b.disabled)'))
    assert.equal(await app.script('return document.getElementById("project-form-title")?.textContent.trim()'), 'Create Project')
    assert.equal(await app.script('return document.getElementById("project-name").value'), 'Orphan')
    assert.equal(await app.script('return document.getElementById("project-notes").value'), 'typed before the failure')
    assert.deepEqual(value(await app.invoke('get_projects')).map((p) => p.name), ['Atlas Rebuild'])

    // The same form saves once its client is one that exists.
    await page.select('project-client-label', 'No client')
    await page.click('button[type="submit"]', 'Create')
    await page.gone('#project-form-title')
    const orphan = value(await app.invoke('get_projects')).find((p) => p.name === 'Orphan')
    assert.deepEqual({ client_id: orphan.client_id, notes: orphan.notes }, { client_id: null, notes: 'typed before the failure' })
    value(await app.invoke('delete_project', { id: orphan.id }))
  })

  test('a blank name is refused with the command’s reason, the form open with what was typed', async () => {
    const FORMS = [
      { route: '#/clients', open: '[data-tour-id="new-client"]', title: 'client-form-title', field: 'client-name', list: 'get_clients', toast: 'Failed to create client: Client name is required' },
      { route: '#/projects', open: '[data-tour-id="new-project"]', title: 'project-form-title', field: 'project-name', list: 'get_projects', toast: 'Failed to create project: Project name is required' },
    ]
    for (const form of FORMS) {
      const stored = value(await app.invoke(form.list)).length
      await page.go('#/')
      await page.go(form.route)
      await page.click(form.open)
      await page.dialog(form.title)
      await page.type(`#${form.field}`, '   ')
      await page.click('button[type="submit"]', 'Create')
      await page.until(`the toast "${form.toast}"`, async () => (await page.bodyText()).includes(form.toast))
      await page.until('the save to end', () =>
        app.script('return [...document.querySelectorAll(\'button[type="submit"]\')].some((b) => b.textContent.trim() === "Create" && !b.disabled)'))
      assert.equal(await app.script('return Boolean(document.getElementById(arguments[0]))', form.title), true)
      assert.equal(await app.script('return document.getElementById(arguments[0]).value', form.field), '   ')
      assert.equal(value(await app.invoke(form.list)).length, stored)
      await page.click('[role="dialog"] button', 'Cancel')
      await page.gone(`#${form.title}`)
      // The toast is dismissed, as a user would, so that it stands over nothing the next step clicks.
      await app.script('document.querySelectorAll("[data-toast-id] button[aria-label=Dismiss]").forEach((b) => b.click())')
      await page.gone('[data-toast-id]')
    }
  })

  test('deleting a client shows its counts and takes its projects and tasks along', async () => {
    await page.go('#/clients')
    await page.el('[role="button"] h2', 'Northwind')
    await page.click('[role="button"][aria-label="Edit Northwind"] button[aria-label="Delete"]')
    await page.el('#cascade-delete-title', 'Delete Northwind?')
    const impacts = await app.script(
      'return [...document.querySelectorAll("[aria-label=\\"Data that will be deleted\\"] li")].map((li) => li.textContent.trim())',
    )
    assert.deepEqual(impacts, ['1 Projects'])

    const confirm = 'button[aria-label="Permanently delete Northwind and all related data"]'
    assert.equal(await app.script(`return document.querySelector(arguments[0]).disabled`, confirm), true)
    await page.el(confirm, 'Delete Everything')
    await page.click(confirm)
    await page.gone('#cascade-delete-title')
    await page.until('the success toast', async () => (await page.bodyText()).includes('Client "Northwind" deleted'))
    await page.el('h2', 'No clients yet')

    assert.deepEqual(value(await app.invoke('get_clients')), [])
    assert.deepEqual(value(await app.invoke('get_projects')), [])
    assert.deepEqual(value(await app.invoke('get_tasks', { projectId })), [])

    await page.go('#/projects')
    await page.el('h2', 'No projects yet')
  })
})

describe('screens with seeded data', () => {
  let app
  before(async () => {
    app = await startApp({
      seed: [
        ['update_settings', { key: 'hourly_rate', value: '75' }],
        ['create_client', { client: { name: 'Acme Corp', company: 'Acme Corporation', email: 'billing@acme.test' } }],
        ['create_client', { client: { name: 'Globex', email: 'ap@globex.test' } }],
        ['create_client', { client: { name: 'Initech', company: 'Initech LLC' } }],
        ['create_project', { project: { client_id: 1, name: 'Website Redesign', hourly_rate: 95, color: '#3B82F6', archived: false, budget_hours: 40 } }],
        ['create_project', { project: { client_id: 1, name: 'Mobile App', hourly_rate: 0, color: '#8B5CF6', archived: false, budget_amount: 12000 } }],
        ['create_project', { project: { client_id: 2, name: 'Data Migration', hourly_rate: 120, color: '#10B981', archived: false } }],
        ['create_project', { project: { name: 'Internal Tools', hourly_rate: 0, color: '#D97706', archived: false } }],
        ['create_project', { project: { client_id: 3, name: 'Legacy Support', hourly_rate: 80, color: '#6B7280', archived: true } }],
        ['create_task', { task: { project_id: 1, name: 'Wireframes', estimated_hours: 8 } }],
        ['create_task', { task: { project_id: 1, name: 'Visual design' } }],
      ],
    })
  })
  after(async () => {
    await stopApp(app)
  })

  test('both screens render their seeded records (screenshots in the artifacts)', async () => {
    const page = pageOf(app)
    await page.go('#/clients')
    await page.el('[role="button"] h2', 'Initech')
    await page.settled()
    await app.screenshot('clients-screen.png')

    await page.go('#/projects')
    await page.el('article h3', 'Website Redesign')
    const cards = await app.script('return [...document.querySelectorAll("article h3")].map((h) => h.textContent.trim())')
    assert.deepEqual(cards, ['Data Migration', 'Internal Tools', 'Mobile App', 'Website Redesign'])
    await page.click('button[aria-label="Group projects by client"]')
    const sections = await app.script(
      'return [...document.querySelectorAll("section[aria-label] > h2")].map((h) => h.firstChild.textContent.trim())',
    )
    assert.deepEqual(sections, ['Acme Corp', 'Globex', 'No Client'])
    await page.until('the grouping setting', async () => value(await app.invoke('get_settings')).projects_group_by_client === 'true')
    await page.settled()
    await app.screenshot('projects-screen.png')

    await page.click(`article[data-project-id="1"] button[aria-label="Edit"]`)
    await page.el('button', 'Tasks (2)')
    await page.click('button[aria-label="Color picker"]')
    await page.el('[aria-label="Choose color"]')
    await page.settled()
    await app.screenshot('project-form.png')
  })
})
