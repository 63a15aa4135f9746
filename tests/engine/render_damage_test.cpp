// Drawing only the damaged areas must give the very picture a full redraw gives. Each scripted
// sequence runs twice on a fresh engine, once drawn as the window draws it (damage only) and once
// redrawn in full every frame, and every frame of the two runs is compared pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bmfont/bmfont.hpp"
#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/quad_image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/snapshot.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/renderer.hpp"

namespace {

using eng::Color;

// What the scripts move about: a static panel (big enough to be kept as a layer) over a slanted
// gradient, loose objects of every kind, a masked image and a snapshot; one script adds falling
// particles.
struct Scene {
  std::shared_ptr<eng::Group> panel, sceneA, sceneB;
  std::shared_ptr<eng::Rect> mover, backdrop;
  std::shared_ptr<eng::Image> coin, masked, ring;
  std::shared_ptr<eng::Text> label, panelLabel;
  std::shared_ptr<eng::BitmapText> count;
  std::shared_ptr<eng::Circle> glow;
  std::shared_ptr<eng::Snapshot> snap;
  std::shared_ptr<eng::Rect> snapContent;
  std::shared_ptr<eng::QuadImage> quad, quadSnap;
  std::shared_ptr<eng::RoundedRect> tile;
  std::shared_ptr<eng::Circle> ring2;
};

eng::Paint slanted(Color a, Color b) { return eng::Paint::linear({.color1 = a, .color2 = b, .p2 = {0.3, 1}}); }

template <class T>
std::shared_ptr<T> put(eng::Group& parent, std::shared_ptr<T> o, double x, double y) {
  o->setPosition(x, y);
  parent.insert(o);
  return o;
}

void build(Scene& s) {
  eng::Group& root = eng::stage();
  s.backdrop = put(root, std::make_shared<eng::Rect>(320, 480), 0, 0);
  s.backdrop->setFill(slanted({0.2, 0.3, 0.5, 1}, {0.5, 0.2, 0.3, 1}));
  s.panel = put(root, std::make_shared<eng::Group>(), 0, -40);
  auto card = put(*s.panel, std::make_shared<eng::RoundedRect>(280, 260, 14), 0, 0);
  card->setFill(slanted({0.9, 0.8, 0.6, 1}, {0.6, 0.5, 0.3, 1}));
  card->setStroke(Color{1, 1, 1, 0.7}, 2);
  for (int i = 0; i < 3; ++i)
    put(*s.panel, std::make_shared<eng::Image>("img/icon/gem.png", MORVANE_RES_DIR), -80 + i * 80, -60)
        ->setScale(0.7, 0.7);
  s.panelLabel = put(*s.panel, std::make_shared<eng::Text>(eng::TextStyle{.text = "每日任務", .size = 18}), 0, 40);
  s.coin = put(root, std::make_shared<eng::Image>("img/icon/coin.png", MORVANE_RES_DIR), -90, 150);
  s.coin->setScale(1.3, 1.3);
  s.mover = put(root, std::make_shared<eng::Rect>(40, 24), -120, -200);
  s.mover->setFill(slanted({1, 0.6, 0.3, 1}, {0.9, 0.3, 0.2, 1}));
  s.label = put(root, std::make_shared<eng::Text>(eng::TextStyle{.text = "答對了！", .size = 20}), 60, 190);
  s.glow = put(root, std::make_shared<eng::Circle>(30), 40, 140);
  s.glow->setFillColor({0.4, 0.6, 1.0, 0.5});
  s.glow->setBlendMode(eng::BlendMode::Add);
  s.count = put(root, std::make_shared<eng::BitmapText>("9", "number", 28), 90, 100);
  // A turned, tinted, additive picture (a segment of the round clock's rings).
  s.ring = put(root, std::make_shared<eng::Image>("img/icon/gem.png", MORVANE_RES_DIR), -60, -120);
  s.ring->setRotation(54);
  s.ring->setFillColor({1, 0.6, 0.4, 1});
  s.ring->setBlendMode(eng::BlendMode::Add);
  s.masked = put(root, std::make_shared<eng::Image>("img/launch.jpg", MORVANE_RES_DIR), 100, -180);
  s.masked->setScale(0.15, 0.15);
  s.masked->setMask(eng::Mask{.file = "img/mask/generic_mask_circle.png", .baseDir = MORVANE_RES_DIR,
                              .scaleX = 5, .scaleY = 5});
  s.snap = put(root, std::make_shared<eng::Snapshot>(60, 60), -100, 60);
  s.snapContent = put(*s.snap->group(), std::make_shared<eng::Rect>(40, 40), 0, 0);
  s.snapContent->setFillColor({0.2, 0.9, 0.4, 1});
  s.snap->invalidate();
  s.quad = put(root, std::make_shared<eng::QuadImage>("img/icon/gem.png", MORVANE_RES_DIR, 50, 50), 110, 60);
  auto quadSnapshot = std::make_shared<eng::Snapshot>(40, 60);
  put(*quadSnapshot->group(), std::make_shared<eng::Rect>(30, 50), 0, 0)->setFillColor({0.9, 0.7, 0.2, 1});
  s.quadSnap = put(root, std::make_shared<eng::QuadImage>(quadSnapshot), 60, -120);
}

// A turned tile with a gradient and a see-through edge, and an additive circle with an edge: shapes
// that are kept as pictures.
void addShapes(Scene& s, double x) {
  s.tile = put(eng::stage(), std::make_shared<eng::RoundedRect>(70, 30, 6), x, 20);
  s.tile->setFill(slanted({1, 0.6, 0.3, 1}, {0.9, 0.3, 0.2, 1}));
  s.tile->setStroke(Color{1, 1, 1, 0.6}, 1);
  s.tile->setRotation(21);
  s.ring2 = put(eng::stage(), std::make_shared<eng::Circle>(14), x - 40, 60);
  s.ring2->setFillColor({0.4, 0.7, 1, 0.5});
  s.ring2->setStroke(Color{1, 0.9, 0.2, 0.8}, 2);
  s.ring2->setBlendMode(eng::BlendMode::Add);
}

// The corners of a flat w x h picture turned about its vertical axis by `t` (0 flat, 1 edge-on).
eng::QuadImage::Corners turned(double w, double h, double t) {
  const double x = w / 2 * (1 - t), q = h / 8 * t;
  return {eng::Point{-x, -h / 2 - q}, eng::Point{x, -h / 2 + q}, eng::Point{x, h / 2 - q}, eng::Point{-x, h / 2 + q}};
}

using Step = std::function<void(Scene&)>;

// The frames of `steps` (one frame after the scene is built, then one per step).
std::vector<std::vector<unsigned char>> run(const std::vector<Step>& steps, bool fullRedraw) {
  eng::Engine engine;
  eng::device().setPixelSize(320, 480);
  eng::Renderer renderer;
  renderer.installHooks();
  Scene scene;
  build(scene);
  std::vector<std::vector<unsigned char>> frames;
  auto grab = [&] {
    renderer.render(eng::stage(), fullRedraw);
    cairo_surface_t* f = renderer.frame();
    cairo_surface_flush(f);
    const auto* data = cairo_image_surface_get_data(f);
    frames.emplace_back(data, data + cairo_image_surface_get_stride(f) * cairo_image_surface_get_height(f));
  };
  grab();
  for (const Step& step : steps) {
    step(scene);
    grab();
  }
  return frames;
}

// Both ways give the same frames; returns the first frame that differs (-1 for none).
int firstDifference(const std::vector<Step>& steps) {
  const auto damaged = run(steps, false), full = run(steps, true);
  if (damaged.size() != full.size()) return 0;
  for (std::size_t i = 0; i < damaged.size(); ++i)
    if (damaged[i] != full[i]) return static_cast<int>(i);
  return -1;
}

// Repeats `step` n times, then rests two frames (objects settle back onto their kept pictures).
std::vector<Step> frames(int n, const std::function<void(Scene&, int)>& step) {
  std::vector<Step> out;
  for (int i = 0; i < n; ++i) out.push_back([step, i](Scene& s) { step(s, i); });
  out.push_back([](Scene&) {});
  out.push_back([](Scene&) {});
  return out;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Script {
  const char* name;
  std::vector<Step> steps;
};

TEST(DamageDrawing, EqualsAFullRedrawPixelForPixel) {
  const std::vector<Script> scripts = {
      {"moves", frames(6, [](Scene& s, int i) {
         s.mover->setPosition(-120 + i * 13.3, -200 + i * 7.7);
         s.coin->setRotation(i * 17);
         s.label->setX(60 - i * 9.5);
         s.glow->setY(140 - i * 6);
       }) + frames(3, [](Scene& s, int i) { s.panel->setX(i * 5.5); })},
      {"fades", frames(5, [](Scene& s, int i) {
         s.panel->setAlpha(1 - i * 0.25);
         s.mover->setAlpha(1 - i * 0.2);
       }) + frames(3, [](Scene& s, int i) {
         s.panel->setVisible(i == 2);
         s.label->setVisible(i != 0);
       })},
      {"removals and order",
       frames(1, [](Scene& s, int) { s.coin->removeSelf(); }) +
           frames(1, [](Scene& s, int) { s.panel->child(2)->removeSelf(); }) +
           frames(1, [](Scene& s, int) { s.glow->toBack(); }) +
           frames(1, [](Scene& s, int) { s.mover->toFront(); }) +
           frames(1, [](Scene& s, int) { put(*s.panel, std::make_shared<eng::Circle>(20), 90, 90); }) +
           frames(1, [](Scene& s, int) { s.panelLabel->setText("排行榜與好友"); })},
      {"masks", frames(4, [](Scene& s, int i) {
         s.masked->setMaskX(i * 40.0);
         s.masked->setMaskRotation(i * 20.0);
       }) + frames(3, [](Scene& s, int i) { s.masked->setPosition(100 - i * 30, -180 + i * 20); })},
      {"snapshots", frames(3, [](Scene& s, int i) {
         s.snapContent->setFillColor({0.9, 0.2 * i, 0.4, 1});
         s.snap->invalidate();
       }) + frames(3, [](Scene& s, int i) { s.snap->setPosition(-100 + i * 25, 60 + i * 10); }) +
           frames(1, [](Scene& s, int) { s.snapContent->setX(10); })},  // not invalidated: no change
      {"quad images", frames(5, [](Scene& s, int i) {
         s.quad->setCorners(turned(50, 50, i / 4.0));
         s.quadSnap->setCorners(turned(40, 60, 1 - i / 4.0));
       }) + frames(2, [](Scene& s, int i) {
         s.quadSnap->snapshot()->group()->child(1)->setFillColor({0.2, 0.4, 0.9 - i * 0.3, 1});
         s.quadSnap->invalidate();
       }) + frames(2, [](Scene& s, int i) { s.quad->setPosition(110 - i * 20, 60 + i * 15); })},
      {"particles", frames(1, [](Scene&, int) {
         // Turned streaks with a clear margin, screen-blended, falling and growing, then cleared.
         eng::engine().rng().seed(7);
         eng::ParticleProps drop;
         drop.imagePath = eng::joinPath(MORVANE_RES_DIR, "img/particle/rain.png");
         drop.size = 120;
         drop.speed = 400;
         drop.directionSpread = 30;
         drop.faceMotion = true;
         drop.blend = eng::BlendMode::Screen;
         drop.life = 700;
         drop.anchorY = 0.375;
         drop.emissionLine = 140;
         drop.scaleSpeed = 1;
         drop.colorStart = {0.4, 0.4, 0.5, 1};
         eng::Fx::registerType("drop", drop);
         auto group = put(eng::stage(), std::make_shared<eng::Group>(), 0, 0);
         eng::Fx::createEmitter("rain", 0, -250, 170, false, true, false, group);
         eng::Fx::attach("rain", "drop", 30, 99999, 0);
         eng::Fx::start("rain");
       }) + frames(8, [](Scene&, int) { eng::Fx::update(50); }) +
           frames(1, [](Scene&, int) { eng::Fx::clear("rain"); })},
      {"blended pictures", frames(6, [](Scene& s, int i) {
         s.mover->setPosition(-100 + i * 9.3, -140 + i * 4.1);  // damage across part of the ring
         s.ring->setVisible(i != 2);
       }) + frames(3, [](Scene& s, int i) { s.ring->setRotation(54 + i * 18); }) +
           frames(2, [](Scene& s, int i) { s.ring->setBlendMode(i ? eng::BlendMode::Screen : eng::BlendMode::Normal); })},
      {"blurred picture", frames(1, [](Scene& s, int) {
         s.coin->setFillEffect(eng::FillEffect{.name = "filter.blur", .params = {{"radius", 6}}});
       }) + frames(5, [](Scene& s, int i) {
         s.coin->setPosition(-90 + i * 11.5, 150 - i * 6.5);  // the spread edge moves over the backdrop
         s.mover->setPosition(-70 + i * 4, 130 + i * 3);     // damage that touches only the spread
       })},
      {"bitmap labels", frames(5, [](Scene& s, int i) {
         s.count->setText(std::vector<std::string>{"10", "1000", "7", "1\n222", "@35"}[std::size_t(i)]);
       }) + frames(2, [](Scene& s, int i) { s.count->setSize(28 + i * 9); })},
      {"shapes moving every frame",
       frames(1, [](Scene& s, int) { addShapes(s, 0); }) + frames(5, [](Scene& s, int i) {
         const double dx = i % 2 ? -2 : 2;  // to and fro by whole pixels, never settling
         s.tile->setX(s.tile->x() + dx);
         s.ring2->setX(s.ring2->x() - dx);
       }) + frames(2, [](Scene& s, int i) { s.tile->setPosition(s.tile->x() + 0.5, 25 + i * 3.25); }) +
           frames(2, [](Scene& s, int i) { s.ring2->setStroke(Color{1, 0.9, 0.2, 0.8}, 3 + i); })},
      {"scene transition",
       frames(1,
              [](Scene& s, int) {
                s.sceneA = put(eng::stage(), std::make_shared<eng::Group>(), 0, 0);
                s.sceneA->insert(s.panel);
                s.sceneA->insert(s.label);
                s.sceneB = put(eng::stage(), std::make_shared<eng::Group>(), 320, 0);
                auto bg = put(*s.sceneB, std::make_shared<eng::Rect>(320, 480), 0, 0);
                bg->setFill(slanted({0.1, 0.3, 0.5, 1}, {0.05, 0.1, 0.2, 1}));
                put(*s.sceneB, std::make_shared<eng::Text>(eng::TextStyle{.text = "今日挑戰", .size = 26}), 0, -150);
              }) +
           frames(6, [](Scene& s, int i) {
             s.sceneA->setX(-(i + 1) * 320 / 6.0);
             s.sceneB->setX(320 - (i + 1) * 320 / 6.0);
             s.sceneA->setAlpha(1 - i / 6.0);
           }) +
           frames(1, [](Scene& s, int) { s.sceneA->removeSelf(); })},
  };
  for (const Script& script : scripts) EXPECT_EQ(firstDifference(script.steps), -1) << script.name;
}

// An image, a text and a gradient shape moved by whole pixels are drawn from the pictures kept
// for them: the frame is the very one drawn with them settled where they now are.
TEST(DamageDrawing, PicturesMovedByWholePixelsEqualThemDrawnThere) {
  const Step move = [](Scene& s) {
    s.label->setX(s.label->x() + 7);
    s.coin->setPosition(s.coin->x() - 4, s.coin->y() + 3);
    s.mover->setX(s.mover->x() + 5);
  };
  const Step rest = [](Scene&) {};
  const auto moved = run({rest, move}, false);      // settled, then moved: copied from the pictures
  const auto drawnThere = run({move, rest}, false);  // moved before settling: drawn where they are
  EXPECT_TRUE(moved.back() == drawnThere.back());
}

// Shapes that move by whole pixels in every frame are drawn from their pictures from their second
// frame on, without settling first: the frame is the one drawn with them settled where they now are.
TEST(DamageDrawing, ShapesMovingEveryFrameAreDrawnFromTheirPictures) {
  const Step right = [](Scene& s) {
    s.tile->setX(s.tile->x() + 3);
    s.ring2->setX(s.ring2->x() + 3);
  };
  const Step rest = [](Scene&) {};
  const auto moving = run({[](Scene& s) { addShapes(s, 0); }, right, right}, false);
  const auto settled = run({[](Scene& s) { addShapes(s, 6); }, rest, rest}, false);
  EXPECT_TRUE(moving.back() == settled.back());
}

// A kept shape whose look changes is drawn anew: once settled, the frame is the one drawn with the
// new look from the start.
TEST(DamageDrawing, KeptShapesShowTheirNewLook) {
  const std::vector<std::pair<const char*, Step>> changes = {
      {"edge width", [](Scene& s) { s.ring2->setStroke(Color{1, 0.9, 0.2, 0.8}, 4); }},
      {"edge colour", [](Scene& s) { s.tile->setStroke(Color{0.2, 0.2, 1, 0.6}, 1); }},
      {"gradient", [](Scene& s) { s.tile->setFill(slanted({0.3, 1, 0.3, 1}, {0.9, 0.3, 0.2, 1})); }},
      {"corner radius", [](Scene& s) { s.tile->setRadius(14); }},
      {"size", [](Scene& s) { s.tile->setWidth(50); }},
      {"circle radius", [](Scene& s) { s.ring2->setRadius(20); }},
  };
  const Step rest = [](Scene&) {};
  for (const auto& [what, change] : changes) {
    const auto changed = run({[](Scene& s) { addShapes(s, 0); }, rest, change, rest}, false);
    const auto fresh = run({[&](Scene& s) { addShapes(s, 0), change(s); }, rest, rest, rest}, false);
    EXPECT_TRUE(changed.back() == fresh.back()) << what;
  }
}

// A settled blended picture is drawn from its kept picture with its own blending: the additive ring
// over a grey backdrop is the backdrop plus the ring as it shows over black, channel by channel.
TEST(DamageDrawing, KeptBlendedPicturesBlendOntoTheFrame) {
  eng::Engine engine;
  eng::device().setPixelSize(160, 240);
  eng::Renderer renderer;
  renderer.installHooks();
  auto backdrop = put(eng::stage(), std::make_shared<eng::Rect>(320, 480), 0, 0);
  auto ring = put(eng::stage(), std::make_shared<eng::Image>("img/icon/gem.png", MORVANE_RES_DIR), 10, -20);
  ring->setRotation(54);
  ring->setScale(1.7, 1.7);
  ring->setFillColor({1, 0.6, 0.4, 1});
  auto settled = [&](Color under, eng::BlendMode mode) {
    backdrop->setFillColor(under);
    ring->setBlendMode(mode);
    renderer.render(eng::stage());
    renderer.render(eng::stage());  // drawn again from the kept pictures
    cairo_surface_flush(renderer.frame());
    const auto* data = cairo_image_surface_get_data(renderer.frame());
    return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(renderer.frame()) * 240);
  };
  const auto overBlack = settled({0, 0, 0, 1}, eng::BlendMode::Normal);
  ring->setVisible(false);
  const auto grey = settled({0.4, 0.4, 0.4, 1}, eng::BlendMode::Normal);
  ring->setVisible(true);
  const auto added = settled({0.4, 0.4, 0.4, 1}, eng::BlendMode::Add);
  ASSERT_EQ(added.size(), grey.size());
  int lit = 0, wrong = 0;
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (i % 4 == 3) continue;  // alpha: opaque throughout
    lit += overBlack[i] > 0;
    wrong += added[i] != std::min(255, grey[i] + overBlack[i]);
  }
  EXPECT_GT(lit, 1000);
  EXPECT_EQ(wrong, 0);
}

