#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/snapshot.hpp"
#include "engine/display/text.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/renderer.hpp"
#include "render_support.hpp"

namespace {

namespace fs = std::filesystem;
using eng::Color;

// A 320 x 480 frame (one pixel per content unit) over a black background; stage units have their
// origin at the frame's centre.
class RenderDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::device().setPixelSize(320, 480);
    renderer.installHooks();
    dir = fs::temp_directory_path() /
          ("morvane_render_draw_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> o, double x = 0, double y = 0) {
    o->setPosition(x, y);
    eng::stage().insert(o);
    return o;
  }
  eng::Rgba at(double x, double y) {
    renderer.render(eng::stage());
    eng::PixelView px(renderer.frame());
    return px.straight(static_cast<int>(x + 160), static_cast<int>(y + 240));
  }
  // Writes a w x h PNG whose left half is `left` and right half `right`.
  std::string twoColourPng(const std::string& name, int w, int h, Color left, Color right) {
    eng::Surface s = eng::makeSurface(w, h);
    eng::Cairo cr(cairo_create(s.get()));
    cairo_set_source_rgba(cr.get(), left.r, left.g, left.b, left.a);
    cairo_rectangle(cr.get(), 0, 0, w / 2.0, h);
    cairo_fill(cr.get());
    cairo_set_source_rgba(cr.get(), right.r, right.g, right.b, right.a);
    cairo_rectangle(cr.get(), w / 2.0, 0, w / 2.0, h);
    cairo_fill(cr.get());
    const std::string path = (dir / name).string();
    EXPECT_TRUE(eng::writePng(s.get(), path));
    return path;
  }

  eng::Engine engine;
  eng::Renderer renderer;
  fs::path dir;
};

TEST_F(RenderDraw, LinearGradientRectangleWithStopsAndDirection) {
  auto r = add(std::make_shared<eng::Rect>(100, 40));
  r->setFill(eng::Paint::linear({.color1 = {1, 0, 0, 1}, .color2 = {0, 0, 1, 1}, .p1 = {0, 0}, .p2 = {1, 0}}));
  EXPECT_TRUE(rendertest::near(at(-48, 0), 1, 0, 0, 1, 0.08));
  EXPECT_TRUE(rendertest::near(at(0, 0), 0.5, 0, 0.5, 1, 0.08));
  EXPECT_TRUE(rendertest::near(at(48, 0), 0, 0, 1, 1, 0.08));
  EXPECT_TRUE(rendertest::near(at(0, 25), 0, 0, 0));  // outside: background
  // Turned a quarter and squeezed: the gradient turns and squeezes with the rectangle.
  r->setRotation(90);
  r->setXScale(0.5);
  EXPECT_TRUE(rendertest::near(at(0, -23), 1, 0, 0, 1, 0.1));
  EXPECT_TRUE(rendertest::near(at(0, 0), 0.5, 0, 0.5, 1, 0.08));
  EXPECT_TRUE(rendertest::near(at(0, 23), 0, 0, 1, 1, 0.1));
  EXPECT_TRUE(rendertest::near(at(0, 27), 0, 0, 0));
  EXPECT_TRUE(rendertest::near(at(18, 0), 0.5, 0, 0.5, 1, 0.08));  // 40 wide across
  // A diagonal gradient stays perpendicular to its direction in the object's own space.
  r->setRotation(0);
  r->setFill(eng::Paint::linear({.color1 = {1, 0, 0, 1}, .color2 = {0, 0, 1, 1}, .p1 = {0, 0}, .p2 = {1, 1}}));
  EXPECT_TRUE(rendertest::near(at(23, -18), 0.166, 0, 0.834, 1, 0.05));  // local (46, -18): t = 0.834
  r->setXScale(1);
  // Explicit stops, top to bottom: green holds until the middle, then turns white.
  eng::LinearGradient stops;
  stops.stops = {{0, {0, 1, 0, 1}}, {0.5, {0, 1, 0, 1}}, {1, {1, 1, 1, 1}}};
  r->setFill(eng::Paint::linear(stops));
  EXPECT_TRUE(rendertest::near(at(0, -15), 0, 1, 0));
  EXPECT_TRUE(rendertest::near(at(0, 19), 1, 1, 1, 1, 0.08));
}

