// The save dialog bound to the timer store as the root component binds it.
import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import { fakeBridge } from '../../kit/testing/fakeBridge.js'
import { freshPinia, settle } from '../../kit/testing/frame.js'
import { mountInFrame } from '../../app/testing/mountInFrame.js'
import { useAnnouncer } from '../../kit/composables/useAnnouncer.js'
import { useTimerStore } from '../stores/timer.js'
import TimerSaveDialog from './TimerSaveDialog.vue'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const TIMERS = ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'requestAnimationFrame', 'cancelAnimationFrame', 'Date']
let wrapper
let timer
beforeEach(async () => {
  vi.useFakeTimers({ toFake: TIMERS })
  vi.setSystemTime(new Date('2025-03-10T09:00:00Z'))
  document.body.innerHTML = '<div id="app"><button id="outside">outside</button></div>'
  fakeBridge.reset()
  fakeBridge.answers({
    get_projects: [
      { id: 7, name: 'Website', archived: false },
      { id: 8, name: 'Old site', archived: true },
    ],
    update_settings: null,
    create_time_entry: 12,
  })
  const pinia = freshPinia()
  timer = useTimerStore()
  const Root = defineComponent(() => () =>
    h(TimerSaveDialog, {
      show: timer.showSaveDialog,
      elapsedSeconds: timer.pendingStopDuration,
      mode: timer.saveDialogMode,
      description: timer.description,
      onSave: timer.handleSaveDialogSave,
      onDiscard: () => timer.handleSaveDialogDiscard(),
      onCancel: () => timer.handleSaveDialogCancel(),
    }),
  )
  document.getElementById('outside').focus()
  wrapper = mountInFrame(Root, { pinia, attachTo: document.getElementById('app') })
})
afterEach(() => {
  wrapper.unmount()
  vi.useRealTimers()
})

const dialog = () => document.querySelector('[role="alertdialog"]')
const button = (text) => [...dialog().querySelectorAll('button')].find((b) => b.textContent.trim() === text || b.getAttribute('aria-label') === text)
const escape = () => document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }))

async function stopAfter(seconds) {
  timer.start()
  vi.advanceTimersByTime(seconds * 1000)
  await timer.stop()
  await nextTick()
  await settle()
  vi.advanceTimersToNextFrame()
}

it('asks for a project with every text, and saves under it', async () => {
  await stopAfter(3900)
  expect(dialog().getAttribute('aria-labelledby')).toBe('timer-save-title')
  expect(dialog().querySelector('#timer-save-title').textContent.trim()).toBe('Save Entry')
  expect(dialog().textContent).toContain('No project was selected. Choose a project to save your tracked time.')
  expect(dialog().querySelector('[data-testid="timer-save-duration"]').textContent).toBe('1 hour and 5 minutes')
  expect(useAnnouncer().announcement.value).toBe('Timer stopped. Select a project to save 1 hour and 5 minutes of tracked time.')
  const projectPicker = dialog().querySelector('[aria-labelledby="timer-save-project-label"]')
  expect(document.activeElement).toBe(projectPicker)
  expect(projectPicker.textContent.trim()).toBe('Select project')
  expect(dialog().querySelector('#timer-save-description').placeholder).toBe('What did you work on?')
  expect(button('Save').disabled).toBe(true)

  projectPicker.click()
  await nextTick()
  vi.advanceTimersToNextFrame()
  const options = [...document.querySelectorAll('[role="option"]')]
  expect(options.map((o) => o.textContent.trim())).toEqual(['Select project', 'Website', 'Old site']) // archived ones too
  options[2].click()
  await nextTick()
  const field = dialog().querySelector('#timer-save-description')
  field.value = 'Archive\ncleanup'
  field.dispatchEvent(new Event('input'))
  await nextTick()
  button('Save').click()
  await settle()
  expect(fakeBridge.argsOf('create_time_entry')[0].entry).toMatchObject({ project_id: 8, description: 'Archive\ncleanup', duration: 3900 })
  await nextTick()
  expect(dialog()).toBeNull()
  expect(timer.selectedProjectId).toBeNull()
})

it('opens with the description typed for the run, and saves it', async () => {
  timer.setDescription('Maquette accueil')
  await stopAfter(600)
  expect(dialog().querySelector('#timer-save-description').value).toBe('Maquette accueil')
  dialog().querySelector('[aria-labelledby="timer-save-project-label"]').click()
  await nextTick()
  vi.advanceTimersToNextFrame()
  ;[...document.querySelectorAll('[role="option"]')].find((o) => o.textContent.trim() === 'Website').click()
  await nextTick()
  button('Save').click()
  await settle()
  expect(fakeBridge.argsOf('create_time_entry')[0].entry).toMatchObject({ project_id: 7, description: 'Maquette accueil', duration: 600 })
})

it('offers keep running, stop and save, and discard for a long run; every way out but those cancels', async () => {
  timer.setProject(7)
  await stopAfter(8 * 3600 + 300)
  expect(dialog().querySelector('#timer-save-title').textContent.trim()).toBe('Long Timer')
  expect(dialog().textContent).toContain('The timer has been running for a long time. Would you like to stop and save?')
  expect(useAnnouncer().announcement.value).toBe('Timer has been running for 8 hours and 5 minutes. Stop and save?')
  expect([...dialog().querySelectorAll('button')].map((b) => b.textContent.trim() || b.getAttribute('aria-label'))).toEqual([
    'Discard',
    'Keep Running',
    'Stop & Save',
    'Close',
  ])
  expect(document.activeElement.textContent.trim()).toBe('Keep Running')

  const cancels = [
    () => button('Keep Running').click(),
    () => button('Close').click(),
    () => dialog().parentElement.click(), // the backdrop
    escape,
  ]
  for (const cancel of cancels) {
    cancel()
    await nextTick()
    expect(dialog()).toBeNull()
    expect(timer.timerState).toBe('RUNNING')
    expect(document.activeElement.id).toBe('outside') // the focus is given back
    await timer.stop()
    await nextTick()
    vi.advanceTimersToNextFrame()
  }
  button('Stop & Save').click()
  await settle()
  expect(fakeBridge.argsOf('create_time_entry').map((a) => a.entry.project_id)).toEqual([7])
  expect(timer.isStopped).toBe(true)
})
