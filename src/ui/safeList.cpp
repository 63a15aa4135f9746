/*
 * Builds the strongbox grid and decides what a tap on a tile does. `make` creates header and frame
 * first, the tiles after. Tiles report touches to the grid through callbacks; the grid runs the
 * press animation and, on release, opens the sale dialog or calls the tile's `open` or `close`.
 * The tile moves the coins and then calls back `updateSafeInfo` and, where the cash calls for it,
 * `setAllSafeImgStatus`, so sum line and greying follow the shared user data. Callbacks and tasks
 * hold grid and tiles weakly, as they may outlive them.
 */
#include "src/ui/safeList.hpp"

#include <algorithm>

#include "engine/display/shapes.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/locker.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/safes.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.safeList";
constexpr double kPressScale = 1.2, kPressMs = 100;

double deposit() { return toNumber(USER().call("getDeposit")).value_or(0); }

std::shared_ptr<data::SafeRecord> rowById(int id) {
  return rowAs<data::SafeRecord>(USER().ds().find("safe", id));
}

std::shared_ptr<Label> caption(eng::Group& into, const char* text, double x, double y) {
  return LABEL({.text = _(text), .fontSize = 10, .color = "#c8ccd8", .set = {.x = x, .y = y, .parent = &into}});
}

}  // namespace

std::string safeSumText(double deposit, double cash) {
  return data::moneyText(deposit) + " + " + data::moneyText(cash) + " = " + data::moneyText(deposit + cash);
}

std::shared_ptr<SafeGrid> SafeGrid::make(SafeGridOptions options) {
  for (const char* sound : {"click_3", "coin", "close_door", "rival_wrong"}) dialog::declareSound(sound);
  // The constructor is private, so `make_shared` can't reach it. The build steps wait until a
  // shared_ptr owns the grid, because they call `shared_from_this`; `buildFrame` comes first as it
  // creates `tiles_`, which `buildGrid` fills.
  std::shared_ptr<SafeGrid> grid(new SafeGrid(options));
  grid->setId("safeList");
  grid->buildFrame();
  grid->buildGrid();
  return grid;
}

SafeGrid::SafeGrid(SafeGridOptions options) : scene(options.scene), box_(options.box) {}

void SafeGrid::buildFrame() {
  // `box_.y` is the centre. With the default box the top edge is 0 - 125 = -125, which puts the
  // header's centre at -125 - 22 - 2 = -149 and leaves 2 units between bar and box.
  const double top = box_.y - box_.height / 2;
  // The header: a dark bar above the box with the captions, the sum line and "補充".
  auto header = std::make_shared<eng::Group>();
  header->setId("header");
  header->setY(top - kHeaderHeight / 2 - 2);
  insert(header);
  auto bar = std::make_shared<eng::RoundedRect>(box_.width, kHeaderHeight, 6);
  bar->setFillColor({0.05, 0.06, 0.1, 0.85});
  header->insert(bar);
  const double sumX = -28;
  caption(*header, "存款", sumX - 72, -14);
  caption(*header, "現金", sumX, -14);
  caption(*header, "總資產", sumX + 72, -14);
  sum_ = BITMAP_LABEL({.text = "", .font = "safe", .fontSize = kSumFontSize, .set = {.x = sumX, .y = 6, .id = "sum", .parent = header.get()}});
  std::weak_ptr<SafeGrid> weak = std::static_pointer_cast<SafeGrid>(shared_from_this());
  auto refill = dialog::button("btnRefill", _("補充"), [weak] {
    if (!weak.lock()) return;
    dialog::playSound("click_3");
    storyboard().showOverlay("dialog.shopVendor", {.data = Json{{"tabValue", "coin"}}});
  });
  refill->setScale(0.7, 0.7);
  refill->setX(box_.width / 2 - 34);
  header->insert(refill);

  // The framed box.
  auto frame = std::make_shared<eng::RoundedRect>(box_.width - 2 * box_.margin, box_.height - 2 * box_.margin, 8);
  frame->setId("box");
  frame->setY(box_.y);
  frame->setFillColor({0.08, 0.1, 0.16, 0.6});
  frame->setStroke({0.55, 0.6, 0.72, 0.8}, 2);
  insert(frame);

  tiles_ = std::make_shared<eng::Group>();
  tiles_->setId("tiles");
  insert(tiles_);
  updateSafeInfo(true);
}

