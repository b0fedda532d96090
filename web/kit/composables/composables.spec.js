// The record form with its discard question, the cascade delete with its
// count, and the pop-up scaffold, as the screens use them.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import { mount } from '@vue/test-utils'
import { useRecordForm } from './useRecordForm.js'
import { useCascadeDelete } from './useCascadeDelete.js'
import { usePopover } from './usePopover.js'
import AppPopoverPanel from '../components/AppPopoverPanel.vue'
import AppFormDialog from '../components/AppFormDialog.vue'

const newNote = (values = {}) => ({ ...(values.id != null ? { id: values.id } : {}), title: values.title ?? '', pinned: values.pinned ?? false })

describe('useRecordForm', () => {
  it('opens a new record from the factory and an edit from a record', () => {
    const notes = useRecordForm({ create: newNote })
    notes.open()
    expect([notes.show, notes.editing, { ...notes.form }]).toEqual([true, false, { title: '', pinned: false }])
    notes.form.title = 'typed'
    notes.open({ id: 4, title: 'Kept', extra: 'not a form field' })
    expect([notes.editing, { ...notes.form }]).toEqual([true, { id: 4, title: 'Kept', pinned: false }])
  })

  it('closes an unchanged form at once, and asks before throwing changes away', () => {
    const notes = useRecordForm({ create: newNote })
    notes.open({ id: 1, title: 'A' })
    notes.dismiss()
    expect(notes.show).toBe(false)

    notes.open({ id: 1, title: 'A' })
    notes.form.title = 'B'
    notes.dismiss()
    expect([notes.show, notes.showDiscardDialog]).toEqual([true, true])
    notes.cancelDiscard()
    expect([notes.show, notes.showDiscardDialog, notes.form.title]).toEqual([true, false, 'B'])
    notes.dismiss()
    notes.confirmDiscard()
    expect([notes.show, notes.showDiscardDialog]).toEqual([false, false])
  })

  it('compares only the state it is given', () => {
    const notes = useRecordForm({ create: newNote, state: (f) => ({ title: f.title }) })
    notes.open({ title: 'A' })
    notes.form.pinned = true
    notes.dismiss()
    expect(notes.show).toBe(false)
  })

  it('closes after a save that worked; a failed one keeps the form open as typed', async () => {
    const notes = useRecordForm({ create: newNote })
    notes.open()
    notes.form.title = 'Draft'
    const write = vi.fn(async () => false)
    expect(await notes.save(write)).toBe(false)
    expect(write).toHaveBeenCalledWith({ title: 'Draft', pinned: false })
    expect([notes.show, notes.form.title, notes.saving]).toEqual([true, 'Draft', false])

    write.mockResolvedValue(true)
    expect(await notes.save(write)).toBe(true)
    expect(notes.show).toBe(false)
  })

  it('ignores a second save while one runs, and ends saving when the write throws', async () => {
    const notes = useRecordForm({ create: newNote })
    notes.open()
    let finish
    const write = vi.fn(() => new Promise((resolve) => (finish = resolve)))
    const first = notes.save(write)
    expect(await notes.save(write)).toBe(false)
    expect(write).toHaveBeenCalledOnce()
    finish(true)
    await first
    await expect(notes.save(() => Promise.reject(new Error('boom')))).rejects.toThrow('boom')
    expect(notes.saving).toBe(false)
  })
})

describe('useCascadeDelete', () => {
  const record = { id: 9, name: 'Acme' }
  const setup = ({ counts = { a: 2, b: 0 }, deleted = true, plainWhenNone = false } = {}) => {
    const calls = { remove: vi.fn(async () => deleted), onDeleted: vi.fn() }
    const del = useCascadeDelete({
      count: vi.fn(async () => counts),
      impacts: (c) => [
        { label: 'a', count: c.a },
        { label: 'b', count: c.b },
      ],
      remove: calls.remove,
      plainWhenNone,
      onDeleted: calls.onDeleted,
    })
    return { del, ...calls }
  }

  it('counts first and shows the cascade dialog with the impacts', async () => {
    const { del } = setup()
    expect(await del.ask(record)).toBe(true)
    expect([del.showCascade, del.showPlain, del.name, del.impacts]).toEqual([
      true,
      false,
      'Acme',
      [
        { label: 'a', count: 2 },
        { label: 'b', count: 0 },
      ],
    ])
  })

  it.each([
    ['nothing depends, plain question asked for', { a: 0, b: 0 }, true, [false, true]],
    ['nothing depends, no plain question', { a: 0, b: 0 }, false, [true, false]],
    ['something depends', { a: 0, b: 1 }, true, [true, false]],
  ])('%s: cascade %s', async (_name, counts, plainWhenNone, shown) => {
    const { del } = setup({ counts, plainWhenNone })
    await del.ask(record)
    expect([del.showCascade, del.showPlain]).toEqual(shown)
  })

  it('opens nothing and deletes nothing when the count failed', async () => {
    const { del, remove } = setup({ counts: null })
    expect(await del.ask(record)).toBe(false)
    expect([del.showCascade, del.showPlain]).toEqual([false, false])
    expect(await del.confirm()).toBe(false)
    expect(remove).not.toHaveBeenCalled()
  })

  it('deletes on confirm and closes; only a delete that worked counts as deleted', async () => {
    const ok = setup()
    await ok.del.ask(record)
    expect(await ok.del.confirm()).toBe(true)
    expect(ok.remove).toHaveBeenCalledWith(record)
    expect(ok.onDeleted).toHaveBeenCalledWith(record)
    expect(ok.del.showCascade).toBe(false)
    // Closed: a second confirmation deletes nothing more.
    expect(await ok.del.confirm()).toBe(false)
    expect(ok.remove).toHaveBeenCalledOnce()

    const failed = setup({ deleted: false })
    await failed.del.ask(record)
    expect(await failed.del.confirm()).toBe(false)
    expect(failed.onDeleted).not.toHaveBeenCalled()
    expect(failed.del.showCascade).toBe(false)
  })

  it('closes on cancel without deleting', async () => {
    const { del, remove } = setup()
    await del.ask(record)
    del.cancel()
    expect(del.showCascade).toBe(false)
    expect(remove).not.toHaveBeenCalled()
  })
})

