// The match screens as the mode plug-ins see them: the matchmaking dialog `dialog.match`, the match
// scene `room`, the results scene `fin`, the live lobby `lobby`, the duel box `box` and the overlays
// the plug-ins open and close. A screen is a scene that also derives from one of the interfaces
// below; a plug-in is a mixin module (registered by path, e.g. "src.ext.pve.room_pve") whose
// installer takes the interface (`std::function<void(RoomScreen&)>`) and registers its `exec_`
// handlers (CommandTarget::setHandler) and hooks (setHook) on the screen; a later plug-in's entry of
// one name replaces the earlier one.
//
// What every screen must do around the plug-ins is in the non-virtual members of the interfaces
// (the contract's own behaviour, shared by the real screens and the test stand-ins):
// - `RoomScreen::playOpening` / `afterOpening`: the locked opening (background, 800 ms, portraits,
//   700 ms, score gauges, 100 ms, clock, 500 ms), then `onRoomOpening`, the command thread and
//   "round_start" with round 1;
// - `RoomScreen::Buttons::hit`: a tap on an option (see there);
// - `MatchDialogScreen`: hands on "rule_changed", "prize_changed", "game_start", "user_enter_game"
//   and "user_exit_game" and drops every other command nobody handles; `failOnce` gates showError;
// - `keepsFirstRoundAnswer`: the lobby, box and results keep round-1 "answer" commands between a game
//   start and the room's thread start, so a fast opponent's first answer still reaches the room;
// - `FinScreen::prepareFin` / `afterFin`: the order of the results scene's steps;
// - `MatchScreen::onSuspend` / `onResume`: the wall-clock seconds into the match record, for every role.
// Everything visual is a pure virtual member; its holds (how long it keeps its caller) are noted.
// Sides are "p1" (the user's own, on the left) and "p2"; rounds count from 1.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "lib/_CMD.hpp"
#include "lib/base.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_USER/user_game.hpp"

namespace morvane::match {

// The paths of a mode's plug-ins ("pve", "pvf", "live"); "" for another mode.
std::string matchPluginPath(const std::string& mode);  // src.ext.<mode>.match_<mode>
std::string roomPluginPath(const std::string& mode);   // src.ext.<mode>.room_<mode>
std::string finPluginPath(const std::string& mode);    // src.ext.<mode>.fin_<mode>
std::string servicePluginPath(const std::string& mode);  // pvf and live only: src.ext.<mode>.service_<mode>

// A text from a peer (a chat line, a kicked user's name) as shown: control characters and stray
// bytes dropped, at most 30 characters.
std::string peerText(const std::string& text);

// Something with a start and a stop (the radar, a portrait's thinking marks). `start` on a running
// one does nothing.
class Toggle {
 public:
  virtual ~Toggle() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool isRunning() const = 0;
};

// A chat bubble of a portrait: `show` (text, whether it stays on screen), `hide`.
class ChatBubble {
 public:
  virtual ~ChatBubble() = default;
  virtual void show(const std::string& text, bool stays = false) = 0;
  virtual void hide() = 0;
};

// A bullet-comment layer: `add` (message, sender uid, bubble). `addMessage` takes the whole
// bullet-comment record (`msg`, `uid`, `name`, `fbid`, `avatar`, `bubble`, `bg`); a layer that
// shows only the three fields leaves the default.
class BarrLayer {
 public:
  virtual ~BarrLayer() = default;
  virtual void add(const std::string& msg, const std::string& uid = {}, const Json& bubble = nullptr) = 0;
  virtual void addMessage(const Json& message) {
    const Json msg = message.value("msg", Json()), uid = message.value("uid", Json());
    add(msg.is_string() ? msg.get<std::string>() : "", uid.is_string() ? uid.get<std::string>() : "",
        message.value("bubble", Json()));
  }
};

// What every match screen has: the command target its thread runs, the plug-ins' hooks and the
// suspend and resume stamps.
class MatchScreen : public CommandTarget {
 public:
  using Hook = std::function<void()>;
  using CommandTarget::CommandTarget;

  // Hooks by name (`onMatchOpening`, `onMatchCancel`, `onMatchError`, `onResume`, `onRoomOpening`,
  // `onSuspend`, `onCleanup`, `replay`, and `btnRematch`: what the results scene's rematch button
  // does, which the duel and live results plug-ins define); a later one replaces an earlier one.
  void setHook(const std::string& name, Hook fn) { hooks_[name] = std::move(fn); }
  bool hasHook(const std::string& name) const;
  // Runs the hook when there is one; whether it ran.
  bool callHook(const std::string& name);

  // Mixes in the plug-in module at `path`; its installer takes the screen's own interface.
  virtual void mixInPlugin(const std::string& path) = 0;

