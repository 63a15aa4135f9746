// "dialog.sale": one product on offer, its card from the catalogue over a sunlight in a yellow
// frame, the mascot's head with a speech bubble, confetti, a large "立刻購買" that pulses and a
// smaller "取消". The card and "立刻購買" buy the product; a product the catalogue does not hold
// closes the dialog at once.
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_IAP.hpp"
#include "src/dialog/dialogs.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/popup.hpp"
#include "src/dialog/store.hpp"
#include "src/ui/iapList.hpp"
#include "src/ui/itemLabel.hpp"
#include "src/ui/smallGemCoin.hpp"

namespace morvane::dialog {

namespace {

constexpr double kFrameW = 280, kFrameH = 330;
// One pulse takes 800 + 1000 = 1800 ms of the 2000 ms period, so each ends 200 ms before the next
// begins.
constexpr double kPulseEveryMs = 2000, kPulseDownMs = 800, kPulseUpMs = 1000;

class SaleScene : public Scene {
 public:
  using Scene::Scene;
  SaleOptions options;
  std::string specId;
  // Governs only the backdrop; "取消" and the back key call cancel whatever its value.
  bool isAutoCancel = true;
  Popup popup;
  std::shared_ptr<eng::Group> card;
  std::shared_ptr<RoundButton> btnBuy;
  eng::DisplayPtr head, bubble, confettiL, confettiR;
  // Set when cancel hides the dialog or the product is missing; from then on buy and cancel do
  // nothing.
  bool closing = false;
};

void buy(SaleScene& s) {
  if (s.closing || storePurchaseBusy()) return;  // one purchase at a time
  playSound("click_3");
  std::weak_ptr<Scene> weak = s.self();
  // The purchase may outlast the dialog, so the callback holds it weakly and hides it only while
  // it is still shown, leaving one already on its way out alone.
  startStorePurchase(s.specId, [weak] {
    if (auto live = weak.lock(); live && live->lifecycle == SceneDef::shown) live->hide();
  });
}

void cancel(SaleScene& s) {
  if (s.closing) return;
  playSound("click_2");
  if (s.options.onYes) return s.options.onYes(s);
  s.closing = true;
  s.hide();
}

std::function<void()> act(SaleScene& s, void (*fn)(SaleScene&)) {
  return whileShown(s, [fn](Scene& live) { fn(static_cast<SaleScene&>(live)); });
}

// The caller must have checked that the catalogue holds this product as an object: operator[] on a
// const Json does not insert a missing key. References into the catalogue must not be kept, as it
// is a local of beforeEnter.
void build(SaleScene& s, const Json& catalogue, const std::string& slogan) {
  s.popup = buildPopup(s, whileShown(s, [](Scene& live) {
                         auto& sale = static_cast<SaleScene&>(live);
                         if (sale.isAutoCancel) cancel(sale);
                       }));
  eng::Group& panel = *s.popup.panel;
  auto frame = popupPlate(s.popup, kFrameW, kFrameH, "blue_4");
  frame->setStroke({1, 0.85, 0.2, 1}, 3);
  auto light = picture("img/ui/dialog/shop/bg_light_1.png", kFrameW - 10, kFrameH - 10);
  light->setId("light");
  light->setY(-40);
  light->setAlpha(0.35);
  panel.insert(light);

  // The card from the catalogue's own descriptions, with the variables of a fresh catalogue copy.
  const Json& product = catalogue["product"][s.specId];
  // Styles and variables are set before the descriptions are built and cleared right after, so
  // they do not carry over into the next thing built from descriptions.
  STYLE(catalogue.value("style", Json::object()));
  VAR("name", _(product.value("name", Json("")).is_string() ? product.value("name", "") : ""));
  VAR("width", W() - 50);
  // Measured from the card's centre: at a screen width of 320 the card is 270 wide and the tag
  // sits at -135 + 14 = -121.
  VAR("tag_x", -(W() - 50) / 2 + 14);
  if (product.contains(OS()) && product[OS()].is_object() && product[OS()].contains("price"))
    VAR("price", product[OS()]["price"]);
  s.card = std::make_shared<eng::Group>();
  s.card->setId("card");
  s.card->setY(-30);
  panel.insert(s.card);
  buildDescription(*s.card, product, "ui");
  buildDescription(*s.card, product, "icon");
  CLEAR_VAR();
  CLEAR_STYLE();
  // A borderless button over the card, as large as its first element and 2 more.
  const eng::DisplayPtr first = s.card->childCount() > 0 ? s.card->child(1) : nullptr;
  // Children count from 1, so child(1) is the first element; a card with none gets a button of 202
  // by 82 at its centre.
  auto hit = std::make_shared<eng::Rect>((first ? first->width() : 200) + 2, (first ? first->height() : 80) + 2);
  hit->setId("btnCard");
  hit->setAlpha(0);
  // At alpha 0 the rectangle is invisible, so it has to be marked hit-testable to receive taps.
  hit->setHitTestable(true);
  if (first) hit->setPosition(first->x(), first->y());
  const auto press = act(s, buy);
  hit->addListener("tap", [press](eng::Event&) {
    press();
    return true;
  });
  hit->addListener("touch", [](eng::Event&) { return true; });
  s.card->insert(hit);

  s.btnBuy = ROUND_BUTTON({.onRelease = [press](eng::TouchEvent&) { press(); },
                           .width = 170,
                           .height = 42,
                           .text = _("立刻購買"),
                           .fontSize = 20.0,
                           .bg = ColorValue{0.95, 0.45, 0.1, 1},
                           .set = {.y = 70, .id = "btnYes", .parent = &panel}});
  const auto no = act(s, cancel);
  auto btnNo = button("btnNo", _("取消"), no);
  btnNo->setScale(0.8, 0.8);
  btnNo->setY(122);
  panel.insert(btnNo);

  s.head = picture("img/ui/dialog/shop/head_1.png", 70, 70);
  s.head->setId("head");
  // The frame's corner is at (-140, -165), so the head at (-120, -155) overlaps it, while the
  // bubble is centred above the top edge, at y -177.
  s.head->setPosition(-kFrameW / 2 + 20, -kFrameH / 2 + 10);
  panel.insert(s.head);
  s.bubble = std::make_shared<eng::Group>();
  s.bubble->setId("bubble");
  auto bubbleArt = picture("img/ui/dialog/shop/dialog_1.png", 150, 50);
  std::static_pointer_cast<eng::Group>(s.bubble)->insert(bubbleArt);
  auto sloganLine = line(_(slogan), 15, {0.2, 0.15, 0.1, 1});
  sloganLine->setId("slogan");
  sloganLine->setY(-3);
  fitWidth(*sloganLine, 136);
  std::static_pointer_cast<eng::Group>(s.bubble)->insert(sloganLine);
  s.bubble->setPosition(30, -kFrameH / 2 - 12);
  panel.insert(s.bubble);
  s.confettiL = picture("img/ui/dialog/shop/confetti_1.png", 90, 90);
  s.confettiL->setPosition(-kFrameW / 2 + 30, 30);
  s.confettiR = picture("img/ui/dialog/shop/confetti_1.png", 90, 90);
  s.confettiR->setPosition(kFrameW / 2 - 30, 30);
  s.confettiR->setXScale(-1);
  for (const auto& c : {s.confettiL, s.confettiR}) {
    c->setAlpha(0);
    panel.insert(1, c);
  }
}

}  // namespace

ScenePtr makeSale() {
  auto scene = storyboard().newScene<SaleScene>();
  scene->isAutoRemove = true;
  declareSound("click_2");
  declareSound("click_3");

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<SaleScene&>(base);
    // The conditional yields a copy in either case, and binding it to a const reference keeps that
    // copy alive to the end of the handler.
    const Json& d = p.data.is_object() ? p.data : Json::object();
    if (const auto* typed = std::any_cast<SaleOptions>(&p.options)) s.options = *typed;
    // The type is tested first because value() with a string default throws when the stored value
    // is of another type.
    s.specId = d.value("specId", Json("pack_mix_1")).is_string() ? d.value("specId", "pack_mix_1") : "pack_mix_1";
    const std::string slogan = d.value("slogan", Json("最新優惠!!")).is_string() ? d.value("slogan", "最新優惠!!") : "最新優惠!!";
    s.isAutoCancel = d.value("isAutoCancel", true) != false;
    s.opt.data = Json{{"specId", s.specId}, {"slogan", slogan}, {"isAutoCancel", s.isAutoCancel}};
    // Without a store object the catalogue is a null Json, which fails the is_object test and
    // takes the same way out as an unknown product.
    const Json catalogue = findIAP() ? findIAP()->getSpec() : Json();
    if (!catalogue.is_object() || !catalogue.contains("product") || !catalogue["product"].contains(s.specId) ||
        !catalogue["product"][s.specId].is_object()) {
      // The id comes from the text table, which an update may change: nothing to offer.
      logText("[dialog.sale] no product " + s.specId);
      s.closing = true;
      s.hide();
      return;
    }
    build(s, catalogue, slogan);
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<SaleScene&>(base);
    // Nothing was built when the product was missing, so the head, bubble and buy button are null
    // too.
    if (!s.popup.panel) return;
    const double headY = s.head->y();
    // The head starts 30 lower, at -125, and rises back to -155.
    s.head->setY(headY + 30);
    s.head->setAlpha(0);
    s.bubble->setScale(0.01, 0.01);
    enterPopup(s, s.popup, 0.8);
    WAIT(200);
    s.transition(s.head, {.y = headY, .alpha = 1, .time = 300, .easing = eng::easing::outBack});
    WAIT(300);
    // The pulse of "立刻購買" runs until the dialog is removed.
    std::weak_ptr<eng::DisplayObject> label = s.btnBuy->label;
    // Holding the label weakly keeps the timer from prolonging the button's life; a tick without a
    // label does nothing.
    s.loop(kPulseEveryMs, [label](const eng::TimerEvent&) {
      if (auto l = label.lock())
        transition::play(l, TransitionChain{.steps = {{.alpha = 0.7, .time = kPulseDownMs}, {.alpha = 1, .time = kPulseUpMs}}});
    });
    for (const auto& c : {s.confettiL, s.confettiR}) s.transition(c, {.alpha = 1, .time = 500});
    s.transition(s.bubble, {.xScale = 1, .yScale = 1, .time = 300, .easing = eng::easing::outBack});
    WAIT(300);
    // The confetti drifts outwards, from -110 to -150 on the left and from 110 to 150 on the
    // right; the handler does not wait for these five seconds.
    s.transition(s.confettiL, {.x = s.confettiL->x() - 40, .alpha = 0, .time = 5000});
    s.transition(s.confettiR, {.x = s.confettiR->x() + 40, .alpha = 0, .time = 5000});
  });

  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<SaleScene&>(base);
    if (s.popup.panel) exitPopup(s, s.popup, 500);
  });

  scene->on("onAndroidBack", [](Scene& base) {
    act(static_cast<SaleScene&>(base), cancel)();
    return true;
  });
  return scene;
}

// The strongbox offer opens "dialog.resourceNotEnough" on a shortage; that scene is registered
// here, with "src." before its name.
void registerStoreDialogs() {
  registerPurchaseDialogs();
  registerItemLabelModule();
  registerSmallGemCoinModule();
  registerIapListModule();
  registerSceneModule("src.dialog.resourceNotEnough", makeResourceNotEnough);
  registerSceneModule("src.dialog.shop", makeShop);
  registerSceneModule("src.dialog.shopVendor", makeShopVendor);
  registerSceneModule("src.dialog.sale", makeSale);
}

}  // namespace morvane::dialog
