#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/render/renderer.hpp"
#include "engine/window/window.hpp"

namespace {

struct Touch {
  eng::TouchPhase phase;
  double x, y;
};

// A window on SDL's dummy video driver: no real window pops up while the tests run, and the events
// go through the same SDL queue as a real display's.
class RenderWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    eng::WindowHandlers h;
    h.touch = [this](eng::TouchPhase p, double x, double y) { touches.push_back({p, x, y}); };
    h.key = [this](const std::string& k, bool down) { keys.push_back(k + (down ? " down" : " up")); };
    h.system = [this](const std::string& s) { system.push_back(s); };
    if (!window.open({.title = "test", .frameWidth = 64, .frameHeight = 96, .windowScale = 1.0}, h))
      GTEST_SKIP() << "no video driver can open a window here: " << SDL_GetError();
  }

  static void push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  }
  void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(SDL_GetMouseFocus());
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    push(e);
  }
  void key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    push(e);
  }
  void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    push(e);
  }

  eng::Window window;
  std::vector<Touch> touches;
  std::vector<std::string> keys, system;
};

TEST_F(RenderWindow, MouseIsTheTouchAndOnlyDragsWhilePressed) {
  mouse(SDL_MOUSEMOTION, 5, 5);  // hovering is no touch
  mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  mouse(SDL_MOUSEMOTION, 30, 40);
  mouse(SDL_MOUSEBUTTONUP, 31, 41);
  mouse(SDL_MOUSEMOTION, 50, 50);
  window.pollEvents();
  ASSERT_EQ(touches.size(), 3u);
  EXPECT_EQ(touches[0].phase, eng::TouchPhase::Began);
  EXPECT_EQ(touches[0].x, 10);
  EXPECT_EQ(touches[0].y, 20);
  EXPECT_EQ(touches[1].phase, eng::TouchPhase::Moved);
  EXPECT_EQ(touches[2].phase, eng::TouchPhase::Ended);
  EXPECT_EQ(touches[2].x, 31);
}

TEST_F(RenderWindow, KeysFocusAndCloseBecomeTheGamesEvents) {
  key(SDLK_ESCAPE, true);
  key(SDLK_ESCAPE, false);
  key(SDLK_b, true);
  key(SDLK_3, true);
  key(SDLK_F9, true);  // developer key: suspend, then resume
  key(SDLK_F9, false);
  key(SDLK_F9, true);
  mouse(SDL_MOUSEBUTTONDOWN, 1, 1);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // cancels the touch in progress
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  window.pollEvents();
  EXPECT_EQ(keys, (std::vector<std::string>{"back down", "back up", "b down", "3 down"}));
  EXPECT_EQ(system, (std::vector<std::string>{"suspend", "resume", "suspend", "resume", "exit"}));
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[1].phase, eng::TouchPhase::Cancelled);
  EXPECT_EQ(eng::keyNameOf(SDLK_SPACE), "space");
}

TEST_F(RenderWindow, PresentsOnlyChangedFramesOrWhenUncovered) {
  eng::Surface frame = eng::makeSurface(64, 96);
  window.present(frame.get(), true);
  window.present(frame.get(), false);
  window.present(frame.get(), false);
  EXPECT_EQ(window.framesPresented(), 1u);
  windowEvent(SDL_WINDOWEVENT_EXPOSED);
  window.pollEvents();
  window.present(frame.get(), false);
  window.present(frame.get(), false);
  EXPECT_EQ(window.framesPresented(), 2u);
  window.present(frame.get(), true);
  EXPECT_EQ(window.framesPresented(), 3u);
}

// The window's picture, row by row (the dummy driver keeps it in memory).
std::vector<std::uint32_t> windowPixels(const eng::Window& w) {
  SDL_Surface* s = SDL_GetWindowSurface(w.sdlWindow());
  std::vector<std::uint32_t> px;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
    px.insert(px.end(), row, row + s->w);
  }
  return px;
}

// Fills [x0, x1) x [y0, y1) of the frame with a pattern that differs from pixel to pixel.
void paintPattern(cairo_surface_t* f, int x0, int y0, int x1, int y1, std::uint32_t seed) {
  cairo_surface_flush(f);
  auto* data = cairo_image_surface_get_data(f);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      reinterpret_cast<std::uint32_t*>(data + y * cairo_image_surface_get_stride(f))[x] =
          0xff000000u | ((x * 37 + y * 11 + seed) * 2654435761u >> 8 & 0xffffffu);
  cairo_surface_mark_dirty(f);
}

