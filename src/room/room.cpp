/*
 * Builds the match screen, connects it to the scene's life cycle and handles the ways out of a
 * match. Creation makes the widgets, entry fills them from the match record and mixes in the
 * mode's plug-in, and a cancellable task then plays the opening. The plug-in and the command
 * thread reach the widgets through the RoomScreen accessors, which dereference what build() made
 * and so must not be called before it. Exit and destruction both go through cleanup(), and the
 * preloaded textures are released only on destruction.
 */
#include "src/room/room.hpp"

#include <cmath>

#include "lib/_APP.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/match_dialogs.hpp"
#include "src/dialog/message.hpp"
#include "src/ext/_SESSION/session_helper.hpp"
#include "src/ext/match/room_service.hpp"
#include "src/room/room_entry.hpp"
#include "src/startUpParts.hpp"
#include "src/ui/room/bg.hpp"
#include "src/ui/room/buttons.hpp"
#include "src/ui/room/clock.hpp"
#include "src/ui/room/combo_live.hpp"
#include "src/ui/room/combo_pve.hpp"
#include "src/ui/room/fever.hpp"
#include "src/ui/room/labelQuestion.hpp"
#include "src/ui/room/labelRound.hpp"
#include "src/ui/room/picture.hpp"
#include "src/ui/room/scoreBar.hpp"
#include "src/ui/room/speedLine.hpp"
#include "src/ui/room/userWrong.hpp"

