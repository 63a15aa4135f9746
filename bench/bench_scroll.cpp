// Frame steps of scroll views: one long list gliding with its rows drawn and freed as they pass, and
// many idle views.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "lib/_APP.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/vantleEx.hpp"

namespace {

using namespace morvane;

// An engine with the configuration, the helper layer, the scene manager and one scene that hosts
// the views.
struct ScrollWorld {
  eng::Engine engine;
  ScenePtr scene;
  ScrollWorld() {
    setLogOutput([](const std::string&) {});
    const Json dev = readSettings();  // only the cipher key of the development settings
    loadApp(Json{{"test", false}, {"cipherPassword", dev["cipherPassword"]}, {"sslIv", dev["sslIv"]}});
    loadHelperLayer();
    Storyboard& board = loadStoryboard();
    scene = board.newScene();
    board.root->insert(scene);
  }
  std::shared_ptr<ScrollView> view(ScrollViewOptions options, int rows, double rowHeight) {
    options.parent = scene.get();
    options.scene = scene;
    auto v = SCROLLVIEW(std::move(options));
    for (int i = 0; i < rows; ++i) {
      auto row = std::make_shared<eng::Group>();
      row->insert(std::make_shared<eng::Rect>(300, rowHeight - 2));
      set(row, {.y = i * rowHeight + rowHeight / 2, .parent = v.get()});
    }
    v->onRenderItem = [](const eng::DisplayPtr& row, double) {
      std::static_pointer_cast<eng::Group>(row)->insert(
          std::make_shared<eng::Text>(eng::TextStyle{.text = "row", .size = 14}));
    };
    v->onEraseItem = [](const eng::DisplayPtr& row) {
      auto& g = static_cast<eng::Group&>(*row);
      if (g.childCount() > 1) g.remove(g.childCount());
    };
    v->wakeup();
    v->init();
    engine.step();
    return v;
  }
};

// 1,000 rows 60 high gliding down the list at the top speed; each step draws and frees the rows
// that come near or go far.
void BM_ScrollViewGlideFrame(benchmark::State& state) {
  ScrollWorld world;
  auto view = world.view({.width = 300, .height = 400}, 1000, 60);
  ScrollContent& v = *view->_view;
  for (auto _ : state) {
    if (v.y() < v.upperLimit + 2000) {  // back to the top, out of the measured time
      state.PauseTiming();
      view->scrollTo({.y = 0, .time = 0});
      world.engine.step();
      state.ResumeTiming();
    }
    v._updateRuntime = true;
    v._velocity = -v.maxVelocity;
    world.engine.step();
  }
  state.counters["rows"] = 1000;
}
BENCHMARK(BM_ScrollViewGlideFrame)->Unit(benchmark::kMicrosecond);

// 100 awake views at rest, each over 30 rows, with the render pass on.
void BM_ScrollViewIdleFrame(benchmark::State& state) {
  ScrollWorld world;
  std::vector<std::shared_ptr<ScrollView>> views;
  for (int i = 0; i < 100; ++i) views.push_back(world.view({.width = 300, .height = 256}, 30, 60));
  world.engine.advance(1000);  // the staggered renders are done
  for (auto _ : state) world.engine.step();
  state.counters["views"] = 100;
}
BENCHMARK(BM_ScrollViewIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
