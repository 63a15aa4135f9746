// The live mode's results plug-in of the scene `fin` ("src.ext.live.fin_live") and the start
// handlers of the live lobby: rematch requests, the room prize, the host's preparation and write of
// the next game start, its failure, and every device's move to the match scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/easing.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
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
#include "src/ext/live/room_live.hpp"
#include "src/ext/match/round_rules.hpp"
#include "src/ext/match/round_show.hpp"
#include "src/ext/pve/pve.hpp"

namespace morvane::live {

namespace {

using match::FinScreen;
using match::WaitingRoomScreen;
using pve::textField;

constexpr double kResultsStartWaitMs = 7000;

struct FinLive : std::enable_shared_from_this<FinLive> {
  FinLive(match::MatchScreen& s, FinScreen* f) : screen(s), fin(f) {}
  match::MatchScreen& screen;
  FinScreen* fin;  // null in the lobby
  std::shared_ptr<eng::Group> groupGameStart;
  eng::TimerHandle startTimer;
  bool rematchMade = false;   // the next match's record is made once per scene
  bool startWritten = false;  // a game start was written from here
  bool preparing = false, started = false;

  bool lobby() const { return fin == nullptr; }
  WaitingRoomScreen* waitingRoom() const { return lobby() ? dynamic_cast<WaitingRoomScreen*>(&screen) : nullptr; }
  SessionGame& engine() {
    SessionGame* e = liveHooks().base.engine ? liveHooks().base.engine() : nullptr;
    if (!e) throw ProgrammingError("[fin_live]", "match engine missing");
    return *e;
  }
  Json user(const std::string& op, const Json& args) {
    const auto& f = liveHooks().base.user;
    return f ? f(op, args) : Json();
  }