TEST_F(RenderDraw, ShapesStrokesAndRoundedCorners) {
  auto rr = add(std::make_shared<eng::RoundedRect>(80, 80, 20), -80, 0);
  rr->setFillColor({0, 1, 0, 1});
  auto c = add(std::make_shared<eng::Circle>(30), 80, 0);
  c->setFillColor({0, 0, 1, 1});
  c->setStroke(Color{1, 1, 0, 1}, 4);
  add(std::make_shared<eng::Line>(std::vector<eng::Point>{{-100, 150}, {100, 150}}))->setStroke(Color{1, 0, 0, 1}, 4);
  EXPECT_TRUE(rendertest::near(at(-80, 0), 0, 1, 0));
  EXPECT_TRUE(rendertest::near(at(-80 - 38, -38), 0, 0, 0));  // the rounded corner is cut
  EXPECT_TRUE(rendertest::near(at(-80 - 38, 0), 0, 1, 0));
  EXPECT_TRUE(rendertest::near(at(80, 0), 0, 0, 1));
  EXPECT_TRUE(rendertest::near(at(80 + 30, 0), 1, 1, 0, 1, 0.1));  // stroke on the rim
  EXPECT_TRUE(rendertest::near(at(80 + 24, 24), 0, 0, 0));           // outside the circle
  EXPECT_TRUE(rendertest::near(at(0, 150), 1, 0, 0));
}

TEST_F(RenderDraw, RotatedScaledImageAndSheetFrames) {
  const std::string png = twoColourPng("rg.png", 20, 10, {1, 0, 0, 1}, {0, 1, 0, 1});
  auto img = add(std::make_shared<eng::Image>(png, ""), -60, 0);
  EXPECT_EQ(img->width(), 20);  // natural size from the file
  img->setRotation(90);         // clockwise: the left (red) half goes up
  img->setScale(2, 2);
  EXPECT_TRUE(rendertest::near(at(-60, -12), 1, 0, 0));
  EXPECT_TRUE(rendertest::near(at(-60, 12), 0, 1, 0));
  EXPECT_TRUE(rendertest::near(at(-60 + 14, 0), 0, 0, 0));  // 20 wide after turning
  EXPECT_TRUE(rendertest::near(at(-60 + 8, -16), 1, 0, 0));

  // A sheet of two 10 x 10 frames; the sprite shows the second (green) one, scaled to 30 x 30.
  auto sheet = std::make_shared<eng::ImageSheet>(png, "", 10, 10, 2);
  auto sprite = add(std::make_shared<eng::Sprite>(sheet, std::vector<eng::SpriteSequence>{}), 60, 0);
  sprite->setFrame(2);
  sprite->setScale(3, 3);
  EXPECT_TRUE(rendertest::near(at(60, 0), 0, 1, 0));
  EXPECT_TRUE(rendertest::near(at(60 - 13, 13), 0, 1, 0));
  sprite->setFrame(1);
  EXPECT_TRUE(rendertest::near(at(60, 0), 1, 0, 0));
  // A negative scale mirrors.
  img->setRotation(0);
  img->setScale(-2, 2);
  EXPECT_TRUE(rendertest::near(at(-60 + 12, 0), 1, 0, 0));
  EXPECT_TRUE(rendertest::near(at(-60 - 12, 0), 0, 1, 0));
  img->setScale(2, 2);
  img->setRotation(90);
  // Tint multiplies.
  img->setFillColor({1, 1, 1, 0.5});
  EXPECT_TRUE(rendertest::near(at(-60, -12), 0.5, 0, 0));
}

TEST_F(RenderDraw, MissingImageDrawsAPlaceholderOfItsSize) {
  auto img = add(std::make_shared<eng::Image>("img/none.png", dir.string(), eng::Size{60, 30}));
  EXPECT_FALSE(img->found());
  EXPECT_EQ(img->width(), 60);
  const auto inside = at(-25, -12);
  EXPECT_GT(inside.r, 0.6);  // the panel's light grey
  EXPECT_TRUE(rendertest::near(at(0, 20), 0, 0, 0));
}

