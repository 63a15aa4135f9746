// The duel's results plug-in of the scene `fin`, and the duel's handlers of the waiting room `box`:
// what leads from one duel to the next between the same two players in the same room. Both screens
// prepare a match the same way (the host fetches the questions and writes the game start), take the
// game start once and follow changes of the room prize; `DuelStart` holds that shared part.
#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "lib/_APP.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/match/round_rules.hpp"
#include "src/ext/match/round_show.hpp"
#include "src/ext/pve/pve.hpp"
#include "src/ext/pvf/duel_ports.hpp"
#include "src/dialog/message.hpp"
#include "src/ext/pvf/duel_screens.hpp"

namespace morvane::pvf {

namespace {

using match::FinScreen;
using match::WaitingRoomScreen;
using pve::intField;
using pve::textField;

constexpr double kFinGameStartTimeoutMs = 7000;  // the results' own wait for the game start echo

// The full-screen game-start title: a black veil at half opacity that swallows touches, with the
// text over it; shown once until removed.
class StartTitle {
 public:
  bool shown() const { return !layer_.expired(); }
  // Whether it was shown now (false: it already was).
  bool show(Scene* scene, const std::string& text) {
    if (shown() || !scene) return false;
    duelSound("start");
    auto layer = std::make_shared<eng::Group>();
    layer->setId("gameStartTitle");
    auto veil = std::make_shared<eng::Rect>(4000, 4000);
    veil->setFillColor({0, 0, 0, 1});
    veil->setAlpha(0.5);
    layer->insert(veil);
    // No spot-light emitter: the content defines no "spot_light" particle type to attach.
    auto title = std::make_shared<eng::Text>(eng::TextStyle{.text = text, .size = 36});
    title->setId("title");
    title->setFillColor({1, 0.95, 0.6, 1});
    layer->insert(title);
    layer->addListener("touch", [](eng::Event&) { return true; });
    layer->addListener("tap", [](eng::Event&) { return true; });
    layer->setAlpha(0);
    scene->insert(layer);
    TransitionParams fade{.alpha = 1, .time = 500};
    transition::play(layer, fade);
    layer_ = layer;
    logText("[fin_pvf] title " + text);
    return true;
  }
  void remove() {
    if (auto layer = layer_.lock()) layer->removeSelf();
    layer_.reset();
  }

 private:
  std::weak_ptr<eng::Group> layer_;
};

Json questionOf(const GameRecord& g, int round) {
  if (!g.quiz.is_array() || round < 1 || round > static_cast<int>(g.quiz.size())) return Json();
  return g.quiz[static_cast<std::size_t>(round - 1)];
}

// Preparation, game start and prize changes, as the results scene and the box share them.
struct DuelStart {
  enum class Where { Fin, Box };
  DuelStart(Where w, match::MatchScreen& s) : where(w), screen(s) {}
  Where where;
  match::MatchScreen& screen;
  StartTitle title;
  bool preparing = false;     // a preparation runs or its start is awaited
  bool startWritten = false;  // this screen wrote a game start
  eng::TimerHandle ownTimeout;
  std::function<void()> hideFlare;          // the results' background flare
  std::function<void()> onNetworkError;     // what the screen offers again
  std::function<void(const std::string&)> showPrize;  // the screen's prize widget
  std::function<match::BarrLayer*()> barr;            // the bullet-comment layer, when there is one

  Scene* scene() { return dynamic_cast<Scene*>(&screen); }
  eng::TimerHandle& timeout() {
    if (where == Where::Fin)
      if (auto* fin = dynamic_cast<FinScreen*>(&screen)) return fin->handleTimeoutGameStart;
    return ownTimeout;
  }

  void showGameStartTitle(const std::string& text) {
    if (title.show(scene(), text) && hideFlare) hideFlare();
  }

  void showNetworkError() {
    timer::cancel(timeout());
    preparing = false;
    storyboard().showOverlay("dialog.alert",
                             SceneParams{.data = Json{{"icon", Json{{"texture", "img/head/dizzy.png"}, {"wh", 32}}},
                                                      {"title", "網路連線不穩定"},
                                                      {"desc", "請再試一次"}}});
    title.remove();
    if (onNetworkError) onNetworkError();
  }

  // A start already in the room (its echo late) is applied, not written again.
  bool appliedLandedStart() {
    const std::optional<Json> info = NET().getRoomInfo(true);
    const Json data = info ? info->value("data", Json()) : Json();
    const Json table = data.is_object() ? data.value("propertyTable", Json()) : Json();
    if (!match::startLanded(table, GAME().stepNo)) return false;
    logText("[fin_pvf] the game start already landed");
    NET().callService("on_room_info_changed", Json{{"rid", NET().rid}, {"data", table}});
    return true;
  }