  void btnRematch();
  void execRematch(const Command& c);
  void execPrizeChanged(Command& c);
  void execPrep();
  void prepare();
  bool applyLanded();
  void writeGameStart();
  void showNetworkError();
  void showGameStartTitle(const std::string& text);
  void execGameStart();
};

bool allAsked(const GameRecord& g) { return g.host_rematch && g.pa_rematch && g.pb_rematch; }

// The results' rematch button: the host without a prize chooses one; otherwise the request is
// shown, and either the host prepares (all three asked already) or the own flag goes to the room.
void FinLive::btnRematch() {
  GameRecord& g = GAME();
  if (!g.isHost && !g.isPlayer) return;
  if (pve::sendHostToPrizeChooser(*fin)) return;
  fin->buttons().setVisible("btnRematch", false);
  fin->buttons().setLabel("lblRematch", "邀請已送出");
  fin->buttons().setVisible("lblRematch", true);
  fin->chatBubble("p1").show("再來一場", true);
  if (allAsked(g)) {
    if (g.isHost) CMD().add(Json{{"action", "prep"}});
    return;
  }
  NET().rematch();
  CMD().add(Json{{"action", "rematch"}, {"role", g.role.value_or(g.isHost ? "host" : "")}});
}

void FinLive::execRematch(const Command& c) {
  GameRecord& g = GAME();
  const std::string role = textField(c.data, "role");
  if (role != "host" && role != "pa" && role != "pb") return;
  const std::string local = engine().getLocalRole(role);
  // The host's picture has no bubble; a player's own bubble was set by the button.
  if (fin && (local == "p1" || local == "p2") && !(g.isPlayer && local == "p1"))
    fin->chatBubble(local).show("再來一場", true);
  if (g.isHost && allAsked(g) && !g.prize.empty()) CMD().add(Json{{"action", "prep"}});
}

void FinLive::execPrizeChanged(Command& c) {
  GameRecord& g = GAME();
  const Json fresh = c.data.value("new", Json());
  if (c.data.value("old", Json()) == fresh) return;
  const std::string prize = fresh.is_string() ? fresh.get<std::string>() : "";
  match::PledgeClaims& claims = match::pledgeClaims();
  // A claim of this device is being asked: its answer decides whether the pledge still stands.
  if (claims.inFlight > 0) return CommandQueue::pass(c);
  bool older = false;  // a change the held claim's own write came after
  if (!claims.awaitEcho.empty()) {
    if (prize == claims.awaitEcho) claims.awaitEcho.clear();
    else older = true;
  }
  if (!older && !g.prizeMortgage.empty() && prize != g.prizeMortgage) {
    const Json back = user("returnsOnlinePrize", Json::array({"mortgage"}));
    if (back.is_boolean() && back.get<bool>() && liveHooks().base.saveUser) liveHooks().base.saveUser();
    g.prizeMortgage.clear();
  }
  const std::string shown = older ? g.prize : prize;
  if (fin) fin->setPrize(shown);
  else if (WaitingRoomScreen* room = waitingRoom()) room->setPrize(shown, false);
  else g.prize = shown;
  const Json info = user("getOnlinePrizeInfo", Json::array({shown}));
  match::BarrLayer* layer = fin ? &fin->barr() : waitingRoom() ? waitingRoom()->barr() : nullptr;
  if (layer && info.is_object() && info.value("name", Json()).is_string())
    layer->add("比賽獎品已變更: " + info["name"].get<std::string>(), "0", "burst");
}

void FinLive::execPrep() {
  const GameRecord& g = GAME();
  if (!g.isHost || preparing || started || g.state == "game_start") return;
  preparing = true;
  SYNC([self = shared_from_this()] { self->prepare(); }, "fin_live:prep");
}

void FinLive::prepare() {
  showGameStartTitle("比賽即將開始");
  if (!lobby() && !rematchMade) {
    // The next match's record keeps the seats, the series, the prize and the host's pledge.
    engine().initRematch();
    rematchMade = true;
  }
  GameRecord& g = GAME();
  if (!lobby()) {
    // The host stays on the results until the start: the leave and the prize rules read it, and the
    // start is taken only after a match that ended.
    g.state = "fin";
    g.stepAction = "fin";
  }
  // A start written before may only be late: the room tells whether it landed.
  if (startWritten && applyLanded()) return;
  // The start may have come while the room was asked or the questions fetched: the scene is left then.
  if (started) return;
  if (const auto& fetch = engine().hooks().getQuiz) fetch();
  if (started) return;
  GameRecord& r = GAME();
  if (r.isError || !NET().isConnected()) return showNetworkError();
  const double wait = lobby() ? APP().expire.WaitGameStart : kResultsStartWaitMs;
  std::weak_ptr<FinLive> weak = weak_from_this();
  timer::cancel(startTimer);
  startTimer = timer::delay(wait, [weak](const eng::TimerEvent&) {
    if (auto self = weak.lock(); self && !self->started) self->showNetworkError();
  });
  if (fin) fin->handleTimeoutGameStart = startTimer;
  if (lobby() && liveHooks().theme) {
    const auto [room, music] = liveHooks().theme();
    Json patch = Json::object();
    if (!room.empty()) patch["room"] = room;
    if (music) patch["music"] = *music;
    r.rule.merge(patch);
  }
  writeGameStart();
}

// Whether the room holds a start newer than the record's step; when it does, it is taken here.
bool FinLive::applyLanded() {
  const std::optional<Json> info = NET().getRoomInfo(true);
  if (!info || info->value("isError", false)) return false;
  const Json table = info->value("data", Json()).value("propertyTable", Json());
  GameRecord& g = GAME();
  if (!match::startLanded(table, g.stepNo)) return false;
  logText("[fin_live] the game start had landed");
  g.stepNo = static_cast<int>(table["stepNo"].get<double>());
  g.stepAction = "game_start";
  match::startFresh(g);
  CMD().add(Json{{"action", "game_start"}});
  return true;
}

void FinLive::writeGameStart() {
  GameRecord& g = GAME();
  const Json full = g.rule.toJson();
  Json rule = Json::object();
  for (const char* k : {"round", "time", "privacy", "music", "room"})
    if (full.contains(k) && !full[k].is_null()) rule[k] = full[k];
  if (g.stage) rule["stage"] = g.stage->code;
  const Json q = g.quiz.is_array() && !g.quiz.empty() ? g.quiz[0] : Json::object();
  NET().setRoomInfo(Json{{"rule", rule},
                         {"roundNow", 1},
                         {"q", q},
                         {"aa", Json::array()},
                         {"ab", Json::array()},
                         {"stepNo", g.stepNo + 1},
                         {"stepAction", "game_start"}},
                    {"host_rematch", "pa_rematch", "pb_rematch", "giveup", "noresponse"});
  startWritten = true;
}

void FinLive::showNetworkError() {
  preparing = false;
  timer::cancel(startTimer);
  storyboard().showOverlay("dialog.alert", SceneParams{.data = Json{{"icon", {{"texture", "img/head/dizzy.png"}, {"wh", 32}}},
                                                                     {"title", "網路連線不穩定"},
                                                                     {"desc", "請再試一次"}}});
  if (groupGameStart) {
    groupGameStart->removeSelf();
    groupGameStart.reset();
  }
  if (WaitingRoomScreen* room = waitingRoom()) room->startFailed();
  if (!fin) return;
  if (GAME().isPlayer) fin->chatBubble("p1").hide();
  fin->buttons().setVisible("lblRematch", false);
  fin->buttons().reset("btnRematch");
  fin->buttons().setVisible("btnRematch", true);
}

// The start title over the whole scene, once: a half-dark layer that takes the touches and the text.
void FinLive::showGameStartTitle(const std::string& text) {
  if (groupGameStart) return;
  auto* scene = dynamic_cast<Scene*>(&screen);
  if (!scene) return;
  pve::playSound("start");
  WaitingRoomScreen* room = waitingRoom();
  if (auto look = room ? room->makeStartTitle(text) : nullptr) {
    look->setId("groupGameStart");
    look->setAlpha(0);
    scene->insert(look);
    scene->transition(look, TransitionParams{.alpha = 1, .time = 500, .easing = eng::easing::outQuad});
    groupGameStart = look;
    return;
  }
  auto group = std::make_shared<eng::Group>();
  group->setId("groupGameStart");
  auto shade = std::make_shared<eng::Rect>(4000, 4000);
  shade->setFillColor({0, 0, 0, 0.5});
  shade->addListener("touch", [](eng::Event&) { return true; });
  shade->addListener("tap", [](eng::Event&) { return true; });
  group->insert(shade);
  auto label = std::make_shared<eng::Text>(eng::TextStyle{.text = text, .size = 38});
  label->setId("title");
  label->setFillColor({1, 1, 1, 1});
  label->setPosition(0, -20);
  group->insert(label);
  group->setAlpha(0);
  scene->insert(group);
  scene->transition(group, TransitionParams{.alpha = 1, .time = 500, .easing = eng::easing::outQuad});
  groupGameStart = group;
  if (fin) fin->bg().hideFlare();
}

void FinLive::execGameStart() {
  if (started) return;
  started = true;
  preparing = false;
  timer::cancel(startTimer);
  GameRecord& g = GAME();
  g.state = "game_start";
  showGameStartTitle("比賽即將開始");
  match::takeGameStart(g);
  const double pause = lobby() ? 600 : 800;
  std::weak_ptr<FinLive> weak = weak_from_this();
  SYNC(
      [weak, pause] {
        WAIT(pause);
        if (!weak.lock()) return;
        ScenePtr vs = storyboard().showOverlay("dialog.vs");
        if (auto* overlay = dynamic_cast<match::VsOverlay*>(vs.get())) overlay->showAnimation();
        WAIT(500);
        if (auto* overlay = dynamic_cast<match::VsOverlay*>(vs.get())) overlay->hideAnimation();
        auto self = weak.lock();
        if (!self) return;
        if (auto* scene = dynamic_cast<Scene*>(&self->screen)) scene->isHideNoAnimation = true;
        storyboard().gotoScene("room");
      },
      "fin_live:game_start");
}

std::shared_ptr<FinLive> install(match::MatchScreen& screen, FinScreen* fin) {
  auto st = std::make_shared<FinLive>(screen, fin);
  // A scene shown again starts without the last start's title.
  if (auto* scene = dynamic_cast<Scene*>(&screen)) {
    const std::vector<eng::DisplayPtr> children = scene->children();  // removal changes the list
    for (const auto& child : children)
      if (child->id() == "groupGameStart") child->removeSelf();
  }
  screen.setHandler("exec_prep", [st](CommandTarget&, Command&, double) { st->execPrep(); });
  screen.setHandler("exec_game_start", [st](CommandTarget&, Command&, double) { st->execGameStart(); });
  screen.setHandler("exec_prize_changed", [st](CommandTarget&, Command& c, double) { st->execPrizeChanged(c); });
  return st;
}

}  // namespace

void installFinLive(FinScreen& fin) {
  auto st = install(fin, &fin);
  // Each results start with the rematch button pressable for the host and the players.
  const GameRecord& g = GAME();
  fin.buttons().setVisible("lblRematch", false);
  fin.buttons().reset("btnRematch");
  fin.buttons().setVisible("btnRematch", g.isHost || g.isPlayer);
  fin.setHook("btnRematch", [st] { st->btnRematch(); });
  fin.setHandler("exec_rematch", [st](CommandTarget&, Command& c, double) { st->execRematch(c); });
  // The results referee and settle through the live hooks when the scene's owner gave nothing.
  if (!fin.services.refereeGame)
    fin.services.refereeGame = [] {
      if (liveHooks().base.engine)
        if (SessionGame* e = liveHooks().base.engine()) refereeGame(*e);
    };
  if (!fin.services.fin && liveHooks().settle) fin.services.fin = liveHooks().settle;
}

void installLobbyLive(WaitingRoomScreen& lobby) { install(lobby, nullptr); }

}  // namespace morvane::live
