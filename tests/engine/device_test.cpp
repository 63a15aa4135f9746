/*
 * Covers how a pixel size becomes a content area, how device settings live and end with their
 * engine, and whether a seeded run repeats itself. The free functions device(), stage() and
 * after() work on the current engine, so each scene creates its engine first and lets it go before
 * the next one starts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"

namespace {

using namespace eng;

// Pixels go in, the rest is expected. Width and height are the whole-number content area; the
// actual sizes are the pixels divided by the scale, unrounded.
struct ScreenCase {
  int pw, ph;
  double width, height, scale, actualWidth, actualHeight;
};

TEST(Screen, ContentAreaRuleForPhonesAndTablets) {
  // For 768 x 1024 the height is held at 480: the scale is 1024 / 480 = 2.133 and the width 768 /
  // 2.133 = 360. Taller screens hold the width at 320: 1125 / 320 = 3.516, and 2436 / 3.516 =
  // 692.9 gives 693.
  const ScreenCase cases[] = {
      {1080, 1920, 320, 569, 3.375, 320, 1920 / 3.375},  // 568.9 rounds up; cropped by the fill
      {768, 1024, 360, 480, 1024 / 480.0, 360, 480},      // aspect 1.33: 480 high
      {640, 960, 320, 480, 2, 320, 480},                   // exactly 1.5
      {1125, 2436, 320, 693, 1125 / 320.0, 320, 2436 / (1125 / 320.0)},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph));
    const ContentArea a = ContentArea::forPixels(c.pw, c.ph);
    EXPECT_EQ(a.width, c.width);
    EXPECT_EQ(a.height, c.height);
    EXPECT_NEAR(a.scale, c.scale, 1e-9);
    EXPECT_NEAR(a.actualWidth, c.actualWidth, 1e-9);
    EXPECT_NEAR(a.actualHeight, c.actualHeight, 1e-9);
    EXPECT_LE(a.actualWidth, a.width + 1e-9);  // fill and crop: never more than the content area
    EXPECT_LE(a.actualHeight, a.height + 1e-9);
  }
}

TEST(Screen, DeviceSettingsAreSetPerEngineAndRequestsAreRecorded) {
  {
    Engine e;
    Device& d = device();
    d.setPixelSize(768, 1024);
    d.setSafeAreaInsets({.top = 20, .bottom = 10});
    d.setSimulatedOs("ios");
    d.setSimulator(false);
    d.setPlatformName("iPhone OS");
    d.setLocale({.country = "US", .identifier = "en_US", .language = "en"});
    EXPECT_EQ(d.contentWidth(), 360);
    // Insets are in content units, not pixels: 480 less 20 at the top and 10 at the bottom.
    EXPECT_EQ(d.safeAreaHeight(), 480 - 30);
    EXPECT_TRUE(d.isIos());
    d.setStatusBarHidden(true);
    d.setBackgroundColor(0.145, 0.145, 0.192);
    d.requestExit();
    EXPECT_TRUE(e.exitRequested());
    // Requests are kept in call order. Size, insets, locale and the simulated settings are not
    // among them.
    EXPECT_EQ(d.requests(),
              (std::vector<std::string>{"statusBarHidden=true", "backgroundColor=0.145,0.145,0.192", "exit"}));
  }
  Engine fresh;
  EXPECT_EQ(device().contentWidth(), 320);
  EXPECT_EQ(device().platformName(), "Linux");
  EXPECT_EQ(device().simulatedOs(), "android");
  EXPECT_TRUE(device().isSimulator());
  EXPECT_EQ(device().locale().identifier, "zh_TW");
  EXPECT_TRUE(device().requests().empty());
}

// A little scene driven by the random source: timers at random delays start tweens to random places.
std::vector<double> runSeeded(std::uint64_t seed) {
  Engine e(EngineOptions{.virtualClock = true, .seed = seed});
  std::vector<std::shared_ptr<Rect>> rects;
  for (int i = 0; i < 5; ++i) {
    rects.push_back(std::make_shared<Rect>(10, 10));
    stage().insert(rects.back());
  }
  after(50, [&](const TimerEvent&) {
    auto& r = rects[static_cast<std::size_t>(e.rng().uniformInt(0, 4))];
    // Members in a braced list are initialised left to right, so the random draws for x, y and
    // time come in a fixed order. As plain function arguments their order would be up to the
    // compiler.
    tweenTo(r, {.x = e.rng().uniform01() * 300, .y = static_cast<double>(e.rng().uniformInt(-200, 200)),
                .timeMs = static_cast<double>(e.rng().uniformInt(50, 400)), .easing = easing::outBack});
  }, 20);
  // Ninety frames of five positions give 900 numbers.
  std::vector<double> trace;
  for (int frame = 0; frame < 90; ++frame) {
    e.step();
    for (auto& r : rects) {
      trace.push_back(r->x());
      trace.push_back(r->y());
    }
  }
  return trace;
}

TEST(Determinism, TheSameSeedGivesTheSameRun) {
  const auto a = runSeeded(2024), b = runSeeded(2024), c = runSeeded(2025);
  // Compared exactly, without a tolerance: the same seed must repeat each bit.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

}  // namespace
