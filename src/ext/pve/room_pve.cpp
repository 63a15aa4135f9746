// The stage-mode round plug-in of the match scene `room`: each round shows the question, runs the
// clock in ticks, plays the user's answer and the recorded opponent's answers and lines at their
// ticks, keeps the user's answer statistics and leads to the results. A match left for too long
// (the app away) is lost by disconnection.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/_CMD.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/c1.hpp"
#include "src/data/skill.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ext/match/round_show.hpp"
#include "src/ext/pve/pve.hpp"

namespace morvane::pve {

namespace {

using match::RoomScreen;

// Runs the match as a chain of commands: roundStart shows a question, tictoc runs its clock, and
// checkIsAnswered fills in missing answers and queues the next round_start or the fin_start.
// Answers from either side arrive as `answer` commands and are shown by playP1 and playP2 in tasks
// of their own, so the clock keeps running meanwhile. The flags below hold for one round and are
// cleared in roundStart.
struct RoomPve {
  explicit RoomPve(RoomScreen& r) : room(r) {}
  RoomScreen& room;
  TaskRef syncRound, syncP1, syncP2;
  std::vector<eng::TimerHandle> handleReplayChat;
  bool playedP1 = false, playedP2 = false;        // this round's answers shown
  bool announcedP1 = false, announcedP2 = false;  // this round's recorded answers queued

  SessionGame& match() { return SESSION().match(); }
  std::string uidP1() const { return GAME().p1 ? GAME().p1->uid : std::string(); }
  std::string uidP2() const { return GAME().p2 ? GAME().p2->uid : std::string(); }

