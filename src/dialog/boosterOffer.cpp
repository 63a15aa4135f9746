/*
 * One scene class serves three pop-ups: using a ticket, recommending a booster and selling a pack
 * of boosters. The flags set by makeBoosterOffer choose between them and must be in place before
 * prepare, which looks up the item and builds the view. onYes pays with gems where needed, or
 * opens the shop when they are short. The outcome travels in `isBought` to exit, which passes it
 * to the boss screen if that is open.
 */
#include "src/dialog/boosterOffer.hpp"

#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/display.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/showBoss.hpp"
#include "src/dialog/unlock.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane::dialog {

namespace {

constexpr double kPanelY = -20;
constexpr double kPack = 3;  // boosters in the pack the purchase sells

// How many of the item the user holds; an answer that is not a number counts as 0.
double heldOf(const std::string& code) { return toNumber(USER().call("get", Json::array({"item", code}))).value_or(0); }

// Gives null unless the boss screen exists and is no further than `shown` in its life, so one that
// is already leaving is not touched.
std::shared_ptr<BossScreen> openBossScreen() {
  auto s = std::dynamic_pointer_cast<BossScreen>(storyboard().getScene("dialog.showBoss"));
  return s && s->lifecycle <= SceneDef::shown ? s : nullptr;
}

}  // namespace

void BoosterOffer::update() {
  if (smallGemCoin) smallGemCoin->update();
}