// Presenting only the damaged part of a frame leaves the window's picture as a whole present of the
// same frame would, at 1:1 and scaled (and letterboxed), and sends little more than that part.
TEST_F(RenderWindow, DamagedPresentsEqualAWholePresentAndSendOnlyTheDamage) {
  for (const double windowScale : {1.0, 0.75, 0.5, 1.5}) {
    SCOPED_TRACE(windowScale);
    ASSERT_TRUE(window.open({.title = "test", .frameWidth = 64, .frameHeight = 96, .windowScale = windowScale}, {}));
    SDL_SetWindowSize(window.sdlWindow(), static_cast<int>(64 * windowScale) + 6, static_cast<int>(96 * windowScale));
    eng::Surface frame = eng::makeSurface(64, 96);
    paintPattern(frame.get(), 0, 0, 64, 96, 1);
    window.present(frame.get(), true);
    if (windowScale == 1.0) {  // a plain copy, between black margins of three pixels
      const auto px = windowPixels(window);
      const auto* data = cairo_image_surface_get_data(frame.get());
      int wrong = 0;
      for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 70; ++x) {
          const std::uint32_t want = x < 3 || x >= 67 ? 0 : reinterpret_cast<const std::uint32_t*>(
                                                                data + y * cairo_image_surface_get_stride(frame.get()))[x - 3];
          wrong += (px[std::size_t(y) * 70 + std::size_t(x)] & 0xffffffu) != (want & 0xffffffu);
        }
      EXPECT_EQ(wrong, 0);
    }
    const std::uint64_t wholeSent = window.pixelsSent();
    const std::vector<eng::Bounds> parts = {{10, 30, 20, 44}, {50, 80, 64, 96}};
    for (const auto& p : parts) paintPattern(frame.get(), int(p.xMin), int(p.yMin), int(p.xMax), int(p.yMax), 7);
    window.present(frame.get(), true, parts);
    const std::vector<std::uint32_t> damaged = windowPixels(window);
    const double k = windowScale * windowScale;
    EXPECT_GT(window.pixelsSent(), wholeSent);
    EXPECT_LT(double(window.pixelsSent() - wholeSent), k * (14 * 18 + 18 * 20) + 200);
    windowEvent(SDL_WINDOWEVENT_EXPOSED);  // the same frame, presented whole
    window.pollEvents();
    window.present(frame.get(), false);
    EXPECT_TRUE(windowPixels(window) == damaged);
  }
}

// At a scale other than 1:1 the mouse's window pixels arrive as frame pixels.
TEST_F(RenderWindow, ScaledWindowTouchesArriveInFramePixels) {
  eng::WindowHandlers h;
  h.touch = [this](eng::TouchPhase p, double x, double y) { touches.push_back({p, x, y}); };
  ASSERT_TRUE(window.open({.title = "test", .frameWidth = 64, .frameHeight = 96, .windowScale = 0.5}, h));
  mouse(SDL_MOUSEBUTTONDOWN, 16, 12);
  mouse(SDL_MOUSEBUTTONUP, 31, 47);
  window.pollEvents();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].x, 32);
  EXPECT_EQ(touches[0].y, 24);
  EXPECT_EQ(touches[1].x, 62);
  EXPECT_EQ(touches[1].y, 94);
}

// Suspended, the real loop steps no frame (the clock stands still) and only waits for the
// window's events, until the resume comes.
TEST_F(RenderWindow, SuspendHoldsTheLoopUntilResume) {
  eng::Engine engine(eng::EngineOptions{.virtualClock = false});
  int frames = 0, waits = 0;
  engine.onFrame([&](const eng::FrameEvent&) { ++frames; });
  key(SDLK_F9, true);
  window.pollEvents();
  ASSERT_TRUE(window.suspended());
  engine.setHold([&] { return window.suspended(); },
                 [&](double ms) {
                   ++waits;
                   mouse(SDL_MOUSEMOTION, 1, 1);  // an event, so the wait returns at once
                   if (waits == 3) key(SDLK_F9, false), key(SDLK_F9, true);
                   window.waitEvents(ms);
                   if (!window.suspended()) engine.requestExit();
                 });
  engine.run();
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(engine.nowMs(), 0);
  EXPECT_EQ(system, (std::vector<std::string>{"suspend", "resume"}));
}

}  // namespace

namespace {

// Through the engine's input: a click on the window lands on the object drawn under the mouse.
TEST(RenderWindowInput, ClickBecomesATouchOnTheObjectUnderTheMouse) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  eng::Engine engine;
  eng::device().setPixelSize(64, 96);  // content 320 x 480 at 0.2 pixels per unit
  eng::Renderer renderer;
  std::vector<std::string> seen;
  auto button = [&seen](const std::string& id, double x) {
    auto r = std::make_shared<eng::Rect>(100, 100);
    r->setId(id);
    r->setX(x);
    r->addListener("touch", [&seen, id](eng::Event& e) {
      seen.push_back(id + " " + eng::touchPhaseName(e.as<eng::TouchEvent>()->phase));
      return true;
    });
    eng::stage().insert(r);
  };
  button("left", -80);
  button("right", 80);
  eng::Window window;
  if (!window.open({.title = "test", .frameWidth = 64, .frameHeight = 96, .windowScale = 1.0},
                   eng::engineHandlers(renderer)))
    GTEST_SKIP() << "no video driver can open a window here: " << SDL_GetError();
  renderer.attach(engine, eng::stage(), [&window](cairo_surface_t* f, bool changed) { window.present(f, changed); });
  engine.addPump([&window] { window.pollEvents(); });

  auto mouse = [](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  mouse(SDL_MOUSEBUTTONDOWN, 16, 48);  // content (80, 240): stage (-80, 0)
  mouse(SDL_MOUSEBUTTONUP, 17, 48);
  engine.step();
  EXPECT_EQ(seen, (std::vector<std::string>{"left began", "left ended"}));
  mouse(SDL_MOUSEBUTTONDOWN, 48, 40);
  engine.step();
  EXPECT_EQ(seen.back(), "right began");
  EXPECT_EQ(renderer.frameWidth(), 64);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  engine.step();
  EXPECT_TRUE(engine.exitRequested());
}

}  // namespace
