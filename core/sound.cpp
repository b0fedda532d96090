#include "core/sound.h"

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <system_error>
#include <thread>

#include "core/spawn.h"

namespace hw {
namespace {

constexpr uint32_t kSampleRate = 44100;
constexpr uint64_t kAttack = 441;     // 10 ms
constexpr uint64_t kRelease = 2205;   // 50 ms
constexpr float kPeak = 32000.0f;
constexpr uint64_t kTrailing = 4410;  // 100 ms
constexpr double kPi = std::numbers::pi;

// Milliseconds to samples: m / 1000 first, then * 44100, truncated (350 ms is
// 15434 samples, not 15435). Negative or NaN gives 0, too large the maximum.
uint64_t samples(uint32_t ms) {
  double x = static_cast<double>(ms) / 1000.0 * 44100.0;
  if (!(x > 0.0)) return 0;
  if (x >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(x);
}

int16_t saturate16(int32_t v) {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(v);
}

// Adds one tone of n samples starting at sample `start` into the buffer.
void render_tone(const SoundTone& tone, uint64_t start, uint64_t n, float v, std::vector<int16_t>& buf) {
  const double f0 = tone.freq;
  const double d = tone.freq_end.value_or(f0) - f0;
  const double ratio = tone.detune ? std::pow(2.0, *tone.detune / 1200.0) : 1.0;
  double phase = 0.0;
  double phase2 = 0.0;
  for (uint64_t i = 0; i < n && start + i < buf.size(); ++i) {
    float e = 1.0f;
    if (i < kAttack) {
      e = static_cast<float>(i) / 441.0f;
    } else if (n >= kRelease && i > n - kRelease) {
      e = static_cast<float>(n - i) / 2205.0f;
    }
    const double f = (static_cast<double>(i) / static_cast<double>(n)) * d + f0;
    float x = static_cast<float>(std::sin(phase));
    phase += 2.0 * kPi * f / 44100.0;
    if (tone.detune) {
      const float y = static_cast<float>(std::sin(phase2));
      phase2 += 2.0 * kPi * (ratio * f) / 44100.0;
      x = (x + y) * 0.5f;
    }
    float a = ((e * v) * x) * kPeak;
    int16_t s = 0;
    if (!std::isnan(a)) s = static_cast<int16_t>(std::clamp(a, -32768.0f, 32767.0f));
    int16_t& out = buf[start + i];
    out = saturate16(int32_t{out} + s);
  }
}

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_text(std::vector<uint8_t>& out, const char (&text)[5]) { out.insert(out.end(), text, text + 4); }

// Starts `player` with the stream on its standard input and waits for it, for
// the sound's length and ten seconds more at most. False when it could not be started.
bool play_with(const char* player, const std::vector<uint8_t>& wav) {
  const auto length = std::chrono::seconds(wav.size() / (size_t{2} * kSampleRate) + 10);
  const ChildOutput child = run_child({player, "--", "/dev/stdin"}, std::chrono::steady_clock::now() + length,
                                      std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()), Output::Discard);
  return child.end != ChildOutput::End::NotStarted;
}

}  // namespace

std::optional<std::string> check_sound_length(const std::vector<SoundTone>& tones) {
  uint64_t total = 0;
  for (const SoundTone& t : tones) {
    total += uint64_t{t.delay_ms} + t.duration_ms;
    if (total > kMaxSoundMs) return "Sound too long: the tones last more than 60 seconds";
  }
  return std::nullopt;
}

std::vector<uint8_t> render_sound_wav(const std::vector<SoundTone>& tones, double volume) {
  double clamped = volume;
  if (clamped < 0.0) clamped = 0.0;
  if (clamped > 1.0) clamped = 1.0;
  const float v = static_cast<float>(clamped);

  // Lengths and positions wrap in 32 bits, as the timeline is defined.
  uint32_t total_ms = 0;
  for (const SoundTone& t : tones) total_ms += t.delay_ms + t.duration_ms;
  const uint64_t n_samples = samples(total_ms) + kTrailing;
  std::vector<int16_t> buf(n_samples, 0);

  uint32_t pos_ms = 0;
  for (const SoundTone& t : tones) {
    pos_ms += t.delay_ms;
    const uint64_t n = samples(t.duration_ms);
    if (n > 0) render_tone(t, samples(pos_ms), n, v, buf);
    pos_ms += t.duration_ms;
  }

  const uint64_t data_bytes = 2 * n_samples;
  std::vector<uint8_t> wav;
  wav.reserve(44 + data_bytes);
  put_text(wav, "RIFF");
  put_u32(wav, static_cast<uint32_t>(36 + data_bytes));
  put_text(wav, "WAVE");
  put_text(wav, "fmt ");
  put_u32(wav, 16);
  put_u16(wav, 1);  // PCM
  put_u16(wav, 1);  // mono
  put_u32(wav, kSampleRate);
  put_u32(wav, kSampleRate * 2);
  put_u16(wav, 2);
  put_u16(wav, 16);
  put_text(wav, "data");
  put_u32(wav, static_cast<uint32_t>(data_bytes));
  for (int16_t s : buf) put_u16(wav, static_cast<uint16_t>(s));
  return wav;
}

void ignore_broken_pipe() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPIPE, &sa, nullptr);
  });
}

void play_wav(const std::vector<uint8_t>& wav) {
  ignore_broken_pipe();
  for (const char* player : {"paplay", "pw-play", "aplay"}) {
    if (play_with(player, wav)) return;
  }
}

void play_sound_async(std::vector<SoundTone> tones, double volume) {
  if (check_sound_length(tones)) return;
  try {
    std::thread([tones = std::move(tones), volume] {
      try {
        play_wav(render_sound_wav(tones, volume));
      } catch (...) {
        // Out of memory while rendering: the sound is dropped.
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread could be created: the sound is dropped.
  }
}

}  // namespace hw
