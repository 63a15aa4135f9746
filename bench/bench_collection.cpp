// The wardrobe, the album and the item bag: building the wardrobe with 91 avatars up to its first
// frame (the grid filled and the cells near the view drawn), one frame of scrolling through it (the
// render pass that draws the cells coming near and clears the far ones), building the album with all
// 69 series begun (69 headers and 276 pieces), and the same opening and scrolling for the bag
// holding all 24 items. No renderer is installed: the figures are the dialogs' own work.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/screen_runtime.hpp"
#include "bench/user_world.hpp"
#include "engine/io/files.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "src/_USER.hpp"
#include "src/data/series.hpp"
#include "src/dialog/avatarList.hpp"
#include "src/dialog/collectionList.hpp"
#include "src/dialog/itemList.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ui/commonWidgets.hpp"

namespace {

using namespace morvane;

struct CollectionWorld : bench::UserWorld {
  CollectionWorld() {
    eng::io::setRoots({.documents = base, .temporary = base});  // the generated pictures and fonts
    bench::loadScreenRuntime();
    registerCommonWidgets();
    UserRecord& record = user->data();
    record.avatarList.clear();
    for (const auto& row : data::rowsAs<data::AvatarRecord>(ds.getAll("avatar"))) {
      if (row->status == data::status::disabled) row->status = data::status::sale;
      record.avatarList.push_back(row);
    }
    if (record.avatarList.size() != 91) std::abort();
    Json owned = Json::array();
    for (const auto& series : data::seriesRows(ds)) owned.push_back(series->children.front());
    record.attrs.set("collection", owned);
    record.itemList.clear();
    for (const auto& row : data::items(ds)) {
      row->amount.set(3);
      row->status = data::status::normal;
      record.itemList.push_back(row);
    }
    if (record.itemList.size() != 24) std::abort();
  }
  // The scene made and prepared as the scene manager does before its entry.
  static ScenePtr prepare(ScenePtr scene) {
    scene->trigger("beforeEnter");
    return scene;
  }
};

void BM_AvatarListOpen(benchmark::State& state) {
  CollectionWorld world;
  for (auto _ : state) {
    ScenePtr scene = CollectionWorld::prepare(dialog::makeAvatarList());
    benchmark::DoNotOptimize(scene.get());
    storyboard().removeScene(scene);
  }
}
BENCHMARK(BM_AvatarListOpen)->Unit(benchmark::kMillisecond);

// Frames of scrolling 12 points each, down to the end of the list and back.
void scrollFrames(benchmark::State& state, ScrollView& view) {
  const double depth = view.groupItem->height() - view.height();
  double y = 0, step = -12;  // 12 points a frame, down to the end and back
  for (auto _ : state) {
    y += step;
    if (y < -depth || y > 0) step = -step, y += 2 * step;
    view._view->setY(y);
    view.delayedRender(false);
  }
}

void BM_AvatarListScrollFrame(benchmark::State& state) {
  CollectionWorld world;
  ScenePtr scene = CollectionWorld::prepare(dialog::makeAvatarList());
  scrollFrames(state, *static_cast<dialog::AvatarListScene&>(*scene).scrollView);
  storyboard().removeScene(scene);
}
BENCHMARK(BM_AvatarListScrollFrame)->Unit(benchmark::kMicrosecond);

void BM_CollectionListBuild(benchmark::State& state) {
  CollectionWorld world;
  for (auto _ : state) {
    ScenePtr scene = CollectionWorld::prepare(dialog::makeCollectionList());
    benchmark::DoNotOptimize(scene.get());
    storyboard().removeScene(scene);
  }
}
BENCHMARK(BM_CollectionListBuild)->Unit(benchmark::kMillisecond);

void BM_ItemBagOpen(benchmark::State& state) {
  CollectionWorld world;
  for (auto _ : state) {
    ScenePtr scene = CollectionWorld::prepare(dialog::makeItemList());
    benchmark::DoNotOptimize(scene.get());
    storyboard().removeScene(scene);
  }
}
BENCHMARK(BM_ItemBagOpen)->Unit(benchmark::kMillisecond);

void BM_ItemBagScrollFrame(benchmark::State& state) {
  CollectionWorld world;
  ScenePtr scene = CollectionWorld::prepare(dialog::makeItemList());
  scrollFrames(state, *static_cast<dialog::ItemListScene&>(*scene).scrollView);
  storyboard().removeScene(scene);
}
BENCHMARK(BM_ItemBagScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
