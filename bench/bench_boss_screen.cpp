// The boss challenge screen at 320 x 568 content units, drawn at scale 2: one opening (creation,
// preparation and the first drawn frame) and an idle frame once it has entered. Targets below 16 ms
// for the opening and 1 ms for the idle frame's drawing (Release).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/campaign_runtime.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/device.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"
#include "src/data/rule.hpp"
#include "src/dialog/boosterOffer.hpp"
#include "src/dialog/showBoss.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/commonWidgets.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/harness/temp_roots.hpp"

namespace {

using namespace morvane;

struct BossBench {
  testing::Runtime rt{false};
  testing::TempRoots roots;
  DS ds;
  eng::Renderer renderer;

  BossBench() {
    setLogOutput([](const std::string&) {});
    eng::device().setPixelSize(640, 1136);
    loadScreenHelpers([](const std::string&) {});
    renderer.installHooks();
    bench::loadCampaignRuntime(ds);
    User& user = USER();
    dialog::registerBossScreen();
    dialog::registerBoosterOffers();
    registerSceneModule("src.t.main", [] { return storyboard().newScene(); });
    storyboard().gotoScene("t.main");
    step(30);
    user.data().setCoin(100000);
    // Boosters unlocked: the larger panel with its three toggles.
    for (const char* f : {"tutorBoosterAns", "tutorBoosterScore", "tutorBoosterTime"}) user.data().flag[f] = 1;
    renderer.render(eng::stage(), true);
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt.engine.step();
  }
  // The match record for new_york's first boss, then the screen asked for.
  ScenePtr open() {
    auto stage = rowAs<data::StageRecord>(ds.find("stage", "new_york"));
    GameOptions o;
    o.mode = "pve";
    o.stage = stage;
    o.quest = stage->quest.front();
    SESSION().match().initGame(o);
    return storyboard().showOverlay("dialog.showBoss", {.data = Json{{"stage", "new_york"}, {"quest", 1}}});
  }
  void close(const ScenePtr& s) {
    s->isHideNoAnimation = true;
    s->hide();
    for (int i = 0; i < 200 && storyboard().getScene("dialog.showBoss"); ++i) step();
  }
};

void BM_BossScreenOpen(benchmark::State& state) {
  BossBench world;
  for (auto _ : state) {
    ScenePtr s = world.open();
    world.step();  // the screen made and prepared, its entry begun
    world.renderer.render(eng::stage());
    state.PauseTiming();
    for (int i = 0; i < 60 && s->lifecycle < SceneDef::shown; ++i) world.step();
    world.close(s);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BossScreenOpen)->Unit(benchmark::kMillisecond);

void BM_BossScreenIdleFrame(benchmark::State& state) {
  BossBench world;
  ScenePtr s = world.open();
  world.step(120);  // entered, the talk shown and the music chosen
  world.renderer.render(eng::stage(), true);
  for (auto _ : state) {
    world.step();
    world.renderer.render(eng::stage());
  }
  state.counters["frames_drawn"] = static_cast<double>(world.renderer.framesDrawn());
}
BENCHMARK(BM_BossScreenIdleFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