  // The screen as the shared command target its thread holds (weakly).
  virtual std::shared_ptr<CommandTarget> commandTarget() = 0;
  void startThread();
  void stopThread();
  bool threadRunning() const;

  // Both write the wall-clock seconds (`timeSuspend`, `timeResume`) into the match record, then run
  // the plug-in's hook of that name.
  void onSuspend();
  void onResume();

 private:
  std::map<std::string, Hook> hooks_;
};

// ---------------------------------------------------------------- dialog.match

// On creation a dialog installs the mode's room service (installModeService, room_service.hpp) and
// then mixes in the mode's matchmaking plug-in, so the plug-in finds the service it works with.
// Called from its own command thread, showError and gotoLoginScene stop the thread last: stopping it
// ends the caller.
class MatchDialogScreen : public MatchScreen {
 public:
  class Bg {
   public:
    virtual ~Bg() = default;
    virtual void showTitle(const std::string& title, const std::string& subtitle = {}) = 0;
    virtual void showCancelButton(const std::string& text) = 0;  // fades in
    virtual void hideCancelButton() = 0;                          // fades out
    virtual Toggle& radar() = 0;  // `start` is ignored while it runs
  };

  // The commands it hands on to the next scene's thread.
  static bool passesOn(const std::string& action);

  // Installs `exec_gc`: a command without a handler is kept when passesOn, else dropped.
  explicit MatchDialogScreen(std::string id = "dialog.match");

  virtual Bg& bg() = 0;
  // The status line (default "正在搜尋對手"); ignored in the error state.
  virtual void showMsg(std::optional<std::string> text = {}) = 0;
  // Once per matchmaking (failOnce), then: `phase` "match_error", the status line (default
  // "網路連線錯誤"), the cancel button "確認", radar stopped, thread stopped, queue cleared and
  // `onMatchError` run in a task.
  virtual void showError(std::optional<std::string> text = {}) = 0;
  // Hides the cancel button, stops the radar, 500 ms, the versus splash, goes to `room`, 350 ms,
  // hides the splash, 500 ms, hides itself. Holds its caller about 1350 ms.
  virtual void showVs() = 0;
  virtual void gotoLoginScene() = 0;
  virtual void hide() = 0;

  // True the first time only, and sets `phase` "match_error" on the current record each time it is asked.
  bool failOnce();
  bool isError() const { return failed_; }

  // Once the match is paid for, the cancel button is disabled and `exec_cancel` refused: the match
  // can then only end through the rounds and the results.
  void refuseCancel() { cancelRefused_ = true; }
  bool isCancelRefused() const { return cancelRefused_; }

 private:
  bool failed_ = false;
  bool cancelRefused_ = false;
};

// ---------------------------------------------------------------- room

class RoomScreen : public MatchScreen {
 public:
  class Buttons {
   public:
    virtual ~Buttons() = default;
    virtual void reset() = 0;
    // The four option texts; shuffled when asked (each place swapped with a random one at or after
    // it), then in the order `seq` (1-based codes) when given.
    virtual void setAnswer(const Json& options, bool shuffle, const std::optional<std::vector<int>>& seq = {}) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;  // 500 ms fade, does not hold
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual bool isLocked() const = 0;
    virtual void tint(const std::string& side, int code) = 0;        // 1 green, else red; 0 nothing
    virtual void tintUnknow(const std::string& side, int code) = 0;  // marks without revealing
    // `kind` "electric", "flare", "line" or "speedline".
    virtual void showButtonEffect(int code, const std::string& kind, const std::string& side) = 0;
    virtual bool showSkillPlus(const std::string& side, double percent) = 0;  // shown when percent > 0
    virtual void showBuffPlus(const std::string& side, bool shifted) = 0;
    virtual void showBoosterPlus(const std::string& side, bool shifted) = 0;
    // Option 1 green, the others faded in 500 ms; holds its caller 1000 ms (inside a task).
    virtual void showCorrectAnswer() = 0;

    // A tap on the option with `code` (1 the correct one). Refused (false) when the user answered
    // this round (`answerNow` set) or the record's `timeNow` is beyond the rule's `time`. Otherwise:
    // locks the buttons, stores `answerNow` and `answerTime` (the tick), publishes with
    // `_NET:answer` and 300 ms later queues "answer" with `uid`, `answer`, `round`, `time` (and `sp`
    // 1 for a superpower answer). The user is the record's `p1`. A code outside 1 to 4 is refused.
    bool hit(int code, bool superpower = false);

   protected:
    // What a screen shows for a hit it takes, once the buttons are locked and before the answer is
    // stored; nothing by default.
    virtual void onHit(int /*code*/) {}
  };

  class Clock {
   public:
    virtual ~Clock() = default;
    virtual void reset(int seconds) = 0;
    virtual void setText(int secondsLeft) = 0;
    virtual void seGaugeUser(int tick) = 0;
    virtual void seGaugeRival(int tick) = 0;
    virtual void stop(const std::string& side, int tick) = 0;
    virtual void stop() = 0;
    // A tap on the clock calls the scene's `leave`.
  };

