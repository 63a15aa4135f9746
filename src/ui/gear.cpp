/*
 * Builds four gear wheels and keeps them turning while the group is shown. `start` fades the group
 * in and sets up a repeating timer; each tick calls `turn`, which gives every wheel one full
 * rotation. `stop` and `onFinalize` end the timer and the transitions through the handles kept in
 * the group, so every new timer or transition must be stored there.
 */
#include "src/ui/gear.hpp"

#include "lib/helpers.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.gear";

// The offset of the fourth wheel, away from the corner's edges.
eng::Point fourthOffset(const std::string& style) {
  if (style == "top_right") return {100, 100};
  if (style == "bottom_right") return {100, -100};
  if (style == "bottom_left") return {-100, -100};
  // Any unknown style ends up here as well.
  return {-100, 100};  // top_left
}

}  // namespace

void Gears::onFinalize() {
  cancelTurns();
  eng::cancelTween(handleA);
}

void Gears::cancelTurns() {
  // The timer goes first, so no tick can start new turns while the old ones are cancelled.
  timer::cancel(handleL);
  handleL = nullptr;
  for (auto& h : handleR) {
    eng::cancelTween(h);
    h = nullptr;
  }
}

void Gears::turn() {
  // Neighbouring wheels turn in opposite directions, as meshing gears do.
  const std::array<std::pair<std::shared_ptr<eng::DisplayObject>, double>, 4> wheels = {
      {{img1, 360}, {img2, -360}, {img3, 360}, {img4, -360}}};
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const auto& [wheel, by] = wheels[i];
    eng::cancelTween(handleR[i]);
    // 0 and 360 degrees look the same, so going back to 0 doesn't show and the angle never builds
    // up.
    wheel->setRotation(0);
    // Ends 1 ms before the next tick, 49999 of 50000, so a turn is complete before it is reset.
    handleR[i] = transition::play(wheel, TransitionParams{.rotation = by, .time = time - 1});
  }
}

void Gears::start(double opacity) {
  eng::cancelTween(handleA);
  setAlpha(0);
  handleA = transition::play(shared_from_this(), TransitionParams{.alpha = opacity, .time = kFadeMs});
  // Without this a second `start` would leave the earlier timer running next to the new one.
  cancelTurns();
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  handleL = timer::loop(time, [weak](const eng::TimerEvent&) {
    // The weak pointer keeps the timer from holding the group alive, and a group that is still
    // held but already removed isn't turned either.
    if (auto self = std::static_pointer_cast<Gears>(weak.lock()); self && !self->isRemoved()) self->turn();
  });
}

void Gears::stop() {
  // The wheels stand still at their present angle during the fade.
  cancelTurns();
  eng::cancelTween(handleA);
  handleA = transition::play(shared_from_this(), TransitionParams{.alpha = 0, .time = kFadeMs});
}

void registerGearModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto gears = std::make_shared<Gears>();
      const Json& o = record.options;
      gears->alphaWheel = toNumber(o.value("alpha", Json(0.1))).value_or(0.1);
      // At least 2, so that `time` - 1 in `turn` stays a positive duration. Text that isn't a
      // number gives 50000.
      gears->time = std::max(2.0, toNumber(o.value("time", Json(50000))).value_or(50000));
      if (o.contains("style") && o["style"].is_string()) gears->style = o["style"].get<std::string>();
      gears->setAlpha(0);
      auto wheel = [&](const char* path, std::optional<double> size, double alpha, eng::Point at) {
        SetOptions s{.x = at.x, .y = at.y, .alpha = alpha, .parent = gears.get()};
        if (size) s.width = s.height = *size;
        eng::DisplayPtr image = IMG(ImgOptions{.image = {.path = path}, .set = std::move(s)});
        // An empty group stands in for a missing picture, so `turn` and the ids below need no null
        // checks.
        return image ? image : std::make_shared<eng::Group>();
      };
      const double a = gears->alphaWheel;
      gears->img1 = wheel("img/ui/gear/gear_1.png", std::nullopt, a, {});
      gears->img2 = wheel("img/ui/gear/gear_1.png", 50, a + 0.1, {});
      gears->img3 = wheel("img/ui/gear/gear_2.png", 150, a + 0.1, {});
      gears->img4 = wheel("img/ui/gear/gear_3.png", 140, a, fourthOffset(gears->style));
      gears->img1->setId("img1");
      gears->img2->setId("img2");
      gears->img3->setId("img3");
      gears->img4->setId("img4");
      return gears;
    }));
  });
}

}  // namespace morvane