void BoosterOffer::prepare(const SceneParams& params) {
  // The conditional makes a temporary, and binding it to this reference keeps it alive until the
  // method ends.
  const Json& d = params.data.is_object() ? params.data : Json::object();
  if (!isTicket) {
    const Json b = d.value("booster", Json("ans"));
    // Only the three known kinds pass. "time" leads to the code "booster_time", while any other
    // value leads to "booster_ans".
    booster = b.is_string() && (b == "ans" || b == "score" || b == "time") ? b.get<std::string>() : "ans";
    code = "booster_" + booster;
  } else {
    code = "ticket";
  }
  const auto item = data::findItem(USER().ds(), code);
  // The lookup comes before anything is inserted, so a missing item fails without a half-built
  // view. The error names the pop-up that was asked for.
  if (!item)
    throw ProgrammingError(isTicket ? "dialog.useTicket" : isPurchase ? "dialog.buyBooster" : "dialog.recommandBooster", "item not found");
  // An item without a price costs 0 gems. The amount bought is the pack of 3 for a purchase,
  // otherwise the row's own amount if that is above zero, else 1.
  price = item->price ? item->price->gem : 0;
  amount = isPurchase ? kPack : item->price && item->price->amount > 0 ? item->price->amount : 1;
  // The purchase always sells; what an opener passes as `isBought` is not taken.
  isEnough = !isPurchase && heldOf(code) > 0;
  // Reset at each showing, since onYes refuses a second purchase while it is set and exit reports
  // it.
  isBought = false;

  std::weak_ptr<Scene> weak = self();
  // Wraps an action so that it runs only while the pop-up is fully shown. It holds the scene
  // weakly, because the scene owns the objects that keep the callback.
  const auto act = [weak](std::function<void(BoosterOffer&)> fn) {
    return [weak, fn](eng::TouchEvent&) {
      if (auto s = std::dynamic_pointer_cast<BoosterOffer>(weak.lock()); s && s->lifecycle == SceneDef::shown) fn(*s);
    };
  };

  // The backdrop: a tap closes.
  bg = std::make_shared<eng::Rect>(W(), H());
  bg->setId("bg");
  bg->setFillColor({10 / 255.0, 0, 10 / 255.0, 1});
  bg->setAlpha(0);
  bg->setHitTestable(true);
  set(eng::DisplayPtr(bg), SetOptions{.onRelease = act([](BoosterOffer& s) { s.close("click_3"); })});
  insert(bg);

  smallGemCoin = std::make_shared<SmallGemCoin>(isTicket, false);
  smallGemCoin->setId("smallGemCoin");
  insert(smallGemCoin);
  smallGemCoin->setY(TOP(IS_WIDE_SCREEN() ? 20 : 40, "safe"));
  smallGemCoin->setAlpha(0);
  smallGemCoin->update();

  // The parts are placed from these sizes. A booster plate of 230 runs from -115 to 115, with the
  // title at -95 and the button at 87; for a ticket the plate is 220 and the button sits at 82.
  const double plateH = isTicket ? 220 : 230, boxH = isTicket ? 115 : 140, plateW = W() - 100;
  dialog = std::make_shared<eng::Group>();
  dialog->setId("dialog");
  insert(dialog);
  auto plate = ROUND_RECT({.corner = 10, .set = {.width = plateW, .height = plateH, .parent = dialog.get()}});
  plate->setId("plate");
  Util::fillBackgroundColor(*plate, "blue_red_1", "bt_lr");
  // The empty handler below takes taps on the plate, which would otherwise fall through to the
  // backdrop and close the pop-up.
  plate->setHitTestable(true);
  set(eng::DisplayPtr(plate), SetOptions{.onRelease = [](eng::TouchEvent&) {}});
  auto box = ROUND_RECT({.corner = 6, .set = {.width = plateW - 20, .height = boxH, .y = -10, .parent = dialog.get()}});
  box->setId("box");
  box->setFillColor({0, 0, 0, 0.2});
  box->setStroke({1, 1, 1, 0.2}, 1);
  for (const char* name : {"win_flare", "spot_light"}) {
    prepareParticle(name);
    auto light = EMITTER(EmitterOptions{.name = std::string(isTicket ? "useTicket_" : isPurchase ? "buyBooster_" : "recommandBooster_") + name,
                                        .particle = {{"name", name}, {"rate", 5}},
                                        .autoStart = true,
                                        .set = {.y = -10, .scale = 0.5, .alpha = 0.2, .parent = dialog.get()}});
    // The lights are decoration over the plate and must not catch taps.
    if (light) light->setHitTestable(false);
  }

  const auto item2 = item;
  const double centreY = -10;
  if (isTicket) {
    title = LABEL({.text = _(item->name), .fontSize = "+1", .color = "#fff", .set = {.y = -plateH / 2 + 22, .id = "title", .parent = dialog.get()}});
    desc = LABEL({.text = _(item->desc), .fontSize = "-2", .color = "#ffe", .set = {.y = centreY + boxH / 2 - 18, .id = "desc", .parent = dialog.get()}});
    picture = IMG(ImgOptions{.image = {.path = item->pic.path}, .set = {.y = -20, .scale = item->pic.scale, .id = "picture", .parent = dialog.get()}});
  } else {
    title = LABEL({.text = isPurchase ? _(item->name) : _("提示"), .fontSize = "+1", .color = "#fff",
                   .set = {.y = -plateH / 2 + 20, .id = "title", .parent = dialog.get()}});
    if (!isPurchase)
      LABEL({.text = _("這關太難了，道具可能會幫上忙"), .fontSize = "-2", .color = "#ffe",
             .set = {.y = -plateH / 2 + 50, .id = "hint", .parent = dialog.get()}});
    IMG(ImgOptions{.image = {.path = "img/ui/_glow.png"}, .set = {.y = -10, .scale = 0.6, .blendMode = "add", .alpha = 0.2, .id = "glow", .parent = dialog.get()}});
    picture = IMG(ImgOptions{.image = {.path = item->pic.path}, .set = {.y = -10, .scale = item->pic.scale, .id = "picture", .parent = dialog.get()}});
    desc = LABEL({.text = _(item->desc), .fontSize = "-3", .color = "#ffe", .set = {.y = centreY + boxH / 2 - 16, .id = "desc", .parent = dialog.get()}});
    // The amount is shown only when the button would buy; a user who already holds the booster
    // sees none.
    if (!isEnough)
      BITMAP_LABEL({.text = "X" + numberToText(amount), .font = "title", .fontSize = 18, .set = {.x = 40, .y = 0, .id = "lblAmount", .parent = dialog.get()}});
  }
  // The close mark at the top right, with a 30 by 30 touch area.
  imgClose = IMG(ImgOptions{.image = {.path = "img/ui/room/button_icon_wrong.png"},
                            .set = {.x = plateW / 2 - 16, .y = -plateH / 2 + 16, .scale = 0.2, .alpha = 0.5, .id = "imgClose", .parent = dialog.get()}});
  // An invisible square takes the touches for the small mark. Pressing brightens the mark and a
  // cancelled press dims it again; a release closes the pop-up, so nothing is restored there.
  auto closeTouch = std::make_shared<eng::Rect>(30, 30);
  closeTouch->setId("closeTouch");
  closeTouch->setPosition(plateW / 2 - 16, -plateH / 2 + 16);
  closeTouch->setFillColor({0, 0, 0, 0});
  closeTouch->setHitTestable(true);
  std::weak_ptr<eng::DisplayObject> mark = imgClose;
  set(eng::DisplayPtr(closeTouch), SetOptions{.onPress = [mark](eng::TouchEvent&) {
                                                 if (auto m = mark.lock()) m->setAlpha(1);
                                               },
                                               .onRelease = act([](BoosterOffer& s) { s.close("click_2"); }),
                                               .onCancel = [mark](eng::TouchEvent&) {
                                                 if (auto m = mark.lock()) m->setAlpha(0.5);
                                               }});
  dialog->insert(closeTouch);

  ButtonOptions yes{.onRelease = act([](BoosterOffer& s) { s.onYes(); }), .width = 110, .height = 36,
                    .set = {.y = plateH / 2 - 28, .id = "btnYes", .parent = dialog.get()}};
  // The button either offers use of a held item or shows the price beside a gem. The text moves 10
  // to the right to make room for the icon at -14.
  if (isEnough) {
    yes.text = _("使用");
  } else {
    yes.text = numberToText(price);
    yes.textOffset = eng::Point{10, 0};
    yes.icon = IMG(ImgOptions{.image = {.path = "img/icon/gem.png"}, .set = {.x = -14, .scale = 0.4, .id = "imgGem"}});
  }
  btnYes = ROUND_BUTTON(std::move(yes));

  // Starts tiny and transparent, the state from which enter grows it and to which exit returns it.
  dialog->setPosition(0, kPanelY);
  dialog->setScale(0.01, 0.01);
  dialog->setAlpha(0);
}

