#include "core/sound.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support.h"

namespace hw {
namespace {

constexpr double kPi = 3.141592653589793;

SoundTone tone(double freq, uint32_t duration_ms, uint32_t delay_ms = 0, std::optional<double> freq_end = std::nullopt,
               std::optional<double> detune = std::nullopt) {
  return SoundTone{freq, duration_ms, delay_ms, freq_end, detune};
}

uint16_t u16_at(const std::vector<uint8_t>& wav, size_t off) { return uint16_t(wav[off] | wav[off + 1] << 8); }
uint32_t u32_at(const std::vector<uint8_t>& wav, size_t off) { return u16_at(wav, off) | uint32_t(u16_at(wav, off + 2)) << 16; }
std::string text_at(const std::vector<uint8_t>& wav, size_t off) { return std::string(wav.begin() + off, wav.begin() + off + 4); }
size_t sample_count(const std::vector<uint8_t>& wav) { return (wav.size() - 44) / 2; }
int16_t sample(const std::vector<uint8_t>& wav, size_t i) { return int16_t(u16_at(wav, 44 + 2 * i)); }

bool all_zero(const std::vector<uint8_t>& wav, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (sample(wav, i) != 0) return false;
  return true;
}

// The phase of a constant-frequency tone at sample i, accumulated step by step.
double running_phase(double freq, size_t i) {
  double phase = 0.0;
  for (size_t k = 0; k < i; ++k) phase += 2.0 * kPi * freq / 44100.0;
  return phase;
}

// ---- Stream layout -------------------------------------------------------

struct LayoutCase {
  const char* name;
  std::vector<SoundTone> tones;
  uint32_t samples;  // N
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class SoundLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SoundLayout, HeaderAndSizes) {
  const LayoutCase& c = GetParam();
  const std::vector<uint8_t> wav = render_sound_wav(c.tones, 1.0);
  ASSERT_EQ(wav.size(), 44u + 2u * c.samples);
  EXPECT_EQ(text_at(wav, 0), "RIFF");
  EXPECT_EQ(u32_at(wav, 4), 36u + 2u * c.samples);
  EXPECT_EQ(text_at(wav, 8), "WAVE");
  EXPECT_EQ(text_at(wav, 12), "fmt ");
  EXPECT_EQ(u32_at(wav, 16), 16u);
  EXPECT_EQ(u16_at(wav, 20), 1u);
  EXPECT_EQ(u16_at(wav, 22), 1u);
  EXPECT_EQ(u32_at(wav, 24), 44100u);
  EXPECT_EQ(u32_at(wav, 28), 88200u);
  EXPECT_EQ(u16_at(wav, 32), 2u);
  EXPECT_EQ(u16_at(wav, 34), 16u);
  EXPECT_EQ(text_at(wav, 36), "data");
  EXPECT_EQ(u32_at(wav, 40), 2u * c.samples);
  EXPECT_EQ(sample(wav, 0), 0);
  // The trailing 100 ms stay silent.
  EXPECT_TRUE(all_zero(wav, c.samples - 4410, c.samples));
}

INSTANTIATE_TEST_SUITE_P(
    Sound, SoundLayout,
    ::testing::Values(
        // 8864 bytes, RIFF size 8856, data size 8820.
        LayoutCase{"empty", {}, 4410},
        // The stop sound: n = 11025, data 30870, RIFF 30906.
        LayoutCase{"sweep_250ms", {tone(784, 250, 0, 523.0)}, 15435},
        // The start sound: 100 ms, then 10 ms of silence and 150 ms.
        LayoutCase{"two_tones", {tone(880, 100, 0, {}, 3.0), tone(1320, 150, 10, {}, 3.0)}, 15876},
        // 350 / 1000 * 44100 is 15434.999999999998.
        LayoutCase{"350ms", {tone(440, 350)}, 15434 + 4410},
        LayoutCase{"zero_duration_delay_counts", {tone(440, 0, 100), tone(440, 100)}, 8820 + 4410}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sound, EmptyListIs8864BytesOfSilence) {
  const std::vector<uint8_t> wav = render_sound_wav({}, 1.0);
  EXPECT_EQ(wav.size(), 8864u);
  EXPECT_EQ(u32_at(wav, 4), 8856u);
  EXPECT_EQ(u32_at(wav, 40), 8820u);
  EXPECT_TRUE(all_zero(wav, 0, 4410));
}

TEST(Sound, TonesFollowOneAnotherAfterTheirDelays) {
  // Start sound: tone 1 at 0 (4410 samples), tone 2 at 4851 (6615 samples).
  const std::vector<uint8_t> wav = render_sound_wav({tone(880, 100, 0, {}, 3.0), tone(1320, 150, 10, {}, 3.0)}, 1.0);
  EXPECT_NE(sample(wav, 1), 0);
  EXPECT_NE(sample(wav, 4409), 0);
  EXPECT_TRUE(all_zero(wav, 4410, 4852));  // the delay, and the first sample of tone 2
  EXPECT_NE(sample(wav, 4852), 0);
  EXPECT_TRUE(all_zero(wav, 4851 + 6615, 15876));

  // A zero-length tone adds nothing, but its delay moves the next tone.
  EXPECT_EQ(render_sound_wav({tone(440, 0, 100), tone(440, 100)}, 1.0), render_sound_wav({tone(440, 100, 100)}, 1.0));
  EXPECT_EQ(render_sound_wav({tone(440, 0)}, 1.0), render_sound_wav({}, 1.0));
}

TEST(Sound, ToneStartingOnThePreviousLastSampleKeepsThatSample) {
  // 100 + 250 ms: tone 2 covers 4410..15434; tone 3 starts at samples(350) = 15434.
  const std::vector<uint8_t> two = render_sound_wav({tone(500, 100), tone(700, 250)}, 1.0);
  const std::vector<uint8_t> three = render_sound_wav({tone(500, 100), tone(700, 250), tone(900, 100)}, 1.0);
  const std::vector<uint8_t> solo = render_sound_wav({tone(900, 100)}, 1.0);
  ASSERT_EQ(sample_count(three), 19845u + 4410u);  // samples(450) + 100 ms
  for (size_t i = 0; i <= 15434; ++i) ASSERT_EQ(sample(three, i), sample(two, i)) << i;
  EXPECT_NE(sample(two, 15434), 0);
  for (size_t i = 1; i < 4410; ++i) ASSERT_EQ(sample(three, 15434 + i), sample(solo, i)) << i;
}

// ---- Samples -------------------------------------------------------------

struct EnvelopeCase {
  uint32_t duration_ms;
  size_t index;
  float envelope;
};

TEST(Sound, EnvelopeAtChosenSamples) {
  const EnvelopeCase cases[] = {
      {50, 0, 0.0f},
      {50, 1, 1.0f / 441.0f},
      {50, 440, 440.0f / 441.0f},   // top of the attack
      {50, 441, 1764.0f / 2205.0f}, // 0.8: the release of a 2205-sample tone
      {50, 2204, 1.0f / 2205.0f},
      {40, 440, 440.0f / 441.0f},   // 1764 samples: no release
      {40, 441, 1.0f},
      {40, 1763, 1.0f},
      {100, 2205, 1.0f},            // 4410 samples: release from 2206 on
      {100, 2206, 2204.0f / 2205.0f},
      {100, 4409, 1.0f / 2205.0f},
  };
  for (const EnvelopeCase& c : cases) {
    const std::vector<uint8_t> wav = render_sound_wav({tone(440, c.duration_ms)}, 1.0);
    const float x = static_cast<float>(std::sin(running_phase(440, c.index)));
    const int16_t expected = static_cast<int16_t>(c.envelope * x * 32000.0f);
    EXPECT_EQ(sample(wav, c.index), expected) << c.duration_ms << " ms, sample " << c.index;
  }
}

struct SineCase {
  const char* name;
  std::optional<double> detune;
};

TEST(Sound, ConstantToneFollowsItsSine) {
  // At full envelope, within one step of the closed form of the oscillators.
  const SineCase cases[] = {{"single", std::nullopt}, {"detune 0", 0.0}, {"detune 3", 3.0}, {"octave", 1200.0}};
  for (const SineCase& c : cases) {
    const double f = 523.25;
    const std::vector<uint8_t> wav = render_sound_wav({tone(f, 100, 0, {}, c.detune)}, 0.5);
    const double r = c.detune ? std::pow(2.0, *c.detune / 1200.0) : 1.0;
    for (size_t i = 441; i <= 2205; ++i) {
      float x = static_cast<float>(std::sin(2.0 * kPi * f * i / 44100.0));
      if (c.detune) x = (x + static_cast<float>(std::sin(2.0 * kPi * r * f * i / 44100.0))) * 0.5f;
      const int expected = static_cast<int>(0.5f * x * 32000.0f);
      ASSERT_NEAR(sample(wav, i), expected, 1) << c.name << ", sample " << i;
    }
  }
  // A detune of 0 sounds like the single oscillator.
  EXPECT_EQ(render_sound_wav({tone(440, 100, 0, {}, 0.0)}, 1.0), render_sound_wav({tone(440, 100)}, 1.0));
}

// Sign changes between samples from..to, zero samples skipped.
int crossings(const std::vector<uint8_t>& wav, size_t from, size_t to) {
  int count = 0;
  int last = 0;
  for (size_t i = from; i < to; ++i) {
    const int s = sample(wav, i);
    if (s == 0) continue;
    if (last != 0 && (s > 0) != (last > 0)) ++count;
    last = s;
  }
  return count;
}

TEST(Sound, SweepPitchMovesLinearlyTowardsFreqEnd) {
  // 784 Hz to 523 Hz over 11025 samples. The pitch heard over a window is the
  // mean of f over it; two zero crossings per period.
  const std::vector<uint8_t> wav = render_sound_wav({tone(784, 250, 0, 523.0)}, 1.0);
  const size_t windows[][2] = {{441, 1323}, {4000, 4882}, {7938, 8820}};
  for (const auto& w : windows) {
    const double mid = (w[0] + w[1] - 1) / 2.0;
    const double f = 784.0 + (523.0 - 784.0) * mid / 11025.0;
    const double expected = 2.0 * f * (w[1] - w[0]) / 44100.0;
    EXPECT_NEAR(crossings(wav, w[0], w[1]), expected, 1.5) << "window at " << w[0];
  }
  // freq_end absent is a constant pitch.
  EXPECT_EQ(render_sound_wav({tone(784, 250, 0, 784.0)}, 1.0), render_sound_wav({tone(784, 250)}, 1.0));
}

TEST(Sound, VolumeIsClampedToZeroToOne) {
  const std::vector<SoundTone> tones = {tone(660, 120)};
  EXPECT_EQ(render_sound_wav(tones, 2.0), render_sound_wav(tones, 1.0));
  const std::vector<uint8_t> silent = render_sound_wav(tones, -0.5);
  ASSERT_EQ(silent.size(), render_sound_wav(tones, 1.0).size());
  EXPECT_TRUE(all_zero(silent, 0, sample_count(silent)));
}

TEST(Sound, PositionsWrapIn32BitsAndOverlapsSaturate) {
  // The second delay brings the position back to 0 (100 + d = 2^32) and the
  // total to 100 ms; the second tone then lies on the first and is added to it.
  const uint32_t back_to_zero = 4294967196u;
  const std::vector<uint8_t> one = render_sound_wav({tone(440, 100)}, 1.0);
  const std::vector<uint8_t> both = render_sound_wav({tone(440, 100), tone(440, 100, back_to_zero)}, 1.0);
  ASSERT_EQ(sample_count(both), 4410u + 4410u);
  bool hit_top = false, hit_bottom = false;
  for (size_t i = 0; i < 4410; ++i) {
    const int sum = 2 * sample(one, i);
    const int expected = sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum;
    ASSERT_EQ(sample(both, i), expected) << i;
    hit_top |= expected == 32767;
    hit_bottom |= expected == -32768;
  }
  EXPECT_TRUE(hit_top && hit_bottom);
  EXPECT_TRUE(all_zero(both, 4410, sample_count(both)));
}

// ---- Length limit --------------------------------------------------------

TEST(Sound, LengthLimitIsSixtySecondsInTotal) {
  const std::string refusal = "Sound too long: the tones last more than 60 seconds";
  struct Case {
    const char* name;
    std::vector<SoundTone> tones;
    bool refused;
  };
  const Case cases[] = {
      {"empty", {}, false},
      {"page sound", {tone(784, 250, 0, 523.0)}, false},
      {"exactly 60 s", {tone(440, 30000, 10000), tone(440, 10000, 10000)}, false},
      {"one ms more", {tone(440, 30000, 10000), tone(440, 10000, 10001)}, true},
      {"one long tone", {tone(440, 60001)}, true},
      // Would wrap to 0 in 32-bit arithmetic.
      {"wrapping sum", {tone(440, 4294967295u, 1)}, true},
      {"many maximal tones", std::vector<SoundTone>(1000, tone(440, 4294967295u, 4294967295u)), true},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> got = check_sound_length(c.tones);
    if (c.refused) {
      EXPECT_EQ(got, refusal) << c.name;
    } else {
      EXPECT_EQ(got, std::nullopt) << c.name;
    }
  }
}

// ---- Playback ------------------------------------------------------------

// Fake players in a directory that is the whole PATH for the test.
class SoundPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("PATH");
    old_path_ = old ? old : "";
    setenv("PATH", dir_.path().c_str(), 1);
  }
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }

