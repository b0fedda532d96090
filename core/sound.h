// Short synthesised sounds: a tone list rendered as 16-bit mono WAV at 44100 Hz
// and piped to the first system audio player that can be started.
#pragma once

#include "model/records.h"  // SoundTone

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hw {

// The longest sound `play_sound` accepts, in milliseconds of tones and delays.
inline constexpr uint64_t kMaxSoundMs = 60000;

// The refusal text when the tones and delays last longer than kMaxSoundMs in
// total (summed without overflow), else nothing. Checked before rendering, so a
// huge tone list cannot exhaust memory.
std::optional<std::string> check_sound_length(const std::vector<SoundTone>& tones);

// The whole WAV stream (44-byte header, then the samples) of the tones at the
// given volume (clamped to 0..1), with 100 ms of silence at the end.
std::vector<uint8_t> render_sound_wav(const std::vector<SoundTone>& tones, double volume);

// Makes the process ignore SIGPIPE, so that a player closing its input early
// only fails the write. Idempotent; play_wav calls it itself, and start-up may
// call it early so that no thread ever runs without it.
void ignore_broken_pipe();

// Writes the stream to the standard input of the first of paplay, pw-play and
// aplay (looked up on PATH) that can be started, then waits for that player.
// A player that starts is the last one tried, whatever its outcome.
void play_wav(const std::vector<uint8_t>& wav);

// Renders and plays on a new detached thread; returns at once. A tone list that
// check_sound_length refuses, or a thread that cannot be created, drops the sound.
void play_sound_async(std::vector<SoundTone> tones, double volume);

}  // namespace hw