  void prep() {
    if (!GAME().isHost || preparing || GAME().state == "game_start") return;
    preparing = true;
    showGameStartTitle("比賽即將開始");
    if (startWritten && appliedLandedStart()) return;
    if (where == Where::Fin) {
      // The pledge and the results' state go through the rematch record: a failed preparation
      // leaves the host on the results with its chest still pledged.
      duelEngine().initRematch();
      GAME().state = "fin";
    }
    if (!duelGetQuiz() || !NET().isConnected()) return showNetworkError();
    GameRecord& g = GAME();
    if (g.state == "game_start") return;  // the start came in while the questions were fetched
    const double wait = where == Where::Fin ? kFinGameStartTimeoutMs : APP().expire.WaitGameStart;
    timer::cancel(timeout());
    timeout() = timer::delay(wait, [this](const eng::TimerEvent&) { showNetworkError(); });
    Json rule{{"round", g.rule.round}, {"time", g.rule.time}};
    if (where == Where::Box) {
      const Json theme = duelTheme();
      if (theme.contains("room")) g.rule.room = theme["room"].get<std::string>();
      if (theme.contains("music")) g.rule.music = theme["music"].get<std::string>();
    }
    if (g.rule.privacy) rule["privacy"] = *g.rule.privacy;
    if (g.stage) rule["stage"] = g.stage->code;
    if (g.rule.music) rule["music"] = *g.rule.music;
    if (where == Where::Box && g.rule.room) rule["room"] = *g.rule.room;
    Json write{{"rule", rule}, {"roundNow", 1}, {"aa", Json::array()}, {"ab", Json::array()},
               {"stepNo", g.stepNo + 1}, {"stepAction", "game_start"}};
    if (const Json q = questionOf(g, 1); q.is_object()) write["q"] = q;
    startWritten = true;
    NET().setRoomInfo(write, {"host_rematch", "pa_rematch", "pb_rematch", "giveup", "noresponse"});
  }

  void gameStart() {
    GameRecord& g = GAME();
    // One game start per match: a late echo or a second start never restarts a running duel.
    if (g.state == "game_start" || g.state == "round_start" || g.state == "check_is_answered" ||
        g.state == "wait_next_round")
      return;
    timer::cancel(timeout());
    g.state = "game_start";
    showGameStartTitle("比賽即將開始");
    match::takeGameStart(g);
    const bool fromFin = where == Where::Fin;
    match::MatchScreen* s = &screen;
    SYNC(
        [fromFin, s] {
          WAIT(800);
          ScenePtr vs = storyboard().showOverlay("dialog.vs");
          if (auto* overlay = dynamic_cast<match::VsOverlay*>(vs.get())) overlay->showAnimation();
          WAIT(500);
          if (auto* overlay = dynamic_cast<match::VsOverlay*>(vs.get())) overlay->hideAnimation();
          if (fromFin)
            if (auto* scene = dynamic_cast<Scene*>(s)) scene->isHideNoAnimation = true;
          storyboard().gotoScene("room");
        },
        "fin_pvf:gameStart");
  }

  void prizeChanged(Command& c) {
    const std::string old = textField(c.data, "old"), now = textField(c.data, "new");
    if (old == now) return;
    match::PledgeClaims& claims = match::pledgeClaims();
    // A claim of this device is being asked: its answer decides whether the own pledge stands.
    if (claims.inFlight > 0) return CommandQueue::pass(c);
    bool older = false;  // a change from before the held claim's own write
    if (!claims.awaitEcho.empty()) {
      if (now == claims.awaitEcho) claims.awaitEcho.clear();
      else older = true;
    }
    // Someone else's prize gives the own pledge back; "" (a prize taken away) gives nothing back.
    GameRecord& g = GAME();
    if (!older && !now.empty() && !g.prizeMortgage.empty() && now != g.prizeMortgage) {
      duelUser("returnsOnlinePrize", Json::array({"mortgage"}));
      duelSaveUser();
    }
    if (older) return;
    if (showPrize) showPrize(now);
    else GAME().prize = now;
    if (now.empty()) return;
    const Json info = duelUser("getOnlinePrizeInfo", Json::array({now}));
    match::BarrLayer* layer = barr ? barr() : nullptr;
    if (info.is_object() && layer) {
      const std::string name = info.value("name", Json("")).is_string() ? info.value("name", "") : "";
      layer->add("比賽獎品已變更: " + name, "0", Json("burst"));
    }
  }
};

// ---------------------------------------------------------------- the results

struct FinPvf {
  explicit FinPvf(FinScreen& f) : fin(f), start(DuelStart::Where::Fin, f) {}
  FinScreen& fin;
  DuelStart start;

