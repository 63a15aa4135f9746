/*
 * Checks the audio layer on two back ends: one that only records the calls it receives, and SDL's
 * mixer on a silent device. Each fixture test installs its back end first and then works through
 * the `Audio` object, reading the effects from the recorded calls or from volumes as the engine's
 * clock advances. The last test uses the recording back end alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/io/files.hpp"
#include "tests/harness/temp_roots.hpp"

namespace {

using namespace eng::audio;

// A short mono 16-bit PCM WAV file of silence.
std::string wavBytes(int samples = 4000) {
  // Writes the lowest `n` bytes of `v`, least significant first, as WAV requires: `le(8000, 4)`
  // gives 40 1F 00 00.
  auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i) & 0xff);
    return s;
  };
  // Two bytes a sample: the default 4000 samples make 8000 bytes, half a second at 8000 Hz, and a
  // RIFF size of 36 + 8000 = 8036.
  const std::uint32_t data = samples * 2;
  return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
         le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4) + std::string(data, '\0');
}

struct AudioTest : ::testing::Test {
  eng::Engine engine;
  morvane::testing::TempRoots roots{morvane::testing::TempRoots::Resources::Fresh};
  std::string res(const std::string& name) { return eng::io::pathFor(name, eng::io::Dir::Resources); }
  void SetUp() override {
    ASSERT_TRUE(eng::io::writeAll(res("click.wav"), wavBytes()));
    ASSERT_TRUE(eng::io::writeAll(res("noise.mp3"), "this is no sound at all"));
  }
};

TEST_F(AudioTest, NullBackendRecordsPlaysWithFadeInAndChannelFades) {
  Audio& a = installAudio(std::make_unique<NullBackend>(8));
  auto& rec = static_cast<NullBackend&>(a.backend());
  // Keeps channels 1 to 3 out of the automatic choice only; the music below still gets channel 2
  // by asking for it.
  a.reserve(3);
  const Sound music = a.openStream(res("click.wav"));
  const Sound click = a.loadClip(res("click.wav"));
  ASSERT_TRUE(music && click);
  EXPECT_FALSE(a.loadClip(res("missing.wav")));
  EXPECT_FALSE(a.play(Sound{}));
  rec.clearCalls();

  EXPECT_EQ(a.play(music, {.channel = 2, .loops = -1, .fadeInMs = 2000, .volume = 0.5}), 2);
  EXPECT_EQ(a.play(click), 4);  // reserved channels are never chosen
  a.fade(2, 1000, 0);
  a.setVolume(0.8, 4);
  a.fade(4, 0, 0.3);  // no time: set at once
  // A volume given to `play` is set before the sound starts, so it is never heard at the old
  // level. Without one, only the play itself is recorded, at 1.0.
  EXPECT_EQ(rec.calls(), (std::vector<Call>{
                             {"setVolume", 2, 0, 0, 0.5, ""},
                             {"play", 2, -1, 2000, 0.5, ""},
                             {"play", 4, 0, 0, 1.0, ""},
                             {"fade", 2, 0, 1000, 0, ""},
                             {"setVolume", 4, 0, 0, 0.8, ""},
                             {"setVolume", 4, 0, 0, 0.3, ""},
                         }));
  // No frame has passed since the one-second fade began: with this back end the target volume is
  // reported at once.
  EXPECT_DOUBLE_EQ(a.volume(2), 0);

  EXPECT_EQ(a.firstFreeChannel(), 5);
  EXPECT_EQ(a.firstFreeChannel(4), 5);
  EXPECT_EQ(a.firstFreeChannel(7), 7);
  a.stop(4);
  EXPECT_EQ(a.firstFreeChannel(), 4);
  for (int ch = 4; ch <= 8; ++ch) a.play(click, {.channel = ch});
  EXPECT_FALSE(a.firstFreeChannel());
  EXPECT_FALSE(a.play(click));  // every free channel busy
  EXPECT_FALSE(a.play(click, {.channel = 9}));  // no such channel

  rec.clearCalls();
  // The music still holds channel 2, so disposing of it stops that channel first. Its handle is
  // refused afterwards.
  a.dispose(music);
  EXPECT_EQ(rec.calls().front().op, "stop");
  EXPECT_EQ(rec.calls().front().channel, 2);
  EXPECT_FALSE(a.play(music));
}

TEST_F(AudioTest, MixerBackendPlaysFadesAndRefusesWhatItCannotDecode) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // a silent device that opens everywhere
  std::unique_ptr<Backend> sdl = openSdlBackend(8);
  ASSERT_TRUE(sdl);
  Audio& a = installAudio(std::move(sdl));
  EXPECT_EQ(a.backend().name(), "sdl2_mixer");
  EXPECT_FALSE(a.loadClip(res("missing.wav")));
  EXPECT_FALSE(a.openStream(res("noise.mp3")));
  const Sound s = a.loadClip(res("click.wav"));
  ASSERT_TRUE(s);
  a.reserve(3);
  const auto ch = a.play(s, {.loops = -1, .volume = 1});
  ASSERT_EQ(ch, 4);
  EXPECT_TRUE(a.isPlaying(4));
  a.fade(4, 100, 0.2);
  // From 1.0 to 0.2 in 100 ms: after 50 ms the volume lies in between, and after 150 ms it rests
  // at the target.
  engine.advance(50);
  EXPECT_GT(a.volume(4), 0.2);
  EXPECT_LT(a.volume(4), 1.0);
  engine.advance(100);
  EXPECT_NEAR(a.volume(4), 0.2, 1e-9);
  a.stop(4);
  EXPECT_FALSE(a.isPlaying(4));
  a.dispose(s);
}

}  // namespace

namespace {

// A long run keeps the latest calls in a buffer that is never reallocated, so memory checks over
// a run with the null back end see no growth of it.
TEST(NullBackendRecord, KeepsTheLatestCallsInAFixedBuffer) {
  eng::audio::NullBackend rec;
  // Read before the first call, so the comparison below covers the whole run, growth on the first
  // entries included.
  const std::size_t capacity = rec.calls().capacity();
  for (int i = 0; i < 5000; ++i) rec.stop(i);
  EXPECT_GE(rec.calls().size(), eng::audio::NullBackend::kKeptCalls);
  EXPECT_LE(rec.calls().size(), 2 * eng::audio::NullBackend::kKeptCalls);
  EXPECT_EQ(rec.calls().capacity(), capacity);
  EXPECT_EQ(rec.calls().back().channel, 4999);
  // Call number i has channel i, so with n calls kept the oldest must be 5000 - n; a gap or a lost
  // recent call would shift it.
  EXPECT_EQ(rec.calls().front().channel, 5000 - static_cast<int>(rec.calls().size()));
}

}  // namespace
