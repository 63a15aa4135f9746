#include "src/ext/live/room_live.hpp"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/easing.hpp"
#include "lib/_APP.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/session_game.hpp"
#include "src/ext/_THEME.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/live/live.hpp"
#include "src/ext/live/service_live.hpp"
#include "src/ext/match/round_rules.hpp"
#include "src/ext/match/round_show.hpp"
#include "src/ext/pve/pve.hpp"

namespace morvane::live {

using match::RoomScreen;

constexpr double kHostCheckMs = 2000;  // how often the members look for the host

// ---------------------------------------------------------------- hooks

namespace {

struct LiveHooksSlot {
  explicit LiveHooksSlot(eng::Engine&) {}
  std::optional<LiveHooks> hooks;
};

}  // namespace

LiveHooks sessionLiveHooks() {
  LiveHooks h;
  h.base = liveBindings().service();
  h.theme = []() -> std::pair<std::string, std::optional<std::string>> {
    if (!globals().peek("_THEME")) return {"", std::nullopt};
    const ThemeRecord& t = THEME().getTheme();
    return {t.room, t.music};
  };
  return h;
}

LiveHooks& liveHooks() {
  auto& slot = eng::engine().service<LiveHooksSlot>();
  if (!slot.hooks) slot.hooks = sessionLiveHooks();
  return *slot.hooks;
}

void setLiveHooks(LiveHooks hooks) { eng::engine().service<LiveHooksSlot>().hooks = std::move(hooks); }

namespace {

using pve::intField;
using pve::textField;

Json question(const GameRecord& g, int round) {
  if (!g.quiz.is_array() || round < 1 || round > static_cast<int>(g.quiz.size())) return Json::object();
  const Json& q = g.quiz[static_cast<std::size_t>(round - 1)];
  return q.is_object() ? q : Json::object();
}

// A shown overlay by name (null when it is not up or on its way out).
ScenePtr shownOverlay(const std::string& name) {
  ScenePtr s = storyboard().getScene(name);
  if (!s || s->lifecycle < SceneDef::showing || s->lifecycle > SceneDef::shown) return nullptr;
  return s;
}

void zoom(RoomScreen& room, double scale, double ms) {
  if (auto* scene = dynamic_cast<Scene*>(&room))
    scene->transition(scene->self(), TransitionParams{.xScale = scale, .yScale = scale, .time = ms, .easing = eng::easing::outQuad});
}

struct RoomLive : std::enable_shared_from_this<RoomLive> {
  explicit RoomLive(RoomScreen& r) : room(r) {}
  RoomScreen& room;
  TaskRef syncRound, syncP1, syncP2, syncReveal, hostWatch;
  match::RoundGate gate;
  match::StepWrite next;
  int shown = 0;  // the round on this device's screen
  bool playedP1 = false, playedP2 = false;
  std::optional<int> codeP2;  // p2's answer this round, for a player who has not answered yet
  bool leaving = false;

  SessionGame& engine() {
    SessionGame* e = liveHooks().base.engine ? liveHooks().base.engine() : nullptr;
    if (!e) throw ProgrammingError("[room_live]", "match engine missing");
    return *e;
  }
  static bool player() { return GAME().isPlayer; }
  static std::string uidOf(const std::shared_ptr<PlayerRecord>& p) { return p ? p->uid : std::string(); }

