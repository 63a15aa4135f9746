// "src.ext.pve.test": the stage-mode test scene.
#include "lib/_APP.hpp"
#include "src/ext/test_match.hpp"

namespace morvane {

void registerPveTestScene() {
  registerSceneModule("src.ext.pve.test", [] {
    const auto p1 = [] {
      const AppConfig& app = APP();
      TestRole role{.uid = app.uid_1, .name = app.name_1, .fbid = app.fbid_1, .coins = 50000};
      role.game.mode = "pve";
      role.game.stage = std::string("new_york");
      role.game.quest = 2;
      role.game.rlv = 2;
      // The rule rows of level 2 win over these.
      role.game.rule = Json{{"round", 2}, {"time", 3}};
      role.game.isHost = true;
      role.game.isPlayer = true;
      playRole(std::move(role));
    };
    return makeTestScene("PVE", {{"btnP1", "P1", p1}});
  });
}

}  // namespace morvane
