/*
 * Builds a rune token from two particle emitters around an icon and a glow, then flies it along a
 * curve to another display object. build() has to run before moveTo(), as it does in the
 * registered constructor, since it creates the parts. The flight and the icon's spin run side by
 * side, and the flight's completion callback sets `arrived`, pulses the target and shows the fever
 * border beside it. That callback holds token and target weakly, so it copes with either being
 * gone.
 */
#include "src/ui/room/rune.hpp"

#include "lib/motion.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ui/room/fever.hpp"

namespace morvane {

void RuneToken::build() {
  emtRuneBg = EMITTER(EmitterOptions{
      .name = "emtRuneBg",
      .particle = Json::array({{{"name", "rune_smoke_bg"}, {"rate", 2}}, {{"name", "rune_beam_bg"}, {"rate", 10}}}),
      .leadTime = 500, .set = {.id = "emtRuneBg", .parent = this}});
  icon = IMG(ImgOptions{.image = {.texture = ImgTexture("img/item/rune.png")}, .set = {.scale = 0.35, .id = "icon", .parent = this}});
  glow = IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/_glow.png")},
                        .set = {.blendMode = "add", .alpha = 0.1, .id = "glow", .parent = this}});
  emtRuneFg = EMITTER(EmitterOptions{.name = "emtRuneFg", .particle = Json{{"name", "rune_smoke_fg"}, {"rate", 3}},
                                     .leadTime = 500, .set = {.id = "emtRuneFg", .parent = this}});
}

void RuneToken::moveTo(const eng::DisplayPtr& target) {
  if (!target) return;
  if (emtRuneFg) emtRuneFg->stop();
  // The place is read once, so a target that moves later is not followed. It is used as the
  // token's own x and y, so both must share a coordinate space.
  const double tx = target->x(), ty = target->y();
  std::weak_ptr<eng::DisplayObject> weakSelf = shared_from_this();
  std::weak_ptr<eng::DisplayObject> weakTarget = target;
  motion().play(shared_from_this(),
                MotionOptions{.x = tx, .y = ty, .cx1 = 20, .cy1 = ty + 70, .cx2 = -W() / 2 + 30, .cy2 = ty + 70,
                              .time = kFlightMs, .onComplete = [weakSelf, weakTarget] {
                                auto self = std::static_pointer_cast<RuneToken>(weakSelf.lock());
                                auto t = weakTarget.lock();
                                if (self) self->arrived = true;
                                if (!t) return;
                                // The scale is read at landing and restored: a target at 0.5 jumps
                                // to 0.54 and eases back to 0.5.
                                const double sx = t->xScale(), sy = t->yScale();
                                t->setScale(sx * 1.08, sy * 1.08);
                                transition::play(t, TransitionParams{.xScale = sx, .yScale = sy, .time = 300, .delay = 30,
                                                                     .easing = eng::easing::outQuad});
                                if (eng::Group* parent = t->parent())
                                  for (const eng::DisplayPtr& c : parent->children())
                                    if (auto fever = std::dynamic_pointer_cast<FeverBorder>(c)) fever->show();
                              }});
  // Four full turns in 600 ms, so the icon is gone 50 ms before the 650 ms flight ends.
  if (icon)
    transition::play(icon, TransitionParams{.alpha = 0, .rotation = icon->rotation() + 1440, .time = kSpinFadeMs,
                                            .easing = eng::easing::inQuad});
}

void registerRuneModule() {
  registerModule("src.ui.room.rune", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto r = std::make_shared<RuneToken>();
      r->setId("rune");
      r->build();
      return r;
    }));
  });
}

}  // namespace morvane
