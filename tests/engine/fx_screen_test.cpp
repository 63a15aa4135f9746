// One screen of the engine's effects, written to screens/engine-fx.png in the build tree: the seven
// bitmap fonts, a sheet-frame image, a group anchoring its children over a cross at its origin, and
// a seeded emitter bent by a force field after one second.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/bmfont/bmfont.hpp"
#include "engine/core/device.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/renderer.hpp"

namespace {

using namespace eng;
namespace fs = std::filesystem;

std::shared_ptr<Text> label(const std::string& s, double x, double y, double size = 11) {
  auto t = std::make_shared<Text>(TextStyle{.text = s, .size = size});
  t->setAnchor(0, 0.5);
  t->setPosition(x, y);
  t->setColor({0.8, 0.85, 0.9, 1});
  stage().insert(t);
  return t;
}

TEST(FxScreen, FontsSheetFrameAnchoredGroupAndABentStream) {
  Engine engine;
  engine.rng().seed(20261231);
  Renderer renderer;
  device().setPixelSize(640, 960);
  device().setBackgroundColor(0.12, 0.12, 0.17);
  renderer.installHooks();
  const fs::path tmp = fs::temp_directory_path() / "morvane_fx_screen";
  fs::create_directories(tmp);

  // The seven fonts, each with its name.
  const char* fonts[] = {"number", "title", "droid", "mono", "flat", "corpo", "safe"};
  double y = -215;
  for (const char* name : fonts) {
    const auto font = BitmapFonts::load(name);
    ASSERT_TRUE(font) << name;
    for (char32_t c : std::u32string_view(U"0123456789")) EXPECT_TRUE(font->glyph(c)) << name;
    label(name, -150, y);
    auto text = std::make_shared<BitmapText>("0123456789@", name, 24);
    text->setAnchor(0, 0.5);
    text->setPosition(-95, y);
    stage().insert(text);
    y += 32;
  }
  EXPECT_TRUE(BitmapFonts::load("number")->glyph(U'@'));

  // A sheet of four coloured frames; the image shows frame 3 (blue, with three bars).
  {
    Surface s = makeSurface(120, 30);
    Cairo cr(cairo_create(s.get()));
    const double colours[4][3] = {{0.9, 0.2, 0.2}, {0.2, 0.8, 0.3}, {0.2, 0.4, 0.95}, {0.95, 0.85, 0.2}};
    for (int i = 0; i < 4; ++i) {
      cairo_set_source_rgb(cr.get(), colours[i][0], colours[i][1], colours[i][2]);
      cairo_rectangle(cr.get(), i * 30 + 1, 1, 28, 28);
      cairo_fill(cr.get());
      cairo_set_source_rgb(cr.get(), 1, 1, 1);
      for (int k = 0; k <= i; ++k) cairo_rectangle(cr.get(), i * 30 + 5 + k * 6, 8, 3, 14);
      cairo_fill(cr.get());
    }
    cr.reset();
    ASSERT_TRUE(writePng(s.get(), (tmp / "sheet.png").string()));
  }
  auto sheet = std::make_shared<const ImageSheet>("sheet.png", tmp.string(), 30, 30, 4);
  auto frame = std::make_shared<Image>(sheet, 3);
  frame->setScale(2, 2);
  frame->setPosition(-110, 55);
  stage().insert(frame);
  label("sheet frame 3", -145, 100);

  // A group anchored at 0, 0 over a cross at its origin: its block's top-left sits on the cross.
  const Point origin{10, 40};
  for (auto pts : {std::vector<Point>{{origin.x - 12, origin.y}, {origin.x + 12, origin.y}},
                   std::vector<Point>{{origin.x, origin.y - 12}, {origin.x, origin.y + 12}}}) {
    auto line = std::make_shared<Line>(pts);
    line->setStroke(Color{1, 1, 1, 1}, 1);
    stage().insert(line);
  }
  auto group = std::make_shared<Group>();
  auto a = std::make_shared<Rect>(40, 24);
  a->setPosition(40, 20);
  a->setFillColor({0.95, 0.55, 0.2, 0.85});
  auto b = std::make_shared<Circle>(12);
  b->setPosition(70, 40);
  b->setFillColor({0.3, 0.7, 1, 0.85});
  group->insert(a);
  group->insert(b);
  group->setAnchorChildren(true);
  group->setAnchor(0, 0);
  group->setPosition(origin.x, origin.y);
  stage().insert(group);
  label("anchorChildren 0, 0", -5, 100);
  EXPECT_EQ(group->contentBounds().xMin, origin.x);
  EXPECT_EQ(group->contentBounds().yMin, origin.y);

  // A seeded emitter shooting up, bent right by a field; its radius drawn as a ring.
  {
    Surface s = makeSurface(16, 16);
    Cairo cr(cairo_create(s.get()));
    cairo_pattern_t* dot = cairo_pattern_create_radial(8, 8, 0, 8, 8, 8);
    cairo_pattern_add_color_stop_rgba(dot, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(dot, 1, 1, 1, 1, 0);
    cairo_set_source(cr.get(), dot);
    cairo_paint(cr.get());
    cairo_pattern_destroy(dot);
    cr.reset();
    ASSERT_TRUE(writePng(s.get(), (tmp / "spark.png").string()));
  }
  ParticleProps spark;
  spark.imagePath = (tmp / "spark.png").string();
  spark.speed = 140;
  spark.speedVar = 40;
  spark.directionSpread = 24;
  spark.life = 1400;
  spark.fadeOutDelay = 700;
  spark.fadeOutSpeed = 1.3;
  spark.scaleStart = 0.6;
  spark.scaleVar = 0.5;
  spark.blend = BlendMode::Add;
  spark.colorStart = {1, 0.75, 0.3, 1};
  spark.colorChange = {0, -0.3, -0.2, 0};
  Fx::registerType("spark", spark);
  auto fxGroup = std::make_shared<Group>();
  fxGroup->setPosition(0, 300);  // its origin lies below the screen; the particles do not
  stage().insert(fxGroup);
  Fx::createEmitter("stream", 0, -90, 0, true, true, false, fxGroup);
  Fx::attach("stream", "spark", 90, 99999, 0);
  ASSERT_TRUE(Fx::createField("bend", 0, -160, 45, 8, 0, fxGroup));
  auto ring = std::make_shared<Circle>(45);
  ring->setFill(Paint::none());
  ring->setStroke(Color{0.5, 0.8, 1, 0.6}, 1);
  ring->setPosition(0, 140);
  stage().insert(ring);
  label("field: 0°, radius 45", 50, 140);
  Fx::startUpdates();
  Fx::start("stream");
  engine.advance(1000);
  const Emitter* stream = Fx::find("stream");
  ASSERT_GT(stream->particleCount(), 60);
  int bent = 0;
  for (const Particle& p : stream->particles()) bent += p.y < -200 && p.vx > 20;
  EXPECT_GT(bent, 10);  // the ones that crossed the field go right

  // The stream as drawn: the pixels that change when it is shown, left and right of its line.
  fxGroup->setVisible(false);
  renderer.render(stage(), true);
  renderer.render(stage(), true);  // as running frames draw: from the kept copies
  Surface without = makeSurface(640, 960);
  {
    Cairo cr(cairo_create(without.get()));
    cairo_set_source_surface(cr.get(), renderer.frame(), 0, 0);
    cairo_paint(cr.get());
  }
  fxGroup->setVisible(true);
  renderer.render(stage(), true);
  renderer.render(stage(), true);
  const fs::path screens = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(screens);
  ASSERT_TRUE(renderer.screenshot((screens / "engine-fx.png").string()));
  PixelView with(renderer.frame()), plain(without.get());
  int left = 0, right = 0;
  auto changed = [&](int x, int y) { return std::abs(with.straight(x, y).r - plain.straight(x, y).r) > 0.1; };
  for (int py = 2 * (240 - 60); py < 2 * (240 + 200); ++py)
    for (int dx = 4; dx < 300; ++dx) {
      left += changed(320 - dx, py);
      right += changed(320 + dx, py);
    }
  EXPECT_GT(right, 2000);
  EXPECT_GT(right, 3 * left);
  fs::remove_all(tmp);
}

}  // namespace
