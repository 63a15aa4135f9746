/*
 * Holds the behaviour the match scenes share whatever they look like: plug-in paths, cleaning of
 * peer text, hooks, taps, chat, kicks, and the order of the opening and results steps. The match
 * record is the state they share, and its round and tick decide when a command is due. Chat and
 * hit handlers consume a command or pass it on to wait for its moment. A tap runs the other way,
 * from the buttons into the record, then to the network and, after a pause, into the command
 * queue.
 */
#include "src/ext/match/match_screens.hpp"

#include <set>

#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/_BOT.hpp"
#include "lib/_NET.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane::match {

namespace {

bool knownMode(const std::string& mode) { return mode == "pve" || mode == "pvf" || mode == "live"; }

// The mode becomes part of a module path, so only the three known ones are let through: "pvf" with
// "room" gives "src.ext.pvf.room_pvf". Another mode gives "", which prepareFin takes as having no
// plug-in.
std::string pluginPath(const std::string& mode, const char* kind) {
  return knownMode(mode) ? "src.ext." + mode + "." + kind + "_" + mode : "";
}

// A missing field and one that is not a number both give nullopt, so each caller picks its own
// default. A fraction is cut off: 2.9 becomes 2.
std::optional<int> intField(const Json& data, const char* key) {
  const auto it = data.find(key);
  if (it == data.end()) return std::nullopt;
  const auto n = toNumber(*it);
  return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

// Without a usable round the result is 0, which matches no real round, as rounds count from 1.
int roundOf(const Command& c) { return intField(c.data, "round").value_or(0); }

std::string textField(const Json& data, const char* key) {
  const auto it = data.find(key);
  return it != data.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

std::string matchPluginPath(const std::string& mode) { return pluginPath(mode, "match"); }
std::string roomPluginPath(const std::string& mode) { return pluginPath(mode, "room"); }
std::string finPluginPath(const std::string& mode) { return pluginPath(mode, "fin"); }
std::string servicePluginPath(const std::string& mode) {
  return mode == "pvf" || mode == "live" ? pluginPath(mode, "service") : "";
}

// Walks the text as UTF-8 by lead byte, so the limit counts characters and not bytes: thirty
// characters of three bytes each pass as 90 bytes. What is dropped does not count towards the 30.
std::string peerText(const std::string& text) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size() && count < 30;) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0x41 is 1, 0xC3 is 2, 0xE6 is 3, 0xF0 is 4. A continuation
    // byte (0x80 to 0xBF) in lead position also gets 1 and is dropped by the test below.
    const std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len == 1 && (c < 0x20 || c == 0x7F || c >= 0x80)) {  // control characters and stray bytes
      ++i;
      continue;
    }
    // A character cut short by the end of the text ends the walk; checking its other bytes would
    // read past the end.
    if (i + len > text.size()) break;
    bool whole = true;
    // Continuation bytes have the top bits 10. When one is missing, only the lead byte is skipped,
    // so the bytes after it are tried afresh: 0xE6 followed by "AB" leaves "AB".
    for (std::size_t k = 1; k < len; ++k) whole = whole && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!whole) {
      ++i;
      continue;
    }
    // C1 controls (U+0080 to U+009F) are two bytes starting 0xC2 0x80..0x9F.
    if (len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      i += 2;
      continue;
    }
    out.append(text, i, len);
    i += len;
    ++count;
  }
  return out;
}

const std::vector<std::string> kMatchOverlays = {
    "dialog.hint", "dialog.waitReconnect", "dialog.vs",    "dialog.giveup",   "dialog.chestList",        "dialog.chat",
    "dialog.barr", "dialog.alert",         "dialog.confirm", "dialog.showBoss", "dialog.resourceNotEnough"};

// ---------------------------------------------------------------- MatchScreen

bool MatchScreen::hasHook(const std::string& name) const {
  const auto it = hooks_.find(name);
  // A name set to an empty function counts as having no hook.
  return it != hooks_.end() && it->second;
}

bool MatchScreen::callHook(const std::string& name) {
  const auto it = hooks_.find(name);
  if (it == hooks_.end() || !it->second) return false;
  const Hook fn = it->second;  // the hook may replace itself
  fn();
  return true;
}

void MatchScreen::startThread() { CMD().startThread(commandTarget()); }
void MatchScreen::stopThread() { CMD().stopThread(commandTarget()); }
bool MatchScreen::threadRunning() const { return CMD().thread(id()) != nullptr; }

