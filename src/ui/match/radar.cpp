/*
 * Runs the searching animation on a repeating timer. start() arms the timer, each beat calls
 * play(), and play() slides the dot rows and arms a second, one-shot timer that updates the
 * counter, plays the sound and starts a ring pair. stop() cancels both timers, and isStop keeps
 * start() and stop() from acting twice in a row.
 */
#include "src/ui/match/radar.hpp"

#include "engine/display/types.hpp"
#include "lib/timing.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/panel.hpp"
#include "src/ui/match/parts.hpp"

namespace morvane {

namespace {
constexpr const char* kModule = "src.ui.match.radar";
constexpr const char* kDot = "img/ui/dialog/match/dot.png";
constexpr const char* kWave = "img/ui/dialog/match/wave.png";
}  // namespace

// With a content width of 360 the step is 60: the first row's dots run from -180 to 180 and the
// second row, moved by 420, goes on at 240, so all fourteen are evenly spaced.
Radar::Radar() {
  setId("radar");
  const double s = W() / 6;
  for (int r = 0; r < 2; ++r) {
    rows[r] = std::make_shared<eng::Group>();
    rows[r]->setId(r == 0 ? "row1" : "row2");
    rows[r]->setX(r == 0 ? 0 : kDots * s);
    insert(rows[r]);
    for (int i = 1; i <= kDots; ++i)
      matchui::picture(*rows[r], kDot, {.width = kDotSize, .height = kDotSize, .x = -W() / 2 + (i - 1) * s});
  }
  for (std::size_t i = 0; i < 3; ++i) {
    // Each dark ring goes in before its bright partner and so lies beneath it.
    ringsDark[i] = matchui::picture(*this, kWave, {.tint = ColorValue{0, 0, 0}, .isVisible = false});
    ringsBright[i] = matchui::picture(*this, kWave, {.blendMode = "add", .isVisible = false});
  }
  label = matchui::bitmapLine(*this, "counter", "flat", 64);
  label->setY(-70);
  dialog::declareSound("drop");
}

double Radar::step() const { return W() / 6; }

// Leaves slide_ alone: a slide under way when stop() is called still runs to its end, so the rows
// come to rest on a whole step.
void Radar::cancelHandles() {
  timer::cancel(handleLoop_);
  timer::cancel(handleHalf_);
  transition::cancel(handleFade_);
  handleLoop_ = handleHalf_ = nullptr;
  handleFade_ = nullptr;
}

void Radar::start() {
  if (!isStop) return;
  isStop = false;
  setAlpha(0);
  counter = 0;
  label->setText("");
  cancelHandles();
  // Weak, so that the endless timer (count 0) does not keep the radar alive.
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  handleLoop_ = timer::delay(kBeatMs, [weak](const eng::TimerEvent&) {
    if (auto self = std::static_pointer_cast<Radar>(weak.lock())) self->play();
  }, 0);
  handleFade_ = transition::play(shared_from_this(), TransitionParams{.alpha = 1, .time = kFadeInMs});
}

void Radar::stop(bool immediate) {
  if (isStop) return;
  isStop = true;
  cancelHandles();
  if (immediate) setAlpha(0);
  else transition::play(shared_from_this(), TransitionParams{.alpha = 0, .time = kFadeOutMs});
}

// One beat has two halves: the rows slide for 500 ms, and 50 ms after that the counter, sound and
// rings follow.
void Radar::play() {
  if (isStop || !rows[0] || !rows[1]) return;
  const double s = step();
  // A row moves on by 14 steps, the length of the whole strip, once it is past -6 steps. The first
  // row stands at -7 steps after seven beats, so the eighth puts it at 7 and slides it to 6, still
  // seven steps from the other row. At exactly -6 its last dot is on the left edge, and the small
  // tolerance keeps rounding errors from moving it early.
  for (auto& row : rows)
    if (row->x() < -6 * s - 1e-6) row->setX(row->x() + 2 * kDots * s);
  ++counter;
  for (std::size_t r = 0; r < 2; ++r) {
    transition::cancel(slide_[r]);
    slide_[r] = transition::play(rows[r], TransitionParams{.x = rows[r]->x() - s,
                                                           .time = kPlayMs / 2,
                                                           .easing = eng::easing::inOutSine});
  }
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  handleHalf_ = timer::delay(kPlayMs / 2 + 50, [weak](const eng::TimerEvent&) {
    auto self = std::static_pointer_cast<Radar>(weak.lock());
    if (!self || self->isRemoved()) return;
    self->label->setText(std::to_string(self->counter));
    dialog::playSound("drop");
    // Beats 1, 2, 3 use pairs 2, 3, 1. A pair comes round again after 4500 ms, long after its 1200
    // ms growth has ended.
    self->playRing(self->counter % 3 + 1);
  });
}

// `pair` must be 1 to 3, as it indexes the ring arrays without a check.
void Radar::playRing(int pair) {
  const std::size_t i = static_cast<std::size_t>(pair - 1);
  struct Ring {
    eng::DisplayPtr object;
    double y, scale, alpha, scaleTo;
  };
  for (const Ring& r : {Ring{ringsDark[i], 20, 0.1, 0.3, 4}, Ring{ringsBright[i], 10, 0.2, 0.8, 5}}) {
    // The last run left the ring large, transparent and hidden, so every property is set back
    // before it grows again.
    r.object->setPosition(0, r.y);
    r.object->setScale(r.scale, r.scale);
    r.object->setAlpha(r.alpha);
    r.object->setVisible(true);
    std::weak_ptr<eng::DisplayObject> ring = r.object;
    transition::play(r.object, TransitionParams{.alpha = 0,
                                                .xScale = r.scaleTo,
                                                .yScale = r.scaleTo,
                                                .time = 1200,
                                                .onComplete = [ring] {
                                                  if (auto o = ring.lock()) o->setVisible(false);
                                                }});
  }
}

// The timers and the fade are cancelled here; the ring tweens are not tracked, and their callbacks
// hold the rings weakly.
void Radar::onFinalize() { cancelHandles(); }

void registerRadarModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr { return std::make_shared<Radar>(); }));
  });
}

}  // namespace morvane
