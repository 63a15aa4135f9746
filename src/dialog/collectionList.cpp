// "dialog.collectionList": the album. The chrome titled "收集" with the count of completed series in
// its note, and per series begun a header and its pieces four to a row: a missing piece is a faint
// question mark that ignores touches, an owned one its picture, its name and the "new" mark.
#include "src/dialog/collectionList.hpp"

#include <algorithm>

#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ui/fullscreenDialog.hpp"

namespace morvane::dialog {

namespace {

// Looked up in afterEnter; when no module is registered under this name, the album opens without a
// tutorial.
constexpr const char* kTutorial = "src.ext.tutor.tutor_collectionList";
constexpr double kCellHeight = 84, kHeaderHeight = 28;

// A linear scan that compares as doubles, so a stored 12.0 matches the id 12. Elements that are
// not numbers are passed over, and a value that is not an array counts as owning nothing.
bool holds(const Json& ids, int id) {
  if (!ids.is_array()) return false;
  return std::any_of(ids.begin(), ids.end(), [id](const Json& v) { return v.is_number() && v.get<double>() == id; });
}

// Holds the controls between the lifecycle events. The handlers in makeCollectionList cast their
// Scene& to this class without a check, so they may be installed only on a scene created as this
// type.
class CollectionListScene : public Scene, public HasFullscreenDialog {
 public:
  using Scene::Scene;
  HasResourceUpdate* fullscreenDialog() override { return chrome.get(); }
  std::shared_ptr<FullscreenDialog> chrome;
  std::shared_ptr<eng::Group> dialog;
  std::shared_ptr<ScrollView> scrollView;
};

// Draws one cell, with (0, 0) at its centre. The row's type follows from `isHeader`: a series for
// a header, otherwise a collection piece.
void drawEntry(GridCell& cell) {
  eng::Group* c = cell.content.get();
  if (cell.isHeader) {
    const auto series = cell.rowAs<data::SeriesRecord>();
    RECT({.set = {.width = cell.cellWidth, .height = cell.cellHeight, .fillColor = "#FFFFFF", .alpha = 0.08, .parent = c}});
    LABEL({.text = _(series ? series->name : "") + _(" - 系列"), .fontSize = 13, .color = "#FFE9A0",
           .set = {.id = "name", .parent = c}});
    return;
  }
  const auto piece = cell.rowAs<data::CollectionRecord>();
  if (!piece) return;
  // 16 units of the height are kept for the name. A cell 76 wide and 84 high gives side = min(76,
  // 68) - 4 = 64 and picY = -42 + 32 + 2 = -8, so the picture area runs from -40 to 24 and the
  // name sits at 34.
  const double side = std::min(cell.cellWidth, cell.cellHeight - 16) - 4;
  const double picY = -cell.cellHeight / 2 + side / 2 + 2;
  // The piece itself does not know whether it is owned: build() puts the flag into the entry's
  // data. A cell without a record, or whose data lacks the flag, is drawn as missing.
  const RowRecord* rec = findRowRecord(cell);
  const bool owned = rec && rec->data.value("owned", false) == true;
  if (!owned) {
    IMG(ImgOptions{.image = {.path = "img/icon/question.png"},
                   .set = {.width = side * 0.6, .height = side * 0.6, .y = picY, .alpha = 0.2, .id = "question", .parent = c}});
    return;
  }
  IMG(ImgOptions{.image = {.path = "img/ui/light/light_bank.png"},
                 .set = {.width = side, .height = side, .y = picY, .blendMode = "add", .alpha = 0.35, .id = "glow", .parent = c}});
  IMG(ImgOptions{.image = {.path = piece->pic.path},
                 .set = {.width = side * 0.75, .height = side * 0.75, .y = picY, .id = "picture", .parent = c}});
  auto name = LABEL({.text = _(piece->name), .fontSize = 10, .set = {.y = cell.cellHeight / 2 - 8, .id = "name", .parent = c}});
  fitWidth(*name, cell.cellWidth);
  // The badges are cleared in beforeExit and not here, so a cell drawn again during the same visit
  // keeps its mark.
  if (BADGE().has("collection", piece->id))
    IMG(ImgOptions{.image = {.path = "img/ui/dialog/lottery/new.png"},
                   .set = {.width = 30, .height = 16, .x = side / 2 - 12, .y = -cell.cellHeight / 2 + 8, .id = "new", .parent = c}});
}

// Runs at beforeEnter, so the list and the count reflect what the player owns when the album
// opens, not when the scene was made.
void build(CollectionListScene& s) {
  const Album album = buildAlbum(USER().ds(), USER().data().attrs.get("collection"));
  std::vector<GridEntry> entries;
  entries.reserve(album.entries.size());
  for (const AlbumEntry& e : album.entries) {
    // A set `series` marks a header; the other branch reads `piece` without a check, so an entry
    // must carry one of the two. `isTouchable` follows ownership, which keeps missing pieces from
    // opening a card.
    if (e.series) entries.push_back({.row = e.series, .isHeader = true, .isTouchable = false, .id = "series_" + e.series->code});
    else
      entries.push_back({.row = e.piece, .isTouchable = e.owned, .id = "cell_" + std::to_string(e.piece->id), .data = Json{{"owned", e.owned}}});
  }
  fillCellGrid(*s.scrollView, entries,
               {.width = s.scrollView->width(), .columns = 4, .cellHeight = kCellHeight, .headerHeight = kHeaderHeight});
  s.chrome->setMsg(_F("系列完成： %d", album.completed));
}

}  // namespace

// Gathers a series' pieces first and appends them afterwards, because whether the series is listed
// is known only once all its children have been checked.
Album buildAlbum(DS& ds, const Json& ownedIds) {
  Album album;
  for (const auto& series : data::seriesRows(ds)) {
    if (!series) continue;
    std::vector<std::shared_ptr<data::CollectionRecord>> pieces;
    bool any = false;
    int run = 0;
    bool broken = false;
    for (int id : series->children) {
      auto piece = rowAs<data::CollectionRecord>(ds.find("collection", id));
      // A child id without a record is left out before the counting, so it neither shows up nor
      // breaks the run.
      if (!piece) continue;
      const bool owned = holds(ownedIds, id);
      any = any || owned;
      // `run` counts owned pieces from the front up to the first missing one. Owning the 1st, 2nd,
      // 4th and 5th gives a run of 2: the series is listed but not completed. Owning the first
      // four completes it even if a fifth is missing.
      if (!broken && owned) ++run;
      else broken = true;
      pieces.push_back(piece);
    }
    if (run >= 4) ++album.completed;
    if (!any) continue;
    album.entries.push_back({.series = series});
    for (const auto& piece : pieces) album.entries.push_back({.piece = piece, .owned = holds(ownedIds, piece->id)});
  }
  return album;
}

// Creates the controls and installs the handlers; the list stays empty until beforeEnter calls
// build().
ScenePtr makeCollectionList() {
  auto scene = storyboard().newScene<CollectionListScene>();
  scene->isAutoRemove = true;
  declareSound("click_3");
  CollectionListScene& s = *scene;
  GridScreen screen = buildGridScreen(s, "收集", false);
  s.chrome = screen.chrome;
  s.dialog = screen.dialog;
  const double top = screen.top, bottom = screen.bottom;
  // The scene holds the scroll view and the scroll view holds the tap handler, so a strong pointer
  // in the handler would form a cycle and keep the scene alive.
  std::weak_ptr<Scene> weak = scene;
  s.scrollView = makeCellGrid({.scene = &s,
                               .parent = s.dialog.get(),
                               .y = (top + bottom) / 2,
                               .width = W() - 16,
                               .height = bottom - top,
                               .draw = [](GridCell& cell, double) { drawEntry(cell); },
                               .tap =
                                   [weak](const GridCellPtr& cell) {
                                     auto live = weak.lock();
                                     if (!live) return;
                                     playSound("click_3");
                                     // The card receives the cell as a weak pointer and so does
                                     // not extend its life.
                                     live->board().showOverlay("dialog.collection", {.options = PieceCard{.cell = cell}});
                                   }});

  scene->on("beforeEnter", [](Scene& base) {
    auto& s = static_cast<CollectionListScene&>(base);
    build(s);
    // One screen height down and transparent: the starting point of the slide in onEnter.
    s.dialog->setY(H());
    s.dialog->setAlpha(0);
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<CollectionListScene&>(base);
    s.transition(s.dialog, {.y = 0, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
    // Lasts as long as the slide, so the profile is removed only after the album has arrived.
    WAIT(300);
    // The album takes the profile's place.
    if (s.board().getScene("dialog.profile")) s.board().removeScene("dialog.profile");
  });

  scene->on("afterEnter", [](Scene& s) {
    if (!hasModule(kTutorial)) return;
    // `play` points into `made`, which therefore has to stay alive here; the task below takes its
    // own copy of the function because it can outlast this handler.
    const std::any made = requireModule(kTutorial);
    // The pointer form of any_cast yields null for another type instead of throwing; an empty
    // function is turned away as well.
    const auto* play = std::any_cast<CollectionListTutorial>(&made);
    if (!play || !*play) return;
    std::weak_ptr<Scene> weak = s.self();
    SYNC(
        [weak, run = *play] {
          if (auto live = weak.lock()) run(*live);
        },
        "dialog.collectionList:tutorial");
  });

  scene->on("beforeExit", [](Scene& s) {
    BADGE().reset("collection");
    // Saved after the reset, so that the cleared state is what gets stored.
    BADGE().save();
    s.board().wakeupScene("#main");
  });

  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<CollectionListScene&>(base);
    s.transition(s.dialog, {.y = H(), .alpha = 0, .time = 300, .easing = eng::easing::outQuad});
    // Outlasts the 300 ms slide by 100 ms; with the second wait the exit takes 500 ms.
    WAIT(400);
    s.board().hideTopSceneHighlight();
    WAIT(100);
  });
  return scene;
}

void registerCollectionDialogs() {
  registerSceneModule("src.dialog.collectionList", [] { return makeCollectionList(); });
  registerSceneModule("src.dialog.collection", [] { return makeCollection(); });
  registerSceneModule("src.dialog.collectionExchange", [] { return makeCollectionExchange(); });
}

}  // namespace morvane::dialog
