// The economy runtime with the boss, level-up and reveal screens, the celebration splash and the
// task list registered, the game service set up as on an Android device (connected or not at the
// test's choice), and a record with a few belongings.
#pragma once

#include <string>

#include "engine/core/device.hpp"
#include "engine/services/game_services.hpp"
#include "src/_GS.hpp"
#include "src/dialog/announce.hpp"
#include "src/dialog/challengeList.hpp"
#include "src/dialog/lottery.hpp"
#include "src/dialog/lottery_scene.hpp"
#include "src/dialog/unlock.hpp"
#include "src/ui/bossTalk.hpp"
#include "tests/src/dialog/economy_world.hpp"

namespace morvane::testing {

struct ProgressWorld : EconomyWorld {
  GameService* gs = nullptr;

  ProgressWorld() {
    dialog::registerUnlockDialog();
    dialog::registerBeatBossDialog();
    dialog::registerLevelUpDialog();
    dialog::registerLotteryDialog();
    dialog::registerChallengeListDialog();
  }

  // The game service of an Android device, signed in; `connected` false signs the player out.
  eng::GameServices& gameService(bool connected) {
    eng::device().setSimulator(false);
    eng::device().setSimulatedOs("android");
    gs = &loadGS();
    gs->init();
    settle(5);
    eng::gameServices().setConnected(connected);
    return eng::gameServices();
  }

  // The pieces with ids 1 to n in the player's collection.
  void holdPieces(int n) {
    Json ids = Json::array();
    for (int i = 1; i <= n; ++i) ids.push_back(i);
    user.data().attrs.set("collection", ids);
  }

  std::shared_ptr<dialog::LotteryScene> reveal(Json drop) {
    return std::static_pointer_cast<dialog::LotteryScene>(show("dialog.lottery", Json{{"drop", std::move(drop)}}));
  }
  // Frames of `ms` until `done` or `limit` ms have passed; false when it never happened.
  bool stepUntil(const std::function<bool()>& done, double limit = 10000, double ms = kFrame) {
    for (double t = 0; t < limit; t += ms) {
      if (done()) return true;
      rt.engine.step(ms);
    }
    return done();
  }
  void back() {
    driver.key("back", "down");
    driver.key("back", "up");
    settle(1);
  }
  static constexpr double kFrame = 1000.0 / 60;
  double now() const { return rt.engine.nowMs(); }
};

}  // namespace morvane::testing
