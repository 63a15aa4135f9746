// "dialog.waitReconnect": the duel's wait for the other player. Two turning gears, a subtitle, a
// glowing title and a countdown from `timeWaitReconnect` of the match record; when it runs out with
// the other side still silent, the choice to keep waiting (`btnWait`) or to end the match (`btnFin`:
// the silent side through `noresponse` of `_NET`, then "fin"). The duel plug-in opens and closes it;
// the back key does nothing.
#include "lib/cowork.hpp"
#include "lib/timing.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_GLOW_LABEL.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "src/dialog/match_dialogs.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/gear.hpp"

namespace morvane::dialog {

namespace {

// Shared by the scene's hooks, the countdown task and the buttons. The hooks and the scene own it;
// the task and the buttons take weak references and give up once it is gone.
struct WaitState {
  std::string mode = "waitAnswer";
  // Whom to report as silent: a uid or "both". It is set when a countdown runs out, before the
  // choice is offered.
  std::string noresponse;
  // Set by `stopAll`; the countdowns poll it, and the buttons ignore taps once it is true.
  bool isHiding = false;
  bool ended = false;  // `btnFin` acts once per offer
  TaskRef syncWait;
  std::shared_ptr<eng::Rect> bg;
  eng::TweenHandle bgFade;
  std::shared_ptr<Gears> gearA, gearB;
  std::shared_ptr<Label> subtitle;
  std::shared_ptr<EffectLabel> title;
  std::shared_ptr<BitmapLabel> labelCountdown;
  std::shared_ptr<eng::Group> groupKeepWaiting;
  eng::DisplayPtr btnFin;
};

// A missing player gives an empty uid, which the countdown turns into "both".
std::string uidOf(const std::shared_ptr<PlayerRecord>& p) { return p ? p->uid : std::string(); }

// Translates the text itself, so callers pass it untranslated.
void setTitle(WaitState& st, const std::string& text) {
  if (st.title) st.title->setText(_(text));
}

void offerChoice(Scene& s, WaitState& st) {
  setTitle(st, "繼續等待?");
  st.ended = false;  // a new offer: the end may be asked again
  // A tap on `btnFin` in an earlier offer left it at alpha 0, so it has to be brought back here.
  if (st.btnFin) st.btnFin->setAlpha(1);
  s.transition(st.groupKeepWaiting, {.alpha = 1, .time = 200});
}

// One countdown of the dialog's mode; a new one only starts while the choice is offered.
void startCountdown(Scene& s, const std::shared_ptr<WaitState>& st) {
  if (st->isHiding) return;
  // Hides the choice at once. `btnWait` refuses taps while this alpha is 0, so a quick second tap
  // cannot restart the countdown.
  st->groupKeepWaiting->setAlpha(0);
  std::weak_ptr<Scene> weak = s.self();
  std::weak_ptr<WaitState> held = st;
  // Ends the previous countdown first, so that two tasks never write to the same label.
  CANCEL(st->syncWait);
  st->syncWait = SYNC(
      [weak, held] {
        // Locked for the whole run of the task: the references `sc` and `w` must stay valid across
        // the waits inside the countdown.
        auto scene = weak.lock();
        auto state = held.lock();
        if (!scene || !state) return;
        Scene& sc = *scene;
        WaitState& w = *state;
        const GameRecord& g = GAME();
        const auto show = [&w](int n) {
          if (w.labelCountdown) w.labelCountdown->setText(std::to_string(n));
        };
        if (w.mode == "waitNextRound") {
          // The round may have moved on before the task got to run; then there is nothing to wait
          // for and no choice is offered.
          if (g.state != "wait_next_round") return;
          const bool ran = runCountdown(sc, w.labelCountdown,
                                        Countdown{.from = g.timeWaitReconnect,
                                                  .stepMs = 1100,
                                                  .popEach = false,
                                                  .stop = [&w] { return w.isHiding || GAME().state != "wait_next_round"; },
                                                  .onNumber = show});
          // No choice is offered if the countdown was stopped early or the dialog is leaving.
          if (!ran || w.isHiding) return;
          // This mode does not look at the answers: it names `p1` when the record has one and
          // `isPlayer` is set, else the record's own `uid`.
          w.noresponse = g.p1 && g.isPlayer ? g.p1->uid : g.uid;
          offerChoice(sc, w);
          return;
        }
        // Read once for each countdown, so the title and subtitle describe the connection as it
        // was at the start and do not follow later changes.
        const bool connected = portIsConnected();
        if (answerVisible("p1") && answerVisible("p2")) return;
        if (connected) {
          // At least one answer is missing here. `p2` is tested first, so when both are missing
          // the subtitle names `p2`.
          const std::shared_ptr<PlayerRecord> silent = !answerVisible("p2") ? g.p2 : g.p1;
          setTitle(w, "等待網路連線");
          if (w.subtitle) w.subtitle->setText((silent ? silent->name : std::string()) + _("尚未回應"));
        } else {
          setTitle(w, "重新連線中");
          if (w.subtitle) w.subtitle->setText(_("網路不穩定"));
        }
        const bool ran = runCountdown(
            sc, w.labelCountdown,
            Countdown{.from = g.timeWaitReconnect,
                      .stepMs = 1100,
                      .popEach = true,
                      .stop = [&w] { return w.isHiding || (answerVisible("p1") && answerVisible("p2")); },
                      .onNumber = show});
        if (!ran || w.isHiding) return;
        // Read again, since an answer may have arrived during the countdown. With `p1` visible and
        // `p2` not, the uid of `p2` is reported; with neither visible, "both".
        const bool one = answerVisible("p1"), two = answerVisible("p2");
        w.noresponse = !one && !two ? "both" : !one ? uidOf(g.p1) : uidOf(g.p2);
        if (w.noresponse.empty()) w.noresponse = "both";
        offerChoice(sc, w);
      },
      "waitReconnect:countdown");
}

// Makes every part before the entry animation, with the backdrop, the countdown and the choice at
// alpha 0. `startCountdown` relies on `groupKeepWaiting` existing, so this has to run before it.
void build(Scene& s, const std::shared_ptr<WaitState>& st) {
  auto rootPtr = dialogRoot(s, "dialog.waitReconnect");
  eng::Group& root = *rootPtr;
  const GameRecord& g = GAME();
  st->bg = backdrop();
  st->bg->setAlpha(0);
  root.insert(st->bg);
  // The cast gives null if the module yields something other than `Gears`; `onEnter` checks for
  // that before starting them.
  st->gearA = std::dynamic_pointer_cast<Gears>(
      UI({.options = Json{{"path", "ui.gear"}, {"id", "gearTopLeft"}, {"x", -W() / 2 + 40}, {"y", -H() / 2 + 80}},
          .parent = &root}));
  st->gearB = std::dynamic_pointer_cast<Gears>(UI({.options = Json{{"path", "ui.gear"},
                                                                    {"id", "gearBottomRight"},
                                                                    {"style", "bottom_right"},
                                                                    {"x", W() / 2 - 40},
                                                                    {"y", H() / 2 - 40}},
                                                   .parent = &root}));
  // First texts only: a "waitAnswer" countdown replaces the subtitle and the title as it starts,
  // while "waitNextRound" keeps both until the choice is offered.
  st->subtitle = LABEL({.text = _("網路不穩"), .fontSize = getFontSize() - 3, .color = "#bbb",
                        .set = {.x = 0, .y = -70, .id = "subtitle", .parent = &root}});
  st->title = GLOW_LABEL({.text = _(portIsConnected() ? "等待對手回應" : "重新連線中"),
                          .fontSize = 30,
                          .color = "#dfe",
                          .glowColor = "blue",
                          .set = {.x = 0, .y = -36, .id = "title", .parent = &root}});
  st->labelCountdown = BITMAP_LABEL({.text = std::to_string(g.timeWaitReconnect),
                                     .font = "flat",
                                     .fontSize = 64,
                                     .set = {.x = 0, .y = 30, .id = "labelCountdown", .parent = &root}});
  st->labelCountdown->setAlpha(0);

  st->groupKeepWaiting = std::make_shared<eng::Group>();
  st->groupKeepWaiting->setId("groupKeepWaiting");
  st->groupKeepWaiting->setY(120);
  st->groupKeepWaiting->setAlpha(0);
  root.insert(st->groupKeepWaiting);
  // The state holds the group, the group its buttons and the buttons these handlers; strong
  // references here would close a cycle and nothing would be freed.
  std::weak_ptr<Scene> weak = s.self();
  std::weak_ptr<WaitState> held = st;
  pictureButton(*st->groupKeepWaiting, "btnWait", "img/icon/pictureCorrect.png", 64, 60, 0, [weak, held] {
    auto scene = weak.lock();
    auto state = held.lock();
    // The choice fades in over 200 ms, and a tap counts as soon as its alpha is above 0.
    if (!scene || !state || state->isHiding || state->groupKeepWaiting->alpha() <= 0) return;
    playSound("click_3");
    startCountdown(*scene, state);
  });
  st->btnFin = pictureButton(*st->groupKeepWaiting, "btnFin", "img/icon/pictureWrong.png", 64, -60, 0, [held] {
    auto state = held.lock();
    if (!state || state->isHiding || state->ended) return;
    // Untouchable from the first tap: the end is asked once an offer. Waiting stays possible, for
    // a claim the room refuses while it still hears the other side.
    state->ended = true;
    state->btnFin->setAlpha(0);
    playSound("click_3");
    // "fin" is queued from the callback, not directly after the call, so it depends on
    // `portNoresponse` invoking it. An unset `noresponse` is sent as "both".
    portNoresponse(state->noresponse.empty() ? "both" : state->noresponse, [] { portQueue(Json{{"action", "fin"}}); });
  });
}

// Before leaving, and on destruction: no countdown goes on.
void stopAll(WaitState& st) {
  // Set before the cancel, so that a countdown that still checks its stop condition sees that the
  // dialog is leaving.
  st.isHiding = true;
  CANCEL(st.syncWait);
  transition::cancel(st.bgFade);
}

// Owns the state from construction, so `onFinalize` has something to stop even if the scene is
// destroyed without having entered or without passing through `beforeExit`.
class WaitReconnectScene : public Scene {
 public:
  using Scene::Scene;
  std::shared_ptr<WaitState> st = std::make_shared<WaitState>();

