// The quad image: a picture drawn onto four free corners, from a file or from an owned snapshot.
#include <gtest/gtest.h>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/display/quad_image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/snapshot.hpp"
#include "engine/render/quad_draw.hpp"
#include "engine/render/renderer.hpp"
#include "render_support.hpp"

namespace {

using eng::Point;
using rendertest::near;

// 40 x 20: the left half red, the right half blue, both opaque.
eng::Surface halves() {
  eng::Surface s = eng::makeSurface(40, 20);
  eng::Cairo cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), 1, 0, 0);
  cairo_rectangle(cr.get(), 0, 0, 20, 20);
  cairo_fill(cr.get());
  cairo_set_source_rgb(cr.get(), 0, 0, 1);
  cairo_rectangle(cr.get(), 20, 0, 20, 20);
  cairo_fill(cr.get());
  cairo_surface_flush(s.get());
  return s;
}

// A trapezoid as a card shows it half-turned: the left edge 100 tall, the right edge 40 tall.
const std::array<Point, 4> kTrapezoid{Point{10, 0}, Point{90, 30}, Point{90, 70}, Point{10, 100}};

TEST(QuadDraw, ATrapezoidKeepsStraightColumnsAndLeavesNoGapBetweenStrips) {
  EXPECT_EQ(eng::quadStrips({Point{0, 0}, Point{40, 10}, Point{50, 60}, Point{10, 50}}), 1) << "a parallelogram";
  EXPECT_GT(eng::quadStrips(kTrapezoid), 1);

  eng::Surface src = halves();
  eng::Surface out = eng::makeSurface(100, 100);
  {
    eng::Cairo cr(cairo_create(out.get()));
    eng::drawQuadPicture(cr.get(), src.get(), kTrapezoid, 1.0);
  }
  cairo_surface_flush(out.get());
  eng::PixelView px(out.get());
  auto at = [&](int x, int y) { return px.straight(x, y); };
  EXPECT_TRUE(near(at(12, 3), 1, 0, 0)) << "the tall left edge reaches the top";
  EXPECT_TRUE(near(at(12, 96), 1, 0, 0));
  EXPECT_EQ(px.premultiplied(88, 10)[3], 0) << "above the short right edge nothing is drawn";
  EXPECT_TRUE(near(at(88, 50), 0, 0, 1));
  // The picture's middle column lands on the quad's middle column, straight down.
  for (int y : {25, 50, 75}) {
    EXPECT_TRUE(near(at(47, y), 1, 0, 0)) << y;
    EXPECT_TRUE(near(at(53, y), 0, 0, 1)) << y;
  }
  // Inside the outline (two pixels in) every pixel is fully covered: the strips leave no seam.
  int holes = 0;
  for (int x = 12; x <= 88; ++x) {
    const double top = 0 + (x - 10) * 30.0 / 80, bottom = 100 - (x - 10) * 30.0 / 80;
    for (int y = static_cast<int>(top) + 2; y <= static_cast<int>(bottom) - 2; ++y)
      holes += px.premultiplied(x, y)[3] < 0.99f;
  }
  EXPECT_EQ(holes, 0);
}

TEST(QuadImage, DrawsItsSnapshotOnItsCornersAndTakesTouchesInsideThem) {
  eng::Engine engine;
  eng::device().setPixelSize(320, 480);
  eng::Renderer renderer;
  renderer.installHooks();
  auto snapshot = std::make_shared<eng::Snapshot>(60, 100);
  auto fill = std::make_shared<eng::Rect>(60, 100);
  fill->setFillColor({0.1, 0.8, 0.3, 1});
  snapshot->group()->insert(fill);
  auto quad = std::make_shared<eng::QuadImage>(snapshot);
  eng::stage().insert(quad);
  EXPECT_EQ(quad->localBox().width(), 60);
  // Edge-on with its left side nearer: the left edge stretched, the right edge shrunk.
  quad->setCorners({Point{-20, -60}, Point{20, -40}, Point{20, 40}, Point{-20, 60}});
  EXPECT_EQ(quad->localBox().height(), 120);
  EXPECT_TRUE(quad->containsLocal({-18, -55}));
  EXPECT_FALSE(quad->containsLocal({18, -55})) << "above the shrunk right edge";
  renderer.render(eng::stage());

  // Frame pixels of two points of the quad (the content area is the frame, one pixel a unit).
  auto at = [&](Point local) {
    cairo_surface_flush(renderer.frame());
    eng::PixelView px(renderer.frame());
    const Point p = quad->localToStage(local);
    return px.straight(static_cast<int>(eng::stage().x() + p.x), static_cast<int>(eng::stage().y() + p.y));
  };
  EXPECT_TRUE(near(at({-17, -55}), 0.1, 0.8, 0.3));
  EXPECT_FALSE(near(at({17, -50}), 0.1, 0.8, 0.3));

  fill->setFillColor({0.9, 0.1, 0.1, 1});
  quad->invalidate();  // the snapshot's content is drawn again
  ASSERT_TRUE(renderer.render(eng::stage()));
  EXPECT_TRUE(near(at({-17, -55}), 0.9, 0.1, 0.1));

  quad->removeSelf();
  EXPECT_TRUE(snapshot->isRemoved()) << "the owned snapshot goes with it";
}

}  // namespace
