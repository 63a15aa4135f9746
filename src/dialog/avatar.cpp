// "dialog.avatar": the purchase of one avatar for sale in the wardrobe: its picture and name, the
// gifts and the price, "關閉" and "購買". The check and the payment happen in one step at the press,
// once per showing; only the effects and the refresh of the wardrobe's cell come later.
#include <cmath>

#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/locker.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/avatarList.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/popup.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/itemLabel.hpp"

namespace morvane::dialog {

namespace {

namespace status = data::status;

// Offsets are measured from the panel's centre, so its 300 units run from -150 to 150. Downwards
// that gives the title at -130, the picture from -115 to -5, its name at 7, the gifts at 40, the
// price at 74 and the buttons at 118. Changing one value means checking its neighbours.
constexpr double kPanelW = 280, kPanelH = 300, kPictureY = -60, kPictureSide = 110, kButtonY = 118, kButtonGap = 62;

// An absent list becomes an empty array, not null, so the labels and the gift loop of `celebrate`
// need no separate case.
Json entriesJson(const std::optional<std::vector<RsEntry>>& list) {
  Json out = Json::array();
  if (list)
    for (const RsEntry& e : *list) out.push_back(e.toJson());
  return out;
}

bool isAttr(const RsEntry& e) { return e.type == "attr"; }
// The type of `code` is tested before it is read as a string, so a gift with a numeric code simply
// doesn't match.
bool isChatLevel(const RsEntry& e) { return isAttr(e) && e.code.is_string() && e.code.get<std::string>() == "chatlv"; }

// State of one showing. `row` is filled in "beforeEnter", and `popup` stays empty when no row was
// found, which the entry and exit handlers test.
class AvatarScene : public Scene {
 public:
  using Scene::Scene;
  Popup popup;
  std::shared_ptr<data::AvatarRecord> row;
  // Held weakly because the cell belongs to the wardrobe's grid and may be gone by the time a
  // purchase ends; lock it before each use.
  std::weak_ptr<GridCell> cell;
  // Frame, portrait and name sit in one group, so the purchase effect scales them together.
  std::shared_ptr<eng::Group> pictureGroup;
  eng::DisplayPtr flash;
  bool busy = false;  // a press is being handled or the purchase is under way
};

std::shared_ptr<AvatarListScene> wardrobe(Scene& s) {
  return std::dynamic_pointer_cast<AvatarListScene>(s.board().getScene("dialog.avatarList"));
}

// `busy` is set here and not released, so a second tap during the exit does nothing. The same flag
// refuses to close while a purchase is being celebrated.
void close(Scene& base, bool withSound) {
  auto& s = static_cast<AvatarScene&>(base);
  if (s.busy) return;
  s.busy = true;
  if (withSound) playSound("click_2");
  s.hide();
}

// The effects after a purchase, with the screen locked; the record is already saved.
void celebrate(const std::weak_ptr<Scene>& weak, const Json& gifts) {
  // The task holds the scene only weakly and takes a new pointer after the waits. If the screen
  // vanishes midway, only the effects are cut short.
  SYNC(
      [weak, gifts] {
        // A local, so the lock lasts through all the waits and ends with the lambda, whichever
        // return is taken.
        ScreenLock held = uiCore().locker.hold();
        playSound("collect");
        if (auto s = std::static_pointer_cast<AvatarScene>(weak.lock())) {
          s->flash->setAlpha(1);
          s->transition(s->flash, {.alpha = 0, .time = 500});
          s->pictureGroup->setScale(1.5, 1.5);
          s->transition(s->pictureGroup, {.xScale = 1, .yScale = 1, .time = 500, .delay = 200, .easing = eng::easing::outQuad});
          if (s->row && !s->row->model.path.empty()) {
            auto shadow = IMG(ImgOptions{.image = {.path = s->row->model.path},
                                         .set = {.y = kPictureY, .tint = "#000000", .scale = ScaleValue(0.2), .alpha = 0.8,
                                                 .id = "silhouette", .parent = s->popup.panel.get()}});
            s->transition(shadow, {.alpha = 0, .xScale = 0.7, .yScale = 0.7, .time = 800, .delay = 300});
          }
        }
        WAIT(600);
        // One gift flies every 700 ms after the first 600 ms. With three gifts the dialog hides
        // after 600 + 3 * 700 = 2700 ms.
        for (const Json& gift : gifts) {
          if (!weak.lock()) return;
          UTIL().showFlyingItem(gift, 0, -170);
          WAIT(700);
        }
        auto s = std::static_pointer_cast<AvatarScene>(weak.lock());
        if (!s) return;
        if (auto list = wardrobe(*s))
          if (auto c = s->cell.lock()) {
            // Raised first, so that the enlarged cell is drawn over its neighbours while it
            // shrinks back.
            c->eng::DisplayObject::toFront();
            // `buyAvatar` has already changed the row's status, so this swaps the for-sale border
            // for the plain one.
            list->updateItemStatus(*c);
            c->setScale(1.5, 1.5);
            c->setAlpha(0.3);
            transition::play(c, TransitionParams{.alpha = 1, .xScale = 1, .yScale = 1, .time = 300, .delay = 100});
          }
        // Hidden directly, since `busy` is still set and `close` would return at once.
        s->hide();
      },
      "dialog.avatar:buy");
}

void buy(Scene& base) {
  auto& s = static_cast<AvatarScene&>(base);
  if (s.busy || !s.row) return;
  // Set before the purchase starts, so a further press finds it set. It is released only when
  // nothing was bought; after a purchase it stays set until `celebrate` hides the dialog.
  s.busy = true;
  const AvatarPurchase result = buyAvatar(s.row);
  if (result.kind == AvatarPurchase::Kind::shortage) {
    s.board().showOverlay("dialog.resourceNotEnough", {.data = Json{{"price", entriesJson(s.row->price)}, {"diff", result.shortage}}});
    s.busy = false;  // the dialog stays open: the player may come back with enough
    return;
  }
  if (result.kind != AvatarPurchase::Kind::bought) {
    s.busy = false;
    return;
  }
  celebrate(s.self(), entriesJson(s.row->gift));
}

// Needs `s.row` to be set. Each showing builds its own panel, so the row's current price and gifts
// are shown.
void build(AvatarScene& s) {
  const data::AvatarRecord& row = *s.row;
  s.popup = buildPopup(s, whileShown(s, [](Scene& sc) { close(sc, false); }));
  popupPlate(s.popup, kPanelW, kPanelH, "blue_3", "tb");
  eng::Group* panel = s.popup.panel.get();

  auto title = line(_(row.name), 18, {1, 1, 0.8, 1});
  title->setId("title");
  title->setY(-kPanelH / 2 + 20);
  panel->insert(title);

  // Inserted ahead of the picture group, so it glows from behind it. It stays transparent until
  // `celebrate` raises its alpha.
  s.flash = IMG(ImgOptions{.image = {.path = "img/ui/light/light_bank.png"},
                           .set = {.width = 200, .height = 200, .y = kPictureY, .blendMode = "add", .alpha = 0, .id = "flash",
                                   .parent = panel}});
  s.pictureGroup = std::make_shared<eng::Group>();
  s.pictureGroup->setId("picture");
  s.pictureGroup->setY(kPictureY);
  panel->insert(s.pictureGroup);
  IMG(ImgOptions{.image = {.path = "img/ui/pic_border_s.png"},
                 .set = {.width = kPictureSide, .height = kPictureSide, .parent = s.pictureGroup.get()}});
  // A 100-unit portrait in the 110-unit frame leaves a margin of 5 on each side.
  IMG(ImgOptions{.image = {.path = row.pic.path},
                 .set = {.width = kPictureSide - 10, .height = kPictureSide - 10, .id = "avatar", .parent = s.pictureGroup.get()}});
  auto name = line(_(row.name), 13);
  name->setY(kPictureSide / 2 + 12);
  s.pictureGroup->insert(name);

  auto gift = std::make_shared<ItemLabel>();
  gift->setId("gift");
  gift->setY(40);
  panel->insert(gift);
  gift->update(ItemLabelOptions{.rs = entriesJson(row.gift), .title = "贈品:", .isShowName = true, .amountLeadingString = "x"});
  fitWidth(*gift, kPanelW - 20);

  auto price = std::make_shared<ItemLabel>();
  price->setId("price");
  price->setY(74);
  panel->insert(price);
  price->update(ItemLabelOptions{.rs = entriesJson(row.price), .mode = "price", .title = "售價:"});
  fitWidth(*price, kPanelW - 20);

  auto no = button("btnNo", _("關閉"), whileShown(s, [](Scene& sc) { close(sc, true); }));
  no->setPosition(-kButtonGap, kButtonY);
  panel->insert(no);
  auto yes = button("btnYes", _("購買"), whileShown(s, buy));
  yes->setPosition(kButtonGap, kButtonY);
  panel->insert(yes);
}

}  // namespace

AvatarPurchase buyAvatar(const std::shared_ptr<data::AvatarRecord>& row) {
  // The status test also stops a repeated purchase: a successful one leaves the row `normal`, so a
  // second call returns the default `refused`.
  if (!row || row->status != status::sale || !row->price) return {};
  User& user = USER();
  const Json price = entriesJson(row->price);
  const Json check = user.call("checkResourceEnough", Json::array({price}));
  // Only an object with `isEnough` true lets the purchase go on; any other answer counts as a
  // shortage and is handed back for the caller's overlay.
  if (!(check.is_object() && check.value("isEnough", false) == true)) return {.kind = AvatarPurchase::Kind::shortage, .shortage = check};
  // The price (as negative amounts) and the gifts that the record holds go into one change, which
  // the record applies whole or not at all.
  Json change = Json::array();
  // The sign is forced, so a price stored as 500 or as -500 both become -500, and a missing amount
  // becomes 0. The entry is a copy, so the row's own price stays as it was.
  for (const RsEntry& e : *row->price) {
    RsEntry paid = e;
    paid.amount = -std::abs(e.amount.value_or(0));
    change.push_back(paid.toJson());
  }
  // Chat levels are summed apart from the change because they are written to `attrs` directly. A
  // gift of 2 and one without an amount make 3.
  double chatLevels = 0;
  if (row->gift)
    for (const RsEntry& e : *row->gift) {
      if (isChatLevel(e)) chatLevels += e.amount.value_or(1);
      else if (!isAttr(e)) change.push_back(e.toJson());
    }
  // This is the step that can throw, so it precedes the edits to `attrs` and the status. On an
  // error the function leaves before either is touched.
  try {
    user.call("add", Json::array({change}));
  } catch (const ProgrammingError& e) {
    ps("[dialog.avatar] buy: " + std::string(e.what()));
    return {};
  }
  if (chatLevels != 0) user.data().attrs.set("chatlv", user.data().attrs.number("chatlv") + chatLevels);
  // Status and chat level must be set before `save`, or the stored record would still offer the
  // avatar for sale.
  row->status = status::normal;
  user.save();
  user.call("upload", true);
  return {.kind = AvatarPurchase::Kind::bought};
}

ScenePtr makeAvatar() {
  auto scene = storyboard().newScene<AvatarScene>();
  scene->isAutoRemove = true;
  for (const char* sound : {"click_2", "collect"}) declareSound(sound);

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<AvatarScene&>(base);
    // The pointer form of `any_cast` yields null for options of another type. Such a call then
    // ends in the branch without a row.
    if (const auto* offer = std::any_cast<AvatarOffer>(&p.options)) s.cell = offer->cell;
    auto cell = s.cell.lock();
    s.row = cell ? cell->rowAs<data::AvatarRecord>() : nullptr;
    if (!s.row) {
      // Without a row there is nothing to build. Setting `busy` blocks `close` and `buy` while the
      // scene hides.
      s.busy = true;
      s.hide();
      return;
    }
    build(s);
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<AvatarScene&>(base);
    if (!s.popup.panel) return;
    s.transition(s.popup.bg, {.alpha = 0.7, .time = 300});
    s.popup.panel->setScale(0.1, 0.1);
    s.transition(s.popup.panel, {.xScale = 1, .yScale = 1, .time = 200, .easing = eng::easing::outBack});
    // Outlasts both the 300 ms backdrop fade and the 200 ms zoom.
    WAIT(500);
  });

  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<AvatarScene&>(base);
    if (s.popup.panel) {
      s.transition(s.popup.panel, {.alpha = 0, .xScale = 0.1, .yScale = 0.1, .time = 200});
      s.transition(s.popup.bg, {.alpha = 0, .time = 300});
    }
    WAIT(500);
    // The wardrobe put its scroll view to sleep before opening this dialog. Waking it here covers
    // every way out, bought or not.
    if (auto list = wardrobe(s); list && list->scrollView) list->scrollView->wakeup();
  });

  scene->on("onAndroidBack", [](Scene& s) {
    whileShown(s, [](Scene& sc) { close(sc, false); })();
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