 protected:
  void onFinalize() override {
    stopAll(*st);
    Scene::onFinalize();
  }
};

}  // namespace

ScenePtr makeWaitReconnect() {
  auto scene = storyboard().newScene<WaitReconnectScene>();
  scene->isAutoRemove = true;
  declareSound("click_3");
  // The hooks capture the state and not the scene, which reaches them as an argument; capturing
  // the scene would make it own itself.
  std::shared_ptr<WaitState> st = scene->st;
  scene->on("beforeEnter", [st](Scene& s, const SceneParams& p) {
    // Anything but an object whose `mode` is "waitNextRound" means "waitAnswer", including no data
    // at all.
    st->mode = p.data.is_object() && p.data.value("mode", Json()) == "waitNextRound" ? "waitNextRound" : "waitAnswer";
    st->isHiding = false;
    st->ended = false;
    build(s, st);
  });
  scene->on("onEnter", [st](Scene& s) {
    if (st->gearA) st->gearA->start();
    if (st->gearB) st->gearB->start();
    // The handle is kept so that `stopAll` can cancel this fade if the dialog leaves within its
    // 200 ms.
    st->bgFade = s.transition(st->bg, {.alpha = 0.8, .time = 200, .easing = eng::easing::outQuad});
    if (!st->isHiding) startCountdown(s, st);
  });
  scene->on("beforeExit", [st](Scene&) { stopAll(*st); });
  scene->on("onExit", [](Scene& s) {
    // Fades the scene's direct children together; the wait below matches the 300 ms, so the hook
    // does not return before they are gone.
    for (const auto& child : s.children()) s.transition(child, {.alpha = 0, .time = 300, .easing = eng::easing::outQuad});
    WAIT(300);
  });
  scene->on("onAndroidBack", [](Scene&) { return true; });
  scene->on("onKey", [](Scene&, const SceneParams& p) { return roomDeveloperKey(p); });
  return scene;
}

}  // namespace morvane::dialog