// Maps a list position, counted from 0, to a tile centre, row by row. With the default box a cell
// is (280 - 40 - 8) / 3 = 77.3 wide; index 0 gives about (-81.3, -84), index 4 is column 1, row 1
// and gives (0, 0).
eng::Point SafeGrid::cellCentre(int index0) const {
  const double cellW = (box_.width - 2 * kSideMargin - 2 * kGap) / 3;
  const int col = index0 % 3, row = index0 / 3;
  const double top = box_.y - box_.height / 2 + 1;
  return {-box_.width / 2 + kSideMargin + cellW / 2 + col * (cellW + kGap), top + kCellHeight / 2 + row * (kCellHeight + kGap)};
}

void SafeGrid::updateSafeInfo(bool noSceneUpdate) {
  if (sum_) {
    sum_->setText(safeSumText(deposit(), USER().data().coin()));
    // Large sums are scaled down to the room left of "補充".
    sum_->setScale(1, 1);
    // The scale went back to 1 first, so a sum that was shrunk once can grow again when it gets
    // shorter.
    dialog::fitWidth(*sum_, box_.width - 84);
  }
  if (noSceneUpdate) return;
  if (auto s = scene.lock())
    if (auto* wallet = dynamic_cast<HasResourceUpdate*>(s.get())) wallet->update();
}

// Positions come from the index in `safeList`, so a null row leaves its cell free, and a tile
// added by "update" lands where a full build would put it. Tiles already present are not touched
// then.
void SafeGrid::buildGrid(const std::string& mode) {
  const bool update = mode == "update";
  if (!update)
    while (tiles_->childCount() > 0) tiles_->remove(tiles_->childCount());
  const double cellW = (box_.width - 2 * kSideMargin - 2 * kGap) / 3;
  std::weak_ptr<SafeGrid> weak = std::static_pointer_cast<SafeGrid>(shared_from_this());
  const auto handler = [weak](void (SafeGrid::*fn)(SafeTile&)) {
    return [weak, fn](SafeTile& t) {
      if (auto g = weak.lock()) ((*g).*fn)(t);
    };
  };
  const auto& list = USER().data().safeList;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& row = list[i];
    if (!row || (update && tile(row->id))) continue;
    const eng::Point at = cellCentre(static_cast<int>(i));
    UI({.options = {{"path", "ui.safeList.safe"}},
        .typed = SafeTileOptions{.data = row,
                                 .x = at.x,
                                 .y = at.y,
                                 .touchWidth = cellW,
                                 .touchHeight = kCellHeight,
                                 .onPressSafe = handler(&SafeGrid::pressSafe),
                                 .onCancelSafe = handler(&SafeGrid::cancelSafe),
                                 .onReleaseSafe = handler(&SafeGrid::releaseSafe)},
        .parent = tiles_.get()});
  }
}

// Searches by the id that `SafeTile::build` sets, so both must form the name alike. Null when no
// child bears it.
std::shared_ptr<SafeTile> SafeGrid::tile(int id) const {
  const std::string name = "groupSafe" + std::to_string(id);
  for (const eng::DisplayPtr& child : tiles_->children())
    if (child->id() == name) return std::dynamic_pointer_cast<SafeTile>(child);
  return nullptr;
}

// Cancels the tile's last press tween first, so that growing and shrinking don't run together. A
// tile without data uses the key 0.
void SafeGrid::pressSafe(SafeTile& t) {
  const int id = t.data ? t.data->id : 0;
  transition::cancel(pressTweens_[id]);
  pressTweens_[id] = transition::play(t.shared_from_this(), TransitionParams{.xScale = kPressScale, .yScale = kPressScale, .time = kPressMs});
}

void SafeGrid::cancelSafe(SafeTile& t) {
  const int id = t.data ? t.data->id : 0;
  transition::cancel(pressTweens_[id]);
  pressTweens_[id] = transition::play(t.shared_from_this(), TransitionParams{.xScale = 1, .yScale = 1, .time = kPressMs});
}

