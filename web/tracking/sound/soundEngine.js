// The page's one sound player: maps timer events to tone lists and hands them
// to the sound store when the settings let the event sound.
import { useSoundStore } from '../stores/sound.js'

export const SOUND_EVENT_KEYS = [
  'timer_start',
  'timer_stop',
  'timer_pause',
  'timer_resume',
  'idle_alert',
  'goal_reached',
  'break_reminder',
]

// The events' names as the Settings screen lists them.
export const SOUND_EVENT_LABELS = Object.freeze({
  timer_start: 'Timer start',
  timer_stop: 'Timer stop',
  timer_pause: 'Pause',
  timer_resume: 'Resume',
  idle_alert: 'Idle alert',
  goal_reached: 'Goal reached',
  break_reminder: 'Break reminder',
})

export const DEFAULT_SOUND_EVENTS = Object.freeze(Object.fromEntries(SOUND_EVENT_KEYS.map((k) => [k, true])))

export const SOUND_CATALOGUE = {
  timer_start: [
    { freq: 523, duration_ms: 100, delay_ms: 0, detune: 3 },
    { freq: 659, duration_ms: 150, delay_ms: 10, detune: 3 },
  ],
  timer_stop: [{ freq: 784, duration_ms: 250, delay_ms: 0, freq_end: 523 }],
  timer_pause: [{ freq: 440, duration_ms: 120, delay_ms: 0 }],
  timer_resume: [{ freq: 523, duration_ms: 120, delay_ms: 0 }],
  idle_alert: [
    { freq: 880, duration_ms: 80, delay_ms: 0 },
    { freq: 880, duration_ms: 80, delay_ms: 60 },
  ],
  goal_reached: [
    { freq: 523, duration_ms: 120, delay_ms: 0, detune: 3 },
    { freq: 659, duration_ms: 120, delay_ms: 10, detune: 3 },
    { freq: 784, duration_ms: 120, delay_ms: 10, detune: 3 },
  ],
  break_reminder: [{ freq: 659, duration_ms: 200, delay_ms: 0 }],
}

// The volume from a stored sound_volume text: its leading whole number, 70 when
// it has none; 0 stays 0 (silent).
export function parseSoundVolume(text) {
  const m = /^\s*(\d+)/.exec(String(text ?? ''))
  if (!m) return 70
  return Math.min(100, Number(m[1]))
}

// The event switches from a stored sound_events text laid over the defaults;
// null when the text is not a JSON object.
export function parseSoundEvents(text) {
  try {
    const parsed = JSON.parse(text)
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return null
    return { ...DEFAULT_SOUND_EVENTS, ...parsed }
  } catch {
    return null
  }
}

function createSoundEngine() {
  const settings = { enabled: false, mode: 'synthesized', volume: 70, events: { ...DEFAULT_SOUND_EVENTS } }

  function sound(key) {
    const tones = SOUND_CATALOGUE[key]
    if (!tones || settings.volume <= 0) return
    useSoundStore().playTones(tones, settings.volume / 100)
  }

  return {
    // Takes over each of enabled, mode, volume and events that `partial` carries.
    updateSettings(partial = {}) {
      if ('enabled' in partial) settings.enabled = Boolean(partial.enabled)
      if ('mode' in partial) settings.mode = partial.mode
      if ('volume' in partial) settings.volume = partial.volume
      if ('events' in partial) settings.events = { ...partial.events }
    },
    getSettings() {
      return { ...settings, events: { ...settings.events } }
    },
    // Sounds an event when the settings let it.
    play(key) {
      if (settings.enabled && settings.events[key] === true && settings.mode === 'synthesized') sound(key)
    },
    // Sounds an event whatever the settings are.
    playTest(key) {
      sound(key)
    },
  }
}

export const SoundEngine = createSoundEngine()