void MatchScreen::onSuspend() {
  // The stamp is written before the hook runs, so the plug-in can read it. Without a record the
  // hook still runs.
  if (auto g = findGame()) g->timeSuspend = eng::engine().wall().now();
  callHook("onSuspend");
}

void MatchScreen::onResume() {
  if (auto g = findGame()) g->timeResume = eng::engine().wall().now();
  callHook("onResume");
}

// ---------------------------------------------------------------- dialog.match

bool MatchDialogScreen::passesOn(const std::string& action) {
  static const std::set<std::string> kept = {"rule_changed", "prize_changed", "game_start", "user_enter_game",
                                             "user_exit_game"};
  return kept.contains(action);
}

MatchDialogScreen::MatchDialogScreen(std::string id) : MatchScreen(std::move(id)) {
  setHandler("exec_gc", [](CommandTarget&, Command& c, double) {
    if (passesOn(c.action())) CommandQueue::pass(c);
  });
}

bool MatchDialogScreen::failOnce() {
  // Set ahead of the gate, so a repeated failure still marks whichever record is current by then.
  if (auto g = findGame()) g->phase = "match_error";
  if (failed_) return false;
  failed_ = true;
  return true;
}

// ---------------------------------------------------------------- room

bool RoomScreen::Buttons::hit(int code, bool superpower) {
  auto g = findGame();
  // The last tick still counts: with a rule time of 10, a tap at tick 10 is taken and one at 11 is
  // refused.
  if (!g || g->answerNow || g->timeNow > g->rule.time || code < 1 || code > 4) return false;
  lock();
  onHit(code);
  g->answerNow = code;
  g->answerTime = g->timeNow;
  const std::string uid = g->p1 ? g->p1->uid : g->uid;
  // Round and tick are copied now because the command is queued 300 ms later, when the record may
  // already have moved on.
  const int round = g->roundNow;
  const int tick = g->timeNow;
  NET().answer(uid, code, round, tick);
  Json cmd{{"action", "answer"}, {"uid", uid}, {"answer", code}, {"round", round}, {"time", tick}};
  if (superpower) cmd["sp"] = 1;
  // The pause runs in a task of its own, so the tap returns at once; the network has the answer
  // before it starts.
  SYNC(
      [cmd = std::move(cmd)] {
        WAIT(300);
        CMD().add(cmd);
      },
      "room:hit");
  return true;
}

RoomScreen::RoomScreen(std::string id) : MatchScreen(std::move(id)) {
  setHandler("exec_chat", [this](CommandTarget&, Command& c, double) { execChat(c); });
  setHandler("exec_hit", [this](CommandTarget&, Command& c, double) { execHit(c); });
  setHandler("exec_kick_by_host", [this](CommandTarget&, Command& c, double) { execKickByHost(c); });
  setHandler("exec_prize_changed", [](CommandTarget&, Command&, double) {});
}

void RoomScreen::execChat(Command& c) {
  GameRecord& g = GAME();
  // A line of a later (round, tick) waits; one of an earlier round shows at once.
  const int round = intField(c.data, "round").value_or(g.roundNow);
  const auto time = intField(c.data, "time");
  // In round 2 at tick 5, a line for round 2, tick 8 or for round 3 is passed on, while one for
  // round 1, tick 9 is shown. A line of the present round without a `time` is shown at once.
  if (round > g.roundNow || (round == g.roundNow && time && *time > g.timeNow)) return CommandQueue::pass(c);
  const std::string from = textField(c.data, "uid"), msg = peerText(textField(c.data, "msg"));
  if (from.empty()) return;
  if (g.p1 && from == g.p1->uid) {
    // Filed under the record's present round and tick, not those in the command; a second line in
    // the same tick replaces the first. Each level is made an object beforehand, since a string
    // key on a JSON number or text would throw.
    if (g.mode == "pve") {
      if (!g.pveChat.is_object()) g.pveChat = Json::object();
      Json& room = g.pveChat["room"];
      if (!room.is_object()) room = Json::object();
      Json& byRound = room[std::to_string(g.roundNow)];
      if (!byRound.is_object()) byRound = Json::object();
      byRound[std::to_string(g.timeNow)] = msg;
    }
    p1().chatBubble().show(msg);
  } else if (g.p2 && from == g.p2->uid) {
    if (session.chatOn && !session.chatOn()) return;
    p2().chatBubble().show(msg);
  }
}

