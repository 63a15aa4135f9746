// The gem-to-coin exchange: the rate from the offer, the batch choices, the exchange step and the
// band dialog with "取消", "連續" (more than one gem) and "兌換".
#include "src/dialog/gemToCoin.hpp"

#include <algorithm>
#include <cmath>

#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/locker.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"
#include "src/dialog/ancoinList.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/exchangeList.hpp"
#include "src/dialog/gemList.hpp"
#include "src/dialog/options.hpp"
#include "src/dialog/popup.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane::dialog {

// Falls back to 500 for a content that is no object, and for an amount that is missing, fractional
// or outside 1 to 500. The object test comes first because value() needs an object.
double coinsPerGem(const Json& content) {
  if (!content.is_object()) return kDefaultCoinsPerGem;
  return wholeIn(content.value("amount", Json()), 1, kDefaultCoinsPerGem).value_or(kDefaultCoinsPerGem);
}

// Example: 34 gems give u = 4 and t = 3, so the runs are 2 to 4, 5 to 10, then 20 and 30, as far
// as the limit allows. With 7 gems t is 0 and only 2 to 7 remain. With 20 gems u is 0, so the
// second run starts at 1.
std::vector<int> batchChoices(double gems) {
  std::vector<int> out;
  // Infinite and NaN counts stop here, since they could not be converted to int below.
  if (!std::isfinite(gems) || gems < 2) return out;
  const double g = std::floor(gems);
  const int u = static_cast<int>(std::fmod(g, 10));
  // The tens stay a double, as does the counter of the last loop, so a very large gem count does
  // not overflow an int; the limit ends the loop long before.
  const double t = std::floor(g / 10);
  const auto full = [&] { return out.size() >= static_cast<std::size_t>(kMaxBatchChoices); };
  for (int k = 2; k <= u && !full(); ++k) out.push_back(k);
  if (t >= 1)
    for (int k = u + 1; k <= 10 && !full(); ++k) out.push_back(k);
  for (double k = 2; k <= t && !full(); ++k) out.push_back(static_cast<int>(k * 10));
  return out;
}

Json batchChoiceRows(double gems) {
  const std::vector<int> choices = batchChoices(gems);
  Json rows = Json::array();
  const double n = static_cast<double>(choices.size());
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // The opacity runs evenly from 0.1 to 0.5: three choices get 0.1, 0.3 and 0.5. A single choice
    // stays at 0.1, and the test on n avoids dividing zero by zero.
    const double alpha = 0.1 + 0.4 * (n > 1 ? static_cast<double>(i) / (n - 1) : 0);
    rows.push_back(Json{{"text", _("連換 ") + std::to_string(choices[i]) + _(" 個寶石")},
                        {"value", choices[i]},
                        {"bg", Json::array({0, 0, 0, alpha})}});
  }
  // The value 0 is what pickBatch takes as no choice, so this row closes the picker without an
  // exchange.
  rows.push_back(Json{{"text", _("取消")}, {"value", 0}});
  return rows;
}

GemExchange exchangeGems(User& user, double n, double rate) {
  // Zero, negative, fractional and non-finite counts return the default kind, invalid, before the
  // user record is touched.
  if (!std::isfinite(n) || n < 1 || n != std::floor(n)) return {};
  const Json price{{"gem", numberJson(n)}};
  const Json check = user.call("checkResourceEnough", Json::array({price}));
  // An answer without a true `isEnough` is a shortage, and the record is still unchanged.
  if (!(check.is_object() && check.value("isEnough", false) == true)) return {.kind = GemExchange::Kind::shortage, .coins = 0};
  // The whole batch is one payment and one addition: 3 gems at 500 add 1500 coins at once.
  const double coins = n * rate;
  user.call("paid", Json::array({price}));
  user.call("add", Json::array({Json{{"coin", numberJson(coins)}}}));
  user.save();
  user.call("upload", true);
  return {.kind = GemExchange::Kind::exchanged, .coins = coins};
}

