// "dialog.exchange": a fixed number of gems for 500 coins each, named by the caller as
// {exchange {gem = -n}}. The gems are checked before anything is paid, the exchange runs once per
// showing under a screen lock, and the upload is not awaited. A `gem` that is not a negative whole
// number names no exchange: the dialog closes at once.
#include <cmath>

#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/locker.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/gemToCoin.hpp"
#include "src/dialog/popup.hpp"

namespace morvane::dialog {

namespace {

constexpr double kPicturesY = 4, kButtonGap = 62;

class ExchangeScene : public Scene {
 public:
  using Scene::Scene;
  BandParts parts;
  double gems = 0;    // to pay
  bool busy = false;  // the exchange has run, or the dialog is closing
};

struct ExchangeOptions {
  std::optional<double> gems;  // nothing when `gem` names no exchange
  IconSpec icon{.texture = "img/head/good.png", .wh = 32};
  std::string bg = "green_1", bgDir = "tb_lr";
};

ExchangeOptions readOptions(const Json& d) {
  ExchangeOptions o;
  const Json ex = d.is_object() ? d.value("exchange", Json::object()) : Json::object();
  const Json gem = ex.is_object() ? ex.value("gem", Json()) : Json();
  if (gem.is_number()) {
    const double g = gem.get<double>();
    if (std::isfinite(g) && g < 0 && g == std::floor(g)) o.gems = -g;
  }
  if (d.is_object() && d.contains("icon")) {
    IconOption given;
    mergeIcon(given, d["icon"]);
    o.icon = resolveIcon(given, IconOption{.texture = o.icon.texture, .wh = o.icon.wh});
  }
  takeText(d, "bg", o.bg);
  takeText(d, "bgDir", o.bgDir);
  return o;
}

void cancel(ExchangeScene& s) {
  if (s.busy) return;
  s.busy = true;
  playSound("click_2");
  s.hide();
}

void confirm(ExchangeScene& s) {
  if (s.busy) return;
  s.busy = true;
  ScreenLock held = uiCore().locker.hold();
  const GemExchange r = exchangeGems(USER(), s.gems, kDefaultCoinsPerGem);
  if (r.kind == GemExchange::Kind::shortage)
    s.board().showOverlay("dialog.resourceNotEnough", {.data = Json{{"price", Json{{"gem", numberJson(s.gems)}}}}});
  else if (r.kind == GemExchange::Kind::exchanged)
    playSound("gift");
  s.hide();
}

}  // namespace

ScenePtr makeExchange() {
  auto scene = storyboard().newScene<ExchangeScene>();
  scene->isAutoRemove = true;
  for (const char* sound : {"click_2", "gift"}) declareSound(sound);
  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<ExchangeScene&>(base);
    const ExchangeOptions o = readOptions(p.data);
    const auto act = [weak = std::weak_ptr<Scene>(s.self())](void (*fn)(ExchangeScene&)) {
      return [weak, fn] {
        if (auto live = std::static_pointer_cast<ExchangeScene>(weak.lock()); live && live->lifecycle == SceneDef::shown) fn(*live);
      };
    };
    s.parts = buildBand(s,
                        BandLook{.title = _("兌換金幣"), .msg = "", .bg = o.bg, .bgDir = o.bgDir,
                                 .icon = picture(o.icon.texture, o.icon.wh, o.icon.wh), .iconHeight = o.icon.wh},
                        act(cancel));
    if (!o.gems) {
      s.busy = true;
      s.hide();
      return;
    }
    s.gems = *o.gems;
    s.opt.data = Json{{"gem", numberJson(s.gems)}};
    addExchangePictures(*s.parts.dialog, s.gems, s.gems * kDefaultCoinsPerGem, kPicturesY);
    bandButton(s.parts, "btnNo", _("取消"), -kButtonGap, act(cancel));
    bandButton(s.parts, "btnYes", _("兌換"), kButtonGap, act(confirm));
  });
  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<ExchangeScene&>(base);
    if (s.gems <= 0) return;
    s.transition(s.parts.bg, {.alpha = 0.6, .time = 500});
    s.transition(s.parts.dialog, {.y = -20, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
    s.transition(s.parts.title, {.x = 0, .time = 300, .easing = eng::easing::outQuad});
    WAIT(200);
    bounceIcon(s.parts.icon, s.parts.iconY);
    WAIT(300);
  });
  scene->on("beforeExit", [](Scene& s) { refreshItemBag(s.board()); });
  scene->on("onExit", [](Scene& base) { exitBand(base, static_cast<ExchangeScene&>(base).parts, nullptr); });
  scene->on("onAndroidBack", [](Scene& base) {
    auto& s = static_cast<ExchangeScene&>(base);
    if (s.lifecycle == SceneDef::shown) cancel(s);
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
