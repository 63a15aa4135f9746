// A signed-in client with the stand-in match screens and the stage-mode plug-ins: a home scene to
// start from and return to, helpers to build a stage match against a recording and to read what the
// stand-ins were asked, with the frame time of each call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/text.hpp"
#include "engine/driver/driver.hpp"
#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/pve/pve.hpp"
#include "src/dialog/message.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace morvane::testing {

struct StageWorld : SessionWorld {
  eng::Driver driver{rig.rt.engine};
  Storyboard& board;
  std::vector<Json> commands;  // {at, action, data} of every command a thread ran

  StageWorld() : board(loadStoryboard()) {
    loadCmd().observer = [this](const std::string&, const Command& c) {
      commands.push_back(Json{{"at", now()}, {"action", c.action()}, {"data", c.data}});
    };
    loadBot();
    loadNet();
    dialog::registerMessageDialogs();  // the real alert and confirmation; the other overlays are stand-ins
    registerStandInScreens();
    pve::registerPveModules();
    registerSceneModule("src.home", [] { return storyboard().newScene<Scene>(); });
  }

  double now() const { return rig.rt.engine.nowMs(); }
  bool stepUntil(const std::function<bool()>& done, int limit = 3000, double frameMs = eng::kFrameMs) {
    for (int i = 0; i < limit && !done(); ++i) rig.step(frameMs);
    return done();
  }
  void advance(double ms, double frameMs = eng::kFrameMs) {
    const double end = now() + ms;
    while (now() + 1e-9 < end) rig.step(frameMs);
  }
  GameRecord& g() { return *session.game; }
  UserRecord& rec() { return user().data(); }

  std::vector<Json> calls(const std::string& who, const std::string& op = {}) { return standInLog().of(who, op); }
  std::vector<Json> ran(const std::string& action) {
    std::vector<Json> out;
    for (const Json& c : commands)
      if (c["action"] == action) out.push_back(c);
    return out;
  }
  std::string current() {
    const auto main = board.getScene("#main");
    const std::string id = main ? main->id() : "";
    return id.rfind("src.", 0) == 0 ? id.substr(4) : id;
  }


  double items(const std::string& code) { return toNumber(user().call("get", Json::array({"item", code}))).value_or(-1); }
  void give(const std::string& code, int n) { user().call("add", Json::array({"item#" + code + "=" + std::to_string(n)})); }

  // A stage match against a recording without the server: `rounds` questions whose option 1 is
  // "對" (category and subject 1), the user "5" in pa, the recording "r1" in pb, and its answers in
  // `ab` as the matchmaking leaves them.
  void recordedMatch(int rounds, int time, const std::vector<std::optional<ReplayEntry>>& replay) {
    rec().attrs.set("uid", "5");
    stageMatch("taipei");
    GameRecord& m = g();
    m.rule.merge(Json{{"round", rounds}, {"time", time}});
    m.quiz = Json::array();
    for (int i = 1; i <= rounds; ++i)
      m.quiz.push_back(Json{{"id", i}, {"q", "題目" + std::to_string(i)}, {"o", {"對", "錯一", "錯二", "錯三"}},
                            {"c1id", 1}, {"c2id", 1}, {"logo", ""}});
    SessionGame& e = session.match();
    ReplayRecord rr;
    rr.room = replay;
    seat(e, rr);
    m.ab.clear();
    for (std::size_t r = 0; r < replay.size(); ++r)
      if (replay[r]) setAnswerAt(m.ab, static_cast<int>(r) + 1, {replay[r]->code, replay[r]->tick});
  }
  // Seats the user "5" in pa and the recording "r1" in pb.
  static void seat(SessionGame& e, const ReplayRecord& rr) {
    SeatOptions me;
    me.uid = "5";
    me.name = "玩家";
    me.isPlayer = me.pa = true;
    e.setPlayer(me);
    SeatOptions rival;
    rival.uid = "r1";
    rival.name = "阿傑";
    rival.isPlayer = rival.pb = true;
    rival.replay = rr;
    e.setPlayer(rival);
  }
  // Enters the room and waits for the first round's banner.
  void enterRoom() {
    board.gotoScene("room");
    ASSERT_TRUE(stepUntil([&] { return !calls("room.labelRound", "show").empty(); }, 600));
  }
  // The frame time of the n-th (from 0) call of a member's operation; -1 when there is none.
  double at(const std::string& who, const std::string& op, std::size_t n = 0) {
    const auto list = calls(who, op);
    return n < list.size() ? list[n]["at"].get<double>() : -1;
  }
  // Taps the option whose text is `text`.
  bool tapOption(const std::string& text) { return tapRoomOption(driver, text); }
};

}  // namespace morvane::testing