  void write_script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    const std::filesystem::path path = dir_ / name;
    test::write_file(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), mode);
  }

  // A player that records its run, arguments, output targets and input bytes,
  // then exits with `status`.
  void install_recorder(const std::string& name, int status = 0) {
    const std::string d = dir_.path().string() + "/";
    write_script(name, "echo " + name + " >> " + d + "order\n" +                           //
                           "printf '%s\\n' \"$@\" > " + d + name + ".args\n" +                   //
                           "out=$(/bin/readlink /proc/$$/fd/1 /proc/$$/fd/2)\n" +                 //
                           "echo \"$out\" > " + d + name + ".out\n" +                             //
                           "/bin/cat > " + d + name + ".stdin\n" +                               //
                           "echo done > " + d + name + ".done\n" +                               //
                           "exit " + std::to_string(status) + "\n");
  }

  std::string read(const std::string& name) { return test::read_file(dir_ / name); }
  bool exists(const std::string& name) { return std::filesystem::exists(dir_ / name); }

  test::TempDir dir_;
  std::string old_path_;
};

std::string as_text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(SoundPlayback, FirstPlayerGetsTheWholeStream) {
  install_recorder("paplay");
  install_recorder("pw-play");
  install_recorder("aplay");
  // Larger than a pipe's buffer, so the writing loop has to go round.
  const std::vector<uint8_t> wav = render_sound_wav({tone(440, 1500), tone(660, 500, 20)}, 0.8);
  play_wav(wav);
  EXPECT_EQ(read("order"), "paplay\n");
  EXPECT_EQ(read("paplay.args"), "--\n/dev/stdin\n");
  EXPECT_EQ(read("paplay.out"), "/dev/null\n/dev/null\n");
  EXPECT_EQ(read("paplay.stdin"), as_text(wav));
}

