/*
 * Builds the home tile grids and drives the scene that shows them. A scene picks its grid once, at
 * creation, from `v2` and the tutorial flags, and afterwards only refreshes the tiles it has.
 * Entry and wake-up both lead to runSteps(), which waits for the scene to be on top and then runs
 * the registered tutorial steps in order. `stepsRunning` is shared by both ways in, so two runs
 * never overlap.
 */
#include "src/home.hpp"

#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/ext/ads/_ADS.hpp"
#include "src/startUpParts.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "src/ui/tile/bank.hpp"
#include "src/ui/tile/homeTile.hpp"

namespace morvane {

namespace {

LayoutEntry cell(const char* id, double x, double y, double w, double h) {
  return {.id = id, .x = x, .y = y, .w = w, .h = h};
}

double unsafeBand() { return (H() - SAH()) / 2; }

bool flagIs1(const char* name) { return userFlag(name) == 1; }

// Clears the guard however the steps end (a step that raises, a cancelled task).
struct StepsGuard {
  // A reference to the scene's own field, so the scene must outlive the guard.
  bool& flag;
  ~StepsGuard() { flag = false; }
};

}  // namespace

// Cells give first column, first row, width and height, counted from 1 on 24 columns and 24 rows:
// the stage list starts at column 7, is 18 wide and so ends at column 24. A changed cell needs its
// neighbours changed too, or tiles overlap or leave a gap.
HomeGrid classicGrid() {
  return {.margin = {.top = unsafeBand() + 32, .left = 6, .bottom = 5, .right = 6},
          .padding = {.x = 6, .y = 4},
          .tiles = {cell("ui.tile.profile", 1, 1, 6, 6), cell("ui.tile.stageList", 7, 1, 18, 9),
                    cell("ui.tile.live", 1, 15, 12, 10), cell("ui.tile.friendList", 1, 7, 6, 8),
                    cell("ui.tile.bank", 13, 15, 12, 5), cell("ui.tile.skillList", 7, 10, 6, 5),
                    cell("ui.tile.itemList", 13, 10, 6, 5), cell("ui.tile.safeList", 19, 10, 6, 5),
                    cell("ui.tile.shop", 13, 20, 12, 5)}};
}

HomeGrid secondGrid(bool six) {
  const bool wide = IS_WIDE_SCREEN();
  HomeGrid g{.margin = {.top = unsafeBand() + 28, .left = wide ? 4.0 : 6.0, .bottom = wide ? 1.0 : 3.0,
                        .right = wide ? 4.0 : 6.0},
             .padding = {.x = wide ? 4.0 : 6.0, .y = wide ? 1.0 : 3.0},
             .tiles = {}};
  // Only the top band differs: three tiles of 8 columns or two of 12 fill the same 24 columns and
  // rows 1 to 5, so the tiles from row 6 down fit both.
  if (six)
    g.tiles = {cell("ui.tile.v2.profile", 1, 1, 8, 5), cell("ui.tile.v2.tools", 9, 1, 8, 5),
               cell("ui.tile.v2.friendList", 17, 1, 8, 5)};
  else
    g.tiles = {cell("ui.tile.v2.profile", 1, 1, 12, 5), cell("ui.tile.v2.friendList", 13, 1, 12, 5)};
  for (LayoutEntry e : {cell("ui.tile.v2.stageList", 1, 6, 24, 13), cell("ui.tile.v2.live", 1, 19, 12, 6),
                        cell("ui.tile.v2.bank", 13, 19, 12, 6)})
    g.tiles.push_back(e);
  return g;
}

bool secondGridHasSix() { return flagIs1("tutorItem") || flagIs1("tutorSkill") || flagIs1("tutorSafe"); }

void HomeScene::build() {
  // `v2` must be set by now; the module builder sets it right after making the scene. Flags that
  // change later do not alter a grid already built.
  HomeGrid grid = v2 ? secondGrid(secondGridHasSix()) : classicGrid();
  layout = LAYOUT({.margin = grid.margin, .padding = grid.padding, .set = {.id = "layout", .parent = this}});
  layout->set(grid.tiles, 0);
}

void HomeScene::enter() {
  if (auto bar = findStatusBar()) bar->show(true);
  AUDIO().play("music", "main");
  if (Ads* ads = findADS()) ads->closeGift();
}

void HomeScene::updateTile() {
  // The casts ask each tile which interfaces it has: a tile may have one, both or neither, and an
  // id with no display object is skipped.
  for (const auto& [id, state] : layout->tile)
    if (eng::DisplayPtr t = field(*layout, id)) {
      if (auto* r = dynamic_cast<HomeTileRefresh*>(t.get())) r->refresh();
      if (auto* b = dynamic_cast<BankTileParts*>(t.get())) b->wake();
    }
}

void HomeScene::runSteps() {
  // A wake-up can arrive while an earlier run is still waiting below; it is dropped here, not
  // queued.
  if (stepsRunning) return;
  stepsRunning = true;
  StepsGuard guard{stepsRunning};
  // Yields until this scene is last in the display order, so no step starts under another scene;
  // an empty order does not hold it back.
  Storyboard& board = storyboard();
  while (!board.displayOrder.empty() && board.displayOrder.back() != id()) WAIT();
  const std::string module = v2 ? "src.ext.tutor.tutor_home_v2" : "src.ext.tutor.tutor_home";
  if (!hasModule(module)) return;
  const std::any made = requireModule(module);
  // The pointer form of any_cast gives null for another type instead of throwing.
  const auto* steps = std::any_cast<HomeSteps>(&made);
  if (!steps) return;
  const HomeSteps list = *steps;
  for (const HomeStep& step : list)
    if (step) step(*this);
}

void HomeScene::wakeup() {
  // The tiles refresh at once; the steps may still have to wait for the scene to come on top.
  updateTile();
  std::weak_ptr<Scene> weak = self();
  SYNC(
      [weak] {
        // The weak pointer does not keep a closed scene alive for the task; once locked, `s` holds
        // it until the steps end.
        if (auto s = std::static_pointer_cast<HomeScene>(weak.lock())) s->runSteps();
      },
      "home:steps");
}

void HomeScene::resume() {
  // The ids belong to different grids, so one loop serves both kinds of home scene.
  for (const char* id : {"ui.tile.bank", "ui.tile.v2.bank"})
    if (eng::DisplayPtr t = field(*layout, id))
      if (auto* b = dynamic_cast<BankTileParts*>(t.get())) b->wake();
}

bool HomeScene::onBack() {
  askExitGame();
  return true;
}

void registerHomeScenes() {
  registerHomeTileModules();
  registerBankTileModules();
  for (const bool v2 : {false, true})
    registerSceneModule(v2 ? "src.home_v2" : "src.home", [v2] {
      auto scene = storyboard().newScene<HomeScene>();
      // Captured by value, so each of the two registered builders keeps its own `v2`.
      scene->v2 = v2;
      scene->on("onCreate", [](Scene& me) { static_cast<HomeScene&>(me).build(); });
      scene->on("beforeEnter", [](Scene& me) { static_cast<HomeScene&>(me).enter(); });
      scene->on("afterEnter", [](Scene& me) { static_cast<HomeScene&>(me).runSteps(); });
      scene->on("onWakeup", [](Scene& me) { static_cast<HomeScene&>(me).wakeup(); });
      scene->on("onResume", [](Scene& me) { static_cast<HomeScene&>(me).resume(); });
      scene->on("onAndroidBack", [](Scene& me) { return static_cast<HomeScene&>(me).onBack(); });
      return scene;
    });
}

}  // namespace morvane
