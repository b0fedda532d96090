// The Edit and Delete of a table row: their icons use symbols the document
// holds once, however many rows there are.
import { afterEach, describe, expect, it } from 'vitest'
import { h } from 'vue'
import { mount } from '@vue/test-utils'
import AppRowEditDelete from './AppRowEditDelete.vue'
import { tooltip } from '../directives/tooltip.js'

let wrapper
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
})

const mountRows = (count, onEdit = () => {}) => {
  document.body.innerHTML = '<div id="app"></div>'
  wrapper = mount(
    { render: () => Array.from({ length: count }, (_, i) => h(AppRowEditDelete, { editLabel: `Edit ${i}`, deleteLabel: `Delete ${i}`, onEdit: () => onEdit(i) })) },
    { attachTo: document.getElementById('app'), global: { directives: { tooltip } } },
  )
}

describe('AppRowEditDelete', () => {
  it('draws every pencil and bin from one symbol each in the document, and again after the body was replaced', () => {
    for (let round = 0; round < 2; round++) {
      const edited = []
      mountRows(3, (i) => edited.push(i))
      expect(document.querySelectorAll('symbol#row-icon-pencil')).toHaveLength(1)
      expect(document.querySelectorAll('symbol#row-icon-trash')).toHaveLength(1)
      for (const label of ['Edit 1', 'Delete 2']) {
        const href = document.querySelector(`button[aria-label="${label}"] use`).getAttribute('href')
        expect(document.querySelector(href).children.length).toBeGreaterThan(1)
      }
      document.querySelector('button[aria-label="Edit 1"]').click()
      expect(edited).toEqual([1])
      wrapper.unmount()
      wrapper = null
    }
  })
})
