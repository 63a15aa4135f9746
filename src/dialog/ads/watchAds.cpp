// "dialog.ads.watchAds" {amount}: the offer of the gift. "不了" closes the gift; "觀賞" plays a video.
#include <cmath>

#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"
#include "src/dialog/ads/gift_layout.hpp"
#include "src/dialog/ads/scenes.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/ads/_ADS.hpp"

namespace morvane::dialog {

namespace {

struct WatchParts {
  GiftLayout layout;
};

void decline(Scene& scene, WatchParts& parts) {
  // The press is claimed before the sound, so repeated taps stay silent as well as without effect.
  if (!takePress(scene, parts.layout)) return;
  playSound("click_2");
  closeGiftDialog(scene);
}

void watch(Scene& scene, WatchParts& parts) {
  // The press is claimed here too, so a double tap cannot start two videos.
  if (takePress(scene, parts.layout)) watchNextVideo(scene);
}

}  // namespace

double bankLimit() {
  const Json bank = USER().get("bank");
  // Each test guards the next one: a record without a bank, or with a limit that is not a number,
  // gives 0 instead of an exception.
  return bank.is_object() && bank.contains("limit") && bank["limit"].is_number() ? bank["limit"].get<double>() : 0;
}

ScenePtr makeWatchAds() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto parts = std::make_shared<WatchParts>();
  Scene* self = scene.get();  // the handlers run while the scene exists

  scene->on("beforeEnter", [parts, self](Scene& s, const SceneParams& p) {
    // The caller's amount is used only when it is a number; otherwise the offer names the bank
    // limit, which is also what `rewardAmount` gives for the first video.
    const double amount = p.data.is_object() && p.data.contains("amount") && p.data["amount"].is_number()
                              ? p.data["amount"].get<double>()
                              : bankLimit();
    // The title shows whole coins, rounded down: an amount of 12.7 reads as 12.
    parts->layout = buildGift(s, {.bandHeight = 200,
                                  .gradient = "skies",
                                  .icon = "img/icon/coin.png",
                                  .iconSize = 48,
                                  .title = _F("休息一下，看廣告免費領取 %d 金幣？", static_cast<long long>(std::floor(amount))),
                                  .msg = _("請留意音量大小，以免影響他人"),
                                  .textNo = _("不了"),
                                  .textYes = _("觀賞"),
                                  .onNo = [w = std::weak_ptr(parts), self] {
      // The layout owns the button and the button owns this callback, so `parts` is held weakly to
      // avoid a cycle.
      if (auto live = w.lock()) decline(*self, *live);
    },
                                  .onYes = [w = std::weak_ptr(parts), self] {
      if (auto live = w.lock()) watch(*self, *live);
    }});
  });
  scene->on("onEnter", [parts](Scene& s) { enterGift(s, parts->layout, 0.7); });
  scene->on("onExit", [parts](Scene& s) { exitGift(s, parts->layout); });
  // The back key counts as "不了" and shares its guard, so back and a tap together decline once. It
  // returns true even when the press was refused, for example while the dialog is still moving in.
  scene->on("onAndroidBack", [parts](Scene& s) {
    decline(s, *parts);
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