void BoosterOffer::enter() {
  transition(bg, {.alpha = 0.7, .time = 400, .easing = eng::easing::outQuad});
  transition(smallGemCoin, {.alpha = 1, .time = 400, .easing = eng::easing::outQuad});
  transition(dialog, {.alpha = 1, .xScale = 1, .yScale = 1, .time = 300, .easing = eng::easing::outBack});
  WAIT(300);
}

// The boss screen is told once the dialog has shrunk, whether or not anything was chosen: a ticket
// pop-up resets its button, a booster pop-up hands over the kind and `isBought`. The two waits
// make 500 ms and so outlast the 400 ms fades.
void BoosterOffer::exit() {
  transition(dialog, {.alpha = 0, .xScale = 0.01, .yScale = 0.01, .time = 300, .easing = eng::easing::inBack});
  transition(bg, {.alpha = 0, .time = 400});
  transition(smallGemCoin, {.alpha = 0, .time = 400});
  WAIT(300);
  if (auto boss = openBossScreen()) {
    if (isTicket) {
      if (boss->btnYes) boss->btnYes->reset();
    } else {
      boss->updateBooster(booster, isBought);
    }
  }
  board().hideTopSceneHighlight();
  WAIT(200);
}

// Returns true when the gems do not cover the price and the shop has been opened, in which case
// the caller must stop. An answer that is no object or has no `isEnough` counts as short. The
// pop-up stays open with its button reset, so the user can try again after the shop.
bool BoosterOffer::sendToShopWhenShort() {
  const Json check = USER().call("checkResourceEnough", Json::array({Json{{"gem", numberJson(price)}}}));
  if (check.is_object() && check.value("isEnough", false) == true) return false;
  playSound("click_2");
  board().showOverlay("dialog.shopVendor", {.data = Json{{"tabValue", "gem"}}});
  if (btnYes) btnYes->reset();
  return true;
}

