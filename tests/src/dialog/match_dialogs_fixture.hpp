// The dialogs over a running match on the room dialogs' runtime: the room and common widgets, the
// bitmap font "flat", a match record with two seats ("7" 小明, the user, and "8" 阿華) in round 2,
// and the dialogs' ports recording what reaches the room, the command queue and the player record.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/bmfont/bmfont.hpp"
#include "lib/ui/effect_label.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/match_dialogs.hpp"
#include "src/ui/roomWidgets.hpp"
#include "tests/src/dialog/room_dialogs_fixture.hpp"

namespace morvane::testing {

struct MatchDialogWorld : RoomDialogWorld {
  ModuleFactories kept = registeredModules();  // the registry is the process's: given back at the end
  std::vector<Json> calls;  // [port, args...]
  bool connected = true;
  std::vector<std::function<void()>> settles;  // the claims' `settled`, run by the test
  std::function<Json(const std::string&, const Json&)> userOp = [](const std::string&, const Json&) { return Json(); };

  MatchDialogWorld() {
    registerRoomWidgets();
    dialog::registerMatchDialogs();
    Json fonts{{"bitmapFont", {"flat"}}};
    ui.r.preloadAll(fonts);
    auto& p = dialog::matchDialogPorts();
    p.isConnected = [this] { return connected; };
    p.noresponse = [this](const std::string& who, std::function<void()> settled) {
      calls.push_back(Json::array({"noresponse", who}));
      settles.push_back(std::move(settled));
    };
    p.giveup = [this](std::function<void()> settled) {
      calls.push_back(Json::array({"giveup"}));
      settles.push_back(std::move(settled));
    };
    p.send = [this](Json m) { calls.push_back(Json::array({"send", m})); };
    p.queue = [this](Json c) { calls.push_back(Json::array({"queue", c})); };
    p.user = [this](const std::string& op, const Json& args) {
      calls.push_back(Json::array({"user", op, args}));
      return userOp(op, args);
    };
    GameRecord& m = g();
    m.mode = "pvf";
    m.uid = "7";
    m.isPlayer = true;
    m.pa = m.p1 = seat("7", "小明");
    m.pb = m.p2 = seat("8", "阿華");
    m.roundNow = 2;
    m.timeNow = 10;
  }

  ~MatchDialogWorld() override { restoreRegisteredModules(kept); }

  // An answer of a seat ("p1", "p2") in the current round at tick 3.
  void answer(const std::string& seatName) {
    GameRecord& m = g();
    setAnswerAt(seatName == "p1" ? m.aa : m.ab, m.roundNow, AnswerEntry{1, 3});
  }
  std::vector<Json> callsOf(const std::string& port) const {
    std::vector<Json> out;
    for (const Json& c : calls)
      if (c[0] == port) out.push_back(c);
    return out;
  }
  // The text of any label kind at a part of the scene.
  std::string label(const ScenePtr& s, const std::string& path) const {
    eng::DisplayPtr o = part(s, path);
    if (auto t = std::dynamic_pointer_cast<eng::BitmapText>(o)) return t->text();
    if (auto t = std::dynamic_pointer_cast<EffectLabel>(o)) return t->opt().text;
    return text(s, path);
  }
  double alphaOf(const ScenePtr& s, const std::string& path) const {
    eng::DisplayPtr o = part(s, path);
    return o ? o->alpha() : -1;
  }
  // 1 ms frames until the condition holds (at most `ms`).
  bool within(double ms, const std::function<bool()>& done) {
    return ui.sb.stepUntil(done, static_cast<int>(ms), 1);
  }
};

}  // namespace morvane::testing
