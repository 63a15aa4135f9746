// What the stage campaign's benchmarks load: the game's data sets, the session and a player record
// whose uploads go nowhere, the resources with the number font, the storyboard, silent audio, the
// widget kit, the common widgets and the rule table.
#pragma once

#include <memory>

#include "engine/audio/audio.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"
#include "src/data/rule.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/commonWidgets.hpp"

namespace bench {

inline void loadCampaignRuntime(morvane::DS& ds) {
  using namespace morvane;
  data::addGameDataSets(ds);
  User& user = loadUser(ds);
  loadSession(ds);
  user.load();
  user.define("upload", [](User&, const Json&) { return Json(); });
  loadR();
  loadStoryboard();
  eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
  loadAudioEx();
  loadUiKit();
  Json manifest{{"bitmapFont", {"number"}}};
  R().preloadAll(manifest);
  loadUtil();
  registerCommonWidgets();
  data::loadRule();
}

}  // namespace bench
