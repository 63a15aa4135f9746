// The dialogs over a running match: quick chat "dialog.chat", the live intermission "dialog.hint",
// the surrender confirmation "dialog.giveup", the duel's wait for the other player
// "dialog.waitReconnect", the connection-lost screen "dialog.reconnectRoom" and the result of an
// unfinished stage match "dialog.unfinishedGame". Each is an overlay destroyed when hidden.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "src/dialog/message.hpp"

namespace morvane::dialog {

// What these dialogs use of the room, the command queue and the player record, one table per
// engine; each entry defaults to the loaded `_NET`, `_CMD` and `_USER` (a test fills the entries it
// records).
struct MatchDialogPorts {
  explicit MatchDialogPorts(eng::Engine&) {}
  std::function<bool()> isConnected;
  std::function<void(const std::string& who, std::function<void()> settled)> noresponse;
  std::function<void(std::function<void()> settled)> giveup;
  std::function<void(Json message)> send;
  std::function<void(Json command)> queue;
  // An operation of `_USER` by name; besides its own, "save" saves the record, "chatlv" reads the
  // chat level, "setGame" sets the record's `game` and "countChat" counts a phrase in
  // `stat.chatTotal`. Inside a task for "unlock".
  std::function<Json(const std::string& op, const Json& args)> user;
};
MatchDialogPorts& matchDialogPorts();

// The entries with their defaults applied.
bool portIsConnected();
void portNoresponse(const std::string& who, std::function<void()> settled);
void portGiveup(std::function<void()> settled);
void portSend(Json message);
void portQueue(Json command);
Json portUser(const std::string& op, const Json& args = nullptr);

// "dialog.chat": the panel's gradient and what its cancel does in place of closing.
struct ChatOptions {
  std::string bg = "blue_2", bgDir = "tb";
  DialogCallback onYes = {};
};

// "dialog.giveup": what "確定" does (the dialog stays on screen); without it the surrender is made
// here. The dialog also takes a ConfirmOptions and reads its `onYes`.
struct GiveUpOptions {
  DialogCallback onYes = {};
};

// "dialog.reconnectRoom": the texts, and what the button does before the dialog hides.
struct ReconnectRoomOptions {
  DialogCallback onYes = {};
  std::string title = "連線中斷", desc = "重新連線後將自動回到比賽", btnDesc = "離開";
};

// The booking of an abandoned stage match as the dialog applies it: `lose` a whole or fractional
// number of coins ≤ 0 (a positive or non-finite value counts as 0), `comboMax` a whole number ≥ 0.
struct UnfinishedBooking {
  double lose = 0;
  int comboMax = 0;
};
UnfinishedBooking unfinishedBooking(const Json& data);

// The waiting countdown of the intermission and of the duel's wait: from `from` down to 0 on a
// label, `stepMs` apart. `popEach` pops every number in from double size (else only the first);
// `stop` ends it before a number is shown. Inside a task; true when it ran to the end with `stop`
// still false.
struct Countdown {
  int from = 5;
  double stepMs = 1100;
  bool popEach = true;
  std::function<bool()> stop = {};
  std::function<void(int)> onNumber = {};  // shows the number
};
inline constexpr double kCountdownPopMs = 500;
bool runCountdown(Scene& scene, const eng::DisplayPtr& label, const Countdown& countdown);

// Whether a seat ("p1", "p2") of the match record has an answer for the current round that this
// device may show: the other side's at its tick, the user's own also from the own list.
bool answerVisible(const std::string& seat);

// The simulator's room keys of the match scene and the overlays over it: "d" breaks the room
// connection ("斷線"), "c" runs the room service's recovery ("重新連線"), "l" leaves the room
// ("離開遊戲"). Whether the key was one of them.
bool roomDeveloperKey(const SceneParams& params);

// The group every part of a dialog goes in, with the dialog's short id ("dialog.hint"), so that
// its parts are found as "dialog.hint.btnNext".
std::shared_ptr<eng::Group> dialogRoot(Scene& scene, const std::string& id);

// A picture that acts as a button: it grows while pressed and runs `onTap` when released on it.
eng::DisplayPtr pictureButton(eng::Group& parent, const std::string& id, const std::string& texture, double wh,
                              double x, double y, std::function<void()> onTap);

// A press that holds the dialog and its state weakly (the state holds the controls) and runs `fn`
// while both live.
template <class S>
std::function<void()> pressOf(Scene& scene, const std::shared_ptr<S>& state, void (*fn)(Scene&, S&)) {
  std::weak_ptr<Scene> weak = scene.self();
  std::weak_ptr<S> held = state;
  return [weak, held, fn] {
    auto live = weak.lock();
    auto st = held.lock();
    if (live && st) fn(*live, *st);
  };
}

// A rounded button with a small icon left of its text; `onTap` runs on its release.
std::shared_ptr<RoundButton> iconButton(eng::Group& parent, const std::string& id, const std::string& text,
                                        const std::string& icon, double x, double y, std::function<void()> onTap,
                                        double width = 100, double height = 34);

ScenePtr makeChat();
ScenePtr makeHint();
ScenePtr makeGiveUp();
ScenePtr makeWaitReconnect();
ScenePtr makeReconnectRoom();
ScenePtr makeUnfinishedGame();

// Registers the six under "src.dialog.<name>" (harmless again).
void registerMatchDialogs();

}  // namespace morvane::dialog
