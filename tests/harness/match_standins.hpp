// Stand-in match screens for tests: real scenes with real command threads, registered under the real
// names ("src.dialog.match", "src.room", "src.fin", "src.lobby", "src.box", and the overlays of
// match::kMatchOverlays and plain "src.home" and "src.login" where none is registered), implementing the plug-in contract of src/ext/match/match_screens.hpp with
// plain shapes and texts. They decide nothing a plug-in decides: each member does what the contract
// says of it (holds, locks, the record's fields it names) and notes the call.
//
// Ids for the driver: "room.buttons.btn1".."btn4" (labelled with the option text), "room.clock",
// "dialog.match.btnCancel", "fin.buttons.btnRematch", "lobby.btnStart", "box.btnStart",
// "dialog.giveup.btnYes"/"btnNo", "dialog.hint.btnNext"/"btnEnd", "dialog.waitReconnect.btnWait"/
// "btnFin". The prize chooser's stand-in only notes its opening; tests that choose a prize register
// the real one (dialog::registerChestList).
//
// Every call is noted in the current engine's StandInLog as {at, who, op, args}: `at` the frame
// clock in ms, `who` the member ("room.buttons", "room.p1", "dialog.match.bg", "sound" ...), `op`
// its operation. Overlay buttons whose behaviour belongs to screens not built yet (hint, wait for
// reconnect, prize chooser) note the tap and run the action named by the button in the overlay's
// SceneParams::options (a StandInActions), when given. Without one, "dialog.waitReconnect.btnFin"
// does what the dialog does: publishes the silent side with `_NET:noresponse` ("waitAnswer": the
// side without a visible answer, "both" when neither has one; "waitNextRound": the user) and queues
// "fin" once the claim is settled; "btnWait" counts again (nothing to do here).
// The box takes the duel's handlers (src/ext/pvf/duel_screens.hpp).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/driver/driver.hpp"
#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane::testing {

struct StandInLog {
  explicit StandInLog(eng::Engine&) {}
  std::vector<Json> calls;
  // The calls of a member (and of one operation when given), in order.
  std::vector<Json> of(const std::string& who, const std::string& op = {}) const;
  // The ops a member was asked, in order.
  std::vector<std::string> ops(const std::string& who) const;
};
StandInLog& standInLog();
void noteCall(const std::string& who, const std::string& op, Json args = Json::array());

// Overlay button actions by button id.
using StandInActions = std::map<std::string, std::function<void()>>;

// What a test gives the stand-ins of the current engine before they are made: `fin` runs on each
// new results scene (e.g. to install its `services`).
struct StandInSetup {
  explicit StandInSetup(eng::Engine&) {}
  std::function<void(match::FinScreen&)> fin;
};
StandInSetup& standInSetup();

// Registers the stand-ins under the real scene names (once per process; harmless again). An
// overlay of match::kMatchOverlays, and "dialog.match", gets its stand-in only where no real module
// is registered (a test that calls registerMatchOverlays first plays with the real ones).
void registerStandInScreens();
// The real matchmaking overlay and versus overlay (registerMatchOverlays) for as long as it lives,
// so that the screens made meanwhile use them; the module registry as it was afterwards.
struct RealMatchOverlays {
  ModuleFactories kept;
  RealMatchOverlays();
  ~RealMatchOverlays();
};
// The real dialogs over a running match (quick chat, intermission, surrender, the duel's wait,
// connection lost, unfinished match) with the widgets they use, for as long as it lives; the module
// registry as it was afterwards.
struct RealMatchDialogs {
  ModuleFactories kept;
  RealMatchDialogs();
  ~RealMatchDialogs();
};
// The module paths of those dialogs.
extern const std::vector<std::string> kRealMatchDialogPaths;
// A run log without the keys of its times (by default both: the frame number "frame" and the
// time "at"), to compare runs whose timing differs.
std::vector<Json> untimedLog(std::vector<Json> log, const std::vector<std::string>& keys = {"frame", "at"});
// A run log without the bullet comments: those sent to the room and those run.
std::vector<Json> withoutBarr(std::vector<Json> log);

// Registers the recording stand-in of one overlay ("dialog.alert") over whatever is registered,
// for a test that reads the overlay's calls or taps the screen under it.
void registerStandInOverlay(const std::string& name);


// Taps the stand-in room's option whose label is `text`; whether a button took the tap.
bool tapRoomOption(eng::Driver& driver, const std::string& text);

// Makes `room` the one standInRoom gives (the real match scene, made by useRealRoom).
void keepShownRoom(const std::shared_ptr<match::RoomScreen>& room);
// Makes `lobby` the one standInLobby gives (the real live lobby, made by useRealLobby).
void keepShownLobby(const std::shared_ptr<match::WaitingRoomScreen>& lobby);
void keepShownBox(const std::shared_ptr<match::WaitingRoomScreen>& box);
// Makes `fin` the one standInFin gives (the real results scene, made by useRealFin).
void keepShownFin(const std::shared_ptr<match::FinScreen>& fin);

// The shown stand-ins of the current engine, as contract interfaces; null when not loaded.
std::shared_ptr<match::RoomScreen> standInRoom();
std::shared_ptr<match::MatchDialogScreen> standInMatchDialog();
// The loaded "dialog.match", stand-in or real; null when not loaded.
std::shared_ptr<match::MatchDialogScreen> shownMatchDialog();
std::shared_ptr<match::FinScreen> standInFin();
std::shared_ptr<match::WaitingRoomScreen> standInLobby();
std::shared_ptr<match::WaitingRoomScreen> standInBox();

}  // namespace morvane::testing
