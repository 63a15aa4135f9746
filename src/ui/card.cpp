/*
 * Builds a card as a stack of quad images over a shadow and turns it by one clock. The registered
 * constructor assembles the layers from the card style and the options; flip() then fixes the
 * durations and the start time, and its frame callback passes the elapsed time to step(), which
 * works out the layers' shapes and opacities from that time alone. `frame_` holds the listener of
 * a running turn and is 0 otherwise, so whatever ends a turn has to remove the listener and clear
 * it.
 */
#include "src/ui/card.hpp"

#include <algorithm>

#include "engine/core/easing.hpp"
#include "engine/display/snapshot.hpp"
#include "lib/_DS.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/kit.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/card.hpp"
#include "src/ui/loading.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.card";
constexpr double kReflectAlpha = 0.3, kDarkAlpha = 0.8;

using Corners = eng::QuadImage::Corners;

// Corners are paired by index, so both shapes must list them in the same order; t = 0 gives `a`
// and t = 1 gives `b`.
Corners between(const Corners& a, const Corners& b, double t) {
  Corners out;
  for (int i = 0; i < 4; ++i) out[i] = {a[i].x + (b[i].x - a[i].x) * t, a[i].y + (b[i].y - a[i].y) * t};
  return out;
}

// Eased progress 0..1 of a stage that starts at `from` and lasts `length`.
double progress(double elapsed, double from, double length, eng::Easing ease) {
  // Tested before the length, so a stage of no length still reads 0 at its start and jumps to 1
  // just after it.
  if (elapsed <= from) return 0;
  if (length <= 0 || elapsed >= from + length) return 1;
  return ease(elapsed - from, length, 0, 1, 0, 0);
}

std::string resDir() { return fileLayer().getDir(DirCode()).value_or(""); }

// Null when `_DS` is unset or holds another type, as the pointer form of any_cast does not throw.
// An unknown colour falls back to "blue".
std::shared_ptr<data::CardStyleRecord> styleOf(const std::string& color) {
  const std::any* v = globals().peek("_DS");
  const auto* p = v ? std::any_cast<std::shared_ptr<DS>>(v) : nullptr;
  if (!p || !*p) return nullptr;
  auto style = data::findCardStyle(**p, color);
  return style ? style : data::findCardStyle(**p, "blue");
}

std::shared_ptr<eng::QuadImage> quad(eng::Group& parent, const std::string& path, double w, double h, double alpha) {
  auto q = std::make_shared<eng::QuadImage>(path, resDir(), w, h);
  q->setAlpha(alpha);
  parent.insert(q);
  return q;
}

// A picture of the style at its scale inside the front's snapshot.
void addPicture(eng::Group& group, const data::Picture& pic) {
  if (pic.path.empty()) return;
  if (auto image = makeImage(ImgSource{.path = pic.path})) {
    image->setScale(pic.scale, pic.scale);
    group.insert(image);
  }
}

}  // namespace

// For a height of 256, q is 32: with `leftNear` the left edge runs from -160 to 160 and the right
// one from -96 to 96. Every x is 0, so the shape has no width and hides nothing beneath it.
Corners CardFlip::edgeOn(bool leftNear) const {
  const double h2 = cardHeight / 2, q = cardHeight / 8;
  const double l = leftNear ? q : -q;  // how much the left edge grows at each end
  return {eng::Point{0, -h2 - l}, eng::Point{0, -h2 + l}, eng::Point{0, h2 - l}, eng::Point{0, h2 + l}};
}

void CardFlip::step(double t, const Durations& d) {
  // With the default times 100, 200, 400, 50 the back turns from 100 to 300 ms, the front opens
  // from 300 to 700 and its reflection fades from 350 to 750.
  const double first = d[0], second = d[0] + d[1];
  // The back turns edge-on, its dark reflection with it; the shadow narrows.
  const double p1 = progress(t, first, d[1], eng::easing::inQuad);
  const Corners backCorners = between(back->flatCorners(), edgeOn(true), p1);
  back->setCorners(backCorners);
  backReflect->setCorners(backCorners);
  backReflect->setAlpha(kDarkAlpha * p1);
  // The front opens from the mirrored edge-on shape; the shadow widens again.
  const double p2 = progress(t, second, d[2], eng::easing::outSine);
  const Corners frontCorners = between(edgeOn(false), front->flatCorners(), p2);
  front->setCorners(frontCorners);
  frontReflect->setCorners(frontCorners);
  frontReflect->setAlpha(kReflectAlpha * (1 - progress(t, second + d[3], d[2], eng::easing::inSine)));
  // Narrowed, the shadow is 1 wide and the card's height less an eighth of it high.
  const double narrowW = 1, narrowH = cardHeight - cardHeight / 8;
  const double fullW = cardWidth, fullH = cardHeight + 10;
  // Both branches meet at the narrow size, so the shadow does not jump at `second`. A 128 x 256
  // card takes it from 128 x 266 down to 1 x 224 and back.
  const double w = t < second ? fullW + (narrowW - fullW) * p1 : narrowW + (fullW - narrowW) * p2;
  const double h = t < second ? fullH + (narrowH - fullH) * p1 : narrowH + (fullH - narrowH) * p2;
  shadow->setSize(w, h);
}

