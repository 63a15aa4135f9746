// The banner city's completion on the stage list against the local server: the record that the
// animation saves and uploads is the one the server then holds.
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "src/data/stage.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/main.hpp"
#include "src/stageList.hpp"
#include "src/ui/stageList/stageBanner.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace morvane::testing {
namespace {

struct StageListUpload : SessionWorld {
  eng::Renderer renderer;

  void SetUp() override {
    renderer.installHooks();
    signInAsTester();
    eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
    loadAudioEx();
    loadR();
    loadStoryboard();
    loadUiKit();
    Json manifest{{"bitmapFont", {"number"}}};
    R().preloadAll(manifest);
    loadUtil();
    registerStartUpModules();
    USER().data().flag["tutorStageList"] = 1;  // the list's one-time tutorial is tested on its own
    settle();
  }
  // The packed stage entry [id, status, play, win, quests] of a city in the server's copy.
  int serverStatus(const std::string& code) {
    const Json e = serverStage(code);
    return e.is_array() && e.size() > 1 && e[1].is_number() ? e[1].get<int>() : -1;
  }
  Json serverStage(const std::string& code) {
    const auto row = ds.find("stage", code);
    for (const Json& e : serverRecord("5").value("stageList", Json::array()))
      if (row && e.is_array() && !e.empty() && e[0] == row->id) return e;
    return nullptr;
  }
};

TEST_F(StageListUpload, TheCompletedCityIsReadBackFromTheServer) {
  // Kyoto's bosses beaten: its completion is still to be shown.
  for (const auto& s : data::stages(ds)) {
    if (s->code == "new_york") break;
    for (const auto& q : s->quest) q->win = q->goal;
  }
  user().call("getStageStatus");
  ASSERT_NE(serverStatus("kyoto"), data::status::finished) << "not yet on the server";
  storyboard().gotoScene("stageList");
  ASSERT_TRUE(until([&] {
    auto l = std::dynamic_pointer_cast<StageListScene>(scene("stageList"));
    const auto ny = l ? l->getRow("new_york") : nullptr;
    return ny && ny->data->status == data::status::normal && !ny->rectDisabled;
  })) << "the stamp landed and the next city opened";
  for (int i = 0; i < 300; ++i) frame();  // the animation's end: save and upload
  settle();
  EXPECT_EQ(serverStatus("kyoto"), data::status::finished);
  EXPECT_EQ(serverStatus("new_york"), data::status::normal);
}

}  // namespace
}  // namespace morvane::testing
