// The notice inbox: a hundred notices drawn into its list, and one frame. The list request fails
// at once (nothing listens on its port), so the figure is the rows' own work.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/screen_runtime.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "lib/_HTTP.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"
#include "src/dialog/system/systemScreens.hpp"
#include "src/ui/commonWidgets.hpp"

namespace {

using namespace morvane;

Json notices(int n) {
  Json rows = Json::array();
  for (int i = 0; i < n; ++i) {
    const bool restore = i % 5 == 0;
    Json content = restore ? Json{{"type", "recovery"}, {"userdata", "{}"}} : Json{{"type", "redeem"}, {"redeem", {{"coin", 10}}}};
    Json row{{"code", "CODE" + std::to_string(i)}, {"content", content.dump()}, {"time_create", "2019-01-02 03:04:05"}};
    if (i % 2) row["title"] = "開服禮物";
    rows.push_back(std::move(row));
  }
  return rows;
}

void BM_NoticeInboxRows(benchmark::State& state) {
  eng::Engine engine;
  // Documents and temporary files in a folder of their own, removed afterwards; the build's art.
  std::string base = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
  if (!::mkdtemp(base.data())) std::abort();
  eng::io::setRoots({.documents = base, .temporary = base});
  Storyboard& board = bench::loadScreenRuntime();
  DS ds;
  data::addGameDataSets(ds);
  loadUser(ds).reset();
  loadHttp();
  APP().url.api = "http://127.0.0.1:1/";
  registerCommonWidgets();
  dialog::registerSettingsScreens();
  ScenePtr main = board.newScene();
  board.root->insert(main);
  ScenePtr inbox = board.showOverlay("dialog.system.mail");
  for (int i = 0; i < 60; ++i) engine.step();
  const Json rows = notices(100);
  for (auto _ : state) {
    dialog::showNotices(*inbox, rows);
    engine.step();
  }
  state.counters["rows"] = 100;
  std::filesystem::remove_all(base);
}
BENCHMARK(BM_NoticeInboxRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