describe('usePopover', () => {
  let wrapper
  beforeEach(() => {
    document.body.innerHTML = '<button id="outside">Outside</button><div id="app"></div>'
  })
  afterEach(() => {
    wrapper?.unmount()
    wrapper = null
  })

  // A trigger and its panel holding one button; `place` records its calls.
  function mountPicker(options = {}) {
    const place = vi.fn((trigger, panel) => ({ position: 'fixed', top: panel ? '20px' : '10px' }))
    const opened = vi.fn()
    const closed = vi.fn()
    let popover
    const Picker = defineComponent({
      setup() {
        popover = usePopover({ place, onOpened: opened, onClosed: closed, ...options })
        const { trigger } = popover
        return () => [
          h('button', { ref: trigger, id: 'trigger', onClick: () => popover.toggle() }, 'Open'),
          h(AppPopoverPanel, { popover, role: 'dialog', 'aria-label': 'Panel' }, () => h('button', { id: 'inner' }, 'Inner')),
        ]
      },
    })
    wrapper = mount(Picker, { attachTo: document.getElementById('app') })
    return { popover, place, opened, closed }
  }

  const panel = () => document.querySelector('[aria-label="Panel"]')

  it('places the panel when it opens and again once drawn, then runs onOpened', async () => {
    const { popover, place, opened } = mountPicker()
    await popover.open()
    expect(place).toHaveBeenCalledTimes(2)
    expect(place.mock.calls[0][1]).toBeNull()
    expect(place.mock.calls[1][1]).toBe(panel())
    expect(panel().style.top).toBe('20px')
    expect(opened).toHaveBeenCalledOnce()
    // Inside #app, where the page's zoom applies, and not inside the component.
    expect(document.getElementById('app').contains(panel())).toBe(true)
    expect(document.getElementById('trigger').parentElement.contains(panel())).toBe(false)
  })

  it('closes on a click outside, not on a click inside; scrolling places it again', async () => {
    const { popover, place, closed } = mountPicker()
    await popover.open()
    document.getElementById('inner').click()
    expect(popover.isOpen.value).toBe(true)
    document.dispatchEvent(new Event('scroll'))
    expect(place).toHaveBeenCalledTimes(3)
    document.getElementById('outside').click()
    expect(popover.isOpen.value).toBe(false)
    expect(closed).toHaveBeenCalledOnce()
    // Closed: its listeners are gone.
    document.dispatchEvent(new Event('scroll'))
    expect(place).toHaveBeenCalledTimes(3)
  })

  it('closes on Escape inside the panel and marks the key handled', async () => {
    const { popover } = mountPicker()
    await popover.open()
    const event = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })
    document.getElementById('inner').dispatchEvent(event)
    expect([popover.isOpen.value, event.defaultPrevented]).toEqual([false, true])
  })

  it('with trapFocus keeps the focus inside, and gives it back to the trigger on Escape', async () => {
    const { popover, closed } = mountPicker({ trapFocus: true })
    document.getElementById('trigger').focus()
    await popover.open()
    await new Promise((resolve) => requestAnimationFrame(resolve))
    expect(document.activeElement.id).toBe('inner')
    document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }))
    expect(popover.isOpen.value).toBe(false)
    expect(closed).toHaveBeenCalledOnce()
    expect(document.activeElement.id).toBe('trigger')
  })
})

describe('AppFormDialog', () => {
  beforeEach(() => {
    document.body.innerHTML = '<div id="app"></div>'
  })

  it('asks before a backdrop click throws edits away; "Keep Editing" keeps the form', async () => {
    let notes
    const Screen = defineComponent({
      setup() {
        notes = useRecordForm({ create: newNote })
        const title = ref('Note')
        return () =>
          h(AppFormDialog, { recordForm: notes, title: title.value, titleId: 'note-title' }, () =>
            h('input', { id: 'title', value: notes.form.title, onInput: (e) => (notes.form.title = e.target.value) }),
          )
      },
    })
    const wrapper = mount(Screen, { attachTo: document.getElementById('app') })
    notes.open({ id: 1, title: 'A' })
    await nextTick()
    notes.form.title = 'B'
    await nextTick()
    document.querySelector('[data-backdrop]').click()
    await nextTick()
    expect(document.getElementById('discard-title')).not.toBeNull()
    const keep = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Keep Editing')
    keep.click()
    await nextTick()
    expect([notes.show, notes.showDiscardDialog, document.getElementById('title').value]).toEqual([true, false, 'B'])
    wrapper.unmount()
  })
})
