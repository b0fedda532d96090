import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { fakeBridge } from '../../kit/testing/fakeBridge.js'
import { freshPinia, settle } from '../../kit/testing/frame.js'
import { mountInFrame, testRouter } from '../testing/mountInFrame.js'
import GlobalSearchDialog from './GlobalSearchDialog.vue'
import { localResults } from '../search.js'
import { useProjectsStore } from '../../clients/stores/projects.js'
import { useInvoicesStore } from '../../billing/stores/invoices.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const projects = (n, name = 'Alpha') =>
  Array.from({ length: n }, (_, i) => ({ id: i + 1, name: `${name} ${i + 1}`, color: '#112233', archived: i === 0 ? 1 : 0 }))
const invoices = (n) => Array.from({ length: n }, (_, i) => ({ id: 100 + i, invoice_number: `INV-ALP-${i + 1}`, status: 'sent' }))

describe('local results', () => {
  it.each([
    ['8 matching projects and 12 invoices', 8, 12, { project: 5, invoice: 5 }],
    ['no matching project and 12 invoices', 0, 12, { invoice: 10 }],
    ['3 projects and 2 invoices', 3, 2, { project: 3, invoice: 2 }],
  ])('%s', (_, p, i, expected) => {
    const counts = {}
    for (const r of localResults('alp', projects(p), invoices(i))) counts[r.type] = (counts[r.type] ?? 0) + 1
    expect(counts).toEqual(expected)
  })

  it('matches names and numbers ignoring case and outer blanks; a blank query matches nothing', () => {
    const list = [{ id: 1, name: 'Website Redesign', color: '#ff0000', archived: 1 }, { id: 2, name: 'Other' }]
    expect(localResults('  REDESIGN ', list, [])).toEqual([
      { type: 'project', id: 1, label: 'Website Redesign', sublabel: 'Archived', color: '#ff0000', route: '/projects' },
    ])
    expect(localResults('   ', list, invoices(3))).toEqual([])
    expect(localResults('inv-alp-2', [], invoices(3))).toEqual([
      { type: 'invoice', id: 101, label: 'INV-ALP-2', sublabel: 'sent', route: '/invoices' },
    ])
  })
})

