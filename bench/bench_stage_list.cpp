// Frame steps of the stage campaign screens: the stage list with every city reached (16 rows)
// scrolling with its banner parallax, and a city map of six markers with its clouds drifting.
// Targets below 0.3 ms a frame (Release).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/campaign_runtime.hpp"
#include "engine/audio/audio.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"
#include "src/data/rule.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/stageList.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/stageList/stageMap.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/harness/temp_roots.hpp"

namespace {

using namespace morvane;

// The player record with every city reached, and the stage list shown.
struct CampaignBench {
  testing::Runtime rt{false};
  testing::TempRoots roots;
  DS ds;
  std::shared_ptr<StageListScene> list;

  CampaignBench() {
    setLogOutput([](const std::string&) {});
    bench::loadCampaignRuntime(ds);
    User& user = USER();
    registerSceneModule("src.home", [] { return storyboard().newScene(); });
    registerStageListModules();
    user.data().stageList = data::stages(ds);
    for (const auto& s : user.data().stageList) s->status = std::max(s->status, data::status::locked);
    storyboard().gotoScene("stageList");
    step(120);
    list = std::dynamic_pointer_cast<StageListScene>(storyboard().getScene("stageList"));
    if (list) list->buildScrollView();
    step(300);  // every row drawn
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt.engine.step();
  }
};

void BM_StageListScrollFrame(benchmark::State& state) {
  CampaignBench world;
  if (!world.list) return state.SkipWithError("no stage list");
  ScrollView& view = *world.list->scrollView;
  double y = 0;
  for (auto _ : state) {
    y = y <= -600 ? 0 : y - 7;
    view.scrollTo({.y = y, .time = 0, .keepLimit = true});
    world.list->parallax(y);
    world.step();
  }
  state.counters["rows"] = static_cast<double>(world.list->scrollView->groupItem->childCount());
}
BENCHMARK(BM_StageListScrollFrame)->Unit(benchmark::kMicrosecond);

void BM_CityMapFrame(benchmark::State& state) {
  CampaignBench world;
  if (!world.list) return state.SkipWithError("no stage list");
  const auto london = rowAs<data::StageRecord>(world.ds.find("stage", "london"));
  for (const auto& q : london->quest) q->status = data::status::locked;
  world.list->showStageMap(london, true);
  world.step(60);
  if (!world.list->stageMap) return state.SkipWithError("no map");
  for (auto _ : state) world.step();
  state.counters["markers"] = world.list->stageMap->layerMarker->childCount();
  state.counters["clouds"] = world.list->stageMap->sky->childCount();
}
BENCHMARK(BM_CityMapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
