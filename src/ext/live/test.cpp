// "src.ext.live.test": the live-mode test scene. "主持人" opens a new room under the test code as its
// host with the host bot playing players A and B; "P1", "P2" and "觀眾" join the code.
#include "lib/_APP.hpp"
#include "src/ext/test_match.hpp"

namespace morvane {

namespace {

// A live guest of the test code: a player, or the audience.
TestRole guest(const std::string& uid, const std::string& name, std::optional<std::string> fbid,
               const std::string& avatar, bool audience) {
  TestRole role{.uid = uid, .name = name, .fbid = std::move(fbid), .avatar = avatar, .quiet = true};
  role.game.mode = "live";
  role.game.isHost = false;
  role.game.isPlayer = !audience;
  role.game.isAudience = audience;
  role.game.iid = APP().iid;
  return role;
}

}  // namespace

void registerLiveTestScene() {
  registerSceneModule("src.ext.live.test", [] {
    const auto host = [] {
      TestRole role = testRoomOpener("live", "user_1", "src.ext.live.bot_live_host");
      role.game.isHost = true;
      role.game.isPlayer = false;
      playRole(std::move(role));
    };
    return makeTestScene(
        "LIVE", {{"btnHost", "主持人", host},
                 {"btnP1", "P1", [] { playRole(guest(APP().uid_2, APP().name_2, APP().fbid_2, "user_2", false)); }},
                 {"btnP2", "P2", [] { playRole(guest(APP().uid_3, APP().name_3, APP().fbid_3, "user_5", false)); }},
                 {"btnAudience", "觀眾", [] { playRole(guest(APP().uid_4, "路人", std::nullopt, "user_3", true)); }}});
  });
}

}  // namespace morvane
