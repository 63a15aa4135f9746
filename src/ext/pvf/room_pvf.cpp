// The duel's round plug-in of the match scene `room`. Each device runs every round with its own
// clock; the first seat `pa` (the host) publishes the next step once both answers of a round are in,
// and every device starts the next round when the room reports that step.
//
// Each round task keeps its own round number: `roundNow` is the room's counter, which the room
// service may move on while a late device still plays the round before.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/session_game.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ext/match/round_rules.hpp"
#include "src/ext/match/round_show.hpp"
#include "src/ext/pve/pve.hpp"
#include "src/ext/pvf/duel_ports.hpp"
#include "src/ext/pvf/duel_screens.hpp"

namespace morvane::pvf {

namespace {

using match::RoomScreen;
using pve::intField;
using pve::textField;

constexpr const char* kWaitDialog = "dialog.waitReconnect";

Json question(const GameRecord& g, int round) {
  if (!g.quiz.is_array() || round < 1 || round > static_cast<int>(g.quiz.size())) return Json();
  const Json& q = g.quiz[static_cast<std::size_t>(round - 1)];
  return q.is_object() ? q : Json();
}

struct RoomPvf {
  explicit RoomPvf(RoomScreen& r) : room(r) {}
  RoomScreen& room;
  TaskRef syncRound, syncP1, syncP2;
  match::RoundGate gate;  // the round the round task plays
  int finished = 0;  // the last round whose correct answer was shown
  bool playedP1 = false, playedP2 = false;
  bool tintedP2 = false;  // the opponent's choice was marked this round
  std::string waitMode;       // the mode of the wait dialog while it is shown, else ""
  bool answersIn = false;     // the wait for both answers has ended
  bool ended = false;
  eng::TimerHandle handleWaitRoundStart;

  GameRecord& g() const { return GAME(); }
  SessionGame& engine() const { return duelEngine(); }
  std::string uidP1() const { return g().p1 ? g().p1->uid : std::string(); }
  std::string uidP2() const { return g().p2 ? g().p2->uid : std::string(); }

  // The user's own answer of round r as this device knows it: the tap (`answerNow`) or the own list
  // `au`, whatever the room has echoed so far.
  std::optional<AnswerEntry> ownAnswer(int r) const {
    const GameRecord& m = g();
    if (r == m.roundNow && m.answerNow) return AnswerEntry{*m.answerNow, m.answerTime.value_or(m.timeNow)};
    if (const auto mine = answerAt(m.au, r)) return mine;
    if (const auto echoed = engine().getAnswer("p1", r, m.timeNow)) return AnswerEntry{*echoed, 0};
    return std::nullopt;
  }
  bool visibleP1(int r) const {
    if (!g().isPlayer) return engine().getAnswer("p1", r).has_value();
    const auto own = ownAnswer(r);
    return own && own->tick <= g().timeNow;
  }
  bool visibleP2(int r) const { return engine().getAnswer("p2", r).has_value(); }
  bool bothVisible(int r) const { return visibleP1(r) && visibleP2(r); }

