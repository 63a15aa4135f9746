// "dialog.safe": the offer of the strongbox for sale: its closed picture over a glow, its name and
// description, the price and "取消" / "購買". The purchase is checked and paid in one step at the
// press, once per showing; only the effects and the hand-over to the grid come later.
#include <algorithm>

#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/locker.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/popup.hpp"
#include "src/dialog/safes.hpp"
#include "src/home.hpp"
#include "src/ui/itemLabel.hpp"
#include "src/ui/safeList.hpp"
#include "src/ui/tile/bank.hpp"

namespace morvane::dialog {

namespace {

// Offsets are from the panel's centre, so its edges lie at 140 and 125: the title goes to -125 +
// 18 = -107, the buttons to 92, 62 to either side.
constexpr double kPanelW = 280, kPanelH = 250, kPictureY = -50, kButtonY = 92, kButtonGap = 62;

// Null when no row has this id, so callers test the result before using it.
std::shared_ptr<data::SafeRecord> rowById(int id) { return rowAs<data::SafeRecord>(USER().ds().find("safe", id)); }

// The one price shape shared by the funds check, the payment, the price label and the shortage
// dialog, so all four see the same amounts.
Json priceOf(const data::SafeRecord& row) { return Json{{"coin", row.price.coin}, {"gem", row.price.gem}}; }

// Compares pointers, not ids: the list shares the row object with the record's table, so a later
// change of status or coins shows in both, and a second call adds nothing.
void keepInList(const std::shared_ptr<data::SafeRecord>& row) {
  auto& list = USER().data().safeList;
  if (std::find(list.begin(), list.end(), row) == list.end()) list.push_back(row);
}

// The home screen's bank tile takes the new limit: the tile of the second grid while the session's
// switch `home_v2` is on, else that of the classic grid.
void tellBankTile() {
  auto home = std::dynamic_pointer_cast<HomeScene>(storyboard().getScene("home"));
  if (!home || !home->layout) return;
  const Session* session = findSession();
  const bool v2 = session && session->isSwitchOn("home_v2");
  if (auto* bank = dynamic_cast<BankTileParts*>(field(*home->layout, v2 ? "ui.tile.v2.bank" : "ui.tile.bank").get()))
    bank->levelup();
}

class SafeScene : public Scene {
 public:
  using Scene::Scene;
  Popup popup;
  int id = 0;
  // Weak, so an open offer does not keep the grid alive; if the grid has gone by the time the
  // effects end, the purchase stands and only addSafe is skipped.
  std::weak_ptr<SafeGrid> opener;
  eng::DisplayPtr picture, glow;
  std::shared_ptr<eng::Text> title;
  bool pressed = false;  // one press of either button per showing
};

void cancel(Scene& base) {
  auto& s = static_cast<SafeScene&>(base);
  if (s.pressed) return;
  s.pressed = true;
  playSound("click_2");
  s.hide();
}

// Serves the backdrop and the back key; it differs from cancel in making no sound and shares its
// `pressed` guard.
void closeQuietly(Scene& base) {
  auto& s = static_cast<SafeScene&>(base);
  if (s.pressed) return;
  s.pressed = true;
  s.hide();
}

void buy(Scene& base) {
  auto& s = static_cast<SafeScene&>(base);
  if (s.pressed) return;
  s.pressed = true;
  const auto row = rowById(s.id);
  const SafePurchase result = buySafe(s.id);
  // A shortage is reported only after the row was found, so `row` is not null here.
  if (result.kind == SafePurchase::Kind::shortage) {
    s.board().showOverlay("dialog.resourceNotEnough", {.data = Json{{"price", priceOf(*row)}, {"diff", result.shortage}}});
    s.hide();
    return;
  }
  if (result.kind != SafePurchase::Kind::bought) {
    s.hide();
    return;
  }
  // Everything is decided by now; the task copies `id` and `next` and holds the scene weakly,
  // since it runs on after this handler returns and the scene may be removed meanwhile.
  std::weak_ptr<Scene> weak = s.self();
  const int id = s.id;
  const std::optional<int> next = result.next;
  SYNC(
      [weak, id, next] {
        // The screen stays locked until this ends, also when the task is cancelled.
        ScreenLock held = uiCore().locker.hold();
        playSound("collect");
        if (auto live = std::static_pointer_cast<SafeScene>(weak.lock())) {
          if (live->glow) {
            live->glow->setAlpha(0.5);
            live->transition(live->glow, {.alpha = 0, .time = 500});
          }
          if (live->picture) {
            live->picture->setScale(1.2, 1.2);
            live->transition(live->picture, {.xScale = 1, .yScale = 1, .time = 500, .delay = 100, .easing = eng::easing::outBack});
          }
        }
        // No strong pointer is held across the wait, as `live` above ends with its block; the
        // scene is looked up again because it may have gone in those 500 ms.
        WAIT(500);
        auto live = std::static_pointer_cast<SafeScene>(weak.lock());
        if (!live) return;
        if (auto grid = live->opener.lock()) grid->addSafe(id, next);
        live->hide();
      },
      "dialog.safe:buy");
}

void build(SafeScene& s, const data::SafeRecord& row) {
  s.popup = buildPopup(s, whileShown(s, closeQuietly));
  popupPlate(s.popup, kPanelW, kPanelH, "red_1", "tb_lr");

  s.glow = IMG(ImgOptions{.image = {.path = "img/ui/light/light_bank.png"},
                          .set = {.width = 170, .height = 170, .y = kPictureY, .tint = {1, 0.9, 0.7}, .blendMode = "add",
                                  .alpha = 0.6, .id = "glow", .parent = s.popup.panel.get()}});
  s.picture = IMG(ImgOptions{.image = {.sheetName = "safe", .sheetIdx = row.sheetIdx.close},
                             .set = {.y = kPictureY, .scale = ScaleValue(0.47), .id = "picture", .parent = s.popup.panel.get()}});

  s.title = line(_(row.name.empty() ? "保險箱" : row.name), 18, {1, 1, 0.8, 1});
  s.title->setId("title");
  s.title->setY(-kPanelH / 2 + 18);
  s.popup.panel->insert(s.title);
  auto desc = line(row.desc, 12);
  desc->setId("desc");
  desc->setY(20);
  fitWidth(*desc, kPanelW - 20);
  s.popup.panel->insert(desc);

  auto price = std::make_shared<ItemLabel>();
  price->setId("price");
  price->setY(50);
  s.popup.panel->insert(price);
  price->update(ItemLabelOptions{.rs = priceOf(row), .mode = "price", .title = "售價:"});

  auto no = button("btnNo", _("取消"), whileShown(s, cancel));
  no->setPosition(-kButtonGap, kButtonY);
  s.popup.panel->insert(no);
  auto yes = button("btnYes", _("購買"), whileShown(s, buy));
  yes->setPosition(kButtonGap, kButtonY);
  s.popup.panel->insert(yes);
}

}  // namespace

// The status is what stops a second purchase: a bought row turns `normal`, so calling again with
// the same id returns notForSale and pays nothing.
SafePurchase buySafe(int id) {
  const auto row = rowById(id);
  if (!row || row->status != data::status::sale) return {};
  const Json price = priceOf(*row);
  User& user = USER();
  const Json check = user.call("checkResourceEnough", Json::array({price}));
  // Anything but an object with `isEnough` true counts as a shortage, so a malformed answer does
  // not lead to payment.
  if (!(check.is_object() && check.value("isEnough", false) == true)) return {.kind = SafePurchase::Kind::shortage, .shortage = check};
  user.call("paid", Json::array({price}));
  row->coin = row->size;
  row->status = data::status::normal;
  keepInList(row);
  UserAttrs& attrs = user.data().attrs;
  Json* bank = attrs.table("bank");
  // An existing bank table keeps its other fields, speed included; the row's speed is used only
  // when the table has to be created.
  if (bank && bank->is_object()) (*bank)["limit"] = row->bankLimit;
  else attrs.set("bank", Json{{"limit", row->bankLimit}, {"speed", row->bankSpeed}});
  tellBankTile();
  SafePurchase result{.kind = SafePurchase::Kind::bought};
  // Ids run in sale order: after buying 3, row 4 is filled and goes on sale and `next` is 4;
  // without a row 4, `next` stays empty.
  if (const auto next = rowById(id + 1)) {
    next->coin = next->size;
    next->status = data::status::sale;
    keepInList(next);
    result.next = next->id;
  }
  // Comes after both rows and the bank have changed, so the saved record holds the whole purchase.
  user.save();
  user.call("upload", true);
  return result;
}

ScenePtr makeSafe() {
  auto scene = storyboard().newScene<SafeScene>();
  scene->isAutoRemove = true;
  for (const char* sound : {"click_2", "collect"}) declareSound(sound);

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<SafeScene&>(base);
    s.id = p.data.is_object() ? static_cast<int>(toNumber(p.data.value("id", Json(0))).value_or(0)) : 0;
    if (const auto* o = std::any_cast<SafeOfferOptions>(&p.options)) s.opener = o->opener;
    const auto row = rowById(s.id);
    if (!row) {
      // No such strongbox: nothing to offer.
      s.hide();
      return;
    }
    build(s, *row);
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<SafeScene&>(base);
    // The panel is missing when beforeEnter found no row; onExit tests the same.
    if (!s.popup.panel) return;
    enterPopup(s, s.popup, 0.6);
    WAIT(200);
    s.title->setX(-40);
    s.title->setAlpha(0);
    s.transition(s.title, {.x = 0, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
    if (s.picture) {
      // The picture starts 16 below its place, at -34, and rises back to -50.
      const double y = s.picture->y();
      s.picture->setY(y + 16);
      s.transition(s.picture, {.y = y, .time = 300, .easing = eng::easing::outBack});
    }
    WAIT(300);
  });

  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<SafeScene&>(base);
    if (s.popup.panel) exitPopup(s, s.popup, 500);
  });

  scene->on("onAndroidBack", [](Scene& s) {
    whileShown(s, closeQuietly)();
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