// Pays without checking, so callers must first get false from sendToShopWhenShort.
void BoosterOffer::buy() {
  playSound("click_3");
  User& user = USER();
  user.call("paid", Json::array({Json{{"gem", numberJson(price)}}}));
  // The item is passed as resource text: a pack of the "ans" booster becomes "item#booster_ans=3".
  user.call("add", Json::array({"item#" + code + "=" + numberToText(amount)}));
  update();
  // Saved after both the payment and the item are in the record, so the two are stored together.
  // The upload runs in its own task and its waits do not hold up the caller.
  user.save();
  SYNC([] { USER().call("upload", true); });
}

// Each kind has its own branch. The held count is asked for again here and not taken from
// `isEnough`, which was fixed when the view was built.
void BoosterOffer::onYes() {
  if (isPurchase) {
    // One pack per showing: checked and paid in this step, then the pop-up closes.
    if (isBought || sendToShopWhenShort()) return;
    buy();
    // Blocks a second payment if the button fires again before the pop-up has gone.
    isBought = true;
    hide();
    return;
  }
  if (isTicket) {
    if (heldOf(code) <= 0) {
      if (sendToShopWhenShort()) return;
      buy();
    }
    // The match is marked as using a ticket before the boss screen is sent on to it. Gems are paid
    // only if no ticket was held.
    GAME().ticket = 1;
    hide();
    if (auto boss = openBossScreen()) boss->gotoMatch();
    return;
  }
  if (heldOf(code) <= 0) {
    if (sendToShopWhenShort()) return;
    buy();
  }
  // Set even when a held booster is used and nothing was paid: exit hands it to updateBooster, so
  // here it means that the user accepted the offer.
  isBought = true;
  hide();
}

// Used by the backdrop, the close mark and Back. The check is needed for Back, which does not go
// through the wrapper in prepare.
void BoosterOffer::close(const std::string& sound) {
  if (lifecycle != SceneDef::shown) return;
  playSound(sound);
  hide();
}

ScenePtr makeBoosterOffer(bool ticket, bool purchase) {
  auto scene = storyboard().newScene<BoosterOffer>();
  scene->isAutoRemove = true;
  scene->isTicket = ticket;
  // The ticket wins if both flags are given, so the two are never set together.
  scene->isPurchase = purchase && !ticket;
  for (const char* s : {"click_2", "click_3", "blip", "start"}) declareSound(s);
  scene->on("beforeEnter", [](Scene& s, const SceneParams& p) { static_cast<BoosterOffer&>(s).prepare(p); });
  scene->on("onEnter", [](Scene& s) { static_cast<BoosterOffer&>(s).enter(); });
  scene->on("onExit", [](Scene& s) { static_cast<BoosterOffer&>(s).exit(); });
  scene->on("onAndroidBack", [](Scene& s) {
    static_cast<BoosterOffer&>(s).close("click_2");
    return true;
  });
  return scene;
}

// Registers the ticket and recommendation pop-ups; the purchase form is not registered here. The
// flag is captured by value because the loop variable is gone by the time a scene is made.
void registerBoosterOffers() {
  for (const bool ticket : {false, true})
    registerSceneModule(ticket ? "src.dialog.useTicket" : "src.dialog.recommandBooster",
                        [ticket] { return makeBoosterOffer(ticket, false); });
}

}  // namespace morvane::dialog