void RoomScreen::execHit(Command& c) {
  const GameRecord& g = GAME();
  // (round, tick) as a pair: a later one waits, a hit of an earlier round is stale and dropped.
  const int round = intField(c.data, "round").value_or(g.roundNow);
  const auto time = intField(c.data, "time");
  if (round > g.roundNow) return CommandQueue::pass(c);
  if (round < g.roundNow) return;
  // A later tick waits only while the clock is within the rule's time. Once that is over the tick
  // might never come and the command would circle on, so it goes through to `hit`, which refuses
  // it.
  if (time && *time > g.timeNow && g.timeNow <= g.rule.time) return CommandQueue::pass(c);
  if (const auto answer = intField(c.data, "answer")) buttons().hit(*answer, false);
}

void RoomScreen::execKickByHost(const Command& c) {
  GameRecord& g = GAME();
  const std::string who = textField(c.data, "who");
  if (who.empty()) return;
  // Noted before it is known whom the kick concerns, so the ban holds for the user and for others
  // alike.
  g.banUserList[who] = true;
  // A player goes by the seat's uid, a host or audience member by the record's own. The check
  // below also compares `g.uid`, for a player whose two ids differ.
  const std::string own = g.p1 && g.isPlayer ? g.p1->uid : g.uid;
  if (who == own || who == g.uid) {
    if (session.banInvite && g.iid) session.banInvite(*g.iid);
    storyboard().showOverlay("dialog.alert", SceneParams{.data = Json{{"icon", "img/head/sad.png"},
                                                                       {"title", "你被踢出比賽了"},
                                                                       {"desc", "無法再加入同一場比賽"}}});
    // Comes last because leaving stops the thread this handler runs on; the ban and the alert must
    // be done by then.
    leaveGame();
    return;
  }
  if (auto hint = storyboard().getScene("dialog.hint"))
    if (auto* overlay = dynamic_cast<HintOverlay*>(hint.get()))
      overlay->barr().add("\"" + peerText(textField(c.data, "name")) + "\"已經被踢出比賽");
}

void RoomScreen::playOpening() {
  // The lock lasts until the function returns, so taps stay blocked for the whole opening: 800 +
  // 700 + 100 + 500 = 2100 ms.
  ScreenLock held = uiCore().locker.hold();
  openBackground();
  WAIT(800);
  openPortraits();
  WAIT(700);
  openScoreBars();
  WAIT(100);
  openClock();
  WAIT(500);
}

void RoomScreen::afterOpening() {
  // The hook runs before the thread starts, so what a plug-in sets up there is ready for the first
  // command, including one already waiting in the queue.
  callHook("onRoomOpening");
  startThread();
  CMD().add(Json{{"action", "round_start"}, {"round", 1}});
}

// ---------------------------------------------------------------- fin

void FinScreen::prepareFin() {
  GameRecord& g = GAME();
  // Set first, so the plug-in's installer, the services and the bots all find the record in "fin".
  g.state = "fin";
  if (const std::string path = finPluginPath(g.mode); !path.empty() && hasModule(path)) mixInPlugin(path);
  if (services.refereeGame) services.refereeGame();
  if (services.fin) services.fin();
  if (g.mode != "pvf" || APP().debug)
    if (auto bots = findGlobal<BotRegistry>("_BOT")) bots->exec(*Command::make(Json{{"action", "fin"}}));
  const std::string own = g.p1 ? g.p1->uid : g.uid;
  // The check for an empty id matters: without it an empty own id would equal an empty winner and
  // play "fin_win".
  const std::string music = g.mode == "live" || g.mode == "pvf" ? "live_2" : !own.empty() && g.winner == own ? "fin_win" : "fin_lose";
  if (services.playMusic) services.playMusic(music);
}

void FinScreen::afterFin() {
  callHook("replay");
  // The screen is locked once while the animations run: a results scene whose sequence already
  // holds the lock is not locked a second time, so a dialog or tutorial that gives up one level
  // receives its taps.
  ScreenLocker& locker = uiCore().locker;
  ScreenLock held = locker.isScreenLocked() ? ScreenLock() : locker.hold();
  if (services.showFinAnimation) services.showFinAnimation(*this);
  if (GAME().mode == "pve" && services.logEvent) services.logEvent();
}

// ---------------------------------------------------------------- lobby, box

bool keepsFirstRoundAnswer(const GameRecord& game, const Command& command) {
  // The round must be stated: an answer without one reads as round 0 and is not kept, nor is a
  // round-2 answer or one arriving in another state.
  return command.action() == "answer" && game.state == "game_start" && roundOf(command) == 1;
}

}  // namespace morvane::match
