#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/engine.hpp"
#include "engine/window/window.hpp"

namespace {

// A run of a set number of frames ends in a window that has lost (or never had) the focus: the loss
// does not suspend it, so its frames are stepped and counted. An open-ended run is held as before.
TEST(NewcomerRunWindow, AFramesRunEndsInAWindowWithoutTheFocus) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);  // SDL's virtual display: no window pops up
  for (const bool framesRun : {true, false}) {
    SCOPED_TRACE(framesRun ? "--frames 12" : "until closed");
    eng::Engine engine(eng::EngineOptions{.virtualClock = false});
    eng::Window window;
    if (!window.open({.title = "test", .frameWidth = 64, .frameHeight = 96, .windowScale = 1.0,
                      .suspendOnFocusLoss = !framesRun},
                     {}))
      GTEST_SKIP() << "no video driver can open a window here: " << SDL_GetError();
    int frames = 0, held = 0;
    engine.onFrame([&frames](const eng::FrameEvent&) { ++frames; });
    engine.addPump([&window] { window.pollEvents(); });
    engine.setHold([&window] { return window.suspended(); }, [&](double ms) {
      window.waitEvents(ms);
      if (++held == 3) engine.requestExit();  // what closing the window would do
    });
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    engine.run(framesRun ? 12 : 0);
    if (framesRun) {
      EXPECT_EQ(frames, 12);
      EXPECT_EQ(held, 0);
      EXPECT_FALSE(window.suspended());
    } else {
      EXPECT_EQ(held, 3);
      EXPECT_LE(frames, 1);  // the frame that read the focus loss
      EXPECT_TRUE(window.suspended());
    }
  }
}

}  // namespace
