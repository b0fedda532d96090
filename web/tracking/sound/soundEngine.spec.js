import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import { fakeBridge } from '../../kit/testing/fakeBridge.js'
import { freshPinia, settle } from '../../kit/testing/frame.js'
import { DEFAULT_SOUND_EVENTS, SOUND_CATALOGUE, SoundEngine } from './soundEngine.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const defaults = { enabled: false, mode: 'synthesized', volume: 70, events: { ...DEFAULT_SOUND_EVENTS } }
beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  fakeBridge.answer('play_sound', null)
})
afterEach(() => SoundEngine.updateSettings(defaults))

const sounding = { enabled: true, mode: 'synthesized', volume: 40, events: { ...DEFAULT_SOUND_EVENTS } }

it.each([
  { case: 'sounds on', settings: {}, plays: true },
  { case: 'sounds off', settings: { enabled: false }, plays: false },
  { case: 'the event switched off', settings: { events: { ...DEFAULT_SOUND_EVENTS, timer_pause: false } }, plays: false },
  { case: 'another event switched off', settings: { events: { ...DEFAULT_SOUND_EVENTS, timer_stop: false } }, plays: true },
  { case: 'mode "system"', settings: { mode: 'system' }, plays: false },
  { case: 'mode "custom"', settings: { mode: 'custom' }, plays: false },
  { case: 'volume 0', settings: { volume: 0 }, plays: false },
])('play with $case: $plays; the test button always sounds', async ({ settings, plays }) => {
  SoundEngine.updateSettings({ ...sounding, ...settings })
  SoundEngine.play('timer_pause')
  await settle()
  expect(fakeBridge.argsOf('play_sound')).toEqual(plays ? [{ tones: SOUND_CATALOGUE.timer_pause, volume: 0.4 }] : [])
  fakeBridge.reset()
  fakeBridge.answer('play_sound', null)
  SoundEngine.playTest('timer_pause')
  await settle()
  const silent = settings.volume === 0
  expect(fakeBridge.argsOf('play_sound')).toHaveLength(silent ? 0 : 1)
})

it('sounds nothing for a key outside the catalogue, and ignores a failed sound', async () => {
  SoundEngine.updateSettings(sounding)
  SoundEngine.play('fanfare')
  fakeBridge.fail('play_sound', 'no player')
  SoundEngine.play('timer_stop')
  await settle()
  expect(fakeBridge.names()).toEqual(['play_sound'])
  expect(fakeBridge.argsOf('play_sound')[0].tones).toEqual([{ freq: 784, duration_ms: 250, delay_ms: 0, freq_end: 523 }])
})
