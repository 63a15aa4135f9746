/*
 * Runs the waiting room before a match, either as a duel box or as a live lobby with a host, and
 * `kind` decides layout, wording and extras. Scene events drive it: build creates the widgets,
 * enter fills in rule, score and prize, and a task then runs entered, which seats the players and
 * starts the thread; exit cancels that task and stops the thread. The match itself lives in
 * GAME(), which the methods read afresh on each call. Room seats "pa" and "pb" are translated by
 * localRole into the screen's "p1" and "p2". Handlers and dialogs come back in through methods
 * such as leaveGame, setPrize and kick.
 */
#include "src/lobby/lobby.hpp"

#include <algorithm>

#include "lib/_APP.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_GLOW_LABEL.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/room_dialogs.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_THEME.hpp"
#include "src/ext/live/room_live.hpp"
#include "src/ext/match/room_service.hpp"
#include "src/startUpParts.hpp"
#include "src/ext/_SESSION/session_helper.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/gear.hpp"
#include "src/ui/prize.hpp"
#include "src/ui/roundPicture.hpp"

namespace morvane {

namespace {

// Builds a widget through UI and checks its type. A missing module or a widget of another class
// throws here, so callers can use the result without a null test. `path` and `id` overwrite
// entries of the same name in `options`.
template <class W>
std::shared_ptr<W> widget(eng::Group& parent, const std::string& path, const std::string& id, Json options = Json::object(),
                          std::any typed = {}) {
  options["path"] = path;
  options["id"] = id;
  auto w = std::dynamic_pointer_cast<W>(UI({.options = std::move(options), .typed = std::move(typed), .parent = &parent}));
  if (!w) throw ProgrammingError("[lobby]", "widget missing: " + path);
  return w;
}

// Gives an empty string for a non-object, a missing key or a value that is not a string, where a
// direct `get` would throw.
std::string field(const Json& data, const char* key) {
  const Json v = data.is_object() ? data.value(key, Json()) : Json();
  return v.is_string() ? v.get<std::string>() : "";
}

Json userJson(const std::string& uid, const std::string& name, const std::string& fbid, const std::string& avatar) {
  return Json{{"uid", uid}, {"name", name}, {"fbid", fbid}, {"avatar", avatar}};
}

// The background of the theme, scaled evenly to cover the screen.
void buildBackground(eng::Group& root) {
  // `peek` looks for the theme without creating it. Without a theme, or when the theme describes
  // no lobby background, the scene simply has none.
  if (!globals().peek("_THEME")) return;
  const Json& desc = THEME().getTheme().lobby_bg;
  if (desc.is_null()) return;
  auto bg = std::make_shared<eng::Group>();
  bg->setId("bg");
  root.insert(bg);
  toui(bg.get(), Json(desc));
  const eng::Bounds b = bg->contentBounds();
  const double w = b.xMax - b.xMin, h = b.yMax - b.yMin;
  if (w > 0 && h > 0) {
    // The larger ratio wins, so no edge stays bare. A 400 x 400 picture on a 320 x 480 screen
    // gives max(0.8, 1.2) = 1.2 and becomes 480 x 480, cut at the sides.
    const double s = std::max(W() / w, H() / h);
    bg->setScale(s, s);
  }
}

}  // namespace

Lobby::Lobby(Storyboard& board, WaitingRoomKind k, const std::string& id)
    : Scene(board), match::WaitingRoomScreen(id), kind(k) {
  isAutoRemove = true;
  on("onCreate", [](Scene& me) { static_cast<Lobby&>(me).build(); });
  on("beforeEnter", [](Scene& me) { static_cast<Lobby&>(me).enter(); });
  // Entering needs a task because entered waits. The closure holds the scene weakly, so a task
  // that has not begun does not keep a removed lobby alive, and `entering_` lets exit cancel it.
  on("onEnter", [](Scene& me) {
    auto& lobby = static_cast<Lobby&>(me);
    std::weak_ptr<Scene> weak = lobby.self();
    lobby.entering_ = SYNC(
        [weak] {
          if (auto s = std::dynamic_pointer_cast<Lobby>(weak.lock())) s->entered();
        },
        "lobby:enter");
  });
  on("onExit", [](Scene& me) { static_cast<Lobby&>(me).exit(); });
  on("onDestroy", [](Scene& me) { static_cast<Lobby&>(me).stopThread(); });
  on("onSuspend", [](Scene& me) { static_cast<Lobby&>(me).onSuspend(); });
  on("onResume", [](Scene& me) { static_cast<Lobby&>(me).onResume(); });
  on("onKey", [](Scene& me, const SceneParams& p) { return static_cast<Lobby&>(me).developerKey(p); });
  // Returning true reports the key as handled; leaving happens only through the confirmation.
  on("onAndroidBack", [](Scene& me) {
    dialog::playSound("click_3");
    static_cast<Lobby&>(me).askLeave();
    return true;
  });
  installHandlers();
}

// An aliasing pointer: it points at the CommandTarget base but shares ownership of the whole
// scene, so the scene lives as long as someone holds it.
std::shared_ptr<CommandTarget> Lobby::commandTarget() {
  return std::shared_ptr<CommandTarget>(self(), static_cast<CommandTarget*>(this));
}

void Lobby::mixInPlugin(const std::string& path) { mixin<match::WaitingRoomScreen>(*this, path); }

// Null when no engine hook is set or the hook has nothing to give; callers need a fallback for
// that case.
SessionGame* Lobby::engine() const {
  const auto& e = live::liveHooks().base.engine;
  return e ? e() : nullptr;
}

// Translates a seat of the room into a place on this screen. With an engine the answer is the
// engine's; without one "host" stays "host", "pa" becomes "p1" and anything else "p2".
std::string Lobby::localRole(const std::string& roomRole) const {
  if (SessionGame* e = engine()) return e->getLocalRole(roomRole);
  return roomRole == "host" ? "host" : roomRole == "pa" ? "p1" : "p2";
}

// Covers only the two player seats. "host" gives null, since the host's picture is a separate
// widget.
Seat* Lobby::seatOf(const std::string& local) const {
  if (local == "p1") return p1.get();
  if (local == "p2") return p2.get();
  return nullptr;
}

// An empty seat gives a null value, which is passed to `joined` as it is.
Json Lobby::seatUser(const std::string& local) {
  const GameRecord& g = GAME();
  if (local == "host")
    return g.host ? userJson(g.host->uid, g.host->name, g.host->fbid, g.host->avatar) : Json();
  const auto& p = local == "p1" ? g.p1 : local == "p2" ? g.p2 : nullptr;
  return p ? userJson(p->uid, p->name, p->fbid, p->avatar) : Json();
}

// With "public", 5 and 10 the untranslated line reads "公開比賽, 5回合, 10秒內回答". Any privacy other than
// "public" is shown as friends only.
std::string Lobby::ruleLine(const std::string& privacy, int round, int time) {
  return _F("%s, %d回合, %d秒內回答", _(privacy == "public" ? "公開比賽" : "限定好友"), round, time);
}

// ------------------------------------------------------------------ building and entering

void Lobby::build() {
  root = std::make_shared<eng::Group>();
  root->setId(kind == WaitingRoomKind::box ? "box" : "lobby");
  insert(root);
  eng::Group& r = *root;
  buildBackground(r);
  gear1 = widget<Gears>(r, "ui.gear", "gear1", {{"style", "top_left"}, {"x", LEFT(0)}, {"y", TOP(0)}});
  gear2 = widget<Gears>(r, "ui.gear", "gear2", {{"style", "bottom_right"}, {"x", RIGHT(0)}, {"y", BOTTOM(0)}});
  const std::string family = kind == WaitingRoomKind::box ? "ui.box." : "ui.lobby.";
  const GameRecord& g = GAME();
  // Kept as a function because the two kinds call it at different moments: later children are
  // drawn over earlier ones, and only the box wants its buttons beneath the seats.
  const auto buildButtons = [&] {
    buttons = widget<WaitingButtons>(r, family + "buttons", "buttons", {{"iid", g.iid.value_or("")}});
  };
  if (kind == WaitingRoomKind::box) {
    buildButtons();  // under the seats
    const double y = -H() / 4;
    p1 = widget<Seat>(r, family + "picture", "p1", {{"role", "p1"}, {"y", y}});
    p2 = widget<Seat>(r, family + "picture", "p2", {{"role", "p2"}, {"y", y}});
  } else {
    // Only the lobby has this picture. In a box `host` stays null, which is why fillSeats tests
    // it.
    host = widget<RoundPicture>(r, "ui.roundPicture", "host",
                                {{"style", "top"}, {"role", "host"}, {"name", _("主持人")}, {"y", TOP(110, "safe")}});
    p1 = widget<Seat>(r, family + "picture", "p1", {{"role", "p1"}});
    p2 = widget<Seat>(r, family + "picture", "p2", {{"role", "p2"}});
  }
  lblSeries = BITMAP_LABEL({.text = "0-0", .font = "title", .fontSize = 22,
                            .set = {.y = kind == WaitingRoomKind::box ? -H() / 4 : 150.0, .alpha = 0.5, .id = "lblSeries",
                                    .parent = &r}});
  if (kind == WaitingRoomKind::lobby) buildButtons();
  // In the box, under the match code's caption and above the start button.
  const double prizeY = kind == WaitingRoomKind::box ? 100 : 68;
  groupPrize = widget<PrizeDisplay>(r, "ui.prize", "groupPrize", {{"y", prizeY}},
                                    PrizeOptions{.onRelease = [box = kind == WaitingRoomKind::box] {
                                      // Anyone in a duel box; in the live lobby not the audience.
                                      const GameRecord& game = GAME();
                                      if (!box && !game.isHost && !game.isPlayer) return;
                                      dialog::playSound("click");
                                      storyboard().showOverlay("dialog.chestList");
                                    }});
  const bool box = kind == WaitingRoomKind::box;
  barrLayer = widget<Barr>(r, "ui.barr", "barr",
                           {{"num", box ? 8 : 9}, {"timeMin", 6000}, {"timeMax", 12000}, {"showRange", false}});
  // Comes last, so that the live part receives a lobby whose widgets all exist.
  if (!box) live::installLobbyLive(*this);
}

void Lobby::enter() {
  hideStatusBarNow();
  GameRecord& g = GAME();
  // A host opening a fresh lobby starts the count at 1; a rematch keeps the count it had.
  if (kind == WaitingRoomKind::lobby && g.isHost && !g.isRematch) g.onlineUser = 1;
  buttons->rule->setText(ruleLine(g.rule.privacy.value_or("public"), g.rule.round, g.rule.time));
  const Session* s = findSession();
  SessionGame* e = engine();
  // The engine's series takes precedence over the session's. Whatever is not an object becomes an
  // empty one, so the lookups below cannot throw and the score is hidden.
  Json series = e ? e->series() : s ? s->series : Json();
  if (!series.is_object()) series = Json::object();
  const double total = toNumber(series.value("total", Json(0))).value_or(0);
  // The series maps uids to wins, beside a "total". With {"total": 3, "a": 2, "b": 1} and "a" in
  // p1 the label reads "2-1"; a uid without an entry counts as 0. Before the first finished game
  // the label stays hidden.
  if (g.p1 && g.p2 && total > 0) {
    const auto wins = [&](const std::string& uid) {
      return static_cast<int>(toNumber(series.value(uid, Json(0))).value_or(0));
    };
    lblSeries->setText(std::to_string(wins(g.p1->uid)) + "-" + std::to_string(wins(g.p2->uid)));
    lblSeries->setVisible(true);
  } else {
    lblSeries->setVisible(false);
  }
  if (findAUDIO()) AUDIO().play("music", "live_2", {.rewind = true});
  if (!g.prize.empty()) setPrize(g.prize, true);
}

// The host test comes first, then the player, and everyone else is audience. A player is greeted
// with the name in p1, the local player's own place.
std::string Lobby::welcome() const {
  const GameRecord& g = GAME();
  if (g.isHost) return _F("通知: 歡迎主持人\"%s\"入場", g.host ? g.host->name : "");
  if (g.isPlayer) return _F("通知: 歡迎參賽者\"%s\"入場", g.p1 ? g.p1->name : "");
  std::string name;
  // The audience has no seat to take a name from, so it comes from the user record, looked up
  // without creating it. If that is absent the name stays empty.
  if (const std::any* v = globals().peek("_USER"))
    if (const auto* u = std::any_cast<std::shared_ptr<User>>(v); u && *u) name = field(Json{{"name", (*u)->get("name")}}, "name");
  return _F("通知: 歡迎觀眾\"%s\"入場", name);
}

// In a rematch only those who have already asked for it are shown as joined; the others remain
// waiting, and no welcome line is sent. If only "pa" has asked and there is no engine, p1 alone is
// filled. Otherwise all seats are filled from the match.
void Lobby::fillSeats() {
  const GameRecord& g = GAME();
  if (g.isRematch) {
    if (g.host_rematch && host) host->joined(seatUser("host"));
    for (const char* seat : {"pa", "pb"}) {
      const bool asked = std::string(seat) == "pa" ? bool(g.pa_rematch) : bool(g.pb_rematch);
      const std::string local = localRole(seat);
      if (asked)
        if (Seat* s = seatOf(local)) s->joined(seatUser(local));
    }
    return;
  }
  if (host) host->joined(seatUser("host"));
  p1->joined(seatUser("p1"));
  p2->joined(seatUser("p2"));
  const std::string line = welcome();
  if (!line.empty() && globals().peek("_NET"))
    NET().barr({.msg = line, .fields = Json{{"uid", "0"}, {"bubble", "radio"}}});
}

// Runs inside the task started by onEnter, because WAIT suspends it. exit can cancel it during the
// pause, so nothing below may be assumed to have happened when the scene closes.
void Lobby::entered() {
  GAME().state = "lobby";
  gear1->start(0.8);
  gear2->start(0.8);
  WAIT(500);
  fillSeats();
  buttons->show();
  showStartIfReady();
  startThread();
  const std::string tutorial = kind == WaitingRoomKind::box ? "src.ext.tutor.tutor_box" : "src.ext.tutor.tutor_lobby";
  if (!hasModule(tutorial)) return;
  const std::any module = loadModule(tutorial);
  // The tutorial is optional. The pointer form of any_cast gives null for a module of another type
  // instead of throwing, and an empty function is skipped as well.
  if (const auto* play = std::any_cast<std::function<void(Scene&)>>(&module); play && *play) (*play)(*this);
}

// Starting needs the host on this device and both room seats taken; startFailed checks the same
// before it offers the button again.
void Lobby::showStartIfReady() {
  const GameRecord& g = GAME();
  if (g.isHost && g.pa && g.pb) buttons->showBtnStart();
}

// The entering task is cancelled first, otherwise it could wake after its pause and show the
// buttons or start the thread on a scene that is closing.
void Lobby::exit() {
  if (entering_) CANCEL(entering_);
  entering_.reset();
  timer::cancel(handleWaitGameStart);
  // These overlays are opened from this scene or act on it, so they must not stay above the next
  // one.
  for (const char* d : {"dialog.chestList", "dialog.barr", "dialog.confirm", "dialog.alert"})
    if (board().getScene(d)) board().hideOverlay(d);
  stopThread();
  // The flag skips only the animation; the cancelling and stopping above has already been done.
  if (isHideNoAnimation) return;
  buttons->hide();
  transition(root, TransitionParams{.alpha = 0, .time = 500, .easing = eng::easing::outQuad});
  transition(p1, TransitionParams{.x = p1->x() - W(), .time = 500, .easing = eng::easing::outQuad});
  transition(p2, TransitionParams{.x = p2->x() + W(), .time = 500, .easing = eng::easing::outQuad});
}

// ------------------------------------------------------------------ what the plug-in and dialogs call

void Lobby::leaveGame() {
  if (hasLeft) return;
  hasLeft = true;
  if (findAUDIO()) AUDIO().play("music", "main");
  storyboard().gotoScene(GAME().backSceneId.value_or("home"), GotoOptions{.effect = "waitBack", .time = 500});
  // Cancel first and stop last: called from the thread itself, stopping it ends the caller.
  CMD().cancel("*");
  // Its own task, so the request neither delays the stop below nor ends with the thread when the
  // call comes from there.
  SYNC([] { NET().leaveGame(); }, "lobby:leaveGame");
  stopThread();
}

// Stores the prize in the match record as well as on screen, so that enter can show it again
// without animation.
void Lobby::setPrize(const std::string& prize, bool instant) {
  GAME().prize = prize;
  groupPrize->setPrize(prize, instant, true);
}

match::BarrLayer* Lobby::barr() { return barrLayer.get(); }

// The layers are made from back to front: shade, light, snow, text. The group is returned without
// a parent, so the caller has to insert it. `text` is translated here.
std::shared_ptr<eng::Group> Lobby::makeStartTitle(const std::string& text) {
  auto group = std::make_shared<eng::Group>();
  auto shade = RECT({.set = {.width = W() * 2, .height = H() * 2, .fillColor = {0, 0, 0, 1}, .alpha = 0.5,
                             .noTouch = true, .parent = group.get()}});
  EMITTER({.particle = Json{{"name", "spot_light"}, {"rate", 30}}, .set = {.alpha = 0.5, .parent = group.get()}});
  IMG(ImgOptions{.image = {.path = "img/particle/snow.png"},
                 .set = {.blendMode = "add", .alpha = 0.2, .parent = group.get()}});
  GLOW_LABEL({.text = _(text), .fontSize = 38, .color = {1, 1, 1}, .glowColor = "blue",
              .set = {.id = "title", .parent = group.get()}});
  return group;
}

// Makes the start button usable again after a start that did not go through. It does nothing once
// a player has gone, since the host could not start then.
void Lobby::startFailed() {
  const GameRecord& g = GAME();
  if (!g.isHost || !g.pa || !g.pb || !buttons->btnStart) return;
  buttons->btnStart->reset();
  buttons->showBtnStart();
}

void Lobby::speak() {
  storyboard().showOverlay("dialog.barr", {.data = Json{{"state", "lobby"}, {"role", localSpeakRole()}}});
}

void Lobby::kick(const std::string& uid, const std::string& name) {
  if (!GAME().isHost) return;
  dialog::ConfirmOptions o{.title = _("踢出比賽"),
                           .desc = _("確定要將 ") + name + _(" 踢出比賽？"),
                           .icon = {.texture = "img/head/fury.png", .wh = 32}};
  // uid and name are captured by value, because the dialog is answered long after this call has
  // returned. The network object is looked up at that moment for the same reason.
  o.onYes = [uid, name](Scene& confirm) {
    confirm.hide();
    if (globals().peek("_NET")) NET().kick(uid, name);
  };
  storyboard().showOverlay("dialog.confirm", {.options = std::move(o)});
}

// The wording follows the role: a host learns that the match ends for all, a player or viewer only
// that they leave it.
void Lobby::askLeave() {
  const GameRecord& g = GAME();
  const bool box = kind == WaitingRoomKind::box;
  const std::string text = g.isHost ? (box ? "比賽將取消" : "比賽將中止") : g.isPlayer ? "退出比賽" : "退出觀戰";
  dialog::ConfirmOptions o{.title = _("離開?"), .msg = _(text), .icon = {.texture = "img/head/doubt.png", .wh = 32}};
  // Both the lobby and the dialog are held weakly, since either may be gone when the task runs.
  // The dialog is hidden before leaveGame starts the scene change.
  std::weak_ptr<Scene> weak = self();
  o.onYes = [weak](Scene& confirm) {
    std::weak_ptr<Scene> dialog = confirm.self();
    SYNC([weak, dialog] {
      dialog::playSound("click_2");
      if (auto d = dialog.lock()) d->hide();
      if (auto s = std::dynamic_pointer_cast<Lobby>(weak.lock())) s->leaveGame();
    }, "lobby:leave");
  };
  o.isAutoCancel = true;
  storyboard().showOverlay("dialog.confirm", {.options = std::move(o)});
}

// A result that is not an object means there is nothing to show. Otherwise the change is wrapped
// as a "rule_changed" command and given to the handler directly, so the screen is updated by the
// same code as for such a command.
void Lobby::setRule(const Json& change) {
  const Json applied = dialog::applyRuleChange(change);
  if (!applied.is_object()) return;
  execRuleChanged(*Command::make(Json{{"action", "rule_changed"}, {"old", applied["old"]}, {"new", applied["new"]}}));
}

// Works only in the simulator and only on the press, so the release of a key does not trigger it a
// second time. False leaves the key to others.
bool Lobby::developerKey(const SceneParams& params) {
  if (!IS_SIMULATOR() || !params.key || params.key->phase != "down") return false;
  const std::string& k = params.key->keyName;
  if (k == "q") {
    SYNC([] {
      if (SessionGame* e = live::liveHooks().base.engine ? live::liveHooks().base.engine() : nullptr)
        if (const auto& fetch = e->hooks().getQuiz) fetch();
      logText("[lobby] " + GAME().quiz.dump());
    }, "lobby:quiz");
  } else if (k == "d") {
    showTempLabel("斷線");
    NET().testAbnormalDisconnect();
  } else if (k == "c") {
    showTempLabel("重新連線");
    NET().callService("on_self_recovery");
  } else {
    return false;
  }
  return true;
}

void registerLobbyScene() {
  registerSceneModule("src.lobby", [] { return ScenePtr(storyboard().newScene<Lobby>()); });
}

}  // namespace morvane