  std::string ownRole() const { return GAME().role.value_or(""); }

  void btnRematch() {
    GameRecord& g = GAME();
    if (pve::sendHostToPrizeChooser(fin)) return;
    fin.buttons().setVisible("btnRematch", false);
    fin.buttons().setLabel("lblRematch", "等待對方回應");
    fin.buttons().setVisible("lblRematch", true);
    fin.chatBubble("p1").show("再來一場", true);
    if (g.pa_rematch && g.pb_rematch) {
      if (g.isHost) CMD().add(Json{{"action", "prep"}});
      return;
    }
    NET().rematch();
    CMD().add(Json{{"action", "rematch"}, {"role", ownRole()}});
  }

  void execRematch(const Command& c) {
    const std::string role = textField(c.data, "role");
    GameRecord& g = GAME();
    if (!role.empty() && duelEngine().getLocalRole(role) == "p2") fin.chatBubble("p2").show("再來一場", true);
    if (g.isHost && g.pa_rematch && g.pb_rematch && !g.prize.empty()) CMD().add(Json{{"action", "prep"}});
  }
};

// ---------------------------------------------------------------- the box

struct BoxPvf {
  explicit BoxPvf(WaitingRoomScreen& b) : box(b), start(DuelStart::Where::Box, b) {}
  WaitingRoomScreen& box;
  DuelStart start;
  std::function<void(const Command&)> hostExit;

  void userExit(const Command& c) {
    const GameRecord& g = GAME();
    const std::string role = textField(c.data, "role");
    if (role != "pa" && role != "pb") return;
    if (!g.isHost) {
      storyboard().showOverlay("dialog.alert2", SceneParams{.options = dialog::AlertOptions{
                                                                .title = _("比賽已經取消"), .desc = _("主辦人取消比賽"),
                                                                .icon = {.texture = "img/head/sad.png", .wh = 32}}});
      box.leaveGame();
      return;
    }
    if (hostExit) return hostExit(c);
    logText("[box] \"" + textField(c.data, "name") + "\"已離開比賽");
  }

  void gameStart() {
    if (GAME().state != "game_start")
      for (const char* d : {"dialog.chestList", "dialog.alert", "dialog.confirm", "dialog.barr"})
        if (storyboard().getScene(d)) storyboard().hideOverlay(d);
    start.gameStart();
  }
};

}  // namespace

void installFinPvf() {
  registerModule("src.ext.pvf.fin_pvf", [] {
    return std::any(std::function<void(FinScreen&)>([](FinScreen& fin) {
      auto st = std::make_shared<FinPvf>(fin);
      FinScreen* f = &fin;
      st->start.hideFlare = [f] { f->bg().hideFlare(); };
      st->start.showPrize = [f](const std::string& prize) { f->setPrize(prize); };
      st->start.barr = [f] { return &f->barr(); };
      st->start.onNetworkError = [f] {
        if (GAME().isPlayer) f->chatBubble("p1").hide();
        f->buttons().setVisible("lblRematch", false);
        f->buttons().reset("btnRematch");
        f->buttons().setVisible("btnRematch", true);
      };
      fin.setHook("btnRematch", [st] { st->btnRematch(); });
      fin.setHandler("exec_rematch", [st](CommandTarget&, Command& c, double) { st->execRematch(c); });
      fin.setHandler("exec_prep", [st](CommandTarget&, Command&, double) {
        SYNC([st] { st->start.prep(); }, "fin_pvf:prep");
      });
      fin.setHandler("exec_game_start", [st](CommandTarget&, Command&, double) { st->start.gameStart(); });
      fin.setHandler("exec_prize_changed", [st](CommandTarget&, Command& c, double) { st->start.prizeChanged(c); });
    }));
  });
}

void installBoxPvf(WaitingRoomScreen& box, std::function<void(const Command&)> hostExit) {
  auto st = std::make_shared<BoxPvf>(box);
  st->hostExit = std::move(hostExit);
  WaitingRoomScreen* b = &box;
  st->start.showPrize = [b](const std::string& prize) { b->setPrize(prize, false); };
  st->start.barr = [b] { return b->barr(); };
  box.setHandler("exec_prep", [st](CommandTarget&, Command&, double) { SYNC([st] { st->start.prep(); }, "box:prep"); });
  box.setHandler("exec_game_start", [st](CommandTarget&, Command&, double) { st->gameStart(); });
  box.setHandler("exec_prize_changed", [st](CommandTarget&, Command& c, double) { st->start.prizeChanged(c); });
  box.setHandler("exec_user_exit_game", [st](CommandTarget&, Command& c, double) { st->userExit(c); });
}

void registerDuelScreenModules() {
  installRoomPvf();
  installFinPvf();
}

}  // namespace morvane::pvf