describe('the search dialog', () => {
  let wrapper
  let router

  async function open({ projectList = [], invoiceList = [] } = {}) {
    const pinia = freshPinia()
    router = testRouter()
    router.push('/')
    await router.isReady()
    useProjectsStore().projects = projectList
    useInvoicesStore().invoices = invoiceList
    wrapper = mountInFrame(GlobalSearchDialog, { pinia, router, props: { show: false }, attachTo: document.getElementById('app') })
    await wrapper.setProps({ show: true })
    await flushPromises()
    return wrapper
  }

  async function type(text) {
    const input = wrapper.get('input[aria-label="Search"]')
    await input.setValue(text)
  }

  const rows = () => wrapper.findAll('[role="option"]').map((o) => o.text())
  const selected = () => wrapper.findAll('[role="option"]').findIndex((o) => o.attributes('aria-selected') === 'true')
  const press = (key) => wrapper.get('[role="dialog"]').trigger('keydown', { key })

  beforeEach(() => {
    vi.useFakeTimers()
    fakeBridge.reset()
    document.body.innerHTML = '<div id="app"></div>'
  })
  afterEach(() => {
    wrapper?.unmount()
    vi.useRealTimers()
  })

  it('asks for text, and a query of spaces calls no command', async () => {
    await open()
    expect(wrapper.text()).toContain('Type to search...')
    await type('   ')
    await vi.advanceTimersByTimeAsync(500)
    expect(wrapper.text()).toContain('Type to search...')
    expect(fakeBridge.names()).not.toContain('search_entries')
  })

  it('searches entries 200 ms after the last keystroke with the query as typed, limit 5', async () => {
    fakeBridge.answer('search_entries', [
      { id: 7, description: '', project_name: '', project_color: null },
      { id: 8, description: 'Fix the Bug', project_name: 'Web', project_color: '#00ff00' },
    ])
    await open()
    await type('Bu')
    await vi.advanceTimersByTimeAsync(150)
    await type(' Bug ')
    await vi.advanceTimersByTimeAsync(199)
    expect(fakeBridge.argsOf('search_entries')).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    await flushPromises()
    expect(fakeBridge.argsOf('search_entries')).toEqual([{ query: ' Bug ', limit: 5 }])
    expect(rows()).toEqual(['(no description)Unknown projectentry', 'Fix the BugWebentry'])
  })

  it('never lets an older answer replace the answer to a newer query', async () => {
    const pending = {}
    fakeBridge.answer('search_entries', ({ query }) => new Promise((resolve) => (pending[query] = resolve)))
    await open()
    await type('des')
    await vi.advanceTimersByTimeAsync(200)
    await type('design')
    await vi.advanceTimersByTimeAsync(200)
    await settle()
    pending.design([{ id: 2, description: 'design work', project_name: 'P' }])
    await flushPromises()
    pending.des([{ id: 1, description: 'describe', project_name: 'P' }])
    await flushPromises()
    expect(rows()).toEqual(['design workPentry'])
  })

  it('shows "No results" only once the entry search has answered; a failed search empties the entries', async () => {
    let fail = false
    fakeBridge.answer('search_entries', () => {
      if (fail) throw 'Command search_entries is not implemented yet'
      return new Promise((resolve) => setTimeout(() => resolve([{ id: 3, description: 'zebra', project_name: 'Zoo' }]), 50))
    })
    await open({ projectList: [{ id: 1, name: 'Zebra Project', color: '#123456' }] })
    await type('zeb')
    await vi.advanceTimersByTimeAsync(250)
    await flushPromises()
    expect(rows()).toEqual(['Zebra ProjectActiveproject', 'zebraZooentry'])
    fail = true
    await type('zebr')
    await vi.advanceTimersByTimeAsync(200)
    await flushPromises()
    expect(rows()).toEqual(['Zebra ProjectActiveproject'])
    await type('zz')
    await vi.advanceTimersByTimeAsync(200)
    await flushPromises()
    expect(wrapper.text()).toContain('No results for "zz"')
  })

  it('moves the selection with wrapping arrows, resets it on typing, and opens the chosen kind of screen', async () => {
    fakeBridge.answer('search_entries', [{ id: 9, description: 'alpha entry', project_name: 'A' }])
    await open({ projectList: projects(2), invoiceList: invoices(1) })
    await type('alp')
    await vi.advanceTimersByTimeAsync(200)
    await flushPromises()
    expect(rows()).toHaveLength(4)
    await press('ArrowUp')
    expect(selected()).toBe(3)
    await press('ArrowDown')
    expect(selected()).toBe(0)
    await press('ArrowDown')
    await type('alph')
    expect(selected()).toBe(0)
    await vi.advanceTimersByTimeAsync(200)
    await flushPromises()
    const push = vi.spyOn(router, 'push')
    await press('ArrowUp')
    await press('Enter')
    expect(push).toHaveBeenCalledWith('/entries')
    expect(wrapper.emitted('close')).toHaveLength(1)
  })

  it('keeps index 0 with no results, where Enter does nothing', async () => {
    await open()
    await type('nothing')
    await press('ArrowDown')
    await press('ArrowUp')
    await press('Enter')
    expect(wrapper.emitted('close')).toBeUndefined()
  })

  it('closes on Escape and on a click on the backdrop, once each', async () => {
    await open()
    await press('Escape')
    expect(wrapper.emitted('close')).toHaveLength(1)
    await wrapper.get('[data-backdrop]').trigger('click')
    expect(wrapper.emitted('close')).toHaveLength(2)
  })
})
