// The sound command: hands a tone list to the native synthesiser, which plays
// it without answering anything back.
import { defineStore } from 'pinia'
import { invoke } from '../../kit/bridge.js'

export const useSoundStore = defineStore('sound', () => {
  // Plays the tones at a volume from 0 to 1. Never rejects: a sound that
  // cannot be played is left out.
  function playTones(tones, volume) {
    return invoke('play_sound', { tones, volume }).catch(() => {})
  }

  return { playTones }
})
