// "dialog.skillList": the chrome titled "知識" with the wallet, the tab bar at its foot, and the cards
// collected so far under their categories' headers, three to a row and drawn near the view. 400 ms
// after entering, the card-count achievements reached are unlocked.
#include "src/dialog/skillList.hpp"

#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "src/_GS.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ui/fullscreenDialog.hpp"

namespace morvane::dialog {

namespace {

namespace status = data::status;
using CardPtr = std::shared_ptr<data::SkillRecord>;

// Turns the user's categories and cards into grid entries, draws the cells and keeps each card's
// level-up status current. makeTabbedGrid receives the callbacks: build supplies the entries,
// drawEntry fills a cell and a tap opens the skill dialog with that cell. The dialog raises the
// level in the shared record and then calls updateItemStatus, which is also the last step of
// drawing a card, so both paths give the same look. BobbingArrows keeps one timer per group, and
// these have to be cancelled when the screen leaves or is destroyed.
constexpr double kCellHeight = 104, kHeaderHeight = 28, kBarW = 60;
// Numbers of different cards owned; each also forms its achievement key, so 6 becomes "skill_6".
constexpr int kThresholds[] = {6, 12, 18, 24, 30, 36};

std::string lvText(const data::SkillRecord& card) { return "LV " + numberToText(card.lv.get()); }

void drawCard(SkillListScene& s, SkillCell& cell) {
  const auto card = cell.rowAs<data::SkillRecord>();
  if (!card) return;
  eng::Group* c = cell.content.get();
  // Positions are measured from the cell's centre: with a height of 104 the top is -52, which puts
  // the picture's middle at -18.
  const double top = -cell.cellHeight / 2;
  IMG(ImgOptions{.image = {.path = "img/ui/glow.png"},
                 .set = {.width = 70, .height = 70, .y = top + 34, .blendMode = "add", .alpha = 0.5, .id = "glow", .parent = c}});
  IMG(ImgOptions{.image = {.path = card->pic.path}, .set = {.width = 56, .height = 56, .y = top + 34, .id = "picture", .parent = c}});
  LABEL({.text = _(card->name), .fontSize = 12, .set = {.y = top + 70, .id = "name", .parent = c}});
  // The label and the bar are kept on the cell so that updateItemStatus can rewrite them without
  // redrawing the card.
  cell.lv = LABEL({.text = lvText(*card), .fontSize = 10, .color = "#FFE9A0", .set = {.y = top + 84, .id = "lv", .parent = c}});
  cell.bar = PROGRESS({.width = kBarW, .height = 5, .color = "#5FD3FF", .padding = 2, .corner = 2,
                       .set = {.y = top + 96, .id = "bar", .parent = c}});
  // Must follow the creation of the bar, which gets its value here; the "new" mark and the arrow
  // are added here too.
  s.updateItemStatus(cell);
}

void drawEntry(SkillListScene& s, GridCell& cell) {
  if (cell.isHeader) {
    const auto category = cell.rowAs<data::CategoryRecord>();
    RECT({.set = {.width = cell.cellWidth, .height = cell.cellHeight, .fillColor = "#FFFFFF", .alpha = 0.08,
                  .parent = cell.content.get()}});
    LABEL({.text = _(category ? category->name : ""), .fontSize = 13, .color = "#FFE9A0",
           .set = {.id = "name", .parent = cell.content.get()}});
    return;
  }
  // Relies on build giving card entries a SkillCell; a cell of another type is left empty.
  if (auto* card = dynamic_cast<SkillCell*>(&cell)) drawCard(s, *card);
}

void build(SkillListScene& s) {
  User& user = USER();
  std::vector<GridEntry> entries;
  for (const auto& category : user.data().c1) {
    if (!category) continue;
    std::vector<CardPtr> held;
    // Ids without a record and cards with no copies are passed over.
    for (int id : category->children)
      if (auto card = rowAs<data::SkillRecord>(user.ds().find("skill", id)); card && card->amount.get() > 0) held.push_back(card);
    // A category with no collected card gets no header either.
    if (held.empty()) continue;
    // Headers have no maker of their own and are not touchable, unlike the card entries that
    // follow them.
    entries.push_back({.row = category, .isHeader = true, .isTouchable = false, .id = "category_" + std::to_string(category->id)});
    for (const CardPtr& card : held)
      entries.push_back({.row = card, .id = "cell_" + std::to_string(card->id), .make = [] { return std::make_shared<SkillCell>(); }});
  }
  fillCellGrid(*s.scrollView, entries,
               {.width = s.scrollView->width(), .columns = 3, .cellHeight = kCellHeight, .headerHeight = kHeaderHeight});
}

}  // namespace

// Turns the card's whole amount into progress within its level: with a start of 10 and 14 copies
// the value is 4. The value is not capped, so surplus copies can take it above needs.
LevelupInfo levelupInfo(const data::SkillRecord& card) {
  const SkillExpInfo e = skillExpInfo(card.lv.get());
  return {.total = e.total, .start = e.start, .needs = e.needs, .value = card.amount.get() - e.start};
}

void BobbingArrows::show(eng::Group& into, double x, double y) {
  // An arrow already in the group is left alone, so repeated calls do not stack arrows or timers.
  if (childById(into, "arrow")) return;
  auto arrow = IMG(ImgOptions{.image = {.path = "img/icon/up.png"}, .set = {.width = 18, .height = 18, .x = x, .y = y, .id = "arrow", .parent = &into}});
  // The timer's closure holds the arrow weakly, so the loop does not keep a removed drawing alive.
  std::weak_ptr<eng::DisplayObject> weak = arrow;
  const auto bob = [weak, y] {
    auto a = weak.lock();
    if (!a || a->isRemoved()) return false;
    // Up and down take 500 ms each, matching the 1000 ms loop, so a bob ends as the next begins.
    // From y = -38 the arrow rises to -43 and returns.
    transition::play(a, TransitionChain{.steps = {{.y = y - 5, .time = 500, .easing = eng::easing::outQuad},
                                                  {.y = y, .time = 500, .easing = eng::easing::inQuad}}});
    return true;
  };
  // The first bob is started by hand, because the loop first fires after a full second.
  bob();
  // The loop ends by itself once its arrow has gone with the cell's drawing.
  loops_[&into] = timer::loop(1000, [bob](const eng::TimerEvent& e) {
    if (!bob()) timer::cancel(e.timer);
  });
}

// Works for a group with no loop or no arrow too, so callers need not know whether one was shown.
void BobbingArrows::hide(eng::Group& from) {
  if (auto it = loops_.find(&from); it != loops_.end()) {
    timer::cancel(it->second);
    loops_.erase(it);
  }
  if (auto arrow = childById(from, "arrow")) arrow->removeSelf();
}

// Stops the timers but leaves the arrow images in place. The map is emptied, so a second call does
// nothing.
void BobbingArrows::cancelAll() {
  for (auto& [group, loop] : loops_) timer::cancel(loop);
  loops_.clear();
}

// Null until the chrome exists.
HasResourceUpdate* SkillListScene::fullscreenDialog() { return chrome.get(); }

void SkillListScene::updateItemStatus(SkillCell& cell) {
  const auto card = cell.rowAs<data::SkillRecord>();
  if (!card) return;
  cell.info = levelupInfo(*card);
  // Written to the record even when the cell is not drawn, so the status is right whenever it is
  // drawn later.
  card->status = card->amount.get() >= cell.info.total ? status::levelup : status::normal;
  if (!cell.content) return;  // not drawn: the record and the status are enough
  if (cell.lv) cell.lv->setText(lvText(*card));
  if (cell.bar) cell.bar->setValue(cell.info.value, cell.info.needs);
  eng::Group& c = *cell.content;
  const double top = -cell.cellHeight / 2;
  // Removed before the badge is tested, so a repeated update neither doubles the mark nor leaves
  // one whose badge has gone.
  if (auto mark = childById(c, "new")) mark->removeSelf();
  if (BADGE().has("skill", card->id))
    IMG(ImgOptions{.image = {.path = "img/ui/dialog/lottery/new.png"},
                   .set = {.width = 30, .height = 16, .x = -cell.cellWidth / 2 + 18, .y = top + 9, .id = "new", .parent = &c}});
  if (card->status == status::levelup) arrows.show(c, cell.cellWidth / 2 - 14, top + 14);
  else arrows.hide(c);
}

void SkillListScene::unlockAchievement() {
  User& user = USER();
  // Counts different cards with at least one copy, not copies: ten copies of one card add 1.
  int owned = 0;
  for (const auto& card : user.data().skillList)
    if (card && card->amount.get() > 0) ++owned;
  // An achievement counts as recorded only when the game service could be asked for it: while it
  // is not connected the flag stays 0, so that the next opening tries again.
  GameService* gs = findGS();
  if (!gs || !gs->checkConnected()) return;
  Json& flags = user.data().archivement;
  bool set = false;
  for (int threshold : kThresholds) {
    const std::string key = "skill_" + std::to_string(threshold);
    // A missing or non-numeric flag counts as 0. With 13 cards owned, the keys for 6 and 12 are
    // unlocked if not yet flagged, and the higher ones are skipped.
    if (owned < threshold || toNumber(flags.value(key, Json(0))).value_or(0) != 0) continue;
    flags[key] = 1;
    set = true;
    gs->_unlockAchievement(key);
  }
  // One save covers all the flags set in this pass, and none is made when nothing changed.
  if (set) user.save();
}

ScenePtr makeSkillList() {
  auto scene = storyboard().newScene<SkillListScene>();
  scene->isAutoRemove = true;
  declareSound("click_3");
  // The callbacks below are handed over for the scene's own grid, so they capture it weakly to
  // avoid keeping it alive.
  std::weak_ptr<SkillListScene> weak = scene;
  makeTabbedGrid(*scene, *scene,
                 {.title = "知識",
                  .tab = "skillList",
                  .badgeKind = "skill",
                  .draw =
                      [weak](GridCell& cell) {
                        if (auto live = weak.lock()) drawEntry(*live, cell);
                      },
                  .tap =
                      [weak](const GridCellPtr& cell) {
                        auto live = weak.lock();
                        // A header is not a SkillCell, so the cast gives null and the tap is
                        // ignored without a sound.
                        auto card = std::dynamic_pointer_cast<SkillCell>(cell);
                        if (!live || !card) return;
                        playSound("click_3");
                        // Passes the cell rather than the card, so that the dialog can update and
                        // animate that same cell when it closes.
                        live->board().showOverlay("dialog.skill", {.options = SkillCardRef{.cell = card}});
                      },
                  .build = [](Scene& s) { build(static_cast<SkillListScene&>(s)); },
                  .entered = [](Scene& s) { static_cast<SkillListScene&>(s).unlockAchievement(); },
                  .leaving = [](Scene& s) { static_cast<SkillListScene&>(s).arrows.cancelAll(); }});
  // Covers a scene destroyed without going through the leaving callback, whose timers would
  // otherwise still be running.
  scene->on("onDestroy", [](Scene& base) { static_cast<SkillListScene&>(base).arrows.cancelAll(); });
  return scene;
}

void registerSkillDialogs() {
  registerSceneModule("src.dialog.skillList", [] { return makeSkillList(); });
  registerSceneModule("src.dialog.skill", [] { return makeSkill(); });
}

}  // namespace morvane::dialog
