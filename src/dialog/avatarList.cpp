// "dialog.avatarList": the wardrobe. The chrome titled "造型" with the wallet, and every avatar of
// the record in a grid of four that draws only the cells near the view. A tap acts by the row's
// status: locked rows explain how they unlock, rows for sale open the purchase, owned rows are worn.
#include "src/dialog/avatarList.hpp"

#include <algorithm>

#include "lib/cowork.hpp"
#include "lib/dialogs.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/locker.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ui/fullscreenDialog.hpp"

namespace morvane::dialog {

namespace {

namespace status = data::status;
using AvatarPtr = std::shared_ptr<data::AvatarRecord>;

constexpr const char* kSaleBorder = "img/ui/pic_border_s_sale.png";
constexpr const char* kPlainBorder = "img/ui/pic_border_s.png";
// The name strip is taken from the cell's height before the square picture is sized, which leaves
// 76 units for the picture and its gap.
constexpr double kCellHeight = 92, kPictureInset = 8, kNameHeight = 16;

// Looks the row up in the record's data by code; `wear` uses it both for the chosen avatar and for
// the fallback.
AvatarPtr rowByCode(const std::string& code) { return rowAs<data::AvatarRecord>(USER().ds().find("avatar", code)); }

std::string wornCode() {
  const auto& worn = USER().data().avatar;
  return worn ? worn->code : "";
}

// Before the grid is built: a player past the fourth stage finds "enforcer" for sale.
void stageRule() {
  User& user = USER();
  // A missing or unreadable stage counts as 0. Stage 3 returns on the next line, stage 4 goes on.
  const double stage = toNumber(user.data().stat.value("stage", Json(0))).value_or(0);
  if (stage < 4) return;
  const auto& list = user.data().avatarList;
  // The wardrobe runs this rule each time it opens, so an "enforcer" already in the list, in
  // whatever status, must not be added again.
  if (std::any_of(list.begin(), list.end(), [](const AvatarPtr& r) { return r && r->code == "enforcer"; })) return;
  user.call("add", Json::array({"avatar", "enforcer"}));
}

// Draws one cell when the grid asks for it. Positions are relative to the cell's centre.
void drawCell(AvatarListScene& s, GridCell& cell, double delay) {
  const auto row = cell.rowAs<data::AvatarRecord>();
  if (!row) return;
  eng::Group* c = cell.content.get();
  // In a cell 100 wide and 92 high, `side` is min(100, 76) - 2 = 74 and `top` is -46. The portrait
  // is then 66 wide with its centre at -9, and the name sits at -46 + 74 + 8 = 36.
  const double side = std::min(cell.cellWidth, cell.cellHeight - kNameHeight) - 2;
  const double top = -cell.cellHeight / 2;
  IMG(ImgOptions{.image = {.path = row->pic.path},
                 .set = {.width = side - kPictureInset, .height = side - kPictureInset, .y = top + side / 2, .id = "picture",
                         .parent = c}});
  auto name = LABEL({.text = _(row->name), .fontSize = 11, .set = {.y = top + side + kNameHeight / 2, .id = "name", .parent = c}});
  fitWidth(*name, cell.cellWidth);
  // The border is created after the portrait but is sent to the back of the cell, so it doesn't
  // cover it.
  s.updateItemStatus(cell);
  if (row->code == wornCode())
    IMG(ImgOptions{.image = {.path = "img/icon/check.png"},
                   .set = {.width = 22, .height = 22, .x = side / 2 - 10, .y = top + 10, .id = "check", .parent = c}});
  // `delay` only tells whether the cell came from the delayed pass: above 0 it fades in over 100
  // ms, at 0 it appears at once.
  if (delay > 0) {
    c->setAlpha(0);
    transition::play(cell.content, TransitionParams{.alpha = 1, .time = 100});
  }
}

// Puts the avatar on and moves on to the profile. The record is changed and saved before the scene
// is looked at again, so the choice holds even if the wardrobe is gone.
void wear(AvatarListScene& s, const AvatarPtr& row) {
  std::weak_ptr<Scene> weak = s.self();
  const std::string code = row->code;
  SYNC(
      [weak, row, code] {
        ScreenLock held = uiCore().locker.hold();
        playSound("click");
        // A row marked `isNew` stops being new once it is worn; for a `normal` row this changes
        // nothing.
        row->status = status::normal;
        User& user = USER();
        // The row is fetched again by its code, and "user_1" is worn if that finds nothing.
        AvatarPtr worn = rowByCode(code);
        user.data().avatar = worn ? worn : rowByCode("user_1");
        user.save();  // the local file only: a change of outfit is sent with the next upload
        auto live = weak.lock();
        if (!live) return;
        // `dynamic_cast` gives null for an absent scene as well as for one without `HasSetAvatar`.
        // In both cases the profile is opened, otherwise the open one is told the new code.
        if (auto* profile = dynamic_cast<HasSetAvatar*>(live->board().getScene("dialog.profile").get()))
          profile->setAvatar(code);
        else
          live->board().showOverlay("dialog.profile");
        live->hide();
      },
      "dialog.avatarList:wear");
}

// Acts on the row's status at the moment of the tap, so a cell bought a moment ago is worn on the
// next tap without the grid being refilled.
void tap(AvatarListScene& s, const GridCellPtr& cell) {
  const auto row = cell->rowAs<data::AvatarRecord>();
  if (!row) return;
  switch (row->status) {
    case status::locked:
      s.board().showOverlay("dialog.alert",
                            {.options = AlertOptions{.title = "造型尚未解鎖",
                                                     .desc = "達到等級10解鎖",
                                                     .icon = {.texture = "img/icon/light/wow.png", .wh = 32}}});
      return;
    case status::sale:
      // A sale row without a price stops here with a notice; `buyAvatar` would refuse it too.
      if (!row->price) {
        alert(_("很抱歉，此造型暫不開放購買"));
        return;
      }
      // Stops the grid while the purchase lies over it. The exit of "dialog.avatar" wakes it, so
      // the sleep and the overlay belong together.
      if (s.scrollView) s.scrollView->sleep();
      playSound("click_3");
      s.board().showOverlay("dialog.avatar", {.options = AvatarOffer{.cell = cell}});
      return;
    case status::isNew:
    case status::normal:
      wear(s, row);
      return;
    default:
      return;
  }
}

}  // namespace

HasResourceUpdate* AvatarListScene::fullscreenDialog() { return chrome.get(); }

// Used by `drawCell` for a new cell and by the purchase dialog after a sale, so it must work on a
// cell with or without a border.
void AvatarListScene::updateItemStatus(GridCell& cell) {
  const auto row = cell.rowAs<data::AvatarRecord>();
  if (!row || !cell.content) return;
  // The old border is removed by its id first, so repeated calls leave one border in the cell.
  if (auto old = childById(*cell.content, "border")) old->removeSelf();
  // The same formula as in `drawCell`; both must change together or the border no longer fits the
  // portrait.
  const double side = std::min(cell.cellWidth, cell.cellHeight - kNameHeight) - 2;
  // The border is the plate the portrait stands on.
  auto border = IMG(ImgOptions{.image = {.path = row->status == status::sale ? kSaleBorder : kPlainBorder},
                               .set = {.width = side, .height = side, .y = -cell.cellHeight / 2 + side / 2, .id = "border",
                                       .parent = cell.content.get()}});
  cell.content->toBack(border.get());
}

void AvatarListScene::buildScrollView() {
  if (!scrollView) return;
  // A copy of the list, so sorting and filtering here leave the player record alone.
  std::vector<AvatarPtr> rows = USER().data().avatarList;
  std::stable_sort(rows.begin(), rows.end(), [](const AvatarPtr& a, const AvatarPtr& b) { return a->id < b->id; });
  std::vector<GridEntry> entries;
  entries.reserve(rows.size());
  for (const AvatarPtr& row : rows)
    if (row) entries.push_back({.row = row, .id = "cell_" + row->code});
  fillCellGrid(*scrollView, entries, {.width = scrollView->width(), .columns = 4, .cellHeight = kCellHeight});
}

ScenePtr makeAvatarList() {
  auto scene = storyboard().newScene<AvatarListScene>();
  scene->isAutoRemove = true;
  for (const char* sound : {"click", "click_3"}) declareSound(sound);
  AvatarListScene& s = *scene;
  GridScreen screen = buildGridScreen(s, "造型", true);
  s.chrome = screen.chrome;
  s.dialog = screen.dialog;
  const double top = screen.top, bottom = screen.bottom;
  // The scene holds the scroll view, which is given these callbacks. A strong pointer in them
  // would form a cycle and keep the scene alive.
  std::weak_ptr<AvatarListScene> weak = scene;
  // The view is placed by its centre: with a top of -200 and a bottom of 260 it sits at y 30 and
  // is 460 high.
  s.scrollView = makeCellGrid({.scene = &s,
                               .parent = s.dialog.get(),
                               .y = (top + bottom) / 2,
                               .width = W() - 16,
                               .height = bottom - top,
                               .marginRender = 210,
                               .marginDelayedRender = 350,
                               .marginErase = 450,
                               .delayedRenderDelay = 20,
                               .draw =
                                   [weak](GridCell& cell, double delay) {
                                     if (auto live = weak.lock()) drawCell(*live, cell, delay);
                                   },
                               .tap =
                                   [weak](const GridCellPtr& cell) {
                                     if (auto live = weak.lock()) tap(*live, cell);
                                   }});

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<AvatarListScene&>(base);
    s.opt.data = p.data;
    // Must run before the list is sorted and the grid filled, so that a newly added avatar appears
    // in this showing.
    stageRule();
    // A reference this time: the record's own list is put in order of id.
    auto& list = USER().data().avatarList;
    std::stable_sort(list.begin(), list.end(), [](const AvatarPtr& a, const AvatarPtr& b) { return a->id < b->id; });
    s.buildScrollView();
    // The content starts one screen height down and transparent; "onEnter" slides it up to 0.
    s.dialog->setY(H());
    s.dialog->setAlpha(0);
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<AvatarListScene&>(base);
    WAIT(50);
    s.transition(s.dialog, {.y = 0, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
    WAIT(350);
  });

  // The profile sleeps only once the wardrobe has fully entered, and "beforeExit" wakes it before
  // the slide out, so it is awake whenever it can be seen.
  scene->on("afterEnter", [](Scene& s) {
    if (s.board().getScene("dialog.profile")) s.board().sleepScene("dialog.profile");
  });

  scene->on("beforeExit", [](Scene& s) {
    // The badge is cleared on leaving, not on opening, and saved at once.
    BADGE().reset("avatar");
    BADGE().save();
    if (s.board().getScene("dialog.profile")) s.board().wakeupScene("dialog.profile");
  });

  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<AvatarListScene&>(base);
    s.transition(s.dialog, {.y = H(), .alpha = 0, .time = 300, .easing = eng::easing::outQuad});
    // Outlasts the 300 ms slide, so the exit isn't over before the content has left.
    WAIT(500);
  });
  return scene;
}

void registerAvatarDialogs() {
  registerSceneModule("src.dialog.avatarList", [] { return makeAvatarList(); });
  registerSceneModule("src.dialog.avatar", [] { return makeAvatar(); });
}

}  // namespace morvane::dialog