TEST_F(SoundPlayback, PlayersThatCannotStartArePassedOver) {
  struct Case {
    const char* name;
    bool pw_play_executable;
    const char* expected_order;
  };
  const Case cases[] = {
      {"paplay missing", true, "pw-play\n"},
      {"paplay missing, pw-play not executable", false, "aplay\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    install_recorder("pw-play");
    if (!c.pw_play_executable) chmod((dir_ / "pw-play").c_str(), 0644);
    install_recorder("aplay");
    const std::vector<uint8_t> wav = render_sound_wav({tone(440, 50)}, 1.0);
    play_wav(wav);
    EXPECT_EQ(read("order"), c.expected_order) << c.name;
    const std::string player = c.pw_play_executable ? "pw-play" : "aplay";
    EXPECT_EQ(read(player + ".args"), "--\n/dev/stdin\n") << c.name;
    EXPECT_EQ(read(player + ".stdin"), as_text(wav)) << c.name;
  }
}

TEST_F(SoundPlayback, PlayerThatStartsButFailsEndsTheSearch) {
  install_recorder("paplay", 1);
  install_recorder("pw-play");
  install_recorder("aplay");
  play_wav(render_sound_wav({}, 1.0));
  EXPECT_EQ(read("order"), "paplay\n");
  EXPECT_FALSE(exists("pw-play.args"));
  EXPECT_FALSE(exists("aplay.args"));
}

TEST_F(SoundPlayback, PlayerThatExitsWithoutReadingDoesNotHangOrKill) {
  // The stream is far larger than the pipe: writing must stop at the broken pipe.
  write_script("paplay", "echo paplay >> " + dir_.path().string() + "/order\nexit 3\n");
  install_recorder("pw-play");
  play_wav(render_sound_wav({tone(440, 5000)}, 1.0));
  EXPECT_EQ(read("order"), "paplay\n");
  EXPECT_FALSE(exists("pw-play.args"));
}

TEST_F(SoundPlayback, NothingHappensWithoutPlayers) {
  write_script("aplay", "exit 0\n", 0644);
  play_wav(render_sound_wav({tone(440, 50)}, 1.0));
  EXPECT_FALSE(exists("order"));
}

TEST_F(SoundPlayback, AsyncPlaysOnItsOwnThread) {
  install_recorder("paplay");
  const std::vector<SoundTone> tones = {tone(784, 250, 0, 523.0)};
  play_sound_async(tones, 0.7);
  for (int i = 0; i < 1000 && !exists("paplay.done"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(exists("paplay.done"));
  EXPECT_EQ(read("paplay.stdin"), as_text(render_sound_wav(tones, 0.7)));
}

}  // namespace
}  // namespace hw
