/*
 * Turns the match record into a row of buttons and carries out what they ask for. The show method
 * picks a row builder by mode, the builder hands a list of Specs to row, and row creates the
 * buttons and files them by id in the map, where setVisible, reset and applyConnection look them
 * up. Room modes also create lblRematch, which must exist before applyConnection writes to it.
 * Leaving a room ends in leaveNow, which stops the results' thread before the network game is left
 * and the scene changes.
 */
#include "src/ui/fin/buttons.hpp"

#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/message.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/fin/parts.hpp"

namespace morvane {

namespace {

void sound(const char* name) { AUDIO().play("sound", name); }

void go(const std::string& scene) {
  storyboard().gotoScene(scene, GotoOptions{.effect = "waitBack", .time = 700});
}

// Without the _NET global the answer is true, so a game that has no networking is not reported as
// cut off.
bool connected() { return !globals().peek("_NET") || NET().isConnected(); }

// A key that is missing or not numeric counts as 0, so a player without a wins entry shows 0 wins.
// The series has to be an object, which finSeries returns in every case.
int seriesNumber(const Json& series, const std::string& key) {
  return static_cast<int>(toNumber(series.value(key, Json(0))).value_or(0));
}

}  // namespace

double ResultButtons::lift(const std::string& mode, bool wide) {
  if (mode == "pve") return wide ? 55 : 60;
  return wide ? 50 : 55;
}

// Centres the row on x = 0. The total starts at -kGap because n buttons have n - 1 gaps: three of
// width 80 give 3 * 88 - 8 = 256, so x starts at -128 and the centres fall at -88, 0 and 88. Ids
// must differ within a row, since a repeated one replaces the earlier map entry.
void ResultButtons::row(const std::vector<Spec>& specs) {
  double total = -kGap;
  for (const Spec& s : specs) total += s.width + kGap;
  double x = -total / 2;
  for (const Spec& s : specs) {
    eng::DisplayPtr icon;
    // The icon's centre lies 15 in from the left edge, at x = -45 on a button 120 wide; the text
    // then shifts 9 to the right to leave it room.
    if (!s.icon.empty())
      icon = IMG(ImgOptions{.image = {.texture = ImgTexture(s.icon)}, .set = {.wh = 18, .x = -s.width / 2 + 15}});
    // The handler is copied into the button because the list of specs is gone once the row is
    // built.
    auto b = ROUND_BUTTON({.onRelease = [fn = s.onRelease](eng::TouchEvent&) {
                             if (fn) fn();
                           },
                           .isAutoCancel = !s.kept,
                           .width = s.width,
                           .height = kHeight,
                           .text = _(s.text),
                           .textOffset = eng::Point{icon ? 9.0 : 0.0, 0},
                           .fontSize = 14.0,
                           .bg = ColorValue{1, 1, 1, 0.18},
                           .bgPress = ColorValue{0, 0, 0, 0.35},
                           .icon = icon,
                           .set = {.x = x + s.width / 2, .id = s.id, .parent = this}});
    buttons[s.id] = b;
    x += s.width + kGap;
  }
}

void ResultButtons::show() {
  const GameRecord& g = GAME();
  if (g.mode == "pve") {
    if (g.isTutor) showPveTutor();
    else if (g.isBossBattle) showPveBoss();
    else showPvePlayer();
  } else if (g.mode == "pvf") {
    showPvf();
  } else if (g.mode == "live") {
    showLive();
  }
  // Stage rows create no lblRematch, so this call is limited to the two room modes, and it has to
  // follow the row it changes.
  if (g.mode == "pvf" || g.mode == "live") applyConnection();
  setY(BOTTOM(lift(g.mode, IS_WIDE_SCREEN()), "safe"));
  transition::play(shared_from_this(), TransitionParams{.alpha = 1, .time = 500});
}

void ResultButtons::hide() {
  transition::play(shared_from_this(), TransitionParams{.y = BOTTOM(-kHeight), .time = 500, .easing = eng::easing::inQuad});
}

ResultButtons::Spec ResultButtons::backToStages() {
  return {.id = "btnStage", .text = "回到關卡", .onRelease = [] {
            sound("click_2");
            go("stageList");
          }};
}

ResultButtons::Spec ResultButtons::backHome() {
  return {.id = "btnHome", .text = "回到首頁", .onRelease = [] {
            sound("click_2");
            go("home");
          }};
}

void ResultButtons::showPveTutor() {
  row({{.id = "btnNew", .text = "教學完成", .width = 200, .onRelease = [] {
          sound("blip");
          go("home");
        }}});
}

void ResultButtons::showPveBoss() {
  if (GAME().isBossLose) {
    row({{.id = "btnRematch", .text = "關主已擊敗", .width = 200, .onRelease = [] {
            sound("blip");
            go("stageList");
          }}});
    return;
  }
  // The lock comes before the command, so the screen is already locked when the rematch is
  // requested.
  row({{.id = "btnRematch", .text = "再次挑戰", .kept = true, .onRelease = [] {
          uiCore().locker.lockScreen();
          CMD().add(Json{{"action", "rematch"}});
        }},
       backToStages(), backHome()});
}

void ResultButtons::showPvePlayer() {
  row({{.id = "btnNew", .text = "找新對手", .kept = true, .onRelease = [] {
          uiCore().locker.lockScreen();
          CMD().add(Json{{"action", "new_player"}});
        }},
       backToStages(), backHome()});
}

void ResultButtons::showPvf() { roomRow(false); }
void ResultButtons::showLive() { roomRow(true); }

// Three layouts. A live viewer who neither hosts nor plays gets speak and leave. A host gets four
// buttons, 100 + 3 * 60 + 3 * 8 = 304 wide in all, and others get three of 90, 286 wide with the
// gaps. The viewer test includes live, so a duel shows the rematch button whatever the role flags
// say.
void ResultButtons::roomRow(bool live) {
  const GameRecord& g = GAME();
  lblRematch = LABEL({.text = "", .fontSize = "-2", .color = ColorValue{1, 1, 1}, .set = {.alpha = 0, .id = "lblRematch", .parent = this}});
  const auto barr = [] {
    sound("click_3");
    storyboard().showOverlay("dialog.barr", SceneParams{.data = Json{{"state", "fin"}}});
  };
  if (live && !g.isHost && !g.isPlayer) {
    row({{.id = "btnBarr", .text = "發言", .icon = "img/icon/chat.png", .width = 120, .onRelease = barr},
         {.id = "btnStage", .text = "離開", .icon = "img/icon/no.png", .width = 120, .kept = true, .onRelease = [this] {
            sound("click_3");
            leaveNow("home");
          }}});
    // Without a rematch button the status line stands above the row.
    lblRematch->setY(-kHeight / 2 - 14);
    return;
  }
  const bool host = g.isHost;
  const double narrow = host ? 60 : 90;
  std::vector<Spec> specs;
  specs.push_back({.id = "btnRematch", .text = "再來一場", .icon = "img/icon/yes.png", .width = host ? 100.0 : 90.0,
                   .kept = true, .onRelease = [this] {
                     sound("click_3");
                     if (fin) fin->callHook("btnRematch");
                   }});
  if (host)
    specs.push_back({.id = "btnConfig", .text = "設定", .icon = "img/icon/gear.png", .width = narrow, .onRelease = [] {
                       sound("click_3");
                       storyboard().showOverlay("dialog.liveConfig");
                     }});
  specs.push_back({.id = "btnBarr", .text = "發言", .icon = "img/icon/chat.png", .width = narrow, .onRelease = barr});
  // Not kept, unlike the viewer's leave button: this one opens a dialog that can be dismissed,
  // after which it must be pressable again.
  specs.push_back({.id = "btnStage", .text = "離開", .icon = "img/icon/no.png", .width = narrow,
                   .onRelease = [this, live] { leave(live); }});
  row(specs);
  // The status line takes the rematch button's centre, -102 for a host and -98 otherwise, so it
  // stands in the button's place when applyConnection hides it. The row must be built first, as
  // indexing the map with an absent id would yield a null pointer.
  lblRematch->setX(buttons["btnRematch"]->x());
}

void ResultButtons::leave(bool live) {
  const GameRecord& g = GAME();
  sound(live ? "click_3" : "click_2");
  const Json series = finSeries();
  const int total = seriesNumber(series, "total");
  // Wins are stored under uids. A player is looked up through the p1 seat; a non-player, or a
  // record without p1, through the record's own uid.
  const std::string own = g.p1 && g.isPlayer ? g.p1->uid : g.uid;
  const std::string msg = live && g.isHost ? _F("已主持：%d場比賽", total) : _F("戰績：%d戰 %d勝", total, seriesNumber(series, own));
  const std::string back = live ? g.backSceneId.value_or("home") : "home";
  // The flag is shared by the copies of the handler, so a second confirmation does nothing. The
  // weak pointer lets the dialog outlive the bar without keeping it alive.
  auto done = std::make_shared<bool>(false);
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  storyboard().showOverlay("dialog.confirm",
                           SceneParams{.options = dialog::ConfirmOptions{.title = _("離開對戰?"),
                                                                         .msg = msg,
                                                                         .onYes =
                                                                             [done, weak, back](Scene&) {
                                                                               if (*done) return;
                                                                               *done = true;
                                                                               // The value_or above covers a missing scene id but
                                                                               // not an empty one, which falls back to home here.
                                                                               if (auto self = std::static_pointer_cast<ResultButtons>(weak.lock()))
                                                                                 self->leaveNow(back.empty() ? "home" : back);
                                                                             },
                                                                         .isAutoCancel = true}});
}

// In a task of its own: the results' thread stops, the room is left, then the scene changes.
void ResultButtons::leaveNow(const std::string& scene) {
  // The task captures this pointer instead of the bar, so it does not depend on the bar still
  // existing when it runs.
  match::FinScreen* f = fin;
  SYNC(
      [f, scene] {
        if (f) f->stopThread();
        if (globals().peek("_NET")) NET().leaveGame();
        go(scene);
      },
      "fin:leave");
}

// The user's own lost connection is tested first and outranks the record's reason. With reason
// "dc", a win for p1 means the opponent dropped out, and another result is shown as the user's own
// disconnection.
void ResultButtons::applyConnection() {
  const GameRecord& g = GAME();
  std::string text;
  if (!connected()) text = "已斷線";
  else if (g.reason == "dc") {
    if (finWinnerSide() == "p1") {
      text = "對手已斷線";
      if (fin) fin->chatBubble("p2").show(_("已離開"), false);
    } else {
      text = "已斷線";
    }
  }
  if (text.empty()) return;
  setLabel("lblRematch", _(text));
  lblRematch->setAlpha(0.9);
  // A viewer's row has no rematch button; testing with contains also keeps operator[] from adding
  // a null entry.
  if (buttons.contains("btnRematch")) buttons["btnRematch"]->setVisible(false);
}

void ResultButtons::setLabel(const std::string& which, const std::string& text) {
  if (which == "lblRematch" && lblRematch) lblRematch->setText(_(text));
}

// The label is hidden through its alpha and fades back to 0.9 in 200 ms, while buttons switch at
// once. An unknown id is ignored.
void ResultButtons::setVisible(const std::string& which, bool visible) {
  if (which == "lblRematch") {
    if (!lblRematch) return;
    if (!visible) return lblRematch->setAlpha(0);
    lblRematch->setVisible(true);
    lblRematch->setAlpha(0);
    transition::play(lblRematch, TransitionParams{.alpha = 0.9, .time = 200, .easing = eng::easing::outBack});
    return;
  }
  if (auto it = buttons.find(which); it != buttons.end()) it->second->setVisible(visible);
}

void ResultButtons::reset(const std::string& which) {
  if (auto it = buttons.find(which); it != buttons.end()) it->second->reset();
}

void registerResultButtonsModule() {
  // The bar starts empty and transparent. Its fin stays null until set from outside, which is why
  // the handlers test it.
  registerModule("src.ui.fin.buttons", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto b = std::make_shared<ResultButtons>();
      b->setId("buttons");
      b->setAlpha(0);
      return b;
    }));
  });
}

}  // namespace morvane
