/*
 * Takes a match code from the player and joins the match it names. Keypad taps, typing into an
 * invisible text field and a deep link all go through showInviteId, which writes the code into
 * lblNo; that label is the only store of the code, read back by getRoomCode. A join runs as a task
 * under a screen lock: it looks the code up, then either starts the game engine and opens
 * "dialog.match" or shows an error and accepts input again. Meanwhile `joining` turns away keys
 * and further joins. build must run before the first scene event, as the handlers use its parts
 * unchecked.
 */
#include "src/dialog/joinRoom.hpp"

#include <cctype>

#include "engine/text/utf8.hpp"
#include "lib/_APP.hpp"
#include "lib/i18n.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/room_dialogs.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ui/fullscreenDialog.hpp"
#include "src/ui/loading.hpp"

namespace morvane::dialog {

namespace {

constexpr double kCodeBoxY = -140, kKeypadTop = -65;
const std::string kLinkPrefix = "morvane01live://";

bool swallow(eng::Event&) { return true; }

// A mode number of the look-up reply, as a number or a numeric text.
bool isLiveMode(const Json& mode) {
  if (mode.is_number()) return mode.get<double>() == 3;
  // Only the exact text counts: "3" is live, "03" is not. A missing mode gives false as well, and
  // join then picks "pvf".
  if (mode.is_string()) return mode.get<std::string>() == "3";
  return false;
}

}  // namespace

// A port stays part of the result, and a base without "://" gives an empty host, which
// deepLinkCode takes to mean that only its first form is accepted.
std::string linkHost(const std::string& base) {
  const auto scheme = base.find("://");
  if (scheme == std::string::npos) return "";
  const std::string rest = base.substr(scheme + 3);
  return rest.substr(0, rest.find_first_of("/?#"));
}

// Reads the digits after "iid=" up to the first other character or kCodeMax digits: "12a4" gives
// "12", "a12" gives nothing. The minimum length is not tested here; showInviteId keeps the join
// button hidden for a code that is too short.
std::optional<std::string> deepLinkCode(const std::string& link, const std::string& inviteHost) {
  std::string rest;
  const std::string first = kLinkPrefix + "?iid=";
  const std::string second = kLinkPrefix + inviteHost + "/?iid=";
  // rfind from position 0 can match only at the very start, so the prefix inside a longer text
  // does not count.
  if (link.rfind(first, 0) == 0) rest = link.substr(first.size());
  else if (!inviteHost.empty() && link.rfind(second, 0) == 0) rest = link.substr(second.size());
  else return std::nullopt;
  std::string code;
  for (char c : rest) {
    if (!std::isdigit(static_cast<unsigned char>(c)) || code.size() == JoinRoomScene::kCodeMax) break;
    code.push_back(c);
  }
  if (code.empty()) return std::nullopt;
  return code;
}

JoinRoomScene::JoinRoomScene(Storyboard& board) : Scene(board) {
  isAutoRemove = true;
  for (const char* s : {"click", "click_2", "click_3", "start", "rival_wrong"}) declareSound(s);
  on("beforeEnter", [](Scene& s) {
    auto& self = static_cast<JoinRoomScene&>(s);
    // The panel waits one screen height down and onEnter slides it up; a code from a deep link is
    // filled in before that.
    self.panel->setY(H());
    self.takeDeepLink();
  });
  on("onEnter", [](Scene& s) {
    auto& self = static_cast<JoinRoomScene&>(s);
    s.transition(self.panel, {.y = 0, .time = 300, .easing = eng::easing::outQuad});
    // Lasts as long as the slide, so the field takes the focus only when the panel has arrived.
    WAIT(300);
    self.keys->focus();
  });
  on("onExit", [](Scene& s) {
    auto& self = static_cast<JoinRoomScene&>(s);
    if (self.isHideNoAnimation) return;
    s.transition(self.panel, {.y = H(), .time = 300, .easing = eng::easing::inQuad});
    // Outlasts the 300 ms slide by 200 ms, so the panel is out of view before the handler ends.
    WAIT(500);
  });
}

void JoinRoomScene::onFinalize() {
  // A dialog removed mid-join gives its lock back with the task's unwind.
  CANCEL(task_);
  if (keys) keys->blur();
  Scene::onFinalize();
}

void JoinRoomScene::build() {
  // The cast yields null for an element of another type, hence the tests of chrome before use; the
  // same holds for loading.
  chrome = std::dynamic_pointer_cast<FullscreenDialog>(
      UI({.options = Json{{"path", "ui.fullscreenDialog"}, {"id", "fullscreenDialog"}, {"title", _("加入比賽")}}, .parent = this}));
  panel = std::make_shared<eng::Group>();
  panel->setId("panel");
  insert(panel);

  codeBox = std::make_shared<eng::Group>();
  codeBox->setId("codeBox");
  codeBox->setPosition(0, kCodeBoxY);
  panel->insert(codeBox);
  auto face = std::make_shared<eng::RoundedRect>(220, 64, 10);
  face->setId("face");
  face->setFillColor({0.96, 0.97, 0.98, 1});
  codeBox->insert(face);
  placeholder = LABEL({.text = _("請輸入比賽代碼"), .fontSize = 16.0, .color = ColorValue{0.55, 0.55, 0.6},
                       .set = {.id = "placeholder", .parent = codeBox.get()}});
  lblNo = BITMAP_LABEL({.text = "", .font = "mono", .fontSize = 50, .color = ColorValue{0.15, 0.2, 0.35},
                        .set = {.id = "lblNo", .parent = codeBox.get()}});

  keys = std::make_shared<eng::TextField>(eng::TextEntryOptions{.w = 220, .h = 64, .size = 20});
  keys->setId("keys");
  // Hidden by alpha only: the field still receives the typed text while lblNo shows the code in
  // its place.
  keys->setAlpha(0);
  // The listeners belong to a field the scene owns; a shared pointer in them would form a cycle
  // and keep the scene alive.
  std::weak_ptr<eng::DisplayObject> owner = shared_from_this();
  keys->addListener("editing", [owner](eng::Event&) {
    auto s = std::static_pointer_cast<JoinRoomScene>(owner.lock());
    if (!s || s->joining) return false;
    std::string digits;
    for (char c : s->keys->text())
      if (std::isdigit(static_cast<unsigned char>(c))) digits.push_back(c);
    // Typing "12a" shows "12", and showInviteId also writes the cleaned text back into the field.
    s->showInviteId(digits);
    return false;
  });
  keys->addListener("submitted", [owner](eng::Event&) {
    auto s = std::static_pointer_cast<JoinRoomScene>(owner.lock());
    // onJoin does not test the length, so the submit key needs this check to follow the same
    // minimum as the button.
    if (s && eng::utf8::length(s->getRoomCode()) >= kCodeMin) s->onJoin();
    return true;
  });
  codeBox->insert(keys);

  loading = std::dynamic_pointer_cast<Spinner>(UI({.options = Json{{"path", "ui.loading"}, {"msg", ""}}, .parent = panel.get()}));
  if (loading) {
    loading->setId("loading");
    loading->setPosition(0, kCodeBoxY - 55);
  }
  buildKeypad();
}

void JoinRoomScene::buildKeypad() {
  const bool wide = IS_WIDE_SCREEN();
  const double keyH = wide ? 38 : 46, gap = 3, margin = wide ? 60 : 30;
  // Three keys and two gaps fill the width between the margins: at a width of 360 with margin 30,
  // keyW is (360 - 60 - 6) / 3 = 98, and 3 * 98 + 6 = 300.
  const double keyW = (W() - 2 * margin - 2 * gap) / 3;
  keypad = std::make_shared<eng::Group>();
  keypad->setId("keypad");
  panel->insert(keypad);
  std::weak_ptr<Scene> weak = self();
  // Columns run from 0 to 2 with column 1 at x 0, rows from 0 downwards. `fn` is copied into the
  // callback because the button outlives this method.
  auto key = [&](const std::string& id, const std::string& text, int col, int row, std::function<void(JoinRoomScene&)> fn,
                 eng::DisplayPtr icon = nullptr) {
    ROUND_BUTTON({.onRelease =
                      [weak, fn](eng::TouchEvent&) {
                        auto s = std::static_pointer_cast<JoinRoomScene>(weak.lock());
                        if (s && !s->joining) fn(*s);
                      },
                  .width = keyW,
                  .height = keyH,
                  .text = text,
                  .fontSize = 20.0,
                  .bg = ColorValue{1, 1, 1, 0.18},
                  .icon = icon,
                  .set = {.x = (col - 1) * (keyW + gap), .y = kKeypadTop + row * (keyH + gap), .id = id, .parent = keypad.get()}});
  };
  for (int d = 1; d <= 9; ++d) {
    const std::string digit = std::to_string(d);
    // Counting from d - 1 puts 1, 2, 3 in the top row; 6 gives column 2, row 1.
    key("key" + digit, digit, (d - 1) % 3, (d - 1) / 3, [digit](JoinRoomScene& s) {
      playSound("click_3");
      // A digit beyond kCodeMax has no effect, since showInviteId keeps the first kCodeMax
      // characters.
      s.showInviteId(s.getRoomCode() + digit);
    });
  }
  key("keyClear", "", 0, 3, [](JoinRoomScene& s) {
    playSound("click_2");
    s.showInviteId("");
  }, picture("img/icon/close.png", 22, 22));
  key("key0", "0", 1, 3, [](JoinRoomScene& s) {
    playSound("click_3");
    s.showInviteId(s.getRoomCode() + "0");
  });
  key("keyDelete", "", 2, 3, [](JoinRoomScene& s) {
    playSound("click_2");
    const std::string code = s.getRoomCode();
    // Positions count from 1 and include the end, so "123" is cut to 1..2, "12". An empty code is
    // passed on as it is, which keeps the end from becoming -1.
    s.showInviteId(code.empty() ? code : eng::utf8::sub(code, 1, static_cast<long long>(eng::utf8::length(code)) - 1));
  }, picture("img/icon/back.png", 22, 22));

  const double joinY = kKeypadTop + 4 * (keyH + gap) + 12;
  btnJoin = ROUND_BUTTON({.onRelease =
                              [weak](eng::TouchEvent&) {
                                auto s = std::static_pointer_cast<JoinRoomScene>(weak.lock());
                                if (s) s->onJoin();
                              },
                          .width = 3 * keyW + 2 * gap,
                          .height = keyH,
                          .text = _("加入比賽"),
                          .fontSize = 18.0,
                          .bg = ColorValue{0.95, 0.6, 0.2, 1},
                          .set = {.y = joinY, .id = "btnJoin", .parent = panel.get()}});
  btnJoin->setAlpha(0);
  // Covers the join button while the code is too short. The fill is fully transparent, so it is
  // made hit-testable explicitly, and it goes into the panel after the button to lie above it.
  strip = std::make_shared<eng::Rect>(W() + 4, keyH + 10);
  strip->setId("strip");
  strip->setPosition(0, joinY);
  strip->setFillColor({0, 0, 0, 0});
  strip->setHitTestable(true);
  strip->addListener("touch", swallow);
  strip->addListener("tap", swallow);
  panel->insert(strip);
}

std::string JoinRoomScene::getRoomCode() const { return lblNo ? lblNo->text() : ""; }

void JoinRoomScene::showInviteId(const std::string& given) {
  const std::string text = eng::utf8::sub(given, 1, static_cast<long long>(kCodeMax));
  lblNo->setText(text);
  // Writes only on a difference, so that cut or filtered text replaces what was typed and equal
  // text sets off no further change.
  if (keys && keys->text() != text) keys->setText(text);
  transition(placeholder, {.alpha = text.empty() ? 1.0 : 0.0, .time = kFadeMs});
  if (loading && loading->msg) loading->msg->setText("");
  if (eng::utf8::length(text) >= kCodeMin) {
    // The strip switches at once and only the button fades: it can be tapped while still fading
    // in, and is blocked while fading out.
    strip->setVisible(false);
    strip->setHitTestable(false);
    // The running fade is cancelled first, or two fades would drive the button's alpha in opposite
    // directions.
    transition::cancel(joinFade_);
    joinFade_ = transition(btnJoin, {.alpha = 1, .time = kFadeMs});
  } else {
    strip->setVisible(true);
    strip->setHitTestable(true);
    transition::cancel(joinFade_);
    joinFade_ = transition(btnJoin, {.alpha = 0, .time = kFadeMs});
  }
}

void JoinRoomScene::takeDeepLink() {
  AppConfig& app = APP();
  if (!app.deeplinkUrl) return;
  const std::string link = *app.deeplinkUrl;
  // Cleared before it is parsed, so a link is used once, even one that holds no code. The text was
  // copied above because reset destroys it.
  app.deeplinkUrl.reset();
  if (const auto code = deepLinkCode(link, linkHost(app.url.invite))) showInviteId(*code);
}

// A text `iid` in the event takes precedence over the code on display; the button and the submit
// key pass none. The guards against a second or early join are here, not in join.
void JoinRoomScene::onJoin(const Json& event) {
  if (joining || lifecycle != SceneDef::shown) return;
  playSound("click");
  const Json iid = event.is_object() ? event.value("iid", Json()) : Json();
  join(iid.is_string() ? iid.get<std::string>() : getRoomCode());
}

void JoinRoomScene::join(const std::string& code) {
  // Set before the task is started, so that a tap arriving before its body runs is already
  // refused.
  joining = true;
  std::weak_ptr<Scene> weak = self();
  // Locked at once; the count goes back on every outcome, and when the task unwinds.
  auto held = std::make_shared<ScreenLock>(holdScreenLock());
  task_ = SYNC(
      [weak, code, held] {
        ScreenLock& lock = *held;
        // A strong pointer for the rest of the task, so the scene's members stay valid across the
        // waits and the look-up.
        auto s = std::static_pointer_cast<JoinRoomScene>(weak.lock());
        if (!s) return;
        if (s->chrome) s->chrome->btnClose->setVisible(false);
        if (s->loading) s->loading->show(_("比賽代碼: ") + code);
        s->transition(s->codeBox, {.alpha = 0, .time = kJoinFadeMs});
        transition::cancel(s->joinFade_);
        s->joinFade_ = s->transition(s->btnJoin, {.alpha = 0, .time = kJoinFadeMs});
        WAIT(kLookupWaitMs);
        const HttpEvent e = roomGetInvite(code);
        // A reply without a JSON object leaves data null, which counts as a wrong code unless the
        // request itself failed.
        const Json data = e.json && e.json->is_object() ? e.json->value("data", Json()) : Json();
        if (e.isError || e.isFailed) {
          s->showError(e.errorMsg);
          s->joinFade_ = s->transition(s->btnJoin, {.alpha = 1, .time = kJoinFadeMs});
        } else if (!data.is_object() || !data.contains("iid") || data["iid"].is_null()) {
          s->showError(_("錯誤的比賽代碼"));
        } else {
          GameOptions o;
          o.mode = isLiveMode(data.value("mode", Json())) ? "live" : "pvf";
          // The reply's iid only shows that the match exists; the code as entered is what the
          // engine gets.
          o.iid = code;
          o.backSceneId = "src.home";
          roomEngine().initGame(o);
          playSound("start");
          // Released before the overlay opens, so the match dialog does not start under this lock.
          // The return skips the steps below, and the close button stays hidden.
          lock.release();
          s->joining = false;
          storyboard().showOverlay("dialog.match");
          return;
        }
        // Reached by both failures. The flag is cleared before the lock is released, so the first
        // tap afterwards is not dropped.
        if (s->chrome) s->chrome->btnClose->setVisible(true);
        s->joining = false;
        lock.release();
      },
      "dialog.joinRoom:join");
}

void JoinRoomScene::showError(const std::string& message) {
  if (loading) loading->hide(message);
  transition(codeBox, {.alpha = 1, .time = kJoinFadeMs});
  playSound("rival_wrong");
  // Starting 10 to the left and springing back to 0 makes the box shake while it fades in again.
  codeBox->setX(-10);
  transition(codeBox, {.x = 0, .time = 500, .easing = eng::easing::outElastic});
}

// build takes shared_from_this, which works only once newScene has returned the scene in a shared
// pointer, so it cannot move into the constructor.
ScenePtr makeJoinRoom() {
  auto s = storyboard().newScene<JoinRoomScene>();
  s->build();
  return s;
}

}  // namespace morvane::dialog
