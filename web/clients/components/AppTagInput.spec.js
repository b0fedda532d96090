// The tag input: chips, the search list and its keys, and creating a tag from
// the search text through the tags store.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { mount } from '@vue/test-utils'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia, settle } from '@/kit/testing/frame.js'
import { tooltip } from '@/kit/directives/tooltip.js'
import { useTagsStore } from '../stores/tags.js'
import { useToastStore } from '@/kit/stores/toast.js'
import AppTagInput from './AppTagInput.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const TAGS = [
  { id: 1, name: 'Urgent', color: '#EF4444' },
  { id: 2, name: 'billable', color: '#10B981' },
  { id: 3, name: 'Review', color: '#3B82F6' },
]

let wrapper
let store

beforeEach(() => {
  fakeBridge.reset()
  document.body.innerHTML = '<div id="app"></div>'
  freshPinia()
  store = useTagsStore()
  store.tags = TAGS.map((t) => ({ ...t }))
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.restoreAllMocks()
})

// The input bound like a screen binds it: what it reports comes back in.
async function mountInput(modelValue = []) {
  wrapper = mount(AppTagInput, {
    props: { modelValue, 'onUpdate:modelValue': (ids) => wrapper.setProps({ modelValue: ids }) },
    attachTo: document.getElementById('app'),
    global: { directives: { tooltip } },
  })
  await wrapper.get('button[aria-label="Add tag"]').trigger('click')
  await nextTick()
}

const search = () => document.querySelector('input[aria-label="Search or create tag"]')
const rows = () => [...document.querySelectorAll('[aria-label="Tag options"] li')].map((li) => li.textContent.trim())
const highlighted = () => [...document.querySelectorAll('[aria-label="Tag options"] [aria-selected="true"]')].map((li) => li.textContent.trim())
const model = () => wrapper.props('modelValue')

async function type(text) {
  search().value = text
  search().dispatchEvent(new Event('input'))
  await nextTick()
}

async function press(key, times = 1) {
  for (let i = 0; i < times; i++) {
    search().dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }))
    await nextTick()
  }
}

describe('AppTagInput', () => {
  it('shows chips for the chosen tags it knows, and keeps an unknown id in what it reports', async () => {
    await mountInput([3, 99])
    expect(wrapper.findAll('[aria-label^="Remove tag"]').map((b) => b.attributes('aria-label'))).toEqual(['Remove tag Review'])
    expect(rows()).toEqual(['Urgent', 'billable'])

    document.querySelector('[aria-label="Tag options"] li').click()
    await nextTick()
    expect(model()).toEqual([3, 99, 1])
    await wrapper.get('[aria-label="Remove tag Review"]').trigger('click')
    expect(model()).toEqual([99, 1])
  })

  it('offers an existing tag in another case instead of creating it', async () => {
    await mountInput()
    await type('BILLABLE')
    expect(rows()).toEqual(['billable'])
    await type(' bill ')
    expect(rows()).toEqual(['Create "bill"'])
    await type('')
    expect(rows()).toEqual(['Urgent', 'billable', 'Review'])
    await type('zzz')
    expect(rows()).toEqual(['Create "zzz"'])
  })

  it('moves the highlight with the arrows, no further than the create row and back to none', async () => {
    await mountInput()
    await type('r')
    expect(rows()).toEqual(['Urgent', 'Review', 'Create "r"'])
    await press('ArrowDown', 5)
    expect(highlighted()).toEqual(['Create "r"'])
    await press('ArrowUp', 5)
    expect(highlighted()).toEqual([])

    // Enter without a highlight does nothing; with one it chooses that row.
    await press('Enter')
    expect(wrapper.emitted('update:modelValue')).toBeUndefined()
    await press('ArrowDown', 2)
    await press('Enter')
    expect(model()).toEqual([3])
    expect(search().value).toBe('')
    expect(highlighted()).toEqual([])
  })

  it('creates a tag from the search text with Enter on the create row, in the next colour', async () => {
    fakeBridge.answer('create_tag', 41)
    await mountInput([1])
    await type('  Design  ')
    await press('ArrowDown')
    await press('Enter')
    await settle()
    expect(fakeBridge.argsOf('create_tag')).toEqual([{ tag: { name: 'Design', color: NEXT_COLOR_AFTER_THREE } }])
    expect(model()).toEqual([1, 41])
    expect(store.tags.at(-1)).toEqual({ name: 'Design', color: NEXT_COLOR_AFTER_THREE, id: 41 })
  })

  it('gives the ninth tag the first colour again', async () => {
    store.tags = Array.from({ length: 8 }, (_, i) => ({ id: i + 1, name: `t${i}`, color: '#000000' }))
    fakeBridge.answer('create_tag', 9)
    await mountInput()
    await type('ninth')
    document.querySelector('[aria-label="Tag options"] li:last-child').click()
    await settle()
    expect(fakeBridge.argsOf('create_tag')[0].tag.color).toBe('#3B82F6')
  })

  it('leaves everything as it was when the tag cannot be created', async () => {
    fakeBridge.fail('create_tag', 'UNIQUE constraint failed: tags.name')
    await mountInput([2])
    await type('Urgent!')
    await press('ArrowDown')
    await press('Enter')
    await settle()
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(['Failed to create tag'])
    expect(wrapper.emitted('update:modelValue')).toBeUndefined()
    expect(store.tags).toHaveLength(3)
    expect(search().value).toBe('Urgent!')
  })

  it('closes on Escape without letting a surrounding dialog see it, and on a click outside', async () => {
    await mountInput()
    const event = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })
    search().dispatchEvent(event)
    await nextTick()
    expect(event.defaultPrevented).toBe(true)
    expect(search()).toBeNull()

    await wrapper.get('button[aria-label="Add tag"]').trigger('click')
    await nextTick()
    document.body.click()
    await nextTick()
    expect(search()).toBeNull()
  })
})

// Three tags in the store: the fourth colour of the new-tag list.
const NEXT_COLOR_AFTER_THREE = '#10B981'
