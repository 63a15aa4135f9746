#include "src/dialog/match.hpp"

#include "engine/core/engine.hpp"
#include "lib/_CMD.hpp"
#include "lib/_HTTP.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/stage.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ext/match/room_service.hpp"
#include "src/ui/match/parts.hpp"

namespace morvane {

namespace {

constexpr double kFadeMs = 200, kMsgFadeMs = 500, kLeaveFadeMs = 500, kLeaveWaitMs = 400, kLeaveEndMs = 100;

void playMainMusic() {
  // Not rewound: the main music goes on when it is already playing.
  if (AudioService* audio = findAUDIO()) audio->play("music", "main");
}

// A request still holding the HTTP slot would make the next match's first request fail: the step
// that waited on it is gone, so the reply is not wanted.
void freeHttpSlot() {
  if (!globals().peek("_HTTP")) return;
  if (HTTP().isWaiting) HTTP().cancel();
}

void bounceUp(const eng::DisplayPtr& object, double y, double alpha) {
  if (globals().peek("_UTIL")) return UTIL().bounceUp(object, y, alpha);
  Util().bounceUp(object, y, alpha);
}

}  // namespace

MatchDialog::MatchDialog(Storyboard& board) : Scene(board), MatchDialogScreen("dialog.match") {
  root = std::make_shared<eng::Group>();
  root->setId("dialog.match");
  insert(root);
  filter = matchui::picture(*root, "img/bg/b2.png", {.width = W(), .height = H(), .alpha = 0, .id = "filter"});
  bgWidget = std::make_shared<MatchBg>(*root, [this] { cancel(); });
  root->insert(2, bgWidget);  // behind the status line and the button it put into the root
  bgWidget->setAlpha(0);
  vs = std::make_shared<VsIntro>();
  root->insert(vs);

  on("onCreate", [this](Scene&) {
    const std::string mode = GAME().mode;
    match::installModeService(mode);
    if (const std::string path = match::matchPluginPath(mode); !path.empty() && hasModule(path)) mixInPlugin(path);
  });
  on("beforeEnter", [](Scene& s) {
    GameRecord& g = GAME();
    g.state = "match";
    if (auto main = s.board().getScene("#main")) g.backSceneId = main->id();
  });
  on("onEnter", [this](Scene&) { enter(); });
  on("onResume", [this](Scene&) { callHook("onResume"); });
  on("beforeExit", [this](Scene&) { bgWidget->radarWidget->stop(); });
  on("onExit", [this](Scene&) { leave(); });
  on("onDestroy", [this](Scene&) { stopThread(); });
  // The back key never cancels a search; in the error state it is the confirm button.
  on("onAndroidBack", [this](Scene&) {
    if (isError() && bgWidget->isCancelLive()) {
      bgWidget->btnCancel->setVisible(false);
      cancel();
    }
    return true;
  });
}

std::shared_ptr<CommandTarget> MatchDialog::commandTarget() {
  return std::shared_ptr<CommandTarget>(self(), static_cast<CommandTarget*>(this));
}

void MatchDialog::mixInPlugin(const std::string& path) { mixin<MatchDialogScreen>(*this, path); }

void MatchDialog::enter() {
  ++shows_;
  callHook("onMatchOpening");
  const GameRecord& g = GAME();
  showMsg(g.mode == "pve" && !(g.quest && g.quest->type == "boss") ? "正在搜尋對手" : "正在準備比賽");
  transition(bgWidget, {.alpha = 1, .time = kFadeMs});
  transition(filter, {.alpha = 0.5, .time = kFadeMs});
  for (const auto& line : {bgWidget->msg, bgWidget->msgShadow})
    transition(line, {.alpha = 1, .time = kMsgFadeMs, .delay = kFadeMs});
  std::weak_ptr<Scene> weak = self();
  const auto alive = [&weak] {
    auto s = weak.lock();
    return s && s->lifecycle < SceneDef::hiding;
  };
  // Each step at its time from the start of the entrance, however the frames fall.
  const double start = eng::engine().nowMs();
  const auto until = [start](double ms) {
    const double at = start + ms / speedFactor();
    WAIT([at] { return eng::engine().nowMs() < at; });
  };
  until(kHideOthersMs);
  if (!alive()) return;
  // From here the overlay is the only screen.
  for (const char* name : {"#main", "dialog.showBoss", "dialog.joinRoom"}) {
    ScenePtr other = board().getScene(name);
    if (!other || other.get() == this || other->lifecycle > SceneDef::shown) continue;
    other->isHideNoAnimation = true;
    other->hide();
  }
  until(kHideOthersMs + kRadarMs);
  if (!alive()) return;
  bgWidget->radarWidget->start();
  until(kHideOthersMs + kRadarMs + kMatchMs);
  if (!alive()) return;
  CMD().add(Json{{"action", "match"}});
  startThread();
}

void MatchDialog::leave() {
  // A hide of an earlier showing that comes after the overlay was shown again leaves the thread of
  // the new showing.
  if (++hides_ >= shows_) stopThread();
  bgWidget->btnCancel->setVisible(false);
  transition(filter, {.alpha = 0, .time = kLeaveFadeMs});
  transition(bgWidget, {.alpha = 0, .time = kLeaveFadeMs, .easing = eng::easing::outQuad});
  std::weak_ptr<Scene> weak = self();
  WAIT(kLeaveFadeMs);
  WAIT(kLeaveWaitMs);
  if (!weak.lock()) return;
  board().hideTopSceneHighlight();
  WAIT(kLeaveEndMs);
}

void MatchDialog::hookInTask(const std::string& name) {
  // Leaving a room waits: the hooks of a failure or a cancel run in tasks of their own.
  std::weak_ptr<Scene> weak = self();
  SYNC([weak, name] {
    if (auto s = std::dynamic_pointer_cast<MatchDialog>(weak.lock())) s->callHook(name);
  }, "dialog.match:" + name);
}

void MatchDialog::showMsg(std::optional<std::string> text) {
  if (isError()) return;
  bgWidget->setMsg(_(text.value_or("正在搜尋對手")));
}

void MatchDialog::showError(std::optional<std::string> text) {
  if (!failOnce()) return;
  if (lifecycle >= SceneDef::hiding) return;  // cancelled or gone: only the phase is kept
  bgWidget->setMsg(_(text.value_or("網路連線錯誤")));
  const eng::DisplayPtr& alert = bgWidget->alert;
  alert->setPosition(0, 30);
  alert->setAlpha(0);
  alert->setVisible(true);
  bounceUp(alert, -10, 0.5);
  bgWidget->showCancelButton("確認");
  bgWidget->radarWidget->stop();
  CMD().clear();
  hookInTask("onMatchError");
  freeHttpSlot();
  // Last: called from the command thread (a failing step), stopping it ends this call.
  stopThread();
}

void MatchDialog::showVs() {
  bgWidget->btnCancel->setVisible(false);
  bgWidget->radarWidget->stop();
  std::weak_ptr<Scene> weak = self();
  WAIT(500);
  if (!weak.lock()) return;
  const GameRecord& g = GAME();
  const auto player = [](const std::shared_ptr<PlayerRecord>& p) {
    VsPlayer out;
    if (p) {
      out.name = p->name;
      if (!p->avatar.empty()) out.avatar = p->avatar;
    }
    return out;  // no social id: the portraits show avatars
  };
  vs->show(VsOptions{.user = player(g.p1), .rival = player(g.p2), .bet = g.rule.bet});
  auto self = std::dynamic_pointer_cast<MatchDialog>(weak.lock());
  if (!self) return;
  self->bgWidget->setVisible(false);
  board().gotoScene("room");
  WAIT(350);
  if (!weak.lock()) return;
  vs->hide();
  WAIT(500);
  if (!weak.lock()) return;
  hide();
}

void MatchDialog::gotoLoginScene() {
  uiCore().locker.lockScreen();  // the login scene releases it
  bgWidget->radarWidget->stop();
  playMainMusic();
  board().gotoScene("login", GotoOptions{.effect = "wait", .time = 0});
  CMD().clear();
  hookInTask("onMatchCancel");
  hide();
  freeHttpSlot();
  stopThread();  // last, as in showError
}

void MatchDialog::cancel() {
  if (isCancelRefused()) return;
  GameRecord& g = GAME();
  if (g.phase == "match_cancelling") return;
  g.phase = "match_cancelling";
  ScreenLocker& locker = uiCore().locker;
  locker.lockScreen();
  bgWidget->radarWidget->stop();
  playMainMusic();
  // A match started from the results scene does not return to a finished match.
  std::string back = g.backSceneId.value_or("");
  if (back.empty() || back == "src.fin" || back == "fin") back = "home";
  board().gotoScene(back, GotoOptions{.effect = "wait"});
  stopThread();
  CMD().clear();
  freeHttpSlot();
  hookInTask("onMatchCancel");
  hide();
  locker.unlockScreen();
}

}  // namespace morvane