// Only the gem and the coin picture are handed back, with their height, because they are the ones
// the scene animates later; the arrow and the marks stay reachable by id alone.
ExchangePictures addExchangePictures(eng::Group& parent, double gems, double coins, double y) {
  const auto put = [&](const std::string& texture, const std::string& id, double x, double size) {
    auto p = picture(texture, size, size);
    p->setId(id);
    p->setPosition(x, y);
    parent.insert(p);
    return p;
  };
  const auto mark = [&](const std::string& text, const std::string& id, double x) {
    auto l = line(text, 14, {1, 1, 0.7, 1});
    l->setId(id);
    // Anchored at its left end, a longer number grows to the right and not back over its picture.
    l->setAnchorX(0);
    l->setPosition(x, y + 6);
    parent.insert(l);
  };
  ExchangePictures out;
  out.y = y;
  out.gem = put("img/icon/gem.png", "gem", -70, 28);
  mark("x" + numberToText(gems), "gemAmount", -54);
  put("img/ui/arrow.png", "arrow", 0, 24)->setRotation(90);  // the arrow picture points up
  out.coin = put("img/icon/coin.png", "coin", 50, 28);
  mark("x" + numberToText(coins), "coinAmount", 66);
  return out;
}

namespace {

// The light and the pictures share this height, so the flash lies over the exchange.
constexpr double kPicturesY = 4, kButtonGap = 100;

// The state one showing shares between its buttons and tasks. beforeEnter sets `rate` and then
// builds the parts, so the title, the pictures and the exchange all use the same rate. Callbacks
// reach the scene through weak pointers and do nothing once it is gone.
class GemToCoinScene : public Scene {
 public:
  using Scene::Scene;
  BandParts parts;
  ExchangePictures pictures;
  eng::DisplayPtr flash;
  double rate = kDefaultCoinsPerGem;
  // Nothing sets this back to false, which is what limits a showing to one exchange: after it is
  // set, closing, picking a batch and exchanging are all refused.
  bool busy = false;  // an exchange has begun, or the dialog is closing
};

void close(GemToCoinScene& s) {
  if (s.busy) return;
  s.busy = true;
  playSound("click_2");
  s.hide();
}

// The light effect over the exchange, then the close; the screen stays locked until then.
void celebrate(GemToCoinScene& s, std::shared_ptr<ScreenLock> lock, double coins) {
  // The task outlasts several waits, so it holds the scene weakly and locks the pointer again
  // after each wait. The screen lock is captured strongly and stays held as long as the task's
  // closure lives.
  std::weak_ptr<Scene> weak = s.self();
  SYNC(
      [weak, lock, coins] {
        playSound("collect");
        if (auto s = std::static_pointer_cast<GemToCoinScene>(weak.lock())) {
          s->flash->setAlpha(1);
          s->transition(s->flash, {.alpha = 0, .time = 500});
        }
        // The coins fly even if the scene has gone meanwhile; they were added and saved before
        // this task began.
        UTIL().showFlyingItem(Json{{"type", "item"}, {"code", "coin"}, {"amount", numberJson(coins)}});
        WAIT(100);
        if (auto s = std::static_pointer_cast<GemToCoinScene>(weak.lock()))
          for (const auto& p : {s->pictures.gem, s->pictures.coin}) {
            p->setScale(1.5, 1.5);
            s->transition(p, {.xScale = 1, .yScale = 1, .time = 500, .easing = eng::easing::outQuad});
          }
        // With the 100 ms above this makes 500 ms, the time the flash needs to fade out, before
        // the dialog hides.
        WAIT(400);
        if (auto s = weak.lock()) s->hide();
      },
      "dialog.gemToCoin:exchange");
}

void exchangeNow(GemToCoinScene& s, double n) {
  if (s.busy || s.lifecycle != SceneDef::shown) return;
  // Set before the payment, so a second tap or a late pick from the batch list cannot pay again.
  s.busy = true;
  auto lock = std::make_shared<ScreenLock>(uiCore().locker.hold());
  const GemExchange r = exchangeGems(USER(), n, s.rate);
  // The lock moves on into the animation. On the other paths it is released when this function
  // returns.
  if (r.kind == GemExchange::Kind::exchanged) return celebrate(s, std::move(lock), r.coins);
  if (r.kind == GemExchange::Kind::shortage)
    s.board().showOverlay("dialog.resourceNotEnough", {.data = Json{{"price", Json{{"gem", numberJson(n)}}}}});
  // Reached after a shortage, whose dialog is already open on the board, and after an invalid
  // count, which closes without a message.
  s.hide();
}

// Does not set `busy`: backing out of the picker leaves this dialog usable.
void pickBatch(GemToCoinScene& s) {
  if (s.busy) return;
  playSound("click_3");
  std::weak_ptr<Scene> weak = s.self();
  PickerOptions o{.list = std::make_shared<Json>(batchChoiceRows(USER().data().gem())),
                  .value = -1,
                  .onSelected = [weak](Scene& picker, Json& row) {
                    picker.hide();
                    // A value that cannot be read as a number becomes 0 and ends like the cancel
                    // row.
                    const double n = toNumber(row.value("value", Json(0))).value_or(0);
                    if (auto live = std::static_pointer_cast<GemToCoinScene>(weak.lock()); live && n > 0) exchangeNow(*live, n);
                  }};
  s.board().showOverlay("dialog.options", {.options = std::move(o)});
}

void build(GemToCoinScene& s) {
  std::weak_ptr<Scene> weak = s.self();
  // Wraps a plain function as a button callback that runs only while the dialog is fully shown.
  // The weak pointer keeps the buttons, which the scene owns, from owning the scene in turn.
  const auto act = [weak](void (*fn)(GemToCoinScene&)) {
    return [weak, fn] {
      if (auto live = std::static_pointer_cast<GemToCoinScene>(weak.lock()); live && live->lifecycle == SceneDef::shown) fn(*live);
    };
  };
  s.parts = buildBand(s, BandLook{.title = _F("寶石兌換: 金幣 x%d ?", static_cast<long long>(s.rate)), .msg = "", .bg = "skies", .bgDir = "tb_lr", .icon = nullptr},
                      act(close));
  s.flash = IMG(ImgOptions{.image = {.path = "img/ui/light/light_bank.png"},
                           .set = {.width = 260, .height = 130, .y = kPicturesY, .blendMode = "add", .alpha = 0, .id = "flash",
                                   .parent = s.parts.dialog.get()}});
  s.pictures = addExchangePictures(*s.parts.dialog, 1, s.rate, kPicturesY);
  bandButton(s.parts, "btnNo", _("取消"), -kButtonGap, act(close));
  // With one gem there is no batch to offer, and batchChoices would return an empty list.
  if (USER().data().gem() > 1) bandButton(s.parts, "btnBatch", _("連續"), 0, act(pickBatch));
  bandButton(s.parts, "btnYes", _("兌換"), kButtonGap, act([](GemToCoinScene& sc) { exchangeNow(sc, 1); }));
}

}  // namespace