  class LabelQuestion {
   public:
    virtual ~LabelQuestion() = default;
    virtual void downloadLogo(const std::string& file) = 0;  // nothing for ""
    virtual void show(const Json& question) = 0;
    virtual void hide() = 0;  // 500 ms fade
  };

  class LabelRound {
   public:
    virtual ~LabelRound() = default;
    // The subject and "第  %d  題", or "最後一題" with "分數 2 倍"; holds its caller 1600 ms.
    virtual void show() = 0;
  };

  class Portrait {
   public:
    virtual ~Portrait() = default;
    virtual void reset() = 0;
    virtual void correct() = 0;
    virtual void wrong() = 0;
    virtual void unknow() = 0;
    virtual Toggle& thinking() = 0;
    virtual ChatBubble& chatBubble() = 0;
  };

  class ScoreBar {
   public:
    virtual ~ScoreBar() = default;
    virtual void setValue(int score) = 0;  // full at 200 x (rounds + 1)
    virtual void showError() = 0;          // red for 1 s
  };

  class Combo {
   public:
    virtual ~Combo() = default;
    virtual void show(int streak) = 0;  // from 2 on, "x" and 1 + (streak - 1) x 0.2
  };

  class Flash {  // userWrong, speedLine
   public:
    virtual ~Flash() = default;
    virtual void show() = 0;
    virtual void hide(bool now = false) = 0;
  };

  class Bg {
   public:
    virtual ~Bg() = default;
    virtual void shake(double pixels) = 0;  // springs back in 200 ms
  };

  // What the room asks of the session; an absent hook gives the neutral value noted.
  struct SessionHooks {
    std::function<bool()> chatOn;                       // `sys.chat` of `_SESSION`; absent: on
    std::function<void(const std::string& iid)> banInvite;  // into `banInviteList`; absent: nothing
  };

  // Registers the room's own handlers `exec_chat`, `exec_hit`, `exec_kick_by_host` and an
  // `exec_prize_changed` that does nothing (a plug-in's entry of one name replaces them).
  explicit RoomScreen(std::string id = "room");
  SessionHooks session;

  // A particle emitter a plug-in hands over: the name the widgets find it by and its particle
  // types with their rates (a second) and durations (ms). The scene makes the emitter, neither
  // looping nor started.
  struct EmitterSpec {
    std::string name;
    struct Particle {
      std::string type;
      double rate = 0, durationMs = 0;
    };
    std::vector<Particle> particles;
  };
  virtual void addEmitter(const EmitterSpec& spec) = 0;

  virtual Bg& bg() = 0;
  virtual Buttons& buttons() = 0;
  virtual Clock& clock() = 0;
  virtual LabelQuestion& labelQuestion() = 0;
  virtual LabelRound& labelRound() = 0;
  virtual Portrait& p1() = 0;
  virtual Portrait& p2() = 0;
  virtual ScoreBar& scoreBarP1() = 0;
  virtual ScoreBar& scoreBarP2() = 0;
  virtual Combo& comboP1() = 0;
  virtual Combo& comboP2() = 0;
  virtual Flash& userWrong() = 0;
  virtual Flash& speedLine() = 0;
  // The give-up confirmation of the user's role (player, live host, audience).
  virtual void leave() = 0;
  // `onCleanup`, the dialogs hidden, the round's tasks cancelled, the thread stopped, the speed
  // lines hidden at once, the clock stopped; it runs again when the scene exits.
  virtual void cleanup() = 0;

  // The opening's four steps, each shown at once.
  virtual void openBackground() = 0;
  virtual void openPortraits() = 0;
  virtual void openScoreBars() = 0;
  virtual void openClock() = 0;

  // Inside a task, with the screen locked: background, 800 ms, portraits, 700 ms, score gauges,
  // 100 ms, clock, 500 ms.
  void playOpening();
  // `onRoomOpening` when there is one, the command thread, then "round_start" with round 1.
  void afterOpening();

  // Main music, back to `backSceneId` (or "home"), `_NET:leaveGame`, thread stopped, all commands cancelled.
  virtual void leaveGame() = 0;