TEST_F(RenderDraw, ContainerClipsItsChildren) {
  auto box = add(std::make_shared<eng::Container>(40, 40), 20, 0);
  auto big = std::make_shared<eng::Rect>(200, 200);
  big->setFillColor({1, 0, 0, 1});
  box->insert(big);
  EXPECT_TRUE(rendertest::near(at(20, 0), 1, 0, 0));
  EXPECT_TRUE(rendertest::near(at(20 + 18, 18), 1, 0, 0));
  EXPECT_TRUE(rendertest::near(at(20 + 22, 0), 0, 0, 0));
  EXPECT_TRUE(rendertest::near(at(20, -22), 0, 0, 0));
}

TEST_F(RenderDraw, ImageMaskWithOffsetScaleAndRotation) {
  // Mask: a 40 x 20 picture, white on its left half, black on its right.
  const std::string mask = twoColourPng("mask.png", 40, 20, {1, 1, 1, 1}, {0, 0, 0, 1});
  auto r = add(std::make_shared<eng::Rect>(200, 200));
  r->setFillColor({0, 1, 1, 1});
  r->setMask(eng::Mask{.file = "mask.png", .baseDir = dir.string()});
  EXPECT_TRUE(rendertest::near(at(-10, 0), 0, 1, 1));
  EXPECT_TRUE(rendertest::near(at(10, 0), 0, 0, 0));   // black part hides
  EXPECT_TRUE(rendertest::near(at(-10, 15), 0, 0, 0));  // outside the mask picture hides
  r->setMaskX(50);
  EXPECT_TRUE(rendertest::near(at(40, 0), 0, 1, 1));
  EXPECT_TRUE(rendertest::near(at(-10, 0), 0, 0, 0));
  r->setMaskX(0);
  r->setMaskRotation(90);  // the white half now lies above the centre
  r->setMaskScaleX(2);
  EXPECT_TRUE(rendertest::near(at(0, -30), 0, 1, 1));
  EXPECT_TRUE(rendertest::near(at(0, 30), 0, 0, 0));
  EXPECT_TRUE(rendertest::near(at(0, -45), 0, 0, 0));
}

TEST_F(RenderDraw, AlphaAdditiveAndScreenBlending) {
  struct Case {
    eng::BlendMode mode;
    double r, g, b;
  } cases[] = {
      {eng::BlendMode::Normal, 0.2, 0.5, 0.0},
      {eng::BlendMode::Add, 0.8, 0.5, 0.0},
      {eng::BlendMode::Screen, 0.68, 0.5, 0.0},  // 1 - (1 - 0.6)(1 - 0.2)
  };
  auto under = add(std::make_shared<eng::Rect>(100, 100));
  under->setFillColor({0.6, 0, 0, 1});
  auto over = add(std::make_shared<eng::Rect>(50, 50), 25, 0);
  over->setFillColor({0.2, 0.5, 0, 1});
  for (const auto& c : cases) {
    over->setBlendMode(c.mode);
    EXPECT_TRUE(rendertest::near(at(30, 0), c.r, c.g, c.b)) << eng::blendModeName(c.mode);
    EXPECT_TRUE(rendertest::near(at(-30, 0), 0.6, 0, 0));
  }
  // A group's mode reaches the children that have none of their own.
  auto adding = add(std::make_shared<eng::Group>());
  over->setBlendMode(eng::BlendMode::Normal);
  adding->insert(over);
  adding->setBlendMode(eng::BlendMode::Add);
  EXPECT_TRUE(rendertest::near(at(30, 0), 0.8, 0.5, 0.0));
  // Alpha multiplies down the tree: 0.5 of a group times 0.5 of the child.
  auto g = add(std::make_shared<eng::Group>(), 0, 150);
  auto w = std::make_shared<eng::Rect>(20, 20);
  w->setAlpha(0.5);
  g->insert(w);
  g->setAlpha(0.5);
  EXPECT_TRUE(rendertest::near(at(0, 150), 0.25, 0.25, 0.25));
}

