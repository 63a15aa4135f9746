/*
 * Animates the stake pot by running stop(), init() and then one of the play methods. The play
 * methods block in WAIT between steps. They share isWaiting, which they set and stop() clears, and
 * the handle lists, where timers and tweens are kept so that stop() can cancel them. The emitters
 * and force fields are registered in eng::Fx under fixed names, so they have to be deleted by name
 * and do not simply go with the widget.
 */
#include "src/ui/match/betAnimation.hpp"

#include <algorithm>

#include "engine/particles/particles.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/timing.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/match/parts.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.match.betAnimation";
constexpr double kFieldRadius = 140, kFieldStrength = 6;

// Emptying the lists after cancelling lets stop() run again at no cost, as it does when reset() or
// onFinalize() follows a finished animation.
void cancelAll(std::vector<eng::TimerHandle>& timers, std::vector<eng::TweenHandle>& tweens) {
  for (auto& t : timers) timer::cancel(t);
  for (auto& t : tweens) transition::cancel(t);
  timers.clear();
  tweens.clear();
}

}  // namespace

BetAnimation::BetAnimation() {
  setId("betAnimation");
  setVisible(false);
  dialog::declareSound("coin");
  dialog::declareSound("blip");
  init();
}

// The table runs from the largest bound down and the first match wins, so its order matters:
// 25,000 passes over 1e5 and takes 10 from the 1e4 row, while 99 matches nothing and gets 5.
double BetAnimation::coinRate(double amount) {
  const std::pair<double, double> table[] = {{1e9, 20}, {1e8, 18}, {1e7, 16}, {1e6, 14}, {1e5, 12},
                                             {1e4, 10}, {1e3, 9},  {100, 8}};
  for (const auto& [least, rate] : table)
    if (amount >= least) return rate;
  return 5;
}

// For 1234 the step is 123, so nine steps reach 1107 and the tenth has to add the rest. For 4 the
// step is 0, and the label stays at "0" until the tenth step.
double BetAnimation::countStep(double amount) { return round(amount / kSteps); }

// Also runs from the constructor, where shared_from_this() is not usable yet, so the children are
// inserted directly. A later call replaces the old glow and label, which brings alpha, scale and
// text back to their starting values.
void BetAnimation::init() {
  if (glow) glow->removeSelf();
  if (label) label->removeSelf();
  glow = matchui::picture(*this, "img/ui/_glow.png", {.width = 180, .height = 180, .blendMode = "add", .alpha = 0,
                                                       .id = "glow"});
  label = BITMAP_LABEL({.text = "0", .font = "flat", .fontSize = 32, .color = "#fb0", .set = {.alpha = 0, .id = "label"}});
  insert(label);
  labelScale = 1;
  shown = 0;
}

// The order counts: stop() cancels the tweens of the old label and glow before init() swaps those
// objects. For "token" the amount is a number of tokens, with any fraction cut off.
void BetAnimation::play(const std::string& kind, double amount) {
  stop();
  init();
  if (kind == "token") playToken(static_cast<int>(amount));
  else playCoin(amount);
}

// Needs a widget already owned by a shared_ptr, because the fields are given the group through
// shared_from_this().
void BetAnimation::makeEmitters(double amount) {
  struct Spot {
    const char* name;
    const char* type;
    double x, y, rotation, rate, delay;
  };
  const Spot spots[] = {{kEmitters[0], "bet_coin_top", -20, -110, -110, 10, 0},
                        {kEmitters[1], "bet_flare_top", -20, -110, -110, 7, 100},
                        {kEmitters[2], "bet_coin_bottom", 20, 90, 80, 10, 0},
                        {kEmitters[3], "bet_flare_bottom", 20, 90, 80, 7, 100}};
  for (const Spot& s : spots) {
    // Types with "coin" in their name take their rate from the amount; the flares keep the fixed 7
    // of the table.
    const bool coin = std::string(s.type).find("coin") != std::string::npos;
    auto e = EMITTER(EmitterOptions{
        .name = s.name,
        .particle = {{"name", s.type}, {"rate", coin ? coinRate(amount) : s.rate}, {"duration", 1000},
                     {"delay", s.delay}},
        .loop = false,
        .autoStart = false,
        .set = {.x = s.x, .y = s.y, .rotation = s.rotation, .id = s.name, .parent = this}});
    emitters_.push_back(e);
  }
  // The two fields mirror each other through the centre: with a content size of 320 by 480 they
  // sit at (-110, -60) and (110, 60), with opposite last angles.
  const auto group = std::static_pointer_cast<eng::Group>(shared_from_this());
  eng::Fx::createField(kFields[0], -(W() / 4 + 30), -H() / 8, kFieldRadius, kFieldStrength, 80, group);
  eng::Fx::createField(kFields[1], W() / 4 + 30, H() / 8, kFieldRadius, kFieldStrength, -100, group);
}

// Makes the whole pot visible at once; only the label waits for the delay before it fades in.
void BetAnimation::showLabel(double delayMs) {
  setVisible(true);
  setAlpha(1);
  handleLabel.push_back(transition::play(label, TransitionParams{.alpha = 1, .time = 500, .delay = delayMs}));
}