ScenePtr makeGemToCoin() {
  auto scene = storyboard().newScene<GemToCoinScene>();
  scene->isAutoRemove = true;
  for (const char* sound : {"click_2", "click_3", "collect", "levelup"}) declareSound(sound);
  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<GemToCoinScene&>(base);
    // The rate has to be known before build, which writes it into the title and the coin mark.
    s.rate = coinsPerGem(p.data.is_object() ? p.data.value("content", Json()) : Json());
    s.opt.data = Json{{"rate", numberJson(s.rate)}};
    build(s);
  });
  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<GemToCoinScene&>(base);
    s.transition(s.parts.bg, {.alpha = 0.6, .time = 500});
    s.transition(s.parts.dialog, {.y = -20, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
    // The band gets a head start, then the title slides in while the two pictures bounce.
    WAIT(200);
    s.transition(s.parts.title, {.x = 0, .time = 300, .easing = eng::easing::outQuad});
    bounceIcon(s.pictures.gem, s.pictures.y);
    bounceIcon(s.pictures.coin, s.pictures.y);
    WAIT(300);
  });
  // What was exchanged shows in the item bag at once.
  scene->on("beforeExit", [](Scene& s) { refreshItemBag(s.board()); });
  scene->on("onExit", [](Scene& base) { exitBand(base, static_cast<GemToCoinScene&>(base).parts, nullptr); });
  // The key is always consumed, but it closes only a dialog that is fully shown; during the
  // entrance, and once an exchange has begun, it has no effect.
  scene->on("onAndroidBack", [](Scene& base) {
    auto& s = static_cast<GemToCoinScene&>(base);
    if (s.lifecycle == SceneDef::shown) close(s);
    return true;
  });
  return scene;
}

void registerExchangeDialogs() {
  registerSceneModule("src.dialog.gemList", makeGemList);
  registerSceneModule("src.dialog.ancoinList", makeAncoinList);
  registerSceneModule("src.dialog.gemToCoin", makeGemToCoin);
  registerSceneModule("src.dialog.exchange", makeExchange);
}

}  // namespace morvane::dialog