TEST_F(RenderDraw, SnapshotDrawsItsGroupAndRunsItsFillEffect) {
  auto snap = add(std::make_shared<eng::Snapshot>(40, 40));
  auto red = std::make_shared<eng::Rect>(40, 20);
  red->setFillColor({1, 0, 0, 1});
  red->setY(-10);
  snap->group()->insert(red);
  EXPECT_TRUE(rendertest::near(at(0, -10), 1, 0, 0));
  EXPECT_TRUE(rendertest::near(at(0, 10), 0, 0, 0));
  snap->setFillEffect(eng::FillEffect{.name = "filter.grayscale", .params = {}});
  EXPECT_TRUE(rendertest::near(at(0, -10), 0.299, 0.299, 0.299, 1, 0.03));
  // The picture is kept until invalidated.
  red->setFillColor({0, 0, 1, 1});
  EXPECT_TRUE(rendertest::near(at(0, -10), 0.299, 0.299, 0.299, 1, 0.03));
  snap->invalidate();
  EXPECT_TRUE(rendertest::near(at(0, -10), 0.114, 0.114, 0.114, 1, 0.03));
  snap->setFillEffect(std::nullopt);
  EXPECT_TRUE(rendertest::near(at(0, -10), 0, 0, 1));
  snap->setFillColor({1, 1, 0.5, 1});  // the tint multiplies the picture
  EXPECT_TRUE(rendertest::near(at(0, -10), 0, 0, 0.5));
  snap->setFillColor({1, 1, 1, 1});
  // A kernel the game defines (here: a black copy of the picture, `shift` of its width away,
  // sampled between pixels as the text kernels do) draws through the same path.
  eng::effects().define({"test.shadow", {{"shift", {0, 0, 0, 0}}},
                         [](const eng::PixelView& src, eng::PixelView& dst, const eng::EffectArgs& a) {
                           for (int y = 0; y < src.height(); ++y)
                             for (int x = 0; x < src.width(); ++x) {
                               auto c = src.premultiplied(x, y);
                               const auto o = eng::sampleBilinear(src, x + 0.5 + a[0] * src.width(), y + 0.5);
                               c[3] = std::min(1.0f, c[3] + o[3]);
                               dst.setPremultiplied(x, y, c);
                             }
                         }});
  red->setXScale(0.5);  // the (blue) rectangle now covers the left half only
  red->setX(-10);
  snap->invalidate();
  snap->setFillEffect(eng::FillEffect{.name = "test.shadow", .params = {{"shift", -0.25}}});
  EXPECT_TRUE(rendertest::near(at(-15, -10), 0, 0, 1));
  EXPECT_TRUE(rendertest::near(at(5, -10), 0, 0, 0));  // the black copy, 10 units to the right
  EXPECT_NEAR(at(5, -10).a, 1, 0.05);
  snap->setFillEffect(std::nullopt);
  // An effect on a plain shape works the same way.
  auto green = add(std::make_shared<eng::Rect>(20, 20), 100, 0);
  green->setFillColor({0, 1, 0, 1});
  green->setFillEffect(eng::FillEffect{.name = "filter.grayscale", .params = {}});
  const auto grey = at(100, 0);
  EXPECT_TRUE(rendertest::near(grey, 0.587, 0.587, 0.587, 1, 0.03)) << grey.r << " " << grey.g << " " << grey.b;
}

TEST_F(RenderDraw, ChineseLabelIsMeasuredByItsFontAndInksItsGlyphs) {
  auto label = add(std::make_shared<eng::Text>(eng::TextStyle{.text = "歡迎", .font = "Droid Sans Fallback", .size = 30}));
  const double two = label->width();
  EXPECT_NEAR(two, 60, 6);
  label->setText("歡迎來到 Morvane");
  EXPECT_GT(label->width(), two + 100);
  label->setText("歡迎");
  eng::Surface first = eng::makeSurface(1, 1);
  auto crop = [this](eng::Surface& into) {
    renderer.render(eng::stage());
    into = eng::makeSurface(60, 40);
    eng::Cairo cr(cairo_create(into.get()));
    cairo_set_source_surface(cr.get(), renderer.frame(), -130, -220);
    cairo_paint(cr.get());
  };
  crop(first);
  label->setText("問答");
  eng::Surface second = eng::makeSurface(1, 1);
  crop(second);
  const auto ink = rendertest::inkOf(first.get(), 0.25f, true);
  EXPECT_GT(ink.count, 300);   // strokes, not an outline box
  EXPECT_LT(ink.count, 1400);  // of 2 x 30 x 30
  EXPECT_GT(rendertest::differingShare(first.get(), second.get()), 0.08);
}

