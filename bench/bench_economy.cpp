// The money widgets: a redraw of the store list's coin tab (four cards built from the catalogue's
// descriptions), an update of a resource label of three entries and an update of the compact wallet.
// No renderer is installed: the figures are the widgets' own work.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>

#include "bench/runtime.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "lib/_R.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "src/_IAP.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/iapList.hpp"
#include "src/ui/itemLabel.hpp"
#include "src/ui/smallGemCoin.hpp"

namespace {

using namespace morvane;

struct EconomyWorld {
  eng::Engine engine;
  std::string base;
  DS ds;
  ScenePtr main;
  EconomyWorld() {
    base = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
    if (!::mkdtemp(base.data())) std::abort();
    eng::io::setRoots({.documents = base, .temporary = base});
    bench::loadQuietRuntime();
    data::addGameDataSets(ds);
    loadUser(ds).reset();
    Storyboard& board = loadStoryboard();
    loadR();
    loadUiKit();
    Json manifest{{"bitmapFont", {"number"}}};
    R().preloadAll(manifest);
    registerCommonWidgets();
    loadIAP();
    main = board.newScene();
    board.root->insert(main);
    board.activeScene = main;
    if (!IAP().getSpec().is_object()) std::abort();  // the catalogue must be there to measure
  }
  ~EconomyWorld() { std::filesystem::remove_all(base); }
};

void BM_IapListRedraw(benchmark::State& state) {
  EconomyWorld world;
  auto list = IapList::make({.scene = world.main});
  world.main->insert(list);
  list->setTabValue("coin");
  if (list->cards().size() != 4) std::abort();
  for (auto _ : state) list->update();
}
BENCHMARK(BM_IapListRedraw)->Unit(benchmark::kMillisecond);

void BM_ItemLabelUpdate(benchmark::State& state) {
  EconomyWorld world;
  auto label = std::make_shared<ItemLabel>();
  world.main->insert(label);
  const Json options{{"rs", "coin=50000, gem=60, item#chest_1=1"}, {"title", "贈品:"}, {"amountLeadingString", "x"}};
  for (auto _ : state) label->update(options);
}
BENCHMARK(BM_ItemLabelUpdate)->Unit(benchmark::kMicrosecond);

void BM_SmallGemCoinUpdate(benchmark::State& state) {
  EconomyWorld world;
  USER().data().attrs.set("lv", 9);
  auto wallet = std::make_shared<SmallGemCoin>(true, false);
  world.main->insert(wallet);
  for (auto _ : state) wallet->update();
}
BENCHMARK(BM_SmallGemCoinUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