class DamageTracking : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::device().setPixelSize(320, 480);
    renderer.installHooks();
    build(scene);
    renderer.render(eng::stage());
    renderer.render(eng::stage());  // the objects settle onto their kept pictures
  }
  eng::Engine engine;
  eng::Renderer renderer;
  Scene scene;
};

TEST_F(DamageTracking, AChangeThatCannotShowDrawsNothing) {
  auto hiddenParent = put(eng::stage(), std::make_shared<eng::Group>(), 0, 0);
  auto inHidden = put(*hiddenParent, std::make_shared<eng::Rect>(20, 20), 0, 0);
  hiddenParent->setVisible(false);
  auto clearParent = put(eng::stage(), std::make_shared<eng::Group>(), 0, 0);
  auto inClear = put(*clearParent, std::make_shared<eng::Circle>(10), 0, 0);
  clearParent->setAlpha(0);
  auto offStage = std::make_shared<eng::Group>();
  auto loose = put(*offStage, std::make_shared<eng::Rect>(20, 20), 0, 0);
  auto offScreen = put(eng::stage(), std::make_shared<eng::Rect>(20, 20), 900, 0);
  scene.mover->setVisible(false);
  scene.label->setAlpha(0);
  ASSERT_TRUE(renderer.render(eng::stage()));
  ASSERT_FALSE(renderer.render(eng::stage()));

  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"hidden object moves", [&] { scene.mover->setPosition(30, 30); }},
      {"hidden object turns and fades", [&] { scene.mover->setRotation(45); scene.mover->setAlpha(0.5); }},
      {"transparent object recoloured", [&] { scene.label->setColor({1, 0, 0, 1}); scene.label->setText("x"); }},
      {"inside a hidden parent", [&] { inHidden->setRotation(30); inHidden->setFillColor({1, 0, 0, 1}); }},
      {"inside a transparent parent", [&] { inClear->setRadius(40); inClear->setX(50); }},
      {"not on the stage", [&] { loose->setX(5); offStage->setScale(2, 2); }},
      {"off the screen", [&] { offScreen->setY(40); offScreen->setRotation(10); }},
      {"snapshot content without invalidate", [&] { scene.snapContent->setX(7); }},
      {"same value again", [&] { scene.coin->setPosition(scene.coin->x(), scene.coin->y()); }},
      {"a hidden group removed", [&] { hiddenParent->removeSelf(); }},
  };
  for (const auto& [what, change] : changes) {
    const auto drawn = renderer.framesDrawn();
    change();
    EXPECT_FALSE(renderer.render(eng::stage())) << what;
    EXPECT_EQ(renderer.framesDrawn(), drawn) << what;
  }
  // Becoming visible is a change that shows.
  scene.mover->setVisible(true);
  EXPECT_TRUE(renderer.render(eng::stage()));
  scene.mover->setVisible(false);
  EXPECT_TRUE(renderer.render(eng::stage()));
}

// What lies outside the damaged area is kept from the previous frame, not drawn again.
TEST_F(DamageTracking, OnlyTheChangedAreaIsDrawnAgain) {
  cairo_surface_t* f = renderer.frame();
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(f));
  const int stride = cairo_image_surface_get_stride(f) / 4;
  auto px = [&](int x, int y) -> std::uint32_t& { return data[y * stride + x]; };
  constexpr std::uint32_t kMark = 0xff00ff00;
  px(300, 460) = kMark;  // far from the mover (top left)
  px(40, 40) = kMark;    // where the mover goes
  cairo_surface_mark_dirty(f);
  scene.mover->setPosition(-120, -200);  // the rect's own place: unchanged
  EXPECT_FALSE(renderer.render(eng::stage()));
  scene.mover->setPosition(-110, -195);
  ASSERT_TRUE(renderer.render(eng::stage()));
  cairo_surface_flush(f);
  EXPECT_EQ(px(300, 460), kMark);
  EXPECT_NE(px(40, 40), kMark);
  EXPECT_TRUE(renderer.render(eng::stage(), true));  // a forced frame draws everything
  cairo_surface_flush(f);
  EXPECT_NE(px(300, 460), kMark);
}

}  // namespace