  void roundStart(int round, const Json& q);
  void tictoc();
  void replay(bool user);
  void execAnswer(Command& c);
  void playP1(int code, int tick);
  void playP2(int code, int tick);
  void checkIsAnswered();
  void fin();
  void execSp(Command& c);
  void setReplay();
  void onResume();
  void cleanup();
};

// Rounds count from 1, so round 1 reads index 0. A round outside the quiz, or a slot that holds no
// object, gives an empty object. The result is a copy, which stays valid while the caller waits.
Json question(const GameRecord& g, int round) {
  if (!g.quiz.is_array() || round < 1 || round > static_cast<int>(g.quiz.size())) return Json::object();
  const Json& q = g.quiz[static_cast<std::size_t>(round - 1)];
  return q.is_object() ? q : Json::object();
}

// ---------------------------------------------------------------- a round

void RoomPve::roundStart(int round, const Json& q) {
  logText("exec_round_start");
  // Held for the whole task: a new match record may replace it while this one waits.
  const std::shared_ptr<GameRecord> held = findGame();
  GameRecord& g = *held;
  g.roundNow = round;
  g.timeNow = 0;
  g.answerNow.reset();
  g.answerTime.reset();
  playedP1 = playedP2 = announcedP1 = announcedP2 = false;
  // A question sent with the command replaces the one in the quiz; without one, the stored
  // question is used. The list is padded with nulls first: round 3 on an empty quiz gives three
  // nulls, and then index 2 is filled.
  if (q.is_object()) {
    if (!g.quiz.is_array()) g.quiz = Json::array();
    while (static_cast<int>(g.quiz.size()) < round) g.quiz.push_back(nullptr);
    g.quiz[static_cast<std::size_t>(round - 1)] = q;
  }
  const Json now = question(g, round);
  const std::string logo = textField(now, "logo");
  if (!logo.empty()) room.labelQuestion().downloadLogo(logo);
  // From the second round on, the previous question and buttons are still up and need 500 ms to go
  // before the reset below.
  if (round >= 2) {
    room.labelQuestion().hide();
    room.buttons().hide();
    WAIT(500);
  }
  room.p1().reset();
  room.p2().reset();
  room.buttons().reset();
  room.buttons().setAnswer(now.value("o", Json::array()), true);
  room.clock().reset(g.rule.time);
  room.labelRound().show();
  room.labelQuestion().show(now);
  WAIT(1500);
  room.buttons().show();
  // Returns when both sides have answered or when the ticks run out; the steps after it are the
  // same in both cases.
  tictoc();
  match::closeClock(room, GAME());
  checkIsAnswered();
}

// The round's clock. Each tick publishes `timeNow` first, because replay and execAnswer compare
// their own ticks with it.
void RoomPve::tictoc() {
  logText("紀錄倒數開始時間");
  // Held for the whole task: a new match record may replace it while this one waits.
  const std::shared_ptr<GameRecord> held = findGame();
  GameRecord& g = *held;
  g.roundStartTime = eng::engine().nowMs();
  room.buttons().unlock();  // the user always plays in stage mode
  WAIT(200);
  room.p2().thinking().start();
  const bool testBuild = APP().test.value_or(false);
  for (int i = 1; i <= g.rule.time; ++i) {
    g.timeNow = i;
    g.timeStartTime = eng::engine().nowMs();
    room.clock().seGaugeUser(i);
    room.clock().seGaugeRival(i);
    room.clock().setText(g.rule.time - i);
    // In a test build the user's seat also plays from its recording, if it has one.
    if (testBuild) replay(true);
    replay(false);
    // The speed lines appear for the last ticks while the user has not answered: with 10 ticks,
    // from tick 8 on.
    if (!g.answerNow && g.rule.time - g.timeNow <= 2) room.speedLine().show();
    // A full tick is eight waits of 130 ms, 1040 ms in all. The answers are checked before each
    // wait, so the round ends within about 130 ms of the second answer instead of at the next
    // tick.
    for (int k = 0; k < 8; ++k) {
      if (match().getAnswer("p1") && match().getAnswer("p2")) {
        logText("雙方回答，進入回合結束");
        return;
      }
      WAIT(130);
    }
  }
}

// The recording's answer of this round once its tick has come (queued 200 to 700 ms later, as the
// mark shows late), and for the opponent its line at this tick.
void RoomPve::replay(bool user) {
  GameRecord& g = GAME();
  const auto& seat = user ? g.p1 : g.p2;
  if (!seat || !seat->replay) return;
  const auto& rounds = seat->replay->room;
  const int r = g.roundNow;
  // Recorded rounds count from 1 as well; a round with no recording leaves the seat silent.
  if (r < 1 || r > static_cast<int>(rounds.size()) || !rounds[static_cast<std::size_t>(r - 1)]) return;
  const ReplayEntry& entry = *rounds[static_cast<std::size_t>(r - 1)];
  bool& announced = user ? announcedP1 : announcedP2;
  // Code 0 means no answer and is not announced here; checkIsAnswered books it when the clock has
  // closed. `<=` rather than `==` still catches an entry whose tick has already gone by.
  if (entry.code != 0 && entry.tick <= g.timeNow) {
    setAnswerAt(user ? g.aa : g.ab, r, {entry.code, entry.tick});
    // The answer enters the record at once and is written again unchanged on later ticks, but its
    // command may be queued just once a round, hence the flag. The timer handle is kept so that
    // cleanup can cancel it.
    if (!announced) {
      announced = true;
      const Json command{{"action", "answer"}, {"uid", seat->uid}, {"answer", entry.code}, {"round", r}, {"time", entry.tick}};
      handleReplayChat.push_back(timer::delay(static_cast<double>(dice(200, 700)),
                                              [command](const eng::TimerEvent&) { CMD().add(command); }));
    }
  }
  if (user || !entry.chat.is_object()) return;
  // Lines are keyed by the tick as text: at tick 5 the key is "5". The line itself is the second
  // element of the value.
  const auto it = entry.chat.find(std::to_string(g.timeNow));
  if (it == entry.chat.end() || !it->is_array() || it->size() < 2) return;
  const Json& line = (*it)[1];
  std::optional<std::string> text;
  if (line.is_string()) {
    text = line.get<std::string>();
  } else if (line.is_array() && line.size() == 3) {
    // A line of three texts is chosen by the opponent's standing in this round, in the order win,
    // draw, lose. Any other standing gives index 3, which selects nothing.
    const std::string standing = match().getGameSituration(seat->uid, "explain", r);
    const std::size_t at = standing == "win" ? 0 : standing == "draw" ? 1 : standing == "lose" ? 2 : 3;
    if (at < 3 && line[at].is_string()) text = line[at].get<std::string>();
  }
  if (text) CMD().add(Json{{"action", "chat"}, {"uid", seat->uid}, {"msg", *text}});
}

// Decides whether an `answer` command is dropped, deferred or shown. In round 3, one for round 2
// is dropped and one for round 4 is deferred. A command lacking a whole-number round, time or
// answer is dropped, and a uid of neither seat shows nothing.
void RoomPve::execAnswer(Command& c) {
  const GameRecord& g = GAME();
  const auto round = intField(c.data, "round"), time = intField(c.data, "time");
  const auto code = intField(c.data, "answer");
  if (!round || !time || !code) return;
  if (*round < g.roundNow) return;  // a past round's answer is never shown in a later one
  if (*round > g.roundNow) return CommandQueue::pass(c);
  // With 10 ticks and the clock at 4, an answer for tick 6 is deferred, while one for tick 11 is
  // shown at once, since no tick of the clock would reach it.
  if (*time > g.timeNow && *time <= g.rule.time) return CommandQueue::pass(c);
  const std::string uid = textField(c.data, "uid");
  if (uid.empty()) return;
  if (uid == uidP1()) playP1(*code, *time);
  else if (uid == uidP2()) playP2(*code, *time);
}

// Adds one to a counter of the player record's statistics.
void countStat(User& user, const std::string& name) {
  Json& stat = user.data().stat;
  if (!stat.is_object()) stat = Json::object();
  stat[name] = numberJson(toNumber(stat.value(name, Json(0))).value_or(0) + 1);
}

// `correct` or `wrong` +1 on the category row at `c1id` and the subject row at `c2id`, where they exist.
void countRows(User& user, const Json& q, bool correct) {
  // The ids count from 1; a missing or unusable one becomes 0 and fails the range check, so no row
  // is touched.
  UserRecord& data = user.data();
  const int c1 = intField(q, "c1id").value_or(0), c2 = intField(q, "c2id").value_or(0);
  if (c1 >= 1 && c1 <= static_cast<int>(data.c1.size()))
    if (const auto& row = data.c1[static_cast<std::size_t>(c1 - 1)]) (correct ? row->correct : row->wrong) += 1;
  if (c2 >= 1 && c2 <= static_cast<int>(data.skillList.size()))
    if (const auto& row = data.skillList[static_cast<std::size_t>(c2 - 1)]) {
      data::Guarded& counter = correct ? row->correct : row->wrong;
      counter.set(counter.get() + 1);
    }
}

void RoomPve::playP1(int code, int tick) {
  // The first answer shown in a round wins; a repeated command changes neither the screen nor the
  // statistics.
  if (playedP1) return;
  playedP1 = true;
  syncP1 = SYNC(
      [this, code, tick] {
        GameRecord& g = GAME();
        RoomScreen::Buttons& buttons = room.buttons();
        buttons.tint("p1", code);
        // The opponent's choice is revealed here if it came first; playP2 reveals it when the user
        // was first.
        if (const auto rival = match().getAnswer("p2"); rival && *rival != 0) buttons.tint("p2", *rival);
        // Code 0, the unanswered round, leaves the ring alone but still goes through the wrong
        // branch below and counts as a wrong answer.
        if (code != 0) room.clock().stop("p1", tick);
        User& user = USER();
        const Json q = question(g, g.roundNow);
        if (code == 1) {
          buttons.showButtonEffect(code, "electric", "p1");
          room.bg().shake(5);
          room.scoreBarP1().setValue(match().getScore("user", g.rule, g.quiz, g.roundNow));
          room.p1().correct();
          playSound("user_correct");
          const double plus = toNumber(user.call("getSkillPlus", Json::array({intField(q, "c2id").value_or(0)}))).value_or(0);
          const bool shifted = buttons.showSkillPlus("p1", plus);
          buttons.showBuffPlus("p1", shifted);
          buttons.showBoosterPlus("p1", shifted);
          room.comboP1().show(match().getCombo("user").first);
          countStat(user, "quizCorrectTotal");
          countRows(user, q, true);
        } else {
          room.scoreBarP1().showError();
          room.p1().wrong();
          playSound("user_wrong");
          room.bg().shake(10);
          room.userWrong().show();
          countStat(user, "quizWrongTotal");
          countRows(user, q, false);
        }
        room.speedLine().hide();
        countStat(user, "quizTotal");
        // countStat above has already made `stat` an object, so it can be read and written
        // directly here.
        Json& stat = user.data().stat;
        const double avg = toNumber(stat.value("quizTimeAvg", Json(0))).value_or(0);
        char text[64];
        // Each new tick weighs as much as the whole stored value: 4 with a tick of 7 becomes
        // "5.50". It is stored as text and read back through toNumber.
        std::snprintf(text, sizeof text, "%.2f", (avg + tick) / 2);
        stat["quizTimeAvg"] = std::string(text);
      },
      "room_pve:syncP1");
}

void RoomPve::playP2(int code, int tick) {
  if (playedP2) return;
  playedP2 = true;
  syncP2 = SYNC(
      [this, code, tick] {
        GameRecord& g = GAME();
        if (code != 0) room.clock().stop("p2", tick);
        // The opponent's button is tinted only when the user has an answer, so that a quick
        // opponent does not give its choice away.
        if (match().getAnswer("p1")) room.buttons().tint("p2", code);
        if (code == 1) {
          room.scoreBarP2().setValue(match().getScore("p2", g.rule, g.quiz, g.roundNow));
          room.p2().correct();
          playSound("rival_correct");
        } else {
          room.scoreBarP2().showError();
          room.p2().wrong();
          playSound("rival_wrong");
        }
      },
      "room_pve:syncP2");
}

// Settles the round after closeClock, so `t` is one past the last tick that ran: 11 after a full
// clock of 10. Because `t` equals `timeNow`, execAnswer does not defer the commands queued here.
void RoomPve::checkIsAnswered() {
  // Held for the whole task: a new match record may replace it while this one waits.
  const std::shared_ptr<GameRecord> held = findGame();
  GameRecord& g = *held;
  const int r = g.roundNow, t = g.timeNow;
  // A stored 0 is treated like no answer. The record is written before the command is queued, so
  // the display code finds the entry already there.
  if (const auto own = match().getAnswer("p1"); !own || *own == 0) {
    setAnswerAt(g.aa, r, {0, t});
    setAnswerAt(g.au, r, {0, t});
    CMD().add(Json{{"action", "answer"}, {"uid", uidP1()}, {"answer", 0}, {"round", r}, {"time", t}});
  }
  if (const auto rival = match().getAnswer("p2"); !rival || *rival == 0) {
    setAnswerAt(g.ab, r, {0, t});
    CMD().add(Json{{"action", "answer"}, {"uid", uidP2()}, {"answer", 0}, {"round", r}, {"time", t}});
  }
  // Longer than the at most 700 ms by which replay delays an answer, so a late one can still be
  // shown before the next round is queued.
  WAIT(1500);
  room.buttons().showCorrectAnswer();
  // With 5 rounds, round 4 queues round_start for 5, and round 5 queues fin_start.
  if (r < g.rule.round) CMD().add(Json{{"action", "round_start"}, {"round", r + 1}});
  else CMD().add(Json{{"action", "fin_start"}});
}

// ---------------------------------------------------------------- the end, the away rule, test aids

void RoomPve::fin() {
  storyboard().gotoScene("fin", GotoOptions{.effect = "wait", .time = 500});
  room.cleanup();
}

void RoomPve::execSp(Command& c) {
  const GameRecord& g = GAME();
  const auto round = intField(c.data, "round"), time = intField(c.data, "time");
  // A command for a later round is deferred; one that names no round skips this test.
  if (round && *round > g.roundNow) return CommandQueue::pass(c);
  if (time && *time > g.timeNow && g.timeNow <= g.rule.time) return CommandQueue::pass(c);
  User& user = USER();
  Json& flag = user.data().flag;
  // The flag is set back from 1 to 0 and the user saved before the button is hit.
  if (flag.is_object() && toNumber(flag.value("sp", Json(0))).value_or(0) == 1) flag["sp"] = 0;
  user.save();
  if (const auto answer = intField(c.data, "answer")) room.buttons().hit(*answer, true);
}

// Queues a whole scripted match at once: the user answers 1 at tick 3 and the opponent 2 at tick 1
// in every round, with a chat line per seat and tick. It relies on execAnswer deferring the rounds
// and ticks that have not come yet.
void RoomPve::setReplay() {
  const GameRecord& g = GAME();
  for (int r = 1; r <= g.rule.round; ++r) {
    CMD().add(Json{{"action", "answer"}, {"uid", uidP1()}, {"answer", 1}, {"round", r}, {"time", 3}});
    CMD().add(Json{{"action", "answer"}, {"uid", uidP2()}, {"answer", 2}, {"round", r}, {"time", 1}});
    for (int t = 1; t <= g.rule.time; ++t)
      for (const std::string& uid : {uidP1(), uidP2()})
        CMD().add(Json{{"action", "chat"}, {"uid", uid}, {"msg", std::to_string(r) + ":" + std::to_string(t)},
                       {"round", r}, {"time", t}});
  }
}

void RoomPve::onResume() {
  GameRecord& g = GAME();
  // A shorter absence changes nothing. With a limit of 20, 19 seconds away goes on and exactly 20
  // loses the match.
  if (g.timeResume - g.timeSuspend < APP().expire.roomSuspend) return;
  g.reason = "dc";
  g.winner = uidP2();
  g.loser = uidP1();
  Session& session = SESSION();
  if (session.has("refereeGame")) session.call("refereeGame");
  // The result is written to the record before this is queued, so the loss is in place when the
  // command leads to the results.
  CMD().add(Json{{"action", "fin_start"}});
}

void RoomPve::cleanup() {
  // Cancels the pending recorded answers, so that none is queued after the scene is left, and then
  // the round and answer tasks that still use the screen.
  for (const auto& t : handleReplayChat) timer::cancel(t);
  handleReplayChat.clear();
  cancelAndReset({&syncRound, &syncP1, &syncP2});
}

}  // namespace

void installRoomPve() {
  registerModule("src.ext.pve.room_pve", [] {
    return std::any(std::function<void(RoomScreen&)>([](RoomScreen& room) {
      // One state object per screen, shared by the hooks and handlers below.
      auto st = std::make_shared<RoomPve>(room);
      // The answer buttons' electric effect fires these by name.
      room.addEmitter({"emtAnsElectric", {{"answer_electric", 17, 500}}});
      // Read once, when the plug-in is attached to the screen.
      if (GAME().booster.score > 0)
        room.addEmitter({"emtAnsBooster",
                         {{"rune_smoke_fg", 3, 600}, {"sp_energy", 80, 200}, {"sp_flare", 5, 900}, {"sp_halo", 5, 500}}});

      room.setHook("onRoomOpening", [] {
        if (!GAME().isTutor) return;
        const std::string path = "src.ext.tutor.tutor_pve";
        if (!hasModule(path)) return logText("[room_pve] no stage tutorial");
        const std::any module = loadModule(path);
        // The pointer form of `any_cast` gives null for a module of another type, so such a module
        // is skipped instead of throwing.
        if (const auto* play = std::any_cast<std::function<void()>>(&module); play && *play) (*play)();
      });
      room.setHook("onResume", [st] { st->onResume(); });
      room.setHook("onCleanup", [st] { st->cleanup(); });
      room.setHook("setReplay", [st] { st->setReplay(); });
      room.setHandler("exec_round_start", [st](CommandTarget&, Command& c, double) {
        // Round and question are copied out because the task can outlive this call, while `c` is
        // only a reference. A missing round means round 1, and a missing question leaves the
        // stored one in use.
        const int round = intField(c.data, "round").value_or(1);
        const Json q = c.data.value("q", Json(nullptr));
        st->syncRound = SYNC([st, round, q] { st->roundStart(round, q); }, "room_pve:syncRound");
      });
      room.setHandler("exec_answer", [st](CommandTarget&, Command& c, double) { st->execAnswer(c); });
      room.setHandler("exec_fin_start", [st](CommandTarget&, Command&, double) { st->fin(); });
      room.setHandler("exec_fin", [st](CommandTarget&, Command&, double) { st->fin(); });
      room.setHandler("exec_sp", [st](CommandTarget&, Command& c, double) { st->execSp(c); });
    }));
  });
}

}  // namespace morvane::pve
