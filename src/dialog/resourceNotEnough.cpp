// "dialog.resourceNotEnough": what the player lacks for a price and where to get it. The title
// names the one missing resource (or "資源不足"), a resource label lists the missing amounts, and the
// route leads to the store pop-up at the gem or coin tab, or to the strongboxes when they hold
// enough coins. The backdrop and the back key press "確認".
#include <cmath>

#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/popup.hpp"
#include "src/dialog/store.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/itemLabel.hpp"

namespace morvane::dialog {

namespace {

// Turns a list of missing resources into a title, a route and a pop-up laid out around the panel's
// centre. beforeEnter settles the shortage first, then the route, then builds, since the buttons
// depend on the route. confirm and openSafes share one latch, so whichever is pressed first
// decides where the player goes. With nothing missing the scene hides before anything is built,
// and the enter and exit handlers recognise that by the popup's panel being unset.
constexpr double kPanelW = 270, kPanelH = 180, kButtonY = 52, kButtonGap = 60;

// A value that cannot be read as a number counts as 0.
double amountOf(const Json& v) { return toNumber(v).value_or(0); }
std::string textOf(const Json& entry, const char* key) {
  return entry.is_object() && entry.contains(key) && entry[key].is_string() ? entry[key].get<std::string>() : "";
}

class ShortageScene : public Scene, public HasResourceUpdate {
 public:
  using Scene::Scene;
  // The deposit line exists only on the safe route, so an update on another route has nothing to
  // refresh.
  void update() override {
    if (deposit) deposit->setText(depositText());
  }
  // Static so that build can use it for the first text and update for later ones, which keeps the
  // two in the same format.
  static std::string depositText() { return _F("存款：%s", formatMoneyEx(USER().call("getDeposit"))); }

