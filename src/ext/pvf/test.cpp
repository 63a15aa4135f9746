// "src.ext.pvf.test": the duel test scene. "P1" opens a new room under the test code (and so hosts
// it) with the duel bot playing the second seat; "P2" joins the code as the second player.
#include "lib/_APP.hpp"
#include "src/ext/test_match.hpp"

namespace morvane {

void registerPvfTestScene() {
  registerSceneModule("src.ext.pvf.test", [] {
    // Made as not host: the matchmaking makes it the host of the room it opens.
    const auto p1 = [] {
      TestRole role = testRoomOpener("pvf", "user_2", "src.ext.pvf.bot_pvf_p1");
      role.game.isHost = false;
      role.game.isPlayer = true;
      playRole(std::move(role));
    };
    const auto p2 = [] {
      const AppConfig& app = APP();
      TestRole role{.uid = app.uid_3, .name = app.name_3, .fbid = app.fbid_3, .avatar = "user_5", .quiet = true};
      role.game.mode = "pvf";
      role.game.isHost = false;
      role.game.isPlayer = true;
      role.game.isAudience = false;
      role.game.iid = app.iid;
      playRole(std::move(role));
    };
    return makeTestScene("PVF", {{"btnP1", "P1", p1}, {"btnP2", "P2", p2}});
  });
}

}  // namespace morvane