// Shrinks the tile before the checks, so a busy one returns to its size too. The row is then
// looked up anew by id, so status and coins are those of this moment.
void SafeGrid::releaseSafe(SafeTile& t) {
  cancelSafe(t);
  if (t.busy || !t.data) return;
  const auto row = rowById(t.data->id);
  if (!row) return;
  t.data = row;
  if (row->status == data::status::sale) {
    dialog::playSound("click_3");
    storyboard().showOverlay("dialog.safe",
                             {.data = Json{{"id", row->id}},
                              .options = dialog::SafeOfferOptions{.opener = std::static_pointer_cast<SafeGrid>(shared_from_this())}});
    return;
  }
  if (row->status != data::status::normal) return;
  if (row->coin > 0) t.open(*this);
  else t.close(*this);
}

void SafeGrid::setAllSafeImgStatus(bool colour) {
  for (const auto& row : USER().data().safeList)
    if (auto t = row ? tile(row->id) : nullptr; t && t->inUse() && t->data->coin <= 0) t->setGrey(!colour);
}

void SafeGrid::showBounceAnimation() {
  for (const eng::DisplayPtr& child : tiles_->children()) {
    // `tiles_` also holds the doors and warnings that tiles put there for a while; the cast leaves
    // them out.
    auto t = std::dynamic_pointer_cast<SafeTile>(child);
    if (!t || !t->isVisible() || !t->pictureHolder) continue;
    const auto& pic = t->pictureHolder;
    // Moves the picture holder, not the tile, so label and touch area stay in place. From its
    // usual -8 the picture rises to between -13 and -18, then drops back.
    const double y0 = pic->y();
    transition::play(pic, TransitionChain{.steps = {{.y = y0 - static_cast<double>(dice(5, 10)),
                                                     .rotation = static_cast<double>(dice(-2, 2)),
                                                     .time = 100 + static_cast<double>(dice(-50, 100)),
                                                     .easing = eng::easing::outQuad},
                                                    {.y = y0, .rotation = 0, .time = 100, .easing = eng::easing::inQuad}}});
  }
}

// The update build comes before the lookups, so that a strongbox new to the list has its tile by
// then.
void SafeGrid::addSafe(int id, std::optional<int> next) {
  updateSafeInfo();
  buildGrid("update");
  auto bought = tile(id);
  if (bought) {
    bought->data = rowById(id);
    bought->setImg(bought->data->sheetIdx.close);
    bought->setGrey(false);
    bought->label->setText(safeAmountText(bought->data->size) + "/" + safeAmountText(bought->data->size));
  }
  std::weak_ptr<SafeTile> fresh;
  if (next)
    if (auto t = tile(*next)) {
      // The row goes in before `setText`, which reads the status from it. Alpha 0 ahead of
      // `setVisible` prevents a flash before the fade, which the task starts with a delay of 500
      // ms.
      t->data = rowById(*next);
      t->setImg(kSafeSaleFrame);
      t->setText(t->data->coin, t->data->size);
      t->setAlpha(0);
      t->setVisible(true);
      fresh = t;
    }
  std::weak_ptr<SafeGrid> weak = std::static_pointer_cast<SafeGrid>(shared_from_this());
  std::weak_ptr<SafeTile> weakBought = bought;
  SYNC(
      [weak, weakBought, fresh] {
        // The screen stays locked until this ends, also when the task is cancelled.
        ScreenLock held = uiCore().locker.hold();
        // Stands ahead of the check below, so the next offer fades in even if the bought tile is
        // missing.
        if (auto t = fresh.lock()) transition::play(t, TransitionParams{.alpha = 1, .time = 500, .delay = 500});
        auto g = weak.lock();
        auto t = weakBought.lock();
        if (!g || !t) return;
        // The opening holds only weak references across its waits.
        SafeTile* tile = t.get();
        // `firstOpen` uses these raw references only before its first wait and works through weak
        // ones afterwards.
        SafeGrid* grid = g.get();
        t.reset();
        g.reset();
        tile->firstOpen(*grid);
      },
      "safe:addSafe");
}

void SafeGrid::onFinalize() {
  for (auto& [id, tween] : pressTweens_) transition::cancel(tween);
  pressTweens_.clear();
}

void registerSafeListModules() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      SafeGridOptions o;
      // The pointer form of `any_cast` gives null instead of throwing, so a record without these
      // options yields the default box and no scene.
      if (const auto* typed = std::any_cast<SafeGridOptions>(&record.typed)) o = *typed;
      return SafeGrid::make(std::move(o));
    }));
  });
  registerSafeTileModule();
}

}  // namespace morvane