namespace morvane {

namespace {

// The right side's banner of the stage mode: there is none, so it shows nothing.
struct QuietCombo : match::RoomScreen::Combo {
  void show(int) override {}
};
// One shared instance that outlives any room, so that comboP2() can return a reference to it.
QuietCombo& quietCombo() {
  static QuietCombo quiet;
  return quiet;
}

// Creates a room widget by its module path and gives it the id by which it is found. The options
// are taken by value because the path is written into them. A null result or one of another class
// than W throws here, so the members set from it in build() are never null.
template <class W>
std::shared_ptr<W> widget(eng::Group& parent, const std::string& path, const std::string& id, Json options = Json::object()) {
  options["path"] = path;
  auto w = std::dynamic_pointer_cast<W>(UI({.options = std::move(options), .parent = &parent}));
  if (!w) throw ProgrammingError("room", "無法建立 " + path);
  w->setId(id);
  return w;
}

// A yes action that acts once per dialog: the dialog stays until the scene switch hides it.
dialog::DialogCallback once(std::function<void()> fn) {
  // The flag is shared because a std::function may be copied: a second press through another copy
  // still sees that the first one has acted.
  auto done = std::make_shared<bool>(false);
  return [done, fn = std::move(fn)](Scene&) {
    if (*done) return;
    *done = true;
    fn();
  };
}

// The message is translated here, so callers pass the untranslated text.
void showLeaveConfirm(const std::string& message, dialog::DialogCallback onYes) {
  storyboard().showOverlay(
      "dialog.confirm",
      SceneParams{.options = dialog::ConfirmOptions{.title = _("離開?"),
                                                    .msg = _(message),
                                                    .icon = {.texture = "img/head/doubt.png", .wh = 32},
                                                    .onYes = std::move(onYes),
                                                    .isAutoCancel = true}});
}

// The "fin" command is queued from the callback of giveup, not straight after the call.
void giveUp() {
  AUDIO().play("sound", "click_2");
  NET().giveup([] { CMD().add(Json{{"action", "fin"}}); });
}

}  // namespace

// The handlers get a plain Scene and cast it down without a check, which holds because they are
// registered on this object alone.
MatchRoom::MatchRoom(Storyboard& board) : Scene(board), match::RoomScreen("room") {
  isAutoRemove = true;
  on("onCreate", [](Scene& me) { static_cast<MatchRoom&>(me).build(); });
  on("beforeEnter", [](Scene& me) { static_cast<MatchRoom&>(me).enter(); });
  on("onEnter", [](Scene& me) {
    auto& room = static_cast<MatchRoom&>(me);
    // The task captures a weak pointer, so it does nothing if the scene is gone before it starts.
    // Once running, it holds the scene until the opening and what follows it are over.
    std::weak_ptr<Scene> weak = room.self();
    room.opening_ = SYNC(
        [weak] {
          auto s = std::dynamic_pointer_cast<MatchRoom>(weak.lock());
          if (!s) return;
          s->playOpening();
          s->afterOpening();
        },
        "room:opening");
  });
  // Left during its opening, the room starts no thread and no round.
  on("onExit", [](Scene& me) {
    auto& room = static_cast<MatchRoom&>(me);
    if (room.opening_) CANCEL(room.opening_);
    room.opening_.reset();
    room.cleanup();
  });
  // After a normal exit this is the second cleanup(), so whatever is added there must stand being
  // run twice.
  on("onDestroy", [](Scene& me) {
    auto& room = static_cast<MatchRoom&>(me);
    room.cleanup();
    // Releases once for each preload() entry; a path preloaded twice is in the list twice and is
    // released twice.
    for (const std::string& path : room.preloadList) R().releaseTexture(path);
    room.preloadList.clear();
  });
  on("onSuspend", [](Scene& me) { static_cast<MatchRoom&>(me).onSuspend(); });
  on("onResume", [](Scene& me) { static_cast<MatchRoom&>(me).onResume(); });
  on("onKey", [](Scene& me, const SceneParams& p) { return static_cast<MatchRoom&>(me).developerKey(p); });
}

// The pointer shares ownership with the scene but points at its CommandTarget base, so whoever
// holds it keeps the whole scene alive.
std::shared_ptr<CommandTarget> MatchRoom::commandTarget() {
  return std::shared_ptr<CommandTarget>(self(), static_cast<CommandTarget*>(this));
}

void MatchRoom::mixInPlugin(const std::string& path) { mixin<match::RoomScreen>(*this, path); }

void MatchRoom::build() {
  root = std::make_shared<eng::Group>();
  root->setId("room");
  insert(root);
  eng::Group& r = *root;
  // Without a match record the mode is empty, and the screen gets the two-banner layout of the
  // other modes.
  const std::string mode = findGame() ? GAME().mode : "";
  bgWidget = widget<RoomBackground>(r, "ui.room.bg", "bg");
  bar1 = widget<ScoreGauge>(r, "ui.room.scoreBar", "scoreBarP1", {{"style", "left"}});
  bar2 = widget<ScoreGauge>(r, "ui.room.scoreBar", "scoreBarP2", {{"style", "right"}});
  question = widget<QuestionLabel>(r, "ui.room.labelQuestion", "labelQuestion");
  answers = widget<AnswerButtons>(r, "ui.room.buttons", "buttons");
  banner = widget<RoundBanner>(r, "ui.room.labelRound", "labelRound");
  pic1 = widget<RoomPortrait>(r, "ui.room.picture", "p1", {{"style", "left"}});
  pic2 = widget<RoomPortrait>(r, "ui.room.picture", "p2", {{"style", "right"}});
  roundClock = widget<RoundClock>(r, "ui.room.clock", "clock");
  roundClock->setY(TOP(50, "safe"));
  if (mode == "pve") {
    combo1 = widget<StreakBannerPve>(r, "ui.room.combo_pve", "comboP1");
    combo1->setY(TOP(180, "safe"));
  } else {
    const double y = TOP(IS_WIDE_SCREEN() ? 190 : 200, "safe");
    combo1 = widget<StreakBannerLive>(r, "ui.room.combo_live", "comboP1", {{"style", "left"}});
    combo2 = widget<StreakBannerLive>(r, "ui.room.combo_live", "comboP2", {{"style", "right"}});
    combo1->setY(y);
    combo2->setY(y);
  }
  wrongFlash = widget<WrongFlash>(r, "ui.room.userWrong", "userWrong");
  lines = widget<SpeedLines>(r, "ui.room.speedLine", "speedLine");
  // The border a superpower lights on its arrival at a portrait.
  fever = widget<FeverBorder>(r, "ui.room.fever", "fever");
}

void MatchRoom::enter() {
  hideStatusBarNow();
  // The canned match must be in place before the record is read below, as the plug-in, music,
  // weather, seats and clock are all chosen from it.
  if (cannedMatchAllowed() && GAME().mode.empty()) setUpCannedMatch();
  GameRecord& g = GAME();
  // A mode with no plug-in path, or one whose module does not exist, enters with the scene's own
  // behaviour only.
  if (const std::string path = match::roomPluginPath(g.mode); !path.empty() && hasModule(path)) mixInPlugin(path);
  // Chat is on unless the session's settings hold "chat" as false: with no session, no settings
  // object or no such key it stays on.
  session.chatOn = [] {
    const Session* s = findSession();
    return !s || !s->sys.is_object() || s->sys.value("chat", Json(true)) != Json(false);
  };
  session.banInvite = [](const std::string& iid) {
    if (Session* s = findSession()) s->banInviteList[iid] = true;
  };
  AUDIO().play("music", roomMusic(g.rule.music));
  // A missing weather and "normal" are treated alike: both call setEffect() without a name.
  if (g.weather && *g.weather != "normal") bgWidget->setEffect(*g.weather);
  else bgWidget->setEffect();
  // An empty seat is skipped and its portrait gets no player.
  if (g.p1) pic1->setPlayer(seatJson(*g.p1));
  if (g.p2) pic2->setPlayer(seatJson(*g.p2));
  roundClock->reset(g.rule.time);
}

void MatchRoom::openBackground() { bgWidget->show(); }
void MatchRoom::openPortraits() {
  pic1->show();
  pic2->show();
}
void MatchRoom::openScoreBars() {
  bar1->show();
  bar2->show();
  // The superpower gauge of the stage opening: the client never sets `sp`, so there is none.
  if (APP().debug && GAME().mode == "pve") ps("[room] 略過超能力量表");
}
void MatchRoom::openClock() { roundClock->show(); }

// Asks before leaving, by role. The player test comes first, so a host who also plays gets the
// player's dialog. Player and host both end in giveUp(), while a watcher leaves the game and goes
// home without it.
void MatchRoom::leave() {
  const GameRecord& g = GAME();
  if (g.isPlayer) {
    storyboard().showOverlay("dialog.giveup", SceneParams{.options = dialog::ConfirmOptions{.onYes = once(giveUp)}});
  } else if (g.isHost) {
    showLeaveConfirm("比賽將中止", once(giveUp));
  } else {
    showLeaveConfirm("退出觀戰", once([] {
                       SYNC(
                           [] {
                             AUDIO().play("sound", "click_2");
                             NET().leaveGame();
                             storyboard().gotoScene("home", GotoOptions{.effect = "waitBack", .time = 500});
                             storyboard().showOverlay(
                                 "dialog.alert",
                                 SceneParams{.options = dialog::AlertOptions{
                                                 .title = _("已經離開比賽"),
                                                 .desc = _("歡迎下次再來"),
                                                 .icon = {.texture = "img/head/wow.png", .wh = 32}}});
                           },
                           "room:leaveWatching");
                     }));
  }
}

// Takes down what may still be showing or running, for exit and destruction alike. The plug-in's
// hook runs first, while the thread and widgets are still there. The widget pointers are tested,
// so it also works where build() has not run.
void MatchRoom::cleanup() {
  callHook("onCleanup");
  for (const char* d : {"dialog.chat", "dialog.giveup", "dialog.hint", "dialog.barr", "dialog.tutor", "dialog.confirm",
                        "dialog.sp"})
    if (storyboard().getScene(d)) storyboard().hideOverlay(d);
  stopThread();
  if (lines) lines->hide(true);
  if (roundClock) roundClock->stop();
  if (fever) fever->hide();
}

// Goes back to the scene the record names, or "home" when it names none. Statements after
// stopThread() would not run when the caller is the thread itself, so it has to stay last.
void MatchRoom::leaveGame() {
  AUDIO().play("music", "main");
  storyboard().gotoScene(GAME().backSceneId.value_or("home"), GotoOptions{.effect = "waitBack", .time = 500});
  SYNC([] { NET().leaveGame(); }, "room:leaveGame");
  // Cancel first: called from the thread itself, stopping it ends the caller.
  CMD().cancel("*");
  stopThread();
}

// Duplicates are kept on purpose of the count: each load here is matched by one release in
// onDestroy.
void MatchRoom::preload(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    R().preloadTexture(path);
    preloadList.push_back(path);
  }
}

