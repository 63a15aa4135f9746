/*
 * Plays music and sounds through the audio service on top of a back end that records its calls,
 * and compares that record with the expected lines. Changing the music starts the new piece on the
 * next of channels 1 to 3 while the old one fades out, and a timer stops the old channel later.
 * The tests therefore advance the engine's clock to see the stops and releases. Reading the record
 * also empties it, which is how the calls of a setup are kept out of the comparison.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/io/files.hpp"
#include "lib/audioEx.hpp"
#include "lib/vantleEx.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/harness/temp_roots.hpp"

namespace {

using namespace morvane;
using eng::audio::NullBackend;

// Sets up a runtime, fresh resource files and a loaded audio service with its paths registered.
// The file "other" is created but given no path, so that cases can register it themselves.
struct AudioRig {
  explicit AudioRig(double speed = 1) : rt(true, speed) {
    eng::io::mkdirs(roots.resources() + "/audio");
    for (const char* n : {"main", "play_2", "live_2", "fin_win", "fin_lose", "click", "other"})
      std::ofstream(roots.resources() + "/audio/" + n + ".mp3") << "x";
    // The cast holds because the back end installed here is the NullBackend just made. The pointer
    // does not own it.
    backend = &static_cast<NullBackend&>(eng::audio::installAudio(std::make_unique<NullBackend>()).backend());
    audio = &loadAudioEx();
    for (const char* n : {"main", "play_2", "live_2", "fin_win", "fin_lose"})
      audio->setPath("music", n, std::string("audio/") + n + ".mp3");
    audio->setPath("sound", "click", "audio/click.mp3");
    // Registers live_2 again, now with the last flag set, which has the piece released once
    // another music has replaced it.
    audio->setPath("music", "live_2", "audio/live_2.mp3", false, true);
  }
  // Steps whole frames until at least ms have passed. The small tolerance avoids one extra frame
  // when the sum of the frame times ends just below the target.
  void advance(double ms) {
    const double end = rt.engine.nowMs() + ms;
    while (rt.engine.nowMs() + 1e-9 < end) rt.engine.step();
  }
  // The back end's calls since the last look, one short text each.
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    for (const auto& c : backend->calls()) {
      std::string t = c.op;
      // Cuts off the resource root and the slash after it, so the expected lines do not depend on
      // the temporary directory. An operation without a branch here, such as "free", appears as
      // its bare name.
      if (c.op == "load" || c.op == "stream") t += " " + c.path.substr(roots.resources().size() + 1);
      else if (c.op == "play") t += " " + std::to_string(c.channel) + " loops " + std::to_string(c.loops) +
                                   " in " + numberToText(c.ms) + " at " + numberToText(c.volume);
      else if (c.op == "fade") t += " " + std::to_string(c.channel) + " " + numberToText(c.ms) + " to " + numberToText(c.volume);
      else if (c.op == "setVolume") t += " " + std::to_string(c.channel) + " " + numberToText(c.volume);
      else if (c.op == "stop") t += " " + std::to_string(c.channel);
      out.push_back(t);
    }
    backend->clearCalls();
    return out;
  }

  morvane::testing::Runtime rt;
  morvane::testing::TempRoots roots{morvane::testing::TempRoots::Resources::Fresh};
  NullBackend* backend = nullptr;
  AudioService* audio = nullptr;
};

using Strings = std::vector<std::string>;

TEST(AudioService, CrossfadeAndSwitches) {
  struct Case {
    const char* name;
    // May be null for a case without a setup; the loop checks for that before calling it.
    std::function<void(AudioRig&)> before;  // its calls are not looked at
    std::function<void(AudioRig&)> act;
    Strings expected;
  };
  const Case cases[] = {
      {"current music again, with and without rewind", [](AudioRig& r) { r.audio->play("music", "main"); },
       [](AudioRig& r) {
         // Neither call may reach the back end: the piece that is already playing goes on
         // undisturbed, even when rewind is asked for.
         r.audio->play("music", "main");
         r.audio->play("music", "main", {.rewind = true});
       },
       {}},
      {"two changes 500 ms apart", [](AudioRig& r) { r.audio->play("music", "main"); },
       [](AudioRig& r) {
         r.audio->play("music", "play_2");
         r.advance(500);
         // At 500 ms main is still in its 1000 ms fade-out on channel 1. The new change stops that
         // channel at once and fades channel 2 instead, whose own stop then falls within the 1100
         // ms that follow.
         r.audio->play("music", "fin_win");
         r.advance(1100);
       },
       {"stream audio/play_2.mp3", "fade 1 1000 to 0", "setVolume 2 0.5", "play 2 loops -1 in 2000 at 0.5",
        "stream audio/fin_win.mp3", "stop 1", "fade 2 1000 to 0", "setVolume 3 0.5", "play 3 loops -1 in 2000 at 0.5",
        "stop 2"}},
      {"channels rotate 1, 2, 3, 1", nullptr,
       [](AudioRig& r) {
         for (const char* n : {"main", "play_2", "fin_win", "fin_lose"}) {
           // With this fade-in the old channel is set to 0 instead of being faded, and its stop
           // comes within the next 100 ms. The fourth piece is back on channel 1.
           r.audio->play("music", n, {.fadein = 1000});
           r.advance(100);
         }
       },
       {"stream audio/main.mp3", "setVolume 1 0.5", "play 1 loops -1 in 1000 at 0.5",
        "stream audio/play_2.mp3", "setVolume 1 0", "setVolume 2 0.5", "play 2 loops -1 in 1000 at 0.5", "stop 1",
        "stream audio/fin_win.mp3", "setVolume 2 0", "setVolume 3 0.5", "play 3 loops -1 in 1000 at 0.5", "stop 2",
        "stream audio/fin_lose.mp3", "setVolume 3 0", "setVolume 1 0.5", "play 1 loops -1 in 1000 at 0.5", "stop 3"}},
      {"music off starts at 0, on brings 1-3 to 0.5", [](AudioRig& r) { r.audio->setEnabled("music", false); },
       [](AudioRig& r) {
         // The requested 0.8 is lost: the piece starts at 0, and switching music on brings it to
         // 0.5. All three music channels are faded, though just one is playing.
         r.audio->play("music", "main", {.volume = 0.8});
         r.audio->setEnabled("music", true, 300);
       },
       {"stream audio/main.mp3", "setVolume 1 0", "play 1 loops -1 in 2000 at 0", "fade 1 300 to 0.5",
        "fade 2 300 to 0.5", "fade 3 300 to 0.5"}},
      {"1 and 0 act as true and false", nullptr,
       [](AudioRig& r) {
         // Without a duration the channels jump by setVolume, with no fade.
         r.audio->setEnabled("music", 0);
         EXPECT_FALSE(r.audio->enabled.music);
         r.audio->setEnabled("music", 1);
         EXPECT_TRUE(r.audio->enabled.music);
       },
       {"setVolume 1 0", "setVolume 2 0", "setVolume 3 0", "setVolume 1 0.5", "setVolume 2 0.5", "setVolume 3 0.5"}},
      {"sound off loads nothing; sound plays from channel 4", nullptr,
       [](AudioRig& r) {
         r.audio->setEnabled("sound", false);
         // With sound off the file is not even loaded. Switching sound back on makes no back-end
         // call of its own; the first one is the load by the next play.
         r.audio->play("sound", "click");
         EXPECT_FALSE(r.audio->audioList.contains("click"));
         r.audio->setEnabled("sound", 1);
         r.audio->play("sound", "click");
       },
       {"load audio/click.mp3", "setVolume 4 1", "play 4 loops 0 in 0 at 1"}},
      {"a release-flagged music goes after its crossfade, main stays",
       [](AudioRig& r) { r.audio->play("music", "live_2"); },
       [](AudioRig& r) {
         r.audio->play("music", "main");
         // The first "stop 1" is the end of the crossfade, the second belongs to the release that
         // comes before "free". Having been freed, live_2 must be streamed again below, while main
         // carries no flag and is merely stopped.
         r.advance(1100);
         EXPECT_FALSE(r.audio->audioList.contains("live_2"));
         r.audio->play("music", "live_2");
         r.advance(1100);
         EXPECT_TRUE(r.audio->audioList.contains("main"));
       },
       {"stream audio/main.mp3", "fade 1 1000 to 0", "setVolume 2 0.5", "play 2 loops -1 in 2000 at 0.5", "stop 1",
        "stop 1", "free", "stream audio/live_2.mp3", "fade 2 1000 to 0", "setVolume 3 0.5",
        "play 3 loops -1 in 2000 at 0.5", "stop 2"}},
      {"setPath with and without preload", nullptr,
       [](AudioRig& r) {
         // Drops the entry that the rig made for live_2. The list being empty further down then
         // shows that "y", set with both flags on, was not entered.
         r.audio->autoReleaseList.clear();
         EXPECT_FALSE(r.audio->setPath("music", "x", "audio/other.mp3", false, false));
         EXPECT_TRUE(r.audio->setPath("music", "y", "audio/other.mp3", true, true));
         EXPECT_TRUE(r.audio->autoReleaseList.empty());
         EXPECT_EQ(r.audio->pathList.music.at("x"), "audio/other.mp3");
       },
       {"stream audio/other.mp3"}},
      {"load of a loaded name under another path keeps the first file", nullptr,
       [](AudioRig& r) {
         const auto first = r.audio->load("sound", "click");
         // A name that is loaded wins over the group and path given: the same handle comes back,
         // the registered path stays, and there is one load in the record. An unknown name gives
         // an empty result.
         EXPECT_EQ(r.audio->load("music", "click", "audio/other.mp3"), first);
         EXPECT_EQ(r.audio->pathList.sound.at("click"), "audio/click.mp3");
         EXPECT_FALSE(r.audio->load("sound", "missing"));
       },
       {"load audio/click.mp3"}},
      {"release of the current music, then channel 1 without fade-out",
       [](AudioRig& r) {
         r.audio->play("music", "main");
         r.audio->play("music", "play_2");
         // Runs past the 1000 ms fade, so main's channel is already stopped and its calls stay out
         // of the comparison.
         r.advance(1100);
       },
       [](AudioRig& r) {
         // Releasing the piece that plays also clears the active name. The next music then has
         // nothing to fade out, and it starts on channel 1 instead of moving on to 3.
         r.audio->release("play_2");
         EXPECT_FALSE(r.audio->activeMusicName);
         r.audio->play("music", "fin_win");
       },
       {"stop 2", "free", "stream audio/fin_win.mp3", "setVolume 1 0.5", "play 1 loops -1 in 2000 at 0.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, so the channel rotation begins at 1 again.
    AudioRig r;
    if (c.before) c.before(r);
    r.calls();
    c.act(r);
    EXPECT_EQ(r.calls(), c.expected);
  }
}

// The stop timer runs on game time while the engine's fade does not: at speed 2 the old music is
// cut after 500 ms of its 1000 ms fade.
TEST(AudioService, StopTimerFollowsGameSpeed) {
  AudioRig r(2);
  r.audio->play("music", "main");
  r.audio->play("music", "play_2");
  r.calls();
  // 450 ms on the engine's clock are 900 ms of game time, still short of the 1000 ms timer. The
  // next 100 ms bring it to 1100, and the stop appears.
  r.advance(450);
  EXPECT_EQ(r.calls(), Strings{});
  r.advance(100);
  EXPECT_EQ(r.calls(), Strings{"stop 1"});
}

}  // namespace
