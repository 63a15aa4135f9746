// "dialog.ads.completedAds": the reward of a watched video. The coins are granted 800 ms after it
// shows, whichever button is then pressed; after the first video of a gift it may offer a second.
#include <cmath>

#include "engine/display/shapes.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/ads/gift_layout.hpp"
#include "src/dialog/ads/scenes.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ext/ads/_ADS.hpp"

namespace morvane::dialog {

namespace {

// One instance is shared by the scene's handlers and the running `grant`, so the amount put in the
// title is the amount added later.
struct RewardParts {
  GiftLayout layout;
  double amount = 0;
};

// `takePress` lets one press through per dialog, so a second tap, or one made before the dialog is
// fully shown, does nothing.
void close(Scene& scene, RewardParts& parts) {
  if (takePress(scene, parts.layout)) closeGiftDialog(scene);
}

void again(Scene& scene, RewardParts& parts) {
  if (takePress(scene, parts.layout)) watchNextVideo(scene);
}

// The reward plays on the dialog while it is there; the coins are added whatever happens to it.
void grant(std::weak_ptr<Scene> weak, std::shared_ptr<RewardParts> parts) {
  // The scene is held weakly and the parts strongly: the dialog may go away during the waits, yet
  // `amount` must still be readable for the coins.
  SYNC([weak, parts] {
    WAIT(300);
    if (auto scene = weak.lock(); scene && scene->lifecycle < storyboard().def.destroying) {
      playSound("collect");
      // The flash is 4 larger than the screen each way, so no edge shows through while it fades.
      auto flash = std::make_shared<eng::Rect>(W() + 4, H() + 4);
      flash->setFillColor({1, 1, 1, 1});
      flash->setAlpha(0.5);
      scene->insert(flash);
      scene->transition(flash, {.alpha = 0, .time = 500});
      // The icon jumps to one and a half times its size and shrinks back while the flash fades.
      parts->layout.icon->setScale(1.5, 1.5);
      scene->transition(parts->layout.icon, {.xScale = 1, .yScale = 1, .time = 500});
      if (Util* util = findUtil())
        util->showFlyingItem(Json{{"type", "item"}, {"code", "coin"}, {"amount", parts->amount}});
    }
    // This wait stands outside the `if`, so the coins come at 300 + 500 = 800 ms even when the
    // effects were skipped.
    WAIT(500);
    USER().call("add", Json::array({"coin", parts->amount}));
    USER().save();
  });
}

}  // namespace

double rewardAmount(double limit, int combo) {
  // With a limit of 25, a combo of 0 or 1 gives 25; a combo of 2 draws from 12 to 25, since 12.5
  // is rounded down.
  if (combo < 2) return limit;
  return static_cast<double>(dice(static_cast<std::int64_t>(std::floor(limit / 2)), static_cast<std::int64_t>(limit)));
}

ScenePtr makeCompletedAds() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto parts = std::make_shared<RewardParts>();
  Scene* self = scene.get();
  std::weak_ptr<Scene> weak = scene;

  if (AudioService* audio = findAUDIO()) {
    audio->load("sound", "collect", std::string("audio/collect.mp3"));
    audio->load("sound", "gift", std::string("audio/gift.mp3"));
  }

  scene->on("beforeEnter", [parts, self](Scene& s) {
    Ads* ads = findADS();
    // Drawn once and kept, because a second call could give another number than the title shows.
    // Without the ads module the combo counts as 0, which gives the full limit.
    parts->amount = rewardAmount(bankLimit(), ads ? ads->combo : 0);
    const bool second = ads && ads->isReadyPlaySecond();
    const std::string title = _F("獲得金幣: %d", static_cast<long long>(parts->amount));
    GiftLayoutOptions o{.bandHeight = 200, .gradient = "red_1", .icon = "img/icon/coin.png", .iconSize = 48, .title = title};
    if (second) {
      o.msg = _("再看一部影片獲得更多獎勵？");
      o.textNo = _("不了");
      o.textYes = _("再看一部");
      // The buttons sit inside `parts`, so their callbacks hold it weakly; a strong pointer would
      // make a cycle that keeps both alive.
      o.onNo = [w = std::weak_ptr(parts), self] {
      if (auto live = w.lock()) close(*self, *live);
    };
      o.onYes = [w = std::weak_ptr(parts), self] {
      if (auto live = w.lock()) again(*self, *live);
    };
    } else {
      // `textNo` stays empty here, which makes `buildGift` place a single centred button.
      o.msg = _("感謝觀賞");
      o.textYes = _("確認");
      o.onYes = [w = std::weak_ptr(parts), self] {
      if (auto live = w.lock()) close(*self, *live);
    };
    }
    parts->layout = buildGift(s, o);
  });
  scene->on("onEnter", [parts, weak](Scene& s) {
    playSound("gift");
    // Started before `enterGift`, which itself waits 500 ms; after it, the coins would come that
    // much later.
    grant(weak, parts);
    enterGift(s, parts->layout, 0.6);
  });
  scene->on("onExit", [parts](Scene& s) {
    exitGift(s, parts->layout);
    storyboard().hideTopSceneHighlight();
  });
  return scene;
}

}  // namespace morvane::dialog