TEST_F(RenderDraw, TextTakesAGradientAcrossItsBox) {
  auto label = add(std::make_shared<eng::Text>(eng::TextStyle{.text = "一一一一一一", .font = "", .size = 30}), 0, 100);
  label->setFill(eng::Paint::linear({.color1 = {1, 0, 0, 1}, .color2 = {0, 0, 1, 1}, .p1 = {0, 0}, .p2 = {1, 0}}));
  renderer.render(eng::stage());
  eng::PixelView px(renderer.frame());
  // The brightest pixels of the first and the last glyph: red on the left, blue on the right.
  auto brightest = [&px](int x0, int x1) {
    eng::Rgba best;
    for (int y = 320; y < 380; ++y)
      for (int x = x0; x < x1; ++x)
        if (const auto c = px.straight(x, y); c.r + c.b > best.r + best.b) best = c;
    return best;
  };
  const auto left = brightest(160 - 90, 160 - 65), right = brightest(160 + 65, 160 + 90);
  EXPECT_GT(left.r, 0.7);
  EXPECT_LT(left.b, 0.3);
  EXPECT_GT(right.b, 0.7);
  EXPECT_LT(right.r, 0.3);
}

TEST_F(RenderDraw, DrawsOnlyWhenSomethingChanged) {
  auto r = add(std::make_shared<eng::Rect>(10, 10));
  EXPECT_TRUE(renderer.render(eng::stage()));
  EXPECT_FALSE(renderer.render(eng::stage()));
  r->setX(5);
  EXPECT_TRUE(renderer.render(eng::stage()));
  EXPECT_FALSE(renderer.render(eng::stage()));
  EXPECT_TRUE(renderer.render(eng::stage(), true));
  EXPECT_EQ(renderer.framesDrawn(), 3u);
}

TEST_F(RenderDraw, ScreenshotAndFillAndCropScaling) {
  // 300 x 600 pixels: aspect 2, content 320 x 640 at 0.9375 pixels per unit.
  eng::device().setPixelSize(300, 600);
  auto r = add(std::make_shared<eng::Rect>(320, 10));
  r->setFillColor({1, 1, 1, 1});
  renderer.render(eng::stage());
  EXPECT_EQ(renderer.frameWidth(), 300);
  EXPECT_EQ(renderer.frameHeight(), 600);
  eng::PixelView px(renderer.frame());
  EXPECT_TRUE(rendertest::near(px.straight(0, 300), 1, 1, 1));
  EXPECT_TRUE(rendertest::near(px.straight(299, 300), 1, 1, 1));
  EXPECT_TRUE(rendertest::near(px.straight(150, 310), 0, 0, 0));
  const eng::Point c = renderer.frameToContent({150, 300});
  EXPECT_NEAR(c.x, 160, 0.01);
  EXPECT_NEAR(c.y, 320, 0.01);
  const std::string shot = (dir / "shot.png").string();
  ASSERT_TRUE(renderer.screenshot(shot));
  eng::Surface back = eng::decodeImageFile(shot);
  ASSERT_TRUE(back);
  EXPECT_LT(rendertest::differingShare(back.get(), renderer.frame(), 0.02), 0.001);
  EXPECT_FALSE(renderer.screenshot((dir / "no/such/dir/x.png").string()));
}

}  // namespace

namespace {

// A blurred shape spreads beyond its own box by the radius (scaled with the object) and its painted
// area, which damage follows, grows by as much.
TEST_F(RenderDraw, BlurredShapeSpreadsBeyondItsBox) {
  auto white = add(std::make_shared<eng::Rect>(20, 20));
  white->setFillColor({1, 1, 1, 1});
  white->setScale(2, 2);  // 40 x 40 on the frame, radius 4 units = 8 pixels
  white->setFillEffect(eng::FillEffect{.name = "filter.blur", .params = {{"radius", 4}}});
  EXPECT_GT(at(22, 0).r, 0.2);   // 2 pixels outside the box
  EXPECT_LT(at(18, 0).r, 0.9);   // the edge softened inside
  EXPECT_NEAR(at(0, 0).r, 1, 0.02);
  EXPECT_EQ(at(30, 0).r, 0);     // beyond the reach
  const auto area = white->paintedArea(eng::Affine{});
  ASSERT_TRUE(area);
  EXPECT_NEAR(area->xMax, 10 + 4, 1e-9);  // own units: half the side plus the radius
}

}  // namespace
