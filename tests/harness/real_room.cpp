#include "tests/harness/real_room.hpp"

#include "engine/audio/audio.hpp"
#include "engine/particles/particles.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/data/data_sets.hpp"
#include "src/room/room.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/room/answerArea.hpp"
#include "src/ui/room/bg.hpp"
#include "src/ui/room/sides.hpp"

namespace morvane::testing {

void useRealRoom(std::shared_ptr<DS> ds) {
  if (!globals().peek("_DS")) {
    if (!ds) {
      ds = std::make_shared<DS>();
      data::addGameDataSets(*ds);
    }
    globals().global("_DS", ds);
  }
  ResourceCache& r = loadR();
  const Json full = makeResourceManifest();
  Json manifest{{"sheet", full["sheet"]}, {"bitmapFont", full["bitmapFont"]}, {"particle", full["particle"]}};
  r.preloadAll(manifest);
  if (!findAUDIO()) {
    eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
    loadAudioEx();
  }
  loadUiKit();
  registerCommonWidgets();
  registerRoomSideModules();
  registerRoomBackgroundModules();
  registerRoomAnswerModules();
  registerRoomScene();
  eng::Fx::startUpdates();
}

}  // namespace morvane::testing
