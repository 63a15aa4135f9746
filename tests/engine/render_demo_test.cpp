/*
 * Runs the demo scene end to end, with taps going in through the driver and results read from both
 * the display tree and rendered pixels. Hooks are installed before the scene is built on the
 * shared stage. The label checks come first, then two frames are compared.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/display/text.hpp"
#include "engine/driver/driver.hpp"
#include "engine/render/demo_scene.hpp"
#include "engine/render/renderer.hpp"
#include "render_support.hpp"

namespace {

// Searches depth-first and stops at the first label whose whole text equals `text`; a partial
// match doesn't count.
bool hasText(const eng::DisplayObject& o, const std::string& text) {
  if (auto* t = dynamic_cast<const eng::Text*>(&o)) return t->text() == text;
  if (auto* g = dynamic_cast<const eng::Group*>(&o))
    for (const auto& c : g->children())
      if (hasText(*c, text)) return true;
  return false;
}

TEST(RenderDemo, ButtonCountsTapsAndTheImageKeepsTurning) {
  eng::Engine engine;
  eng::Renderer renderer;
  renderer.installHooks();
  eng::buildDemoScene(eng::stage(), MORVANE_RES_DIR);
  eng::Driver driver(engine);
  driver.step();
  EXPECT_TRUE(hasText(eng::stage(), "歡迎來到 Morvane"));
  driver.tap(0, 150);
  driver.tap(10, 155);
  EXPECT_TRUE(hasText(eng::stage(), "已按 2 次"));
  driver.tap(0, -200);  // on the title: no press
  EXPECT_TRUE(hasText(eng::stage(), "已按 2 次"));

  ASSERT_TRUE(renderer.render(eng::stage()));
  eng::Surface before = eng::makeSurface(1, 1);
  auto copy = [&renderer](eng::Surface& into) {
    into = eng::makeSurface(renderer.frameWidth(), renderer.frameHeight());
    eng::Cairo cr(cairo_create(into.get()));
    cairo_set_source_surface(cr.get(), renderer.frame(), 0, 0);
    cairo_paint(cr.get());
  };
  // Taken before time advances, so the later render can't affect these pixels.
  copy(before);
  driver.advance(500);  // the image turns on its own
  EXPECT_TRUE(renderer.render(eng::stage()));
  eng::Surface after = eng::makeSurface(1, 1);
  copy(after);
  // More than 0.5% of the frame must differ.
  EXPECT_GT(rendertest::differingShare(before.get(), after.get()), 0.005);
}

}  // namespace
