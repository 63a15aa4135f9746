/*
 * Builds the stage-match streak banner once, hidden, and refills it for each streak: prepare sets
 * the numbers and makes a new streak picture, and playParts then animates that picture. prepare
 * has to run first, since playParts works on what it leaves in adj and does nothing when adj is
 * empty. The background, bonus and title sit in the clipping container, while the picture hangs on
 * the banner itself, so the container does not clip it.
 */
#include "src/ui/room/combo_pve.hpp"

#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

// A streak of 2 gives 12 tenths and "x1.2"; a streak of 6 gives 20 tenths, whose remainder is 0,
// so the text is "x2".
std::string comboBonus(int streak) {
  // In tenths, so that no binary fraction reaches the text.
  const long tenths = 10 + 2L * (streak - 1);
  std::string out = "x" + std::to_string(tenths / 10);
  if (tenths % 10 != 0) out += "." + std::to_string(std::labs(tenths % 10));
  return out;
}

// A streak of 18 or more shares 17.png; there is no lower bound here.
std::string comboPicture(int streak) { return "img/ui/combo/" + std::to_string(std::min(streak, 17)) + ".png"; }

void StreakBannerPve::prepare(int streak) {
  // Two-digit counters get the smaller font. The label and its shadow must take the same size and
  // text, or the shadow would no longer match.
  const double size = streak >= 10 ? 39 : 47;
  for (const auto& label : {counterLabel, counterShadow}) {
    label->setSize(size);
    label->setText(std::to_string(streak));
  }
  bonus->setText(comboBonus(streak));
  // Without this the pictures of earlier shows would pile up on the banner.
  if (adj) adj->removeSelf();
  adj = IMG(ImgOptions{.image = {.texture = ImgTexture(comboPicture(streak))},
                       .set = {.y = -19, .scale = 0.01, .alpha = 0, .id = "adj", .parent = this}});
}

void StreakBannerPve::playParts() {
  if (!adj) return;
  // In place at 900 ms (400 + 500), still for 200 ms, then off to the left from 1100 to 1600 ms.
  play(adj, {{.alpha = 1, .xScale = 0.5, .yScale = 0.5, .rotation = 360, .time = 500, .delay = 400, .easing = eng::easing::outBack},
             {.x = -W(), .time = 500, .delay = 1100, .easing = eng::easing::inBack}});
}

void registerStreakBannerPveModule() {
  registerModule("src.ui.room.combo_pve", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto b = std::make_shared<StreakBannerPve>();
      b->setVisible(false);
      const double w = W();
      b->container = std::make_shared<EdgeClip>(0.7 * w, 80, false);
      b->container->setId("container");
      b->insert(b->container);
      eng::Group* c = b->container.get();
      // The background fills the banner from the left edge.
      IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/combo/bg_combo.png")},
                     .set = {.width = 0.7 * w, .height = 80, .anchor = eng::Point{0, 0.5}, .id = "bg", .parent = c}});
      IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/combo/bonus.png")},
                     .set = {.x = 16, .y = -15, .scale = 0.5, .parent = c}});
      b->bonus = BITMAP_LABEL({.text = "x1.2", .font = "mono", .fontSize = 22, .spacing = -1, .color = "#fd8",
                               .set = {.x = 48, .y = -15, .id = "bonus", .parent = c}});
      b->title = std::make_shared<eng::Group>();
      b->title->setId("title");
      b->title->setY(10);
      c->insert(b->title);
      IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/combo/title_combo.png")},
                     .set = {.anchor = eng::Point{0, 0.5}, .scale = 0.5, .parent = b->title.get()}});
      // The counter is a child of the title, so it follows the title's drift; the shadow goes in
      // before the label to lie under it.
      auto counter = std::make_shared<eng::Group>();
      counter->setId("counter");
      counter->setX(124);
      b->title->insert(counter);
      b->counterShadow = BITMAP_LABEL({.text = "2", .font = "mono", .fontSize = 47, .color = ColorValue{0, 0, 0},
                                       .set = {.y = 4, .alpha = 120.0 / 255, .parent = counter.get()}});
      b->counterLabel = BITMAP_LABEL({.text = "2", .font = "mono", .fontSize = 47, .color = ColorValue{240, 208, 128},
                                      .set = {.parent = counter.get()}});
      b->counter = counter;
      return b;
    }));
  });
}

}  // namespace morvane
