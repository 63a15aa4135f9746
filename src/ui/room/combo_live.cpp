/*
 * Fills in the parts of a streak banner for the left or right side: a clipped strip half the
 * screen wide, holding a background, a title, the streak count and a flare. The registered
 * constructor builds them hidden and mirrored by side; prepare then sets the count and playParts
 * runs the flare.
 */
#include "src/ui/room/combo_live.hpp"

#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

void StreakBannerLive::prepare(int streak) {
  // Two digits need more room, so 9 is shown at size 36 but 10 at size 20.
  counterLabel->setSize(streak >= 10 ? 20 : 36);
  counterLabel->setText(std::to_string(streak));
}

void StreakBannerLive::playParts() {
  if (!flare) return;
  // Puts the flare back to its starting state, since the last step leaves the rotation at 90 and a
  // run cut short could leave other values.
  flare->setRotation(0);
  flare->setScale(0.1, 0.1);
  flare->setAlpha(0);
  play(flare, {{.alpha = 0.7, .xScale = 0.3, .yScale = 0.3, .rotation = 30, .time = 600, .delay = 200},
               {.alpha = 0, .xScale = 0.1, .yScale = 0.1, .rotation = 90, .time = 600}});
}

void registerStreakBannerLiveModule() {
  registerModule("src.ui.room.combo_live", [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto b = std::make_shared<StreakBannerLive>();
      const bool right = record.options.value("style", Json()) == "right";
      // Any style but "right", or none at all, gives the left banner.
      b->style = right ? "right" : "left";
      b->sign = right ? -1 : 1;
      b->setVisible(false);
      const double w = W();
      b->container = std::make_shared<EdgeClip>(w / 2, 50, right);
      b->container->setId("container");
      b->insert(b->container);
      // The background fills the banner from its edge (mirrored on the right).
      b->background = IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/combo/bg_combo_live.png")},
                                     .set = {.width = w / 2, .height = 50, .anchor = eng::Point{0, 0.5},
                                             .id = "bg", .parent = b->container.get()}});
      // Negating the scale that came from the width keeps the size; with the anchor at x 0, the
      // image then reaches left from its origin.
      if (b->background && right) b->background->setXScale(-b->background->xScale());
      b->title = std::make_shared<eng::Group>();
      b->title->setId("title");
      b->container->insert(b->title);
      IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/combo/title_combo_live.png")},
                     .set = {.anchor = eng::Point{right ? 1.0 : 0.0, 0.5}, .scale = 0.4, .parent = b->title.get()}});
      b->counterLabel = BITMAP_LABEL({.text = "2", .font = "mono", .fontSize = 46, .color = ColorValue{249, 167, 80},
                                      .set = {.x = right ? -39 : 71, .id = "counter", .parent = b->title.get()}});
      b->counter = b->counterLabel;
      b->flare = IMG(ImgOptions{.image = {.texture = ImgTexture("img/particle/flare_2.png")},
                                .set = {.x = right ? -28 : 80, .y = -6, .scale = 0.1, .blendMode = "add", .alpha = 0,
                                        .id = "flare", .parent = b->title.get()}});
      return b;
    }));
  });
}

}  // namespace morvane
