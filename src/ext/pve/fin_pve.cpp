// The stage-mode results plug-in of the scene `fin`: the opponent's end-of-match lines and the two
// ways to play on, a rematch against the same boss or a new recorded opponent in the same stage.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "lib/_CMD.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ext/pve/pve.hpp"

namespace morvane::pve {

namespace {

using match::FinScreen;

constexpr int kWin = 1, kDraw = 2, kLose = 3;  // `_DEF.win`, `_DEF.draw`, `_DEF.lose`

// The plug-in's state for one results screen, shared by its hook and handlers. `fin` is a plain
// reference, so the screen must outlive the callbacks.
struct FinPve {
  explicit FinPve(FinScreen& s) : fin(s) {}
  FinScreen& fin;

  void replay();
  bool coinsShort();
  void rematch();
  void newPlayer();
};

// Turns the first script of the recording into delayed chat commands in the opponent's name. A
// missing script queues nothing, and a malformed entry is skipped without stopping the later ones.
void FinPve::replay() {
  const GameRecord& g = GAME();
  if (!g.p2 || !g.p2->replay) return;
  const Json& scripts = g.p2->replay->fin;
  if (!scripts.is_array() || scripts.empty() || !scripts[0].is_array()) return;
  const std::string user = g.p1 ? g.p1->uid : std::string();
  // The outcome is the opponent's, not the user's: when the user won, `key` is 3 and a message
  // given as an array supplies its third line. If neither uid matches, it is 2, a draw. An empty
  // user uid matches nobody.
  const int key = g.winner == user && !user.empty() ? kLose : g.loser == user && !user.empty() ? kWin : kDraw;
  const bool shown = g.isBossBattle || SESSION().isSwitchOn("chat");
  if (!shown) return;
  const std::string rival = g.p2->uid;
  for (const Json& entry : scripts[0]) {
    if (!entry.is_array() || entry.size() < 2) continue;
    const auto delay = toNumber(entry[0]);
    if (!delay || !std::isfinite(*delay)) continue;
    Json message = entry[1];
    if (message.is_array()) message = message.size() >= static_cast<std::size_t>(key) ? message[key - 1] : Json();
    const auto text = SESSION().match().getChat(message);
    if (!text) continue;
    const Json command{{"action", "chat"}, {"uid", rival}, {"msg", *text}};
    // Script delays are in seconds: 1.5 fires after 1500 ms, and a negative one counts as 0. The
    // command is captured by value because the loop's copy is gone by then.
    fin.handleReplay.push_back(timer::delay(std::max(0.0, *delay) * 1000, [command](const eng::TimerEvent&) { CMD().add(command); }));
  }
}

// Too few coins for the finished match's bet: the shortage dialog, the buttons pressable again, the
// screen unlocked; the match record and the result screen stay as they were.
bool FinPve::coinsShort() {
  const GameRecord& g = GAME();
  // Coins equal to the bet are enough: for a bet of 100, 100 passes and 99 opens the dialog.
  if (USER().data().coin() >= g.rule.bet) return false;
  storyboard().showOverlay("dialog.resourceNotEnough",
                           SceneParams{.data = Json{{"title", "入場費不足"}, {"price", Json{{"coin", numberJson(g.rule.bet)}}}}});
  fin.buttons().reset("btnRematch");
  fin.buttons().reset("btnNew");
  uiCore().locker.unlockScreen();
  return true;
}

void FinPve::rematch() {
  if (coinsShort()) return;
  playSound("click_3");
  // Must follow the coin check, which promises to leave the finished record as it was. The record
  // is then looked up afresh for the dialog.
  SESSION().match().initRematch();
  const GameRecord& g = GAME();
  storyboard().showOverlay("dialog.showBoss",
                           SceneParams{.data = Json{{"stage", g.stage ? Json(g.stage->code) : Json()},
                                                    {"quest", g.quest ? Json(g.quest->id) : Json()}}});
  uiCore().locker.unlockScreen();
}

void FinPve::newPlayer() {
  if (coinsShort()) return;
  playSound("start");
  WAIT(500);
  // Looked up only after the 500 ms wait, so no reference to the record is held across it.
  const GameRecord& g = GAME();
  GameOptions o;
  o.mode = "pve";
  if (g.stage) o.stage = g.stage;
  SESSION().match().initGame(o);
  storyboard().showOverlay("dialog.match");
  uiCore().locker.unlockScreen();
}

}  // namespace

void installFinPve() {
  registerModule("src.ext.pve.fin_pve", [] {
    // The `std::any` holds exactly this function type, and a loader has to cast to the same one.
    // The captured pointers keep the FinPve alive as long as the callbacks.
    return std::any(std::function<void(FinScreen&)>([](FinScreen& fin) {
      auto st = std::make_shared<FinPve>(fin);
      fin.setHook("replay", [st] { st->replay(); });
      fin.setHandler("exec_rematch", [st](CommandTarget&, Command&, double) { st->rematch(); });
      fin.setHandler("exec_new_player", [st](CommandTarget&, Command&, double) { st->newPlayer(); });
    }));
  });
}

}  // namespace morvane::pve
