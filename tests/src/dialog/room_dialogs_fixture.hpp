// The dialogs of the online rooms on the common dialog runtime: the data sets, a match engine on a
// fresh record, the room settings, the real pickers and alert, "dialog.match" as a recording
// overlay, and the ports of the dialogs recording the bullet comments and answering the invite
// look-ups as a test scripts them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/_DS.hpp"
#include "lib/ui_core.hpp"
#include "src/data/data_sets.hpp"
#include "src/data/rule.hpp"
#include "src/dialog/room_dialogs.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ui/commonWidgets.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/src/dialog/dialog_fixture.hpp"
#include "tests/src/ext/invite_fixture.hpp"

namespace morvane::testing {

inline std::shared_ptr<PlayerRecord> seat(const std::string& uid, const std::string& name) {
  auto p = std::make_shared<PlayerRecord>();
  p->uid = uid;
  p->name = name;
  p->avatar = "user_1";
  return p;
}

struct RoomDialogWorld : DialogWorld {
  std::shared_ptr<DS> ds = std::make_shared<DS>();
  std::shared_ptr<GameRecord> game = std::make_shared<GameRecord>();
  Json series = Json{{"total", 0}};
  std::unique_ptr<SessionGame> engine;
  LiveConfig* config = nullptr;
  Json user{{"uid", "u1"}, {"fbid", ""}, {"name", "小明"}, {"avatar", "user_1"}};
  std::vector<BarrOptions> sent;  // the bullet comments, as handed to the room
  std::vector<std::string> lookups;
  std::function<HttpEvent(const std::string&)> lookup = [](const std::string&) { return reply(Json::object()); };

  RoomDialogWorld() {
    data::addGameDataSets(*ds);
    globals().global("_DS", ds);
    data::loadRule();
    engine = installMatchEngine(*ds, game, series);
    config = &loadLiveConfig();
    registerCommonWidgets();
    dialog::registerRoomDialogs();
    registerStandInOverlay("dialog.match");
    for (const char* s : {"click", "start", "rival_wrong"}) dialog::declareSound(s);
    auto& p = dialog::roomDialogPorts();
    p.engine = [this] { return engine.get(); };
    p.user = [this] { return user; };
    p.barr = [this](BarrOptions o) { sent.push_back(std::move(o)); };
    p.getInvite = [this](const std::string& iid) {
      lookups.push_back(iid);
      return lookup(iid);
    };
  }

  GameRecord& g() { return *game; }
  // Shown and past its entry animation.
  ScenePtr showUp(const std::string& name, SceneParams params = {}) {
    ui.sb.settle();
    ScenePtr s = show(name, std::move(params));
    advance(400);
    return s;
  }
  // Each sound loads again when next played, so that the record names every play (see playedSounds).
  void freshSounds() {
    for (const char* name : {"click", "click_2", "click_3", "start", "rival_wrong"}) AUDIO().release(name);
    audio->clearCalls();
  }
  // The overlay once it is shown (within a second), else null.
  ScenePtr opened(const std::string& name) {
    ScenePtr s;
    ui.sb.stepUntil([&] {
      s = board.getScene(name);
      return s && s->lifecycle == SceneDef::shown;
    }, 60);
    return s && s->lifecycle == SceneDef::shown ? s : nullptr;
  }
  // The overlay's shows as the recording stand-in noted them.
  std::size_t shows(const std::string& name) { return standInLog().of(name, "show").size(); }
  bool isShown(const std::string& name) {
    ScenePtr s = board.getScene(name);
    return s && s->lifecycle == SceneDef::shown;
  }
  bool tapPart(const ScenePtr& s, const std::string& path) { return driver.tap("'" + s->id() + "'." + path); }
};

}  // namespace morvane::testing