  // "chat" (`uid`, `msg`, optional `round`, `time`): kept while its round or tick is later than the
  // record's; from p1 stored (stage mode) in `pveChat.room[round][tick]` and shown in p1's bubble;
  // from p2 shown in p2's bubble unless the chat switch is off; from anyone else ignored.
  void execChat(Command& command);
  // "hit" (`answer`, optional `round`, `time`): kept while its round is later, or its tick is later
  // and the clock is still within the rule's time; then `buttons().hit(answer)`.
  void execHit(Command& command);
  // "kick_by_host" (`who`, `name`): `who` into `banUserList`; the user: the invite code banned, the
  // alert "你被踢出比賽了" / "無法再加入同一場比賽" and leaveGame; another: the line "\"name\"已經被踢出比賽"
  // on the bullet-comment layer of "dialog.hint" when that overlay is open.
  void execKickByHost(const Command& command);
};

// ---------------------------------------------------------------- fin

// The results scene is the prize flyer that the outcome animation looks for.
class FinScreen : public MatchScreen, public PrizeFlyer {
 public:
  class RematchButtons {
   public:
    virtual ~RematchButtons() = default;
    virtual void setLabel(const std::string& which, const std::string& text) = 0;  // lblRematch
    virtual void setVisible(const std::string& which, bool visible) = 0;  // lblRematch, btnRematch, btnNew
    virtual void reset(const std::string& which) = 0;                     // pressable again
  };
  class Bg {
   public:
    virtual ~Bg() = default;
    virtual void hideFlare() = 0;
  };
  // What the results scene asks of the session and the player record, installed by its owner.
  struct Services {
    std::function<void()> refereeGame, fin;               // `_SESSION`
    std::function<void(FinScreen&)> showFinAnimation;      // `_USER`
    std::function<void()> logEvent;                        // `_USER`, stage mode
    std::function<void(const std::string&)> playMusic;    // the sound layer
  };

  explicit FinScreen(std::string id = "fin") : MatchScreen(std::move(id)) {}

  virtual void setPrize(const std::string& prize) = 0;  // also the record's `prize`
  virtual ChatBubble& chatBubble(const std::string& side) = 0;  // p1.chatBubble, p2.chatBubble
  virtual RematchButtons& buttons() = 0;
  virtual BarrLayer& barr() = 0;
  virtual Bg& bg() = 0;
  virtual void cleanup() = 0;
  std::vector<eng::TimerHandle> handleReplay;  // the scheduled end-of-match lines; cleanup cancels them
  eng::TimerHandle handleTimeoutGameStart;

  Services services;
  // Before entering: `state` "fin", the plug-in of the mode (when registered), refereeGame, fin, "fin" to the bots (in
  // a duel only with the debug flag), then "fin_win" / "fin_lose" ("live_2" in a duel or live room).
  void prepareFin();
  // After entering (inside a task): the plug-in's `replay`, then with the screen locked
  // showFinAnimation and, in stage mode, logEvent.
  void afterFin();
};

// ---------------------------------------------------------------- lobby, box

// The live lobby and the duel box: their handlers are the screens' own (the plug-ins do not add to
// them); what the modes call is `leaveGame`, and both take `onSuspend` / `onResume`.
class WaitingRoomScreen : public MatchScreen {
 public:
  using MatchScreen::MatchScreen;
  // Main music, back to `backSceneId` (or "home"), `_NET:leaveGame`, thread stopped, all commands cancelled.
  virtual void leaveGame() = 0;
  // What the live plug-in shows a prize change and the start through. By default the prize is only
  // kept in the record, there is no barrage layer, and the plug-in draws the start title itself.
  virtual void setPrize(const std::string& prize, bool /*instant*/) { GAME().prize = prize; }
  virtual BarrLayer* barr() { return nullptr; }
  // The start title's look, not yet in the scene (null: the plug-in's plain one).
  virtual std::shared_ptr<eng::Group> makeStartTitle(const std::string& /*text*/) { return nullptr; }
  // A start that failed: the start button back for another try.
  virtual void startFailed() {}
};

// A round-1 "answer" that the lobby, box or results scene keeps instead of consuming: the record's
// `state` is "game_start" (a game started, the room's thread not yet running).
bool keepsFirstRoundAnswer(const GameRecord& game, const Command& command);

// ---------------------------------------------------------------- overlays

// The overlays the plug-ins open and close (all close with `hide`): "dialog.hint",
// "dialog.waitReconnect", "dialog.vs", "dialog.giveup", "dialog.chestList", "dialog.chat",
// "dialog.barr", "dialog.alert", "dialog.confirm", and for the stage mode "dialog.showBoss",
// "dialog.resourceNotEnough"; the stage tutorial's `play` is "src.ext.tutor.tutor_pve".
extern const std::vector<std::string> kMatchOverlays;

// The member calls of overlays that the plug-ins make on a shown one.
class HintOverlay {  // dialog.hint
 public:
  virtual ~HintOverlay() = default;
  virtual void showAnswer() = 0;  // the banner "公佈解答"
  virtual BarrLayer& barr() = 0;
};
class VsOverlay {  // dialog.vs
 public:
  virtual ~VsOverlay() = default;
  virtual void showAnimation() = 0;
  virtual void hideAnimation() = 0;  // closes the overlay 1000 ms later
};

}  // namespace morvane::match
