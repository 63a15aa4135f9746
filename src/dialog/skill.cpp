// "dialog.skill": one knowledge card: its bonus now and at the next level, its progress, the price of
// the next level and "升級". The check and the payment happen in one step at the press; a level paid
// for is saved and uploaded when the dialog closes, or when it is destroyed without closing.
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/locker.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/popup.hpp"
#include "src/dialog/skillList.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/itemLabel.hpp"

namespace morvane::dialog {

namespace {

namespace status = data::status;

// Lets the player raise one card's level and reports the result back to the cell it was opened
// from. On beforeEnter the card is taken from that cell and the panel is built; a press on the
// upgrade button runs levelUp, which leaves checking and paying to levelUpSkill and then shows an
// alert, the shortage dialog or the celebration. The celebration ends by redrawing the panel
// through refresh, so several levels can be bought in one showing. The busy flag keeps presses
// from overlapping, while levelled and saved tell the exit handlers what is left to do.
constexpr double kCardW = 280, kCardH = 300, kPictureY = -62, kButtonY = 118, kButtonGap = 62, kBarW = 120;

// The argument is the level being bought, not the current one: callers pass lv + 1. The same JSON
// shape serves the price label, the resource check and the payment.
Json costJson(double level) {
  const SkillCost c = skillLevelupCost(level);
  return Json{{"coin", c.coin}, {"gem", c.gem}};
}

class SkillScene : public Scene {
 public:
  using Scene::Scene;
  Popup popup;
  std::shared_ptr<data::SkillRecord> card;
  // Weak because the cell belongs to the list, which may drop it while this dialog is open.
  std::weak_ptr<SkillCell> cell;
  std::shared_ptr<eng::Text> title, bonus, lvLabel, amountLabel;
  std::shared_ptr<Progress> bar;
  std::shared_ptr<ItemLabel> price;
  std::shared_ptr<eng::Group> btnYes;
  eng::DisplayPtr picture, flash;
  BobbingArrows arrows;
  bool busy = false;        // a press is being handled or a level-up is under way
  bool levelled = false;    // a level was paid for during this showing
  // Starts true, so destroying a dialog in which nothing was bought writes nothing.
  bool saved = true;        // the record holds every level paid for
};

// Null when the list is not loaded, so callers must test the result.
std::shared_ptr<SkillListScene> list(Scene& s) {
  return std::dynamic_pointer_cast<SkillListScene>(s.board().getScene("dialog.skillList"));
}

// Saves and uploads once the levels paid for are not yet on the disk.
void keepLevels(SkillScene& s) {
  if (s.saved) return;
  // Set before saving, so that onDestroy following beforeExit does not save and upload a second
  // time.
  s.saved = true;
  USER().save();
  USER().call("upload", true);
}

// The bonus line, the progress row, the price and the button from the card as it is now.
void refresh(SkillScene& s) {
  data::SkillRecord& card = *s.card;
  const double lv = card.lv.get();
  const LevelupInfo info = levelupInfo(card);
  s.bonus->setText(_F("分數加成 %d%% → %d%%", static_cast<int>(skillLvPlus(lv)), static_cast<int>(skillLvPlus(lv + 1))));
  s.lvLabel->setText("LV" + numberToText(lv) + ":");
  // The bar counts copies since the start of this level, whereas the readiness test below compares
  // the whole amount with the total.
  s.bar->setValue(info.value, info.needs);
  s.amountLabel->setText(numberToText(info.value) + "/" + numberToText(info.needs));
  s.price->update(ItemLabelOptions{.rs = costJson(lv + 1), .mode = "price", .title = "升級費用:"});
  // Looks at copies only. A bright button can therefore still lead to the shortage dialog when
  // coins or gems are lacking.
  const bool ready = card.amount.get() >= info.total;
  card.status = ready ? status::levelup : status::normal;
  // Nothing here disables the button; a press while it is dimmed reaches levelUp, which answers
  // with the number of copies missing.
  s.btnYes->setAlpha(ready ? 1 : 0.5);
  if (ready) s.arrows.show(*s.popup.panel, kButtonGap + 40, kButtonY - 14);
  else s.arrows.hide(*s.popup.panel);
}

void close(Scene& base, bool withSound) {
  auto& s = static_cast<SkillScene&>(base);
  if (s.busy) return;
  // Not reset afterwards, because the dialog is leaving; later presses on either button are
  // ignored.
  s.busy = true;
  if (withSound) playSound("click_2");
  s.hide();
}

// Runs as a task with pauses. The scene is held weakly and locked again after each pause, since it
// may be destroyed in between.
void celebrate(SkillScene& s) {
  std::weak_ptr<Scene> weak = s.self();
  SYNC(
      [weak] {
        // Lives until the task returns, so the screen stays locked through both pauses and is
        // released on the early return too.
        ScreenLock held = uiCore().locker.hold();
        playSound("collect");
        if (auto s = std::static_pointer_cast<SkillScene>(weak.lock())) {
          s->flash->setAlpha(1);
          s->transition(s->flash, {.alpha = 0, .time = 500});
          // The picture rests at scale 1.3; it jumps to 1.95 and shrinks back over half a second.
          s->picture->setScale(1.5 * 1.3, 1.5 * 1.3);
          s->transition(s->picture, {.xScale = 1.3, .yScale = 1.3, .time = 500, .easing = eng::easing::outQuad});
        }
        WAIT(100);
        if (auto s = std::static_pointer_cast<SkillScene>(weak.lock())) {
          // The level was already raised by levelUpSkill, so this shows the new one.
          auto big = line("LV " + numberToText(s->card->lv.get()), 40, {1, 0.95, 0.5, 1});
          big->setId("lvUp");
          big->setY(kPictureY);
          s->popup.panel->insert(big);
          s->transition(big, {.y = kPictureY - 50, .alpha = 0.3, .time = 1500});
        }
        WAIT(300);
        auto s = std::static_pointer_cast<SkillScene>(weak.lock());
        if (!s) return;
        // Lets the list's chrome refresh after the payment, provided the list is loaded and its
        // chrome exists.
        if (auto l = list(*s); l && l->chrome) l->fullscreenDialog()->update();
        refresh(*s);
        // Released only after refresh, so the next press meets the new level's price and copies.
        s->busy = false;
      },
      "dialog.skill:levelup");
}

void levelUp(Scene& base) {
  auto& s = static_cast<SkillScene&>(base);
  if (s.busy || !s.card) return;
  s.busy = true;
  const SkillLevelup result = levelUpSkill(*s.card);
  switch (result.kind) {
    case SkillLevelup::Kind::missingCopies:
      playSound("rival_wrong");
      s.board().showOverlay("dialog.alert",
                            {.options = AlertOptions{.title = "數量不足!",
                                                     .desc = _F("還需要蒐集: %d", static_cast<long long>(result.missing)),
                                                     .icon = {.texture = "img/head/wow.png", .wh = 32}}});
      // The dialog stays open after this alert, so presses are allowed again; the shortage case
      // leaves busy set because it hides the dialog.
      s.busy = false;
      return;
    case SkillLevelup::Kind::shortage:
      s.board().showOverlay("dialog.resourceNotEnough", {.data = Json{{"price", result.cost}, {"diff", result.shortage}}});
      s.hide();
      return;
    case SkillLevelup::Kind::raised:
      s.levelled = true;
      // Marked unsaved again for each level paid for, while levelled stays true for the rest of
      // the showing.
      s.saved = false;
      celebrate(s);
      return;
  }
}

void build(SkillScene& s) {
  const data::SkillRecord& card = *s.card;
  s.popup = buildPopup(s, whileShown(s, [](Scene& sc) { close(sc, false); }));
  popupPlate(s.popup, kCardW, kCardH, "blue_3", "tb");
  eng::Group* panel = s.popup.panel.get();
  s.flash = IMG(ImgOptions{.image = {.path = "img/ui/light/light_bank.png"},
                           .set = {.width = 200, .height = 200, .y = kPictureY, .blendMode = "add", .alpha = 0, .id = "flash",
                                   .parent = panel}});
  s.picture = IMG(ImgOptions{.image = {.path = card.pic.path},
                             .set = {.width = 64, .height = 64, .y = kPictureY, .scale = ScaleValue(1.3), .id = "picture", .parent = panel}});
  s.title = line(_(card.name), 18, {1, 1, 0.8, 1});
  s.title->setId("title");
  s.title->setY(-kCardH / 2 + 20);
  panel->insert(s.title);
  s.bonus = line("", 14);
  s.bonus->setId("bonus");
  s.bonus->setY(10);
  panel->insert(s.bonus);
  s.lvLabel = line("", 12);
  s.lvLabel->setId("lv");
  s.lvLabel->setPosition(-kBarW / 2 - 30, 40);
  panel->insert(s.lvLabel);
  s.bar = PROGRESS({.width = kBarW, .height = 8, .color = "#5FD3FF", .padding = 2, .corner = 3, .set = {.y = 40, .id = "bar", .parent = panel}});
  s.amountLabel = line("", 12);
  s.amountLabel->setId("amount");
  s.amountLabel->setPosition(kBarW / 2 + 30, 40);
  panel->insert(s.amountLabel);
  s.price = std::make_shared<ItemLabel>();
  s.price->setId("price");
  s.price->setY(74);
  panel->insert(s.price);
  auto no = button("btnNo", _("關閉"), whileShown(s, [](Scene& sc) { close(sc, true); }));
  no->setPosition(-kButtonGap, kButtonY);
  panel->insert(no);
  s.btnYes = button("btnYes", _("升級"), whileShown(s, levelUp));
  s.btnYes->setPosition(kButtonGap, kButtonY);
  panel->insert(s.btnYes);
  // Comes last because it writes to the labels, bar, price and button created above.
  refresh(s);
}

}  // namespace

// Tests the copies first, then the resources, and changes the card only after paying. Going from
// level 3 to 4 uses the copy total of level 3 and the price of level 4. Saving is left to the
// caller.
SkillLevelup levelUpSkill(data::SkillRecord& card) {
  const double lv = card.lv.get();
  const Json cost = costJson(lv + 1);
  const SkillExpInfo e = skillExpInfo(lv);
  if (card.amount.get() < e.total) return {.kind = SkillLevelup::Kind::missingCopies, .missing = e.total - card.amount.get(), .cost = cost};
  User& user = USER();
  const Json check = user.call("checkResourceEnough", Json::array({cost}));
  // A reply that is not an object, or has no isEnough, counts as a shortage, so nothing is paid on
  // it.
  if (!(check.is_object() && check.value("isEnough", false) == true))
    return {.kind = SkillLevelup::Kind::shortage, .cost = cost, .shortage = check};
  user.call("paid", Json::array({cost}));
  card.lv.set(lv + 1);
  // Copies are not used up: the amount is kept and measured against the new level's total, so the
  // card may be ready for another level at once.
  card.status = card.amount.get() >= skillExpInfo(lv + 1).total ? status::levelup : status::normal;
  return {.kind = SkillLevelup::Kind::raised, .cost = cost};
}

ScenePtr makeSkill() {
  auto scene = storyboard().newScene<SkillScene>();
  scene->isAutoRemove = true;
  for (const char* sound : {"click_2", "collect", "rival_wrong"}) declareSound(sound);

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<SkillScene&>(base);
    // The pointer form of any_cast gives null for options of another type instead of throwing.
    if (const auto* ref = std::any_cast<SkillCardRef>(&p.options)) s.cell = ref->cell;
    auto cell = s.cell.lock();
    s.card = cell ? cell->rowAs<data::SkillRecord>() : nullptr;
    // Without a card no panel is built. busy stays set, and the enter and exit handlers skip their
    // animations because popup.panel is null.
    if (!s.card) {
      s.busy = true;
      s.hide();
      return;
    }
    build(s);
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<SkillScene&>(base);
    if (s.popup.panel) enterCard(s, s.popup, 0.6, s.title, s.picture);
  });

  scene->on("beforeExit", [](Scene& base) {
    auto& s = static_cast<SkillScene&>(base);
    s.arrows.cancelAll();
    if (!s.levelled) return;
    // Comes before the cell and list are looked up, so the levels are saved even when there is no
    // cell left to animate.
    keepLevels(s);
    auto cell = s.cell.lock();
    auto l = list(s);
    if (!cell || !l) return;
    // Raised above its neighbours, since it is about to be drawn at one and a half times its size.
    cell->eng::DisplayObject::toFront();
    l->updateItemStatus(*cell);
    cell->setScale(1.5, 1.5);
    cell->setAlpha(0.3);
    transition::play(cell, TransitionParams{.alpha = 1, .xScale = 1, .yScale = 1, .time = 300});
  });

  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<SkillScene&>(base);
    if (s.popup.panel) exitPopup(s, s.popup, 500);
  });

  scene->on("onDestroy", [](Scene& base) {
    auto& s = static_cast<SkillScene&>(base);
    // Repeats the call made in beforeExit for a scene removed without it; after a normal exit
    // there are no loops left to cancel.
    s.arrows.cancelAll();
    keepLevels(s);  // removed without its exit: the levels paid for are kept all the same
  });

  scene->on("onAndroidBack", [](Scene& s) {
    whileShown(s, [](Scene& sc) { close(sc, false); })();
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