  std::optional<AnswerEntry> ownAnswer(int round);
  bool answered(const std::string& side, int round);
  void roundStart(Command& c);
  void playRound(int round);
  void tictoc(int round);
  void checkIsAnswered(int round);
  void explain(int round);
  void showHint(const std::string& mode, int round);
  void hostNext(const std::string& mode, int round);
  void endMatch(int round);
  void execAnswer(Command& c);
  void playP1(int code, int tick);
  void playP2(int code, int tick);
  void execReveal();
  void revealP1(int round);
  void revealP2(int round);
  void execBarr(const Command& c);
  void fin();
  void onResume();
  void watchHost();
  bool hostHere();
  void cleanup();
};

// The player's own answer of a round: the tap (`answerNow`), its own list, then the room's echo.
std::optional<AnswerEntry> RoomLive::ownAnswer(int round) {
  const GameRecord& g = GAME();
  if (round == shown && g.answerNow) return AnswerEntry{*g.answerNow, g.answerTime.value_or(g.timeNow)};
  if (auto e = answerAt(g.au, round)) return e;
  return answerAt(engine().getAnswerList("p1"), round);
}

// Whether a side has an answer of the round that is due at the current tick.
bool RoomLive::answered(const std::string& side, int round) {
  if (side == "p1" && player()) return ownAnswer(round).has_value();
  return engine().getAnswer(side, round).has_value();
}

// ---------------------------------------------------------------- a round

void RoomLive::roundStart(Command& c) {
  const auto round = intField(c.data, "round");
  if (!round || !gate.take(*round)) return;
  // A later round pre-empts the one still running here: its answers and display are done with.
  cancelAndReset({&syncRound, &syncP1, &syncP2, &syncReveal});
  GAME().state = "round_start";
  watchHost();
  const int r = *round;
  syncRound = SYNC([self = shared_from_this(), r] { self->playRound(r); }, "room_live:syncRound");
}

void RoomLive::playRound(int round) {
  logText("[room_live] exec_round_start " + std::to_string(round));
  // Held for the whole task: a new match record may replace it while this one waits.
  const std::shared_ptr<GameRecord> held = findGame();
  GameRecord& g = *held;
  if (round > g.roundNow) g.roundNow = round;
  shown = round;
  g.timeNow = 0;
  g.answerNow.reset();
  g.answerTime.reset();
  playedP1 = playedP2 = false;
  codeP2.reset();
  storyboard().hideOverlay("dialog.hint");
  storyboard().hideOverlay("dialog.barr");
  zoom(room, 1, 0);
  const Json q = question(g, round);
  if (const std::string logo = textField(q, "p"); !logo.empty()) room.labelQuestion().downloadLogo(logo);
  if (round >= 2) {
    room.labelQuestion().hide();
    room.buttons().hide();
    WAIT(800);
  }
  match::presentRound(room, q, g.rule.time);
  tictoc(round);
  match::closeClock(room, g);
  checkIsAnswered(round);
}

void RoomLive::tictoc(int round) {
  // Held for the whole task: a new match record may replace it while this one waits.
  const std::shared_ptr<GameRecord> held = findGame();
  GameRecord& g = *held;
  g.roundStartTime = eng::engine().nowMs();
  if (player()) room.buttons().unlock();
  WAIT(500);
  if (!player()) room.p1().thinking().start();
  room.p2().thinking().start();
  match::countdown(
      g.rule.time,
      [&](int i) {
        g.timeNow = i;
        g.timeStartTime = eng::engine().nowMs();
        room.clock().setText(g.rule.time - i);
        room.clock().seGaugeUser(i);
        room.clock().seGaugeRival(i);
        const bool missing = player() ? !answered("p1", round) : !answered("p1", round) || !answered("p2", round);
        if (g.rule.time - i < 2 && missing) room.speedLine().show();
      },
      [&] { return answered("p1", round) && answered("p2", round); });
}

void RoomLive::checkIsAnswered(int round) {
  GameRecord& g = GAME();
  // Decided from the player's own list: the room's echo of a last-moment tap may still be on its way.
  if (player() && !ownAnswer(round)) {
    g.answerNow = 0;
    g.answerTime = g.timeNow;
    NET().answer(uidOf(g.p1), 0, round, g.timeNow);
  }
  explain(round);
}

void RoomLive::explain(int round) {
  // Held for the whole task: a new match record may replace it while this one waits.
  const std::shared_ptr<GameRecord> held = findGame();
  GameRecord& g = *held;
  if (g.state == "explain") return;
  g.state = "explain";
  for (const char* d : {"dialog.giveup", "dialog.chat", "dialog.barr"}) storyboard().hideOverlay(d);
  if (isFin(g)) {
    CMD().add(Json{{"action", "fin"}});
    return;
  }
  zoom(room, 1.08, 800);
  WAIT(500);
  showHint("explain", round);
}

// The intermission overlay: its "next" writes the host's step once per opening, and only while the
// room is still at the step it was opened for; its end button ends the match.
void RoomLive::showHint(const std::string& mode, int round) {
  const GameRecord& g = GAME();
  next.arm(g.stepNo);
  const bool last = round >= g.rule.round;
  std::weak_ptr<RoomLive> weak = weak_from_this();
  match::OverlayActions actions{
      {"btnNext",
       [weak, mode, round] {
         if (auto self = weak.lock()) self->hostNext(mode, round);
       }},
      {"btnEnd",
       [weak, round] {
         if (auto self = weak.lock()) self->endMatch(round);
       }}};
  Json data{{"mode", mode}, {"round", round}, {"host", g.host ? Json(g.host->name) : Json()}};
  if (mode == "explain") data["text"] = "等待主持人公佈解答";
  else data["text"] = last ? "宣佈比賽結果" : "準備下一題";
  storyboard().showOverlay("dialog.hint", SceneParams{.data = std::move(data), .options = std::move(actions)});
}

void RoomLive::hostNext(const std::string& mode, int round) {
  GameRecord& g = GAME();
  if (!g.isHost || leaving) return;
  // Hidden while an answer is missing.
  if (mode == "explain" && (!answered("p1", round) || !answered("p2", round))) return;
  if (!next.take(g.stepNo)) return;
  if (mode == "explain") {
    NET().setRoomInfo(Json{{"stepNo", g.stepNo + 1}, {"stepAction", "reveal"}});
    return;
  }
  const int nr = round + 1;
  if (nr > g.rule.round) {
    NET().setRoomInfo(Json{{"stepNo", g.stepNo + 1}, {"stepAction", "fin"}, {"roundNow", nr}});
    return;
  }
  NET().setRoomInfo(Json{{"stepNo", g.stepNo + 1}, {"stepAction", "round_start"}, {"roundNow", nr}, {"q", question(g, nr)}});
}

// The overlay's end button: the silent side (or "both") as not responding, then the results. The
// audience may not write the marks: it leaves the match view and writes nothing.
void RoomLive::endMatch(int round) {
  GameRecord& g = GAME();
  if (leaving) return;
  if (!g.isHost && !g.isPlayer) return room.leaveGame();
  const bool a = answered("p1", round), b = answered("p2", round);
  const std::string who = !a && b ? uidOf(g.p1) : a && !b ? uidOf(g.p2) : "both";
  NET().noresponse(who, [] { CMD().add(Json{{"action", "fin"}}); });
}

// ---------------------------------------------------------------- answers

void RoomLive::execAnswer(Command& c) {
  const GameRecord& g = GAME();
  const auto round = intField(c.data, "round"), time = intField(c.data, "time"), code = intField(c.data, "answer");
  if (!round || !time || !code) return;
  if (*round < shown) return;
  if (*round > shown) return CommandQueue::pass(c);
  if (*time > g.timeNow && *time <= g.rule.time) return CommandQueue::pass(c);
  const std::string uid = textField(c.data, "uid");
  if (uid.empty()) return;
  if (uid == uidOf(g.p1)) playP1(*code, *time);
  else if (uid == uidOf(g.p2)) playP2(*code, *time);
}

// Both the tap and the room's echo queue "answer": each seat is played once per round.
void RoomLive::playP1(int code, int tick) {
  if (playedP1) return;
  playedP1 = true;
  syncP1 = SYNC(
      [this, code, tick] {
        if (code != 0) room.clock().stop("p1", tick);
        pve::playSound("slice");
        if (code != 0) {
          room.buttons().tintUnknow("p1", code);
          room.p1().unknow();
          room.buttons().showButtonEffect(code, "flare", "p1");
        }
        if (player()) {
          room.speedLine().hide();
          // The opponent's choice, held back until the player answered.
          if (codeP2 && *codeP2 != 0) {
            room.buttons().tintUnknow("p2", *codeP2);
            room.buttons().showButtonEffect(*codeP2, "flare", "p2");
          }
        } else if (playedP2) {
          room.speedLine().hide();
        }
      },
      "room_live:syncP1");
}

void RoomLive::playP2(int code, int tick) {
  if (playedP2) return;
  playedP2 = true;
  codeP2 = code;
  syncP2 = SYNC(
      [this, code, tick] {
        if (code != 0) room.clock().stop("p2", tick);
        pve::playSound("slice");
        if (code != 0) room.p2().unknow();
        const bool seen = !player() || ownAnswer(shown).has_value();
        if (seen && code != 0) {
          room.buttons().tintUnknow("p2", code);
          room.buttons().showButtonEffect(code, "flare", "p2");
        }
        if ((player() && ownAnswer(shown)) || (!player() && playedP1)) room.speedLine().hide();
      },
      "room_live:syncP2");
}

// ---------------------------------------------------------------- the reveal

void RoomLive::execReveal() {
  GameRecord& g = GAME();
  if (g.state == "reveal") return;
  g.state = "reveal";
  for (const char* d : {"dialog.giveup", "dialog.chat", "dialog.barr"}) storyboard().hideOverlay(d);
  if (isFin(g)) {
    CMD().add(Json{{"action", "fin"}});
    return;
  }
  // This device's round is still running: the display is skipped, the round ends in "explain".
  ScenePtr hint = shownOverlay("dialog.hint");
  if (!hint) return;
  const int round = shown;
  syncReveal = SYNC(
      [this, round] {
        ScreenLock held = uiCore().locker.hold();
        if (ScenePtr h = shownOverlay("dialog.hint"))
          if (auto* overlay = dynamic_cast<match::HintOverlay*>(h.get())) overlay->showAnswer();
        WAIT(300);
        WAIT(800);
        storyboard().hideOverlay("dialog.hint");
        zoom(room, 1, 500);
        WAIT(500);
        revealP1(round);
        revealP2(round);
        room.buttons().showCorrectAnswer();
        held.release();
        showHint("next_round", round);
      },
      "room_live:reveal");
}

void RoomLive::revealP1(int round) {
  GameRecord& g = GAME();
  const std::optional<int> a = player() ? [&]() -> std::optional<int> {
    const auto e = ownAnswer(round);
    return e ? std::optional<int>(e->code) : std::nullopt;
  }()
                                        : engine().getAnswer("p1", round, g.rule.time + 1);
  if (a && *a >= 1) room.buttons().tint("p1", *a);
  if (a == 1) {
    room.scoreBarP1().setValue(engine().getScore("p1", g.rule, g.quiz, round));
    room.p1().correct();
    pve::playSound(player() ? "user_correct" : "rival_correct");
    room.comboP1().show(engine().getCombo("p1", round).first);
  } else {
    room.p1().wrong();
    room.scoreBarP1().showError();
    pve::playSound("user_wrong");
    if (player()) {
      room.bg().shake(10);
      room.userWrong().show();
    }
  }
}

void RoomLive::revealP2(int round) {
  GameRecord& g = GAME();
  const std::optional<int> b = engine().getAnswer("p2", round, g.rule.time + 1);
  if (b && *b >= 1) room.buttons().tint("p2", *b);
  if (b == 1) {
    room.scoreBarP2().setValue(engine().getScore("p2", g.rule, g.quiz, round));
    room.p2().correct();
    pve::playSound("rival_correct");
    if (!player()) room.comboP2().show(engine().getCombo("p2", round).first);
  } else {
    room.p2().wrong();
    room.scoreBarP2().showError();
    pve::playSound("rival_wrong");
  }
}

// ---------------------------------------------------------------- barrage, the end, away time

void RoomLive::execBarr(const Command& c) {
  const GameRecord& g = GAME();
  const std::string uid = textField(c.data, "uid");
  if (g.banUserList.contains(uid) && g.banUserList.at(uid)) return;
  // No barrage while a round's clock runs: only the intermission overlay shows lines.
  ScenePtr hint = shownOverlay("dialog.hint");
  if (!hint) return;
  if (auto* overlay = dynamic_cast<match::HintOverlay*>(hint.get()))
    overlay->barr().addMessage(c.data);
}

void RoomLive::fin() {
  if (leaving) return;
  leaving = true;
  storyboard().gotoScene("fin", GotoOptions{.effect = "wait", .time = 500});
  room.cleanup();
}

// A player back after more than 10 s gives up as not responding. The scene's contract stamps the
// resume time for every role (the recovery reads it), so the host and the audience only do nothing.
void RoomLive::onResume() {
  GameRecord& g = GAME();
  if (!player() || leaving) return;
  if (g.timeResume - g.timeSuspend <= 10) return;
  NET().noresponse(uidOf(g.p1), [] { CMD().add(Json{{"action", "fin"}}); });
}

// The host's presence as the room reports it: its key held by it and it among the joined users.
// Unknown (no answer) counts as present: this device's own connection is the recovery's matter.
bool RoomLive::hostHere() {
  const GameRecord& g = GAME();
  if (!g.host) return true;
  const std::optional<Json> info = NET().getRoomInfo(true);
  if (!info || info->value("isError", false)) return true;
  const Json data = info->value("data", Json());
  if (!data.is_object()) return true;
  const Json table = data.value("propertyTable", Json::object());
  const Json joined = data.value("joinedUsersTable", Json::array());
  const bool key = table.is_object() && table.contains("host") && table["host"].is_object() &&
                   table["host"].value("uid", Json()) == g.host->uid;
  bool in = false;
  if (joined.is_array())
    for (const Json& u : joined)
      if (u == g.host->uid) in = true;
  return key && in;
}

// Every member watches the host while the match runs: a host that is gone (its key, or from the
// room's joined users) and not back within the away limit ends the match as called off by the host
// on this device. Nothing is written: the room takes end marks only as the writer's own.
void RoomLive::watchHost() {
  const GameRecord& g = GAME();
  if (!g.host || g.isHost || hostWatch) return;
  std::weak_ptr<RoomLive> weak = weak_from_this();
  hostWatch = SYNC(
      [weak] {
        double goneSince = -1;  // when the host was first missed; -1 while the host is here
        for (;;) {
          WAIT(kHostCheckMs);
          auto self = weak.lock();
          if (!self || self->leaving) return;
          if (self->hostHere()) {
            goneSince = -1;
            continue;
          }
          const double now = eng::engine().nowMs();
          if (goneSince < 0) goneSince = now;
          const match::ServiceHooks& h = liveHooks().base;
          const double limit = h.roomSuspend ? h.roomSuspend() : APP().expire.roomSuspend;
          if (now - goneSince < limit * 1000) continue;
          GameRecord& r = GAME();
          if (!r.host || (r.giveup && !r.giveup->empty())) return;
          logText("[room_live] the host did not come back: called off");
          r.giveup = r.host->uid;
          r.noresponse = r.host->uid;
          CMD().add(Json{{"action", "fin"}});
          return;
        }
      },
      "room_live:hostWatch");
}

void RoomLive::cleanup() {
  cancelAndReset({&syncRound, &syncP1, &syncP2, &syncReveal, &hostWatch});
}

}  // namespace

void installRoomLive(RoomScreen& room) {
  auto st = std::make_shared<RoomLive>(room);
  room.setHook("onResume", [st] { st->onResume(); });
  room.setHook("onCleanup", [st] { st->cleanup(); });
  room.setHandler("exec_round_start", [st](CommandTarget&, Command& c, double) { st->roundStart(c); });
  room.setHandler("exec_answer", [st](CommandTarget&, Command& c, double) { st->execAnswer(c); });
  room.setHandler("exec_reveal", [st](CommandTarget&, Command&, double) { st->execReveal(); });
  room.setHandler("exec_barr", [st](CommandTarget&, Command& c, double) { st->execBarr(c); });
  room.setHandler("exec_fin", [st](CommandTarget&, Command&, double) { st->fin(); });
  room.setHandler("exec_user_exit_game", [st](CommandTarget&, Command&, double) { st->fin(); });
  room.setHandler("exec_update_online_user", [](CommandTarget&, Command&, double) {});
}

}  // namespace morvane::live