  Popup popup;
  std::shared_ptr<eng::Text> title, deposit;
  std::shared_ptr<ItemLabel> missing;
  eng::DisplayPtr face;
  ShortageRoute route = ShortageRoute::none;
  // Set by the first press on either button and not cleared again in this scene.
  bool pressed = false;
};

void confirm(ShortageScene& s) {
  if (s.pressed) return;
  s.pressed = true;
  playSound("click_2");
  // The safe route opens nothing from here: the strongboxes have their own button, so confirming
  // merely closes the dialog, as it does when the route is none.
  if (s.route == ShortageRoute::gem || s.route == ShortageRoute::coin) {
    s.board().hideTopSceneHighlight();
    s.board().showOverlay("dialog.shopVendor",
                          {.data = Json{{"tabValue", s.route == ShortageRoute::gem ? "gem" : "coin"}}});
  }
  s.hide();
}

void openSafes(ShortageScene& s) {
  if (s.pressed) return;
  s.pressed = true;
  playSound("click_2");
  s.hide();
  s.board().hideTopSceneHighlight();
  s.board().showOverlay("dialog.safeVendor");
}

void build(ShortageScene& s, const Json& shortage, const std::string& callerTitle) {
  // Wraps a plain function for use as a handler: whileShown supplies the live scene, and the cast
  // relies on this builder being used with a ShortageScene only.
  const auto press = [&s](void (*fn)(ShortageScene&)) {
    return whileShown(s, [fn](Scene& live) { fn(static_cast<ShortageScene&>(live)); });
  };
  s.popup = buildPopup(s, press(confirm));
  popupPlate(s.popup, kPanelW, kPanelH, "blue_4");

  s.face = picture("img/head/wow.png", 32, 32);
  s.face->setId("face");
  // Puts the face's y on the panel's upper edge, 90 above the centre. onEnter reads this position
  // back as the place to settle.
  s.face->setY(-kPanelH / 2);
  s.popup.panel->insert(s.face);

  s.title = line(_(shortageTitle(shortage, callerTitle)), 18, {1, 1, 0.8, 1});
  s.title->setId("title");
  s.title->setY(-48);
  s.popup.panel->insert(s.title);

  s.missing = std::make_shared<ItemLabel>();
  s.missing->setId("missing");
  s.missing->setY(-6);
  s.popup.panel->insert(s.missing);
  s.missing->update(ItemLabelOptions{.rs = shortage, .mode = "shortage", .title = "缺少:"});

  // With two ways on, the buttons sit 60 to either side of the centre, and the deposit stands at y
  // 25, above the strongbox button. On other routes a single button takes the middle. s.route must
  // be set before build is called.
  if (s.route == ShortageRoute::safe) {
    auto safes = button("btnSafe", _("保險箱"), press(openSafes));
    safes->setPosition(-kButtonGap, kButtonY);
    s.popup.panel->insert(safes);
    auto yes = button("btnYes", _("確認"), press(confirm));
    yes->setPosition(kButtonGap, kButtonY);
    s.popup.panel->insert(yes);
    s.deposit = line(ShortageScene::depositText(), 12, {1, 1, 1, 0.85});
    s.deposit->setId("deposit");
    s.deposit->setPosition(-kButtonGap, kButtonY - 27);
    s.popup.panel->insert(s.deposit);
  } else {
    auto yes = button("btnYes", _("確認"), press(confirm));
    yes->setY(kButtonY);
    s.popup.panel->insert(yes);
  }
}

}  // namespace

std::string shortageTitle(const Json& shortage, const std::string& callerTitle) {
  const std::size_t n = shortage.is_array() ? shortage.size() : 0;
  // The caller's title is used only for a lone resource that has no title of its own here. Two
  // missing resources give the general text even when the caller passed a title.
  if (n != 1) return "資源不足";
  const Json& e = shortage[0];
  const std::string code = textOf(e, "code"), type = textOf(e, "type");
  // Coin and gem are recognised by code alone, whatever the type; the three after them must also
  // be of type "item".
  if (code == "coin") return "金幣不足";
  if (code == "gem") return "寶石不足";
  if (type == "item" && code == "pearl") return "珍珠不足";
  if (type == "item" && code == "gold") return "金塊不足";
  if (type == "item" && code == "ancoin") return "古老錢幣不足";
  return callerTitle.empty() ? "資源不足" : callerTitle;
}

ShortageRoute shortageRoute(const Json& shortage, double deposit) {
  const Json* gem = nullptr;
  const Json* coin = nullptr;
  if (shortage.is_array())
    for (const Json& e : shortage) {
      // The first entry of each kind is kept. A missing gem takes precedence over a missing coin,
      // so a shortage of both leads to the gem tab.
      if (!gem && textOf(e, "code") == "gem") gem = &e;
      if (!coin && textOf(e, "code") == "coin") coin = &e;
    }
  if (gem) return ShortageRoute::gem;
  if (!coin) return ShortageRoute::none;
  // Missing amounts are negative, hence the sign change. With a coin amount of -300, a deposit of
  // 500 gives the safe route and one of 200 the coin tab; a deposit of exactly 300 is still
  // enough.
  return -amountOf(coin->value("amount", Json(0))) <= deposit ? ShortageRoute::safe : ShortageRoute::coin;
}

ScenePtr makeResourceNotEnough() {
  auto scene = storyboard().newScene<ShortageScene>();
  scene->isAutoRemove = true;
  declareSound("click_2");
  declareSound("rival_wrong");

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<ShortageScene&>(base);
    const Json& d = p.data.is_object() ? p.data : Json::object();
    Json diff = d.value("diff", Json());
    // A finished diff from the caller is preferred; the price is checked against the user's
    // resources only when no diff object came with the options.
    if (!diff.is_object() && d.contains("price")) diff = USER().call("checkResourceEnough", Json::array({d["price"]}));
    // Anything other than an array becomes an empty one, so the code below has just one empty case
    // to handle.
    const Json shortage = diff.is_object() && diff.contains("shortage") && diff["shortage"].is_array()
                              ? diff["shortage"]
                              : Json::array();
    s.opt.data = Json{{"shortage", shortage}};
    if (shortage.empty()) {
      // Nothing is missing: nothing to show.
      s.hide();
      return;
    }
    s.route = shortageRoute(shortage, amountOf(USER().call("getDeposit")));
    build(s, shortage, textOf(d, "title"));
    s.opt.data["route"] = shortageRouteName(s.route);
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<ShortageScene&>(base);
    if (!s.popup.panel) return;
    playSound("rival_wrong");
    // Title, label and face are made transparent before the panel enters, so that they can follow
    // it 200 ms later.
    s.title->setAlpha(0);
    s.missing->setAlpha(0);
    const double faceY = s.face->y();
    // The face starts 20 below its resting place, at -70, and rises to -90 as it appears.
    s.face->setY(faceY + 20);
    s.face->setAlpha(0);
    enterPopup(s, s.popup, 0.7);
    WAIT(200);
    s.title->setX(-40);
    s.transition(s.title, {.x = 0, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
    s.transition(s.missing, {.alpha = 1, .time = 300});
    s.transition(s.face, {.y = faceY, .alpha = 1, .time = 300, .easing = eng::easing::outBack});
    WAIT(300);
  });

  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<ShortageScene&>(base);
    if (s.popup.panel) exitPopup(s, s.popup, 400);
  });

  scene->on("onAndroidBack", [](Scene& base) {
    auto& s = static_cast<ShortageScene&>(base);
    // A press outside the shown state is ignored, yet the handler still returns true for it.
    if (s.lifecycle == SceneDef::shown) confirm(s);
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
