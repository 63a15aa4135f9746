/*
 * Fills a given group with a fixed sample scene: a gradient backdrop, captions, a turning picture,
 * a masked picture over a glow, and a button that counts releases. The small helpers each build
 * objects and insert them into the group passed in, so the group keeps them after the builder
 * returns. Later activity runs through callbacks, a touch listener and a tween completion, which
 * hold display objects only weakly.
 */
#include "engine/render/demo_scene.hpp"

#include <memory>

#include "engine/core/device.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/display/tween.hpp"
#include "engine/input/input.hpp"

namespace eng {

namespace {

std::shared_ptr<Text> label(Group& parent, const std::string& text, double size, double y, Color c) {
  auto t = std::make_shared<Text>(TextStyle{.text = text, .font = "Droid Sans Fallback", .size = size,
                                            .wrapWidth = 0, .align = TextAlign::Center});
  t->setColor(c);
  t->setY(y);
  parent.insert(t);
  return t;
}

void background(Group& parent) {
  // The size is read from the device once, at build time; the rectangle does not follow a later
  // change of content size.
  auto bg = std::make_shared<Rect>(device().contentWidth(), device().contentHeight());
  LinearGradient g;
  g.p2 = {0.3, 1};
  g.stops = {{0, {0.17, 0.35, 0.46, 1}}, {0.6, {0.31, 0.26, 0.46, 1}}, {1, {0.12, 0.10, 0.20, 1}}};
  bg->setFill(Paint::linear(g));
  parent.insert(bg);
}

// A rounded button: darker and a little smaller while pressed; each release counts.
void button(Group& parent) {
  auto group = std::make_shared<Group>();
  group->setY(150);
  auto face = std::make_shared<RoundedRect>(190, 52, 14);
  const Paint up = Paint::linear({.color1 = {1.0, 0.62, 0.27, 1}, .color2 = {0.93, 0.36, 0.25, 1}});
  const Paint down = Paint::linear({.color1 = {0.80, 0.42, 0.17, 1}, .color2 = {0.70, 0.24, 0.18, 1}});
  face->setFill(up);
  face->setStroke(Color{1, 1, 1, 0.8}, 2);
  group->insert(face);
  auto caption = label(*group, "輕觸這裡", 20, 0, {1, 1, 1, 1});
  parent.insert(group);

  // The count lives on the heap because the listener's by-value captures are const; the shared
  // pointer still lets it raise the number.
  auto presses = std::make_shared<int>(0);
  // The listener is stored on the face itself, so strong captures would form a cycle and keep the
  // button alive forever.
  std::weak_ptr<Group> weakGroup = group;
  std::weak_ptr<RoundedRect> weakFace = face;
  std::weak_ptr<Text> weakCaption = caption;
  face->addListener("touch", [=](Event& e) {
    auto g = weakGroup.lock();
    auto f = weakFace.lock();
    auto c = weakCaption.lock();
    if (!g || !f || !c) return false;
    const auto phase = e.as<TouchEvent>()->phase;
    if (phase == TouchPhase::Began) {
      f->setFill(down);
      g->setScale(0.96, 0.96);
      // Focus taken here is given back on both Ended and Cancelled; a branch that skipped this
      // would leave later touches tied to the button.
      stage().setTouchFocus(f);
    } else if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
      f->setFill(up);
      g->setScale(1, 1);
      stage().setTouchFocus(nullptr);
      if (phase == TouchPhase::Ended) c->setText("已按 " + std::to_string(++*presses) + " 次");
    }
    return true;
  });
}

// An image that keeps turning (a tween of a full turn that starts again when it ends).
void turn(const std::shared_ptr<DisplayObject>& o) {
  std::weak_ptr<DisplayObject> weak = o;
  // Back to 0 before each round: 360 looks the same, so the jump is unseen, and the next tween
  // again has a full turn to cover.
  o->setRotation(0);
  tweens().to(o, {.rotation = 360, .timeMs = 4000, .onComplete = [weak] {
                    if (auto obj = weak.lock()) turn(obj);
                  }});
}

}  // namespace

void buildDemoScene(Group& parent, const std::string& resourceDir) {
  background(parent);
  label(parent, "歡迎來到 Morvane", 28, -190, {1, 1, 1, 1});
  label(parent, "問答遊戲引擎示範", 16, -156, {0.85, 0.90, 1.0, 0.9});

  auto coin = std::make_shared<Image>("img/icon/coin.png", resourceDir);
  coin->setPosition(-70, -60);
  coin->setScale(1.2, 1.2);
  parent.insert(coin);
  turn(coin);

  auto glow = std::make_shared<Circle>(46);
  glow->setPosition(70, -60);
  glow->setFillColor({0.4, 0.6, 1.0, 0.35});
  glow->setBlendMode(BlendMode::Add);
  parent.insert(glow);
  auto masked = std::make_shared<Image>("img/launch.jpg", resourceDir);
  masked->setPosition(70, -60);
  masked->setScale(0.2, 0.2);
  // The 5 undoes the picture's own 0.2 scale: 0.2 × 5 × 0.42 = 0.42, so changing one scale means
  // changing the other.
  masked->setMask(Mask{.file = "img/mask/generic_mask_circle.png", .baseDir = resourceDir,
                       .scaleX = 5 * 0.42, .scaleY = 5 * 0.42});
  parent.insert(masked);

  label(parent, "旋轉的圖片", 13, 0, {1, 1, 1, 0.8})->setX(-70);
  label(parent, "遮罩的圖片", 13, 0, {1, 1, 1, 0.8})->setX(70);
  auto body = label(parent, "每一道題目都是一次冒險。答對題目，贏得金幣，和朋友一起挑戰吧！", 15, 70,
                    {1, 1, 1, 0.95});
  // Labels start with a wrap width of 0; this long sentence gets its width afterwards.
  body->setWrapWidth(260);
  button(parent);
}

}  // namespace eng