void MatchRoom::addEmitter(const EmitterSpec& spec) { addRoomEmitter(*root, spec); }

match::RoomScreen::Bg& MatchRoom::bg() { return *bgWidget; }
match::RoomScreen::Buttons& MatchRoom::buttons() { return *answers; }
match::RoomScreen::Clock& MatchRoom::clock() { return *roundClock; }
match::RoomScreen::LabelQuestion& MatchRoom::labelQuestion() { return *question; }
match::RoomScreen::LabelRound& MatchRoom::labelRound() { return *banner; }
match::RoomScreen::Portrait& MatchRoom::p1() { return *pic1; }
match::RoomScreen::Portrait& MatchRoom::p2() { return *pic2; }
match::RoomScreen::ScoreBar& MatchRoom::scoreBarP1() { return *bar1; }
match::RoomScreen::ScoreBar& MatchRoom::scoreBarP2() { return *bar2; }
// combo1 is kept as a plain display object because its class depends on the mode; both classes are
// reached through their StreakBanner base.
match::RoomScreen::Combo& MatchRoom::comboP1() { return *std::dynamic_pointer_cast<StreakBanner>(combo1); }
// In the stage mode combo2 is null, the cast gives null as well, and callers get the silent banner
// instead of having to test the mode.
match::RoomScreen::Combo& MatchRoom::comboP2() {
  if (auto b = std::dynamic_pointer_cast<StreakBanner>(combo2)) return *b;
  return quietCombo();
}
match::RoomScreen::Flash& MatchRoom::userWrong() { return *wrongFlash; }
match::RoomScreen::Flash& MatchRoom::speedLine() { return *lines; }

bool MatchRoom::developerKey(const SceneParams& params) { return dialog::roomDeveloperKey(params); }

void registerRoomScene() {
  registerSceneModule("src.room", [] { return ScenePtr(storyboard().newScene<MatchRoom>()); });
}

}  // namespace morvane