  void execRoundStart(Command& c);
  void roundStart(int r);
  void tictoc(int r);
  void execAnswer(Command& c);
  void playP1(int r, int code, int tick);
  void playP2(int r, int code, int tick);
  void publishOwn(int r, int code, int tick);
  void checkIsAnswered(int r);
  void showCorrectAnswer(int r);
  void sendNextRound(std::optional<int> r);
  void showWaitDialog(const std::string& mode);
  void closeWaitDialog();
  void cancelWaitRoundStart();
  void fin();
  void cleanup();
};

// ---------------------------------------------------------------- a round

void RoomPvf::execRoundStart(Command& c) {
  const int r = intField(c.data, "round").value_or(1);
  // A start of a round already begun (a repeat of the step) is ignored; a later one pre-empts the
  // running round whatever its state, so a late device never sits out a round.
  if (ended || !gate.take(r)) return;
  g().state = "round_start";
  cancelWaitRoundStart();
  if (syncRound) CANCEL(syncRound);
  closeWaitDialog();
  syncRound = SYNC([this, r] { roundStart(r); }, "room_pvf:syncRound");
}

void RoomPvf::roundStart(int r) {
  logText("[room_pvf] round_start " + std::to_string(r));
  GameRecord& m = g();
  m.roundNow = r;
  m.timeNow = 0;
  m.answerNow.reset();
  m.answerTime.reset();
  playedP1 = playedP2 = tintedP2 = false;
  answersIn = false;
  const Json q = question(m, r);
  if (q.is_object()) {
    const std::string picture = textField(q, "p");
    if (!picture.empty()) room.labelQuestion().downloadLogo(picture);
  }
  if (r >= 2) {
    room.labelQuestion().hide();
    room.buttons().hide();
    WAIT(500);
  }
  match::presentRound(room, q, m.rule.time);
  tictoc(r);
  match::closeClock(room, m);
  checkIsAnswered(r);
}

void RoomPvf::tictoc(int r) {
  GameRecord& m = g();
  m.roundStartTime = eng::engine().nowMs();
  if (m.isPlayer) room.buttons().unlock();
  WAIT(500);  // an answer given now carries tick 0
  if (!m.isPlayer) room.p1().thinking().start();
  room.p2().thinking().start();
  match::countdown(
      m.rule.time,
      [this, &m, r](int i) {
        m.timeNow = i;
        m.timeStartTime = eng::engine().nowMs();
        room.clock().setText(m.rule.time - i);
        room.clock().seGaugeUser(i);
        room.clock().seGaugeRival(i);
        if (m.isPlayer && !ownAnswer(r) && m.rule.time - i < 2) room.speedLine().show();
      },
      [this, r] { return bothVisible(r); });
}

// ---------------------------------------------------------------- answers

void RoomPvf::execAnswer(Command& c) {
  const GameRecord& m = g();
  const auto r = intField(c.data, "round"), time = intField(c.data, "time"), code = intField(c.data, "answer");
  if (!r || !time || !code) return;
  const int now = gate.started() > 0 ? gate.started() : m.roundNow;
  if (*r < now) return;                    // a past round's answer is never shown in a later one
  if (*r > now) return CommandQueue::pass(c);
  if (*time > m.timeNow && *time <= m.rule.time) return CommandQueue::pass(c);  // shown at its tick
  const std::string uid = textField(c.data, "uid");
  if (!uid.empty() && uid == uidP1()) playP1(*r, *code, *time);
  else if (!uid.empty() && uid == uidP2()) playP2(*r, *code, *time);
  // The wait for a late answer ends with the first answer after which both are visible.
  if (m.state == "check_is_answered" && waitMode == "waitAnswer" && bothVisible(*r)) {
    closeWaitDialog();
    answersIn = true;
  }
}

void RoomPvf::playP1(int r, int code, int tick) {
  if (playedP1) return;
  playedP1 = true;
  syncP1 = SYNC(
      [this, r, code, tick] {
        GameRecord& m = g();
        cancelWaitRoundStart();
        RoomScreen::Buttons& buttons = room.buttons();
        if (code != 0) room.clock().stop("p1", tick);
        buttons.tint("p1", code);
        if (const auto rival = engine().getAnswer("p2", r); rival && !tintedP2) {
          tintedP2 = true;
          buttons.tint("p2", *rival);
        }
        if (code == 1) {
          buttons.showButtonEffect(code, "flare", "p1");
          room.scoreBarP1().setValue(engine().getScore("p1", m.rule, m.quiz, r));
          room.p1().correct();
          duelSound("user_correct");
          room.comboP1().show(engine().getCombo("p1", r).first);
        } else {
          room.scoreBarP1().showError();
          room.p1().wrong();
          duelSound("user_wrong");
          room.bg().shake(10);
          room.userWrong().show();
        }
        room.speedLine().hide();
      },
      "room_pvf:syncP1");
}

void RoomPvf::playP2(int r, int code, int tick) {
  if (playedP2) return;
  playedP2 = true;
  syncP2 = SYNC(
      [this, r, code, tick] {
        GameRecord& m = g();
        cancelWaitRoundStart();
        if (code != 0) room.clock().stop("p2", tick);
        // A user who has not answered yet does not see the opponent's choice.
        if (visibleP1(r) && !tintedP2) {
          tintedP2 = true;
          room.buttons().tint("p2", code);
        }
        if (code == 1) {
          room.scoreBarP2().setValue(engine().getScore("p2", m.rule, m.quiz, r));
          room.p2().correct();
          duelSound("rival_correct");
          room.comboP2().show(engine().getCombo("p2", r).first);
        } else {
          room.scoreBarP2().showError();
          room.p2().wrong();
          duelSound("rival_wrong");
        }
      },
      "room_pvf:syncP2");
}

// Publishes the user's answer of round r: the seat's list as the room has it, with what the own
// list `au` holds beyond it, and the new entry.
void RoomPvf::publishOwn(int r, int code, int tick) {
  GameRecord& m = g();
  if (m.role != "pa" && m.role != "pb") return;
  const std::string list = *m.role == "pa" ? "aa" : "ab";
  AnswerList merged = *m.role == "pa" ? m.aa : m.ab;
  for (int i = 1; i <= static_cast<int>(m.au.size()); ++i)
    if (!answerAt(merged, i) && answerAt(m.au, i)) setAnswerAt(merged, i, *answerAt(m.au, i));
  setAnswerAt(merged, r, {code, tick});
  m.au = merged;
  logText("[room_pvf] answer " + std::to_string(code) + " round " + std::to_string(r) + " tick " + std::to_string(tick));
  NET().setRoomInfo(Json{{list, answerListToJson(merged)}});
}

void RoomPvf::checkIsAnswered(int r) {
  GameRecord& m = g();
  m.state = "check_is_answered";
  // The own answer as this device knows it: a tap whose echo is still on its way is not silence.
  if (m.isPlayer && !ownAnswer(r)) publishOwn(r, 0, m.timeNow);
  bool both = false;
  for (int i = 0; i < 30; ++i) {
    if (bothVisible(r)) {
      both = true;
      break;
    }
    if (isFin(m)) {
      CMD().add(Json{{"action", "fin"}});
      return;
    }
    WAIT(50);
  }
  if (!both && !bothVisible(r)) {
    showWaitDialog("waitAnswer");
    WAIT(std::function<bool()>([this] { return !answersIn; }));
  }
  showCorrectAnswer(r);
}

void RoomPvf::showCorrectAnswer(int r) {
  WAIT(1000);
  room.buttons().showCorrectAnswer();
  finished = r;
  sendNextRound(r);
}

// ---------------------------------------------------------------- the next step

void RoomPvf::sendNextRound(std::optional<int> r) {
  GameRecord& m = g();
  // The next round has begun (on the host too: a recovery may ask again after the step landed).
  if (m.state == "round_start" || m.state == "fin" || ended) return;
  m.state = "wait_next_round";
  timer::cancel(handleWaitRoundStart);
  handleWaitRoundStart = timer::delay(APP().expire.WaitRoundStart, [this](const eng::TimerEvent&) {
    if (g().state == "wait_next_round") showWaitDialog("waitNextRound");
  });
  if (!m.isHost) return;
  // Round r + 1 only while the room's round is still the one this task finished: a step that
  // reached the room (its echo lost) is not taken twice.
  const int done = r.value_or(finished);
  if (done < 1 || m.roundNow != done) return;
  const int next = done + 1;
  Json step{{"stepNo", m.stepNo + 1}, {"stepAction", next > m.rule.round ? "fin" : "round_start"}, {"roundNow", next}};
  if (next <= m.rule.round) {
    const Json q = question(m, next);
    if (q.is_object()) step["q"] = q;
  }
  logText("[room_pvf] step " + step.dump());
  NET().setRoomInfo(step);
}

void RoomPvf::showWaitDialog(const std::string& mode) {
  storyboard().hideOverlay("dialog.giveup");
  storyboard().hideOverlay("dialog.chat");
  waitMode = mode;
  storyboard().showOverlay(kWaitDialog,
                           SceneParams{.data = Json{{"countdown", g().timeWaitReconnect}, {"mode", mode}}});
}

void RoomPvf::closeWaitDialog() {
  if (waitMode.empty()) return;
  waitMode.clear();
  storyboard().hideOverlay(kWaitDialog);
}

// The next-round wait: its timer and its dialog (the wait for a late answer stays).
void RoomPvf::cancelWaitRoundStart() {
  timer::cancel(handleWaitRoundStart);
  if (waitMode == "waitNextRound") closeWaitDialog();
}

// ---------------------------------------------------------------- the end

void RoomPvf::fin() {
  if (ended) return;
  ended = true;
  g().state = "fin";
  cancelWaitRoundStart();
  closeWaitDialog();
  storyboard().gotoScene("fin", GotoOptions{.effect = "wait", .time = 500});
  room.cleanup();
}

void RoomPvf::cleanup() {
  timer::cancel(handleWaitRoundStart);
  cancelAndReset({&syncRound, &syncP1, &syncP2});
}

}  // namespace

void installRoomPvf() {
  registerModule("src.ext.pvf.room_pvf", [] {
    return std::any(std::function<void(RoomScreen&)>([](RoomScreen& room) {
      auto st = std::make_shared<RoomPvf>(room);
      room.setHook("onCleanup", [st] { st->cleanup(); });
      room.setHandler("exec_round_start", [st](CommandTarget&, Command& c, double) { st->execRoundStart(c); });
      room.setHandler("exec_answer", [st](CommandTarget&, Command& c, double) { st->execAnswer(c); });
      room.setHandler("exec_send_next_round", [st](CommandTarget&, Command& c, double) {
        st->sendNextRound(intField(c.data, "round"));
      });
      room.setHandler("exec_fin", [st](CommandTarget&, Command&, double) { st->fin(); });
      room.setHandler("exec_user_exit_game", [st](CommandTarget&, Command& c, double) {
        const std::string role = textField(c.data, "role");
        if (role == "pa" || role == "pb") st->fin();
      });
    }));
  });
}

}  // namespace morvane::pvf
