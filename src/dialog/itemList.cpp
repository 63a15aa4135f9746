// "dialog.itemList": the chrome titled "道具" with the wallet, the tab bar at its foot and the items
// four to a row, drawn near the view; its way in and out is that of the tabbed grids, for the
// items' "new" marks.
#include "src/dialog/itemList.hpp"

#include <algorithm>

#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"
#include "src/dialog/buyBooster.hpp"
#include "src/dialog/item.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ui/fullscreenDialog.hpp"

namespace morvane::dialog {

namespace {

constexpr double kCellHeight = 90, kGapX = 8, kGapY = 12, kBottomRoom = 80, kPictureMax = 56;

using ItemPtr = std::shared_ptr<data::ItemRecord>;

std::string amountText(const data::ItemRecord& row) { return "x" + numberToText(row.amount.get()); }

// The ids "picture" and "amount" set here are the ones updateItemStatus looks up again, so they
// must stay the same in both. The closing call to it adds the grey state and the "new" mark, so
// that a fresh cell and a refreshed one look alike.
void drawCell(ItemListScene& s, GridCell& cell) {
  const auto row = cell.rowAs<data::ItemRecord>();
  if (!row) return;
  eng::Group* c = cell.content.get();
  // Offsets count from the cell's top edge: with a height of 90, top is -45, the picture lies at y
  // -13, the name at 21 and the amount at 36.
  const double top = -cell.cellHeight / 2;
  const double picY = top + 32;
  IMG(ImgOptions{.image = {.path = "img/ui/glow.png"},
                 .set = {.width = 64, .height = 64, .y = picY, .blendMode = "add", .alpha = 0.4, .id = "glow", .parent = c}});
  auto pic = IMG(ImgOptions{.image = {.path = row->pic.path}, .set = {.y = picY, .scale = row->pic.scale * 0.85, .id = "picture", .parent = c}});
  // A picture drawn larger than its art usually is keeps within the cell.
  if (pic && pic->width() > 0 && pic->height() > 0) {
    // The smaller ratio lets both sides fit: art of 112 by 80 gives min(0.5, 0.7) = 0.5, so a
    // scale of 0.85 drops to 0.5 and the picture is drawn 56 by 40. Smaller scales are left alone.
    const double fit = std::min(kPictureMax / pic->width(), kPictureMax / pic->height());
    if (pic->xScale() > fit) pic->setScale(fit, fit);
  }
  auto name = LABEL({.text = _(row->name), .fontSize = 12, .set = {.y = top + 66, .id = "name", .parent = c}});
  fitWidth(*name, cell.cellWidth - 4);
  LABEL({.text = amountText(*row), .fontSize = 11, .color = "#FFE9A0", .set = {.y = top + 81, .id = "amount", .parent = c}});
  s.updateItemStatus(cell);
}

// Serves both the first layout and later rebuilds. isTouchable is decided here once per build; the
// tap handler tests isInert again for amounts that changed since.
void build(ItemListScene& s) {
  std::vector<GridEntry> entries;
  for (const ItemPtr& row : bagRows(USER()))
    entries.push_back({.row = row, .isTouchable = !isInert(*row), .id = "cell_" + row->code});
  fillCellGrid(*s.scrollView, entries,
               {.width = s.scrollView->width(), .columns = 4, .cellHeight = kCellHeight, .gap = kGapX, .rowGap = kGapY,
                .bottomRoom = kBottomRoom});
}

}  // namespace

// The reference does not keep the cell alive, so callers must expect null once the cell is gone.
// The returned pointer shares ownership of the row and stays valid without the cell.
std::shared_ptr<data::ItemRecord> itemOf(const ItemCellRef& ref) {
  auto cell = ref.cell.lock();
  return cell ? cell->rowAs<data::ItemRecord>() : nullptr;
}

std::string itemDialogFor(const std::string& code) {
  if (code == "gem") return "dialog.gemList";
  if (code == "ancoin") return "dialog.ancoinList";
  return "dialog.item";
}

bool isInert(const data::ItemRecord& row) { return row.amount.get() <= 0 && row.code != "gem"; }

std::vector<std::shared_ptr<data::ItemRecord>> bagRows(User& user) {
  UserRecord& record = user.data();
  std::vector<ItemPtr> rows;
  for (const ItemPtr& row : record.itemList) {
    if (!row) continue;
    // The gem row's amount is a copy of the record's own gem count, refreshed on each call. It
    // must be set before the filter below and before any cell shows it.
    if (row->code == "gem") row->amount.set(record.gem());
    // A deprecated row with 2 left stays and with 0 is dropped; a row without the mark stays at 0
    // too and is drawn grey.
    if (row->amount.get() > 0 || row->deprecated == 0) rows.push_back(row);
  }
  // Only the local list of pointers is sorted, so the record's itemList keeps its order.
  std::stable_sort(rows.begin(), rows.end(), [](const ItemPtr& a, const ItemPtr& b) { return a->id < b->id; });
  return rows;
}

HasResourceUpdate* ItemListScene::fullscreenDialog() { return chrome.get(); }

void ItemListScene::buildScrollView(const std::string&) {
  if (!scrollView) return;
  // Read before the rebuild and put back after it, so that the player stays at the same place in
  // the bag.
  const double y = scrollView->getScrollXY().second;
  build(*this);
  if (y != 0) {
    scrollView->scrollTo({.y = y, .time = 0, .keepLimit = true});
    scrollView->delayedRender();
  }
}

// May be called again on a cell already drawn: each part is either set outright or removed before
// it is added.
void ItemListScene::updateItemStatus(GridCell& cell) {
  const auto row = cell.rowAs<data::ItemRecord>();
  if (!row || !cell.content) return;
  eng::Group& c = *cell.content;
  const bool inert = isInert(*row);
  c.setAlpha(inert ? 0.5 : 1);
  if (auto pic = childById(c, "picture")) {
    if (inert) pic->setFillEffect(eng::FillEffect{.name = "filter.grayscale"});
    else pic->setFillEffect(std::nullopt);
  }
  if (auto amount = std::dynamic_pointer_cast<Label>(childById(c, "amount"))) amount->setText(amountText(*row));
  // The old mark goes first, so a repeated call leaves one mark at most, and none once the badge
  // is cleared.
  if (auto mark = childById(c, "new")) mark->removeSelf();
  if (BADGE().has("item", row->id))
    IMG(ImgOptions{.image = {.path = "img/ui/dialog/lottery/new.png"},
                   .set = {.width = 30, .height = 16, .x = -cell.cellWidth / 2 + 18, .y = -cell.cellHeight / 2 + 9, .id = "new", .parent = &c}});
}

ScenePtr makeItemList() {
  auto scene = storyboard().newScene<ItemListScene>();
  scene->isAutoRemove = true;
  declareSound("click_3");
  // The callbacks hold the scene weakly, so they do not prolong its life, and do nothing once it
  // is gone.
  std::weak_ptr<ItemListScene> weak = scene;
  makeTabbedGrid(*scene, *scene,
                 {.title = "道具",
                  .tab = "itemList",
                  .badgeKind = "item",
                  .draw =
                      [weak](GridCell& cell) {
                        if (auto live = weak.lock()) drawCell(*live, cell);
                      },
                  .tap =
                      [weak](const GridCellPtr& cell) {
                        auto live = weak.lock();
                        const auto row = cell ? cell->rowAs<data::ItemRecord>() : nullptr;
                        // A cell that became inert since it was laid out stays inert.
                        if (!live || !row || isInert(*row)) return;
                        playSound("click_3");
                        live->board().showOverlay(itemDialogFor(row->code), {.options = ItemCellRef{.cell = cell}});
                      },
                  .build = [](Scene& s) { build(static_cast<ItemListScene&>(s)); }});
  // What the dialogs over the bag trigger after they changed the player's belongings.
  scene->on("buildScrollView", [](Scene& base, const SceneParams& p) {
    static_cast<ItemListScene&>(base).buildScrollView(p.data.is_string() ? p.data.get<std::string>() : "");
  });
  scene->on("updateBadge", [](Scene& base) { static_cast<ItemListScene&>(base).updateBadge(); });
  return scene;
}

// Only factories are handed over; no scene is built here. The names carry a "src." prefix that the
// ids given to showOverlay leave out.
void registerItemDialogs() {
  registerSceneModule("src.dialog.itemList", [] { return makeItemList(); });
  registerSceneModule("src.dialog.item", [] { return makeItem(); });
  registerSceneModule("src.dialog.buyBooster", [] { return makeBuyBooster(); });
}

}  // namespace morvane::dialog