void CardFlip::flip(std::optional<Durations> durations) {
  Durations d = durations.value_or(time);
  for (double& ms : d) ms = std::max(0.0, ms / speedFactor());
  // A flip during a turn starts over; without this the old callback would go on moving the same
  // corners.
  if (frame_ != 0) eng::engine().removeFrame(frame_);
  const double start = eng::engine().nowMs();
  // Takes the starting pose at once: the back flat and the front folded edge-on, not waiting for
  // the first frame.
  step(0, d);
  // The engine's callback holds the card weakly, so a running turn does not keep it alive.
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  frame_ = eng::engine().onFrame([weak, start, d](const eng::FrameEvent& e) {
    auto self = std::static_pointer_cast<CardFlip>(weak.lock());
    if (!self || self->isRemoved()) return;
    const double t = e.timeMs - start;
    self->step(t, d);
    if (t >= d[0] + d[1] + std::max(d[2], d[3] + d[2])) {
      eng::engine().removeFrame(self->frame_);
      self->frame_ = 0;
    }
  });
}

void CardFlip::onResume(Scene&) { onResume(); }

void CardFlip::onResume() {
  if (front) front->invalidate();
}

void CardFlip::removeSelf() {
  if (front && front->snapshot()) removeAllChildren(front->snapshot()->group().get());
  eng::Group::removeSelf();
}

void CardFlip::onFinalize() {
  if (frame_ != 0) eng::engine().removeFrame(frame_);
  frame_ = 0;
  if (Storyboard* board = findStoryboard()) board->removeAutoTrigger(this);
}

void registerCardModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      const Json& o = record.options;
      auto card = std::make_shared<CardFlip>();
      card->cardWidth = toNumber(o.value("width", Json(128))).value_or(128);
      card->cardHeight = toNumber(o.value("height", Json(256))).value_or(256);
      // A short array replaces only the leading times: [0, 150] keeps 400 and 50. Entries that are
      // not numbers keep their defaults too.
      if (o.contains("time") && o["time"].is_array())
        for (std::size_t i = 0; i < std::min<std::size_t>(4, o["time"].size()); ++i)
          card->time[i] = toNumber(o["time"][i]).value_or(card->time[i]);
      const Json content = o.value("content", Json::object());
      const std::string color = content.is_object() && content.value("color", Json()).is_string()
                                    ? content["color"].get<std::string>()
                                    : "blue";
      const auto style = styleOf(color);
      const double w = card->cardWidth, h = card->cardHeight;

      card->shadow = std::make_shared<eng::Image>("img/card/shadow.png", resDir());
      // The same size as the full shadow in step(), so the start of a turn does not change it.
      card->shadow->setSize(w, h + 10);
      card->shadow->setPosition(5, 7);
      card->shadow->setAlpha(0.3);
      card->insert(card->shadow);

      // The front: one picture made from the style's front, the content's picture and the frame.
      auto snapshot = std::make_shared<eng::Snapshot>(w, h);
      if (style) addPicture(*snapshot->group(), style->front);
      if (content.is_object() && content.contains("img") && content["img"].is_object())
        if (auto image = makeImage(imgSourceFromJson(content["img"]))) {
          set(image, content["img"]);
          snapshot->group()->insert(image);
        }
      if (style) addPicture(*snapshot->group(), style->frame);
      card->front = std::make_shared<eng::QuadImage>(snapshot);
      card->front->setId("front");
      card->insert(card->front);
      card->frontReflect = quad(*card, "img/card/reflect.png", w, h, kReflectAlpha);
      card->back = quad(*card, style ? style->back.path : "img/card/back_blue.png", w, h, 1);
      card->back->setId("back");
      card->backReflect = quad(*card, "img/card/reflect.png", w, h, 0);
      card->backReflect->setFillColor({0, 0, 0, 1});

      if (ScenePtr scene = owningScene(record.parent)) storyboard().registerAutoTrigger({"onResume"}, card, scene);
      return card;
    }));
  });
}

}  // namespace morvane