void BetAnimation::playCoin(double amount) {
  isWaiting = true;
  makeEmitters(amount);
  // Fitted once to the whole amount, so the count-up does not change the size.
  label->setText(numberToText(amount));
  // Measured at scale 1 as init() left it: a text 120 wide gives 90 / 120 = 0.75, and one of 90 or
  // less stays at 1.
  const double w = label->width();
  labelScale = w > kLabelMaxWidth ? kLabelMaxWidth / w : 1;
  label->setScale(labelScale, labelScale);
  label->setText("0");
  shown = 0;
  showLabel(0);
  for (auto& e : emitters_) e->start(1000);
  handleLabel.push_back(transition::play(glow, TransitionParams{.alpha = 0.3, .time = 500, .delay = 1500}));
  handleSound.push_back(timer::delay(200, [](const eng::TimerEvent&) { dialog::playSound("coin"); }, 8));

  // The widget can be removed or stopped during a wait, so nothing after this line touches a
  // member without locking the weak pointer first.
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  WAIT(200);
  WAIT(1000);
  const double step = countStep(amount);
  for (int i = 1; i <= kSteps; ++i) {
    auto self = std::static_pointer_cast<BetAnimation>(weak.lock());
    // Leaving here also skips the closing timer below, since whoever cleared isWaiting through
    // stop() has already cleaned up.
    if (!self || self->isRemoved() || !self->isWaiting) return;
    // The tenth step shows the whole amount, whatever the rounding of the step left over.
    if (self->shown < amount) self->shown = i == kSteps ? amount : std::min(self->shown + step, amount);
    self->label->setText(numberToText(self->shown));
    // A pop on each step: at a fitted scale of 0.75 the label jumps to 0.975 and shrinks back in
    // 60 ms, which ends before the next step at 90 ms.
    self->label->setScale(self->labelScale * 1.3, self->labelScale * 1.3);
    self->handleLabel.push_back(transition::play(
        self->label, TransitionParams{.xScale = self->labelScale, .yScale = self->labelScale, .time = 60}));
    WAIT(kStepMs);
  }
  // The clean-up comes 500 ms after the count and the method does not wait for it. The timer is
  // kept in handleSound, so an earlier stop() cancels it and it cannot cut into a following
  // play().
  if (auto self = std::static_pointer_cast<BetAnimation>(weak.lock()))
    self->handleSound.push_back(timer::delay(500, [weak](const eng::TimerEvent&) {
      if (auto s = std::static_pointer_cast<BetAnimation>(weak.lock())) s->stop();
    }));
}

void BetAnimation::playToken(int count) {
  isWaiting = true;
  showLabel(0);
  handleLabel.push_back(transition::play(glow, TransitionParams{.alpha = 0.3, .time = 1000, .delay = 1000}));
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  // A negative count becomes 0 and flies nothing; 25 becomes 20 rounds, which is 40 tokens, as
  // each round sends one from either side.
  const int n = std::clamp(count, 0, kTokenMax);
  const auto jitter = [] { return static_cast<double>(dice(-30, 30)); };
  for (int i = 0; i < n; ++i) {
    auto self = std::static_pointer_cast<BetAnimation>(weak.lock());
    if (!self || self->isRemoved() || !self->isWaiting) return;
    for (const double side : {-1.0, 1.0}) {
      const eng::DisplayObject& me = *self;
      // Taken anew in each round, so the tokens still aim at the pot if it has moved in between.
      const eng::Point at = me.localToStage({0, 0});
      // For side 1 the path starts at (20, 110) from the centre, bows out past x = 120 give or
      // take 30, and ends in the centre; side -1 is its point mirror.
      UTIL().fly("token", FlyOptions{.x1 = at.x + 20 * side, .y1 = at.y + 110 * side,
                                     .x2 = at.x, .y2 = at.y,
                                     .cx1 = at.x + 120 * side + jitter(), .cy1 = at.y + 110 * side + jitter(),
                                     .cx2 = at.x + 120 * side + jitter(), .cy2 = at.y + jitter(),
                                     .time = 1600, .easing = eng::easing::outQuad, .timeFadeout = 500});
    }
    dialog::playSound("blip");
    WAIT(300);
  }
  // As long as one flight, so the last pair has landed before stop() runs.
  WAIT(1600);
  if (auto self = std::static_pointer_cast<BetAnimation>(weak.lock())) self->stop();
}

// Runs neither stop() nor init(), so the label appears with whatever text and scale it has at that
// moment. The wait covers the 400 ms delay, the 500 ms fade and a pause.
void BetAnimation::playNone() {
  isWaiting = true;
  setVisible(true);
  setAlpha(1);
  showLabel(400);
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  WAIT(400 + 1600);
  if (auto self = std::static_pointer_cast<BetAnimation>(weak.lock())) self->stop();
}

// Ends the effects but leaves the pot on screen with its last amount; reset() is what hides it.
// Since play() comes through here first, the fixed emitter and field names are cleared before
// makeEmitters() uses them again.
void BetAnimation::stop() {
  cancelAll(handleSound, handleLabel);
  for (auto& e : emitters_)
    if (e && !e->isRemoved()) e->removeSelf();
  emitters_.clear();
  for (const char* name : kEmitters)
    if (eng::Fx::find(name)) eng::Fx::deleteEmitter(name);
  for (const char* field : kFields) eng::Fx::deleteField(field);
  isWaiting = false;
}

void BetAnimation::reset() {
  stop();
  setVisible(false);
  setAlpha(1);
}

// The coin sound timer holds no reference to the widget, so without this it would play on after
// the pot is gone.
void BetAnimation::onFinalize() { stop(); }

void registerBetAnimationModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr { return std::make_shared<BetAnimation>(); }));
  });
}

}  // namespace morvane
