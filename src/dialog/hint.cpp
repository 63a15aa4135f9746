// "dialog.hint": the live room's intermission over the match scene. The host's round portrait with a
// speech bubble, the room's bullet comments, the waiting countdown while an answer is missing and
// the choice to keep waiting or end the match, and the buttons to leave, speak and (for the host)
// advance. The live plug-in opens it with {mode, round, host, text} and the actions "btnNext" and
// "btnEnd" as SceneParams::options (match::OverlayActions); the overlay runs them and writes
// nothing to the room itself.
#include "engine/core/device.hpp"
#include "lib/_R.hpp"
#include "src/_R.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_GLOW_LABEL.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/match_dialogs.hpp"
#include "src/dialog/panel.hpp"
#include "lib/helpers.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ext/match/round_rules.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/chatBubble.hpp"
#include "src/ui/roundPicture.hpp"

namespace morvane::dialog {

namespace {

// kEnterMs times the entrance and the exit alike; the waits in both handlers use it too, so a
// change keeps them in step.
constexpr double kStepMs = 1200, kEnterMs = 700, kPressFadeMs = 500;
constexpr double kPortraitY = -150;

// A stand-in layer for the moment before the barrage exists: lines are dropped.
struct NoBarr : match::BarrLayer {
  void addMessage(const Json&) override {}
  void add(const std::string&, const std::string&, const Json&) override {}
};

// Control runs from build, which reads the match record, through onEnter to waitAnswer, whose task
// runs countdown. That ends either in answersComplete or in the offer to wait on, and waiting on
// starts the task again. `answered` is asked afresh at each step, so an answer arriving in between
// is noticed.
class HintScene : public Scene, public match::HintOverlay {
 public:
  explicit HintScene(Storyboard& b) : Scene(b) {}

  // build reduces it to one of two values: "next_round" when asked for, "explain" for everything
  // else. Only "explain" starts the countdown.
  std::string mode = "explain";
  // Set when a countdown runs out: the uid of the silent side, or "both". It is empty until then,
  // and the cross then reports "both".
  std::string noresponse;
  match::OverlayActions actions;
  bool ended = false;  // the cross acts once per offer
  // The one running countdown. It is cancelled before a new one starts, on the way out and at
  // finalization.
  TaskRef syncWait;
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<eng::Group> content, groupWait, groupKeepWaiting;
  std::shared_ptr<RoundPicture> portrait;
  std::shared_ptr<SpeechBubble> bubble;
  std::shared_ptr<Barr> barrage;
  std::shared_ptr<Label> labelLine;
  std::shared_ptr<EffectLabel> title, caption;
  std::shared_ptr<BitmapLabel> labelCountdown;
  eng::DisplayPtr btnNext, btnLeave, btnSpeak, btnEnd;
  std::shared_ptr<EmitterWidget> light;

  match::BarrLayer& barr() override {
    if (barrage) return *barrage;
    return noBarr_;
  }

  void showAnswer() override {
    // The caption and the light are made once; a repeated call only replays the fade.
    if (!caption) {
      caption = GLOW_LABEL({.text = _("公佈解答"), .fontSize = 40, .glowColor = "yellow",
                            .set = {.x = 0, .y = -20, .id = "caption", .parent = this}});
      // The particle is loaded just before its first use, and only if the cache exists, does not
      // hold it yet and the manifest describes it.
      if (ResourceCache* r = globals().peek("_R") ? &R() : nullptr; r && !r->particle.count("spot_light")) {
        const Json& manifest = resourceManifest();
        if (manifest.contains("particle") && manifest["particle"].contains("spot_light"))
          r->preloadParticle("spot_light", manifest["particle"]["spot_light"]);
      }
      light = EMITTER(EmitterOptions{.name = "dialog.hint.spot_light",
                                     .particle = {{"name", "spot_light"}, {"rate", 30}},
                                     .set = {.y = -20, .id = "spotLight", .parent = this}});
      // The light was inserted after the caption and would cover it.
      caption->eng::DisplayObject::toFront();
    }
    caption->setAlpha(0);
    transition(caption, {.alpha = 1, .time = 200});
    // The content shrinks away and leaves the caption over the backdrop.
    transition(content, {.alpha = 0, .xScale = 0.1, .yScale = 0.1, .time = 500, .easing = eng::easing::inBack});
  }

  // Fixed in build for this showing, so the answers checked stay those of the round the overlay
  // was opened for, even if the record's `roundNow` moves on.
  int round = 0;

  bool isHost() const { return findGame() && GAME().isHost; }
  // A side's answer of the round in the match record, as the live plug-in counts it: a player's own
  // also from its tap and its own list.
  bool answered(const std::string& side) const {
    // For a player's own side three sources count: the tap just made, which belongs to the current
    // round only, the player's own list `au`, and the side's list in the record. The other side
    // has only the last.
    const GameRecord& g = GAME();
    if (side == "p1" && g.isPlayer) {
      if (round == g.roundNow && g.answerNow) return true;
      if (answerAt(g.au, round)) return true;
    }
    const std::shared_ptr<PlayerRecord>& p = side == "p1" ? g.p1 : g.p2;
    // A side without a record counts as not having answered, so the overlay keeps waiting for it.
    if (!p) return false;
    // The lists follow `pa`, not the side's name: if `pa` is p2, then p2's answers are in `aa` and
    // p1's in `ab`.
    return answerAt(p == g.pa ? g.aa : g.ab, round).has_value();
  }
  bool bothAnswered() const { return answered("p1") && answered("p2"); }

  void runAction(const std::string& id) {
    // An id without an action, or with an empty one, is ignored.
    if (auto it = actions.find(id); it != actions.end() && it->second) it->second();
  }

  // The countdown while an answer is missing; the choice once it has run out.
  void waitAnswer() {
    // Also the restart behind the button to keep waiting: the old task goes first, so two
    // countdowns never write to the same label, and the offer is hidden again.
    CANCEL(syncWait);
    groupKeepWaiting->setAlpha(0);
    std::weak_ptr<Scene> weak = self();
    syncWait = SYNC(
        [weak] {
          // The strong pointer lives for the whole countdown, which uses the scene across its
          // waits; the task itself holds it only weakly until it starts.
          auto held = std::static_pointer_cast<HintScene>(weak.lock());
          if (held) held->countdown();
        },
        "hint:syncWait");
  }

 protected:
  void onFinalize() override {
    CANCEL(syncWait);
    Scene::onFinalize();
  }

 private:
  void answersComplete(const std::string& text) {
    title->setText(_(text));
    transition(groupWait, {.alpha = 0, .time = 500});
    transition(groupKeepWaiting, {.alpha = 0, .time = 500});
    transition(bg, {.alpha = 0.6, .time = 700});
    // Only the host can advance. The button was hidden while an answer was missing, so it is made
    // visible at zero opacity and then faded in.
    if (isHost() && btnNext) {
      btnNext->setVisible(true);
      btnNext->setAlpha(0);
      transition(btnNext, {.alpha = 1, .time = 200});
    }
  }

  void countdown() {
    const GameRecord& g = GAME();
    // Read once at the start. It chooses the headline now and the wording at the end: a countdown
    // begun without a connection reports the connection as restored, the other that the answer
    // came.
    const bool connected = portIsConnected();
    // Covers an answer that arrived before the task started; no number is counted then.
    if (bothAnswered()) return answersComplete("收到回應");
    if (connected) {
      // Names the second side whenever its answer is missing, even if both are; the first side is
      // named only when it alone is silent.
      const std::shared_ptr<PlayerRecord> silent = !answered("p2") ? g.p2 : g.p1;
      labelLine->setText((silent ? silent->name : std::string()) + _("尚未回應"));
      title->setText(_("等待網路連線"));
    } else {
      labelLine->setText(_("網路不穩定"));
      title->setText(_("重新連線中"));
    }
    // Each number stands for 1.2 seconds, so a count of 10 takes about 12. The stop test ends it
    // early once both answers are there.
    runCountdown(*this, labelCountdown,
                 Countdown{.from = g.timeWaitReconnect,
                           .stepMs = kStepMs,
                           .popEach = true,
                           .stop = [this] { return bothAnswered(); },
                           .onNumber = [this](int n) { labelCountdown->setText(std::to_string(n)); }});
    // The countdown returns both when stopped and when it has run out, so the answers are checked
    // again to tell the two apart.
    if (bothAnswered()) return answersComplete(connected ? "收到回應" : "連線成功");
    const bool one = answered("p1"), two = answered("p2");
    const auto uid = [](const std::shared_ptr<PlayerRecord>& p) { return p ? p->uid : std::string("both"); };
    // A silent side without a record cannot be named by uid and is reported as "both".
    noresponse = !one && !two ? "both" : !one ? uid(g.p1) : uid(g.p2);
    title->setText(_("是否繼續等待?"));
    ended = false;  // a new offer: the cross may act again
    // The last tap on the cross left it transparent, so it has to be shown again with the new
    // offer.
    if (btnEnd) btnEnd->setAlpha(1);
    transition(groupKeepWaiting, {.alpha = 1, .time = 200});
  }

  NoBarr noBarr_;
};

eng::DisplayPtr imageButton(eng::Group& parent, const std::string& id, const std::string& texture, double x,
                            double y, std::function<void()> fn) {
  return pictureButton(parent, id, texture, 48, x, y, std::move(fn));
}

void build(HintScene& s, const SceneParams& p) {
  auto rootPtr = dialogRoot(s, "dialog.hint");
  eng::Group& root = *rootPtr;
  const GameRecord& g = GAME();
  const Json& d = p.data;
  // An unknown or missing mode, or data that is no object, becomes "explain".
  s.mode = d.is_object() && d.value("mode", Json()) == "next_round" ? "next_round" : "explain";
  // Options of another type leave the actions empty, and the buttons then fall back to what they
  // can do alone.
  if (const auto* a = std::any_cast<match::OverlayActions>(&p.options)) s.actions = *a;
  s.round = g.roundNow;
  if (d.is_object() && d.contains("round"))
    if (const auto r = toNumber(d["round"]); r && *r >= 1 && *r <= 1000) s.round = static_cast<int>(*r);
  std::weak_ptr<Scene> weak = s.self();
  // Turns a function on the scene into a callback that does nothing once the scene is gone, and
  // keeps the buttons from owning it.
  const auto with = [weak](void (*fn)(HintScene&)) {
    return [weak, fn] {
      if (auto held = std::static_pointer_cast<HintScene>(weak.lock())) fn(*held);
    };
  };

  // The backdrop: held down, the whole overlay fades so that the question shows.
  s.bg = std::make_shared<eng::Rect>(eng::device().actualContentWidth() + 4, eng::device().actualContentHeight() + 4);
  s.bg->setId("bg");
  s.bg->setFillColor({0, 0, 0, 1});
  s.bg->setAlpha(0);
  root.insert(s.bg);
  // The whole scene is faded, buttons included, not just the backdrop. A cancelled touch restores
  // it like a release, or the overlay would stay invisible.
  const auto fadeTo = [weak](double alpha) {
    if (auto held = weak.lock()) held->transition(held, {.alpha = alpha, .time = kPressFadeMs});
    return true;
  };
  set(s.bg, SetOptions{.onPress = [fadeTo](eng::TouchEvent&) { return fadeTo(0); },
                       .onRelease = [fadeTo](eng::TouchEvent&) { return fadeTo(1); },
                       .onCancel = [fadeTo](eng::TouchEvent&) { return fadeTo(1); }});

  s.content = std::make_shared<eng::Group>();
  s.content->setId("content");
  root.insert(s.content);
  eng::Group& c = *s.content;

  s.portrait = std::dynamic_pointer_cast<RoundPicture>(
      UI({.options = Json{{"path", "ui.roundPicture"}, {"role", "host"}, {"id", "host"}, {"x", 0}, {"y", kPortraitY}},
          .parent = &c}));
  s.bubble = std::dynamic_pointer_cast<SpeechBubble>(
      UI({.options = Json{{"path", "ui.chatBubble"}, {"id", "chatBubble"}, {"fontSize", 13}, {"x", 40}, {"y", kPortraitY + 110}},
          .parent = &c}));
  s.barrage = std::dynamic_pointer_cast<Barr>(UI({.options = Json{{"path", "ui.barr"},
                                                                   {"id", "barr"},
                                                                   {"num", 8},
                                                                   {"timeMin", 5000},
                                                                   {"timeMax", 10000},
                                                                   {"y", kPortraitY + 160}},
                                                  .parent = &c}));

  s.groupWait = std::make_shared<eng::Group>();
  s.groupWait->setId("groupWait");
  s.groupWait->setY(60);
  // Stays hidden unless an answer is missing in "explain" mode, which is decided at the end of
  // build.
  s.groupWait->setVisible(false);
  c.insert(s.groupWait);
  s.labelLine = LABEL({.text = _("網路不穩定"), .fontSize = getFontSize() - 2, .color = "#bbb",
                       .set = {.x = 0, .y = -50, .id = "labelLine", .parent = s.groupWait.get()}});
  s.title = GLOW_LABEL({.text = "", .fontSize = 26, .color = "#dfe", .glowColor = "blue",
                        .set = {.x = 0, .y = -20, .id = "title", .parent = s.groupWait.get()}});
  s.labelCountdown = BITMAP_LABEL({.text = std::to_string(g.timeWaitReconnect), .font = "flat", .fontSize = 64,
                                   .set = {.x = 0, .y = 40, .id = "labelCountdown", .parent = s.groupWait.get()}});
  s.labelCountdown->setAlpha(0);

  s.groupKeepWaiting = std::make_shared<eng::Group>();
  s.groupKeepWaiting->setId("groupKeepWaiting");
  s.groupKeepWaiting->setY(180);
  s.groupKeepWaiting->setAlpha(0);
  c.insert(s.groupKeepWaiting);
  imageButton(*s.groupKeepWaiting, "btnWait", "img/icon/pictureCorrect.png", 60, 0, with([](HintScene& h) {
                // Ignores taps while the offer is faded out; otherwise a tap during the countdown
                // would start it from the top.
                if (h.groupKeepWaiting->alpha() <= 0) return;
                playSound("click_2");
                h.waitAnswer();
              }));
  s.btnEnd = imageButton(*s.groupKeepWaiting, "btnEnd", "img/icon/pictureWrong.png", -60, 0, with([](HintScene& h) {
                // Untouchable from the first tap: the end runs once an offer. Waiting stays possible,
                // for a claim the room refuses while it still hears the silent side.
                if (h.ended) return;
                // Marked before anything runs, so a quick second tap cannot end the match twice.
                h.ended = true;
                h.btnEnd->setAlpha(0);
                playSound("click_3");
                // The action given by the opener has priority. Without one the silent side is
                // reported directly, and "fin" is queued from that call's callback.
                if (h.actions.count("btnEnd")) return h.runAction("btnEnd");
                portNoresponse(h.noresponse.empty() ? "both" : h.noresponse,
                               [] { portQueue(Json{{"action", "fin"}}); });
              }));

  // Leaving is handed to the room screen; the overlay does not hide itself here.
  s.btnLeave = imageButton(c, "btnLeave", "img/icon/leave.png", -110, kPortraitY, with([](HintScene&) {
                             playSound("click_3");
                             if (auto room = std::dynamic_pointer_cast<match::RoomScreen>(storyboard().getScene("room")))
                               room->leave();
                           }));
  s.btnSpeak = imageButton(c, "btnSpeak", "img/icon/barr.png", 110, kPortraitY, with([](HintScene& h) {
                             playSound("click_3");
                             Json data{{"state", "room"}, {"mode", h.mode}};
                             // The speaking dialog gets a role only from the host; for the others
                             // the field is absent.
                             if (h.isHost()) data["role"] = "host";
                             storyboard().showOverlay("dialog.barr", SceneParams{.data = std::move(data)});
                           }));
  s.btnNext = imageButton(c, "btnNext", "img/icon/play.png", 0, kPortraitY - 90, with([](HintScene& h) {
                            playSound("click_3");
                            h.runAction("btnNext");
                          }));
  // Set by role first. The test for missing answers below may hide it again for the host too, and
  // answersComplete brings it back.
  s.btnNext->setVisible(s.isHost());

  // Before showing: the host, the bubble, the waiting group.
  if (g.host && s.portrait) s.portrait->joined(Json{{"uid", g.host->uid}, {"name", g.host->name}}, true);
  // A text from the opener wins, even an empty one; otherwise the mode picks the default line.
  const std::string text = d.is_object() && d.value("text", Json()).is_string() ? d["text"].get<std::string>()
                           : s.mode == "explain"                              ? "等待主持人公佈解答"
                                                                              : "準備下一題";
  if (s.bubble) s.bubble->show(_(text), true);
  const bool missing = !s.bothAnswered();
  if (s.mode == "explain" && missing) {
    s.groupWait->setVisible(true);
    s.btnNext->setVisible(false);
  }
  // A confirm dialog left open from the match is closed, so it does not stay up during the
  // intermission.
  if (auto confirm = storyboard().getScene("dialog.confirm")) {
    (void)confirm;
    storyboard().hideOverlay("dialog.confirm");
  }
}

}  // namespace

ScenePtr makeHint() {
  auto scene = storyboard().newScene<HintScene>();
  scene->isAutoRemove = true;
  for (const char* sound : {"click_2", "click_3"}) declareSound(sound);
  scene->on("beforeEnter", [](Scene& s, const SceneParams& p) { build(static_cast<HintScene&>(s), p); });
  scene->on("onEnter", [](Scene& s) {
    auto& h = static_cast<HintScene&>(s);
    const bool missing = !h.bothAnswered();
    // The backdrop is darker while an answer is missing. 0.6 is also the value answersComplete
    // fades to once the answers are in.
    h.transition(h.bg, {.alpha = missing ? 0.8 : 0.6, .time = kEnterMs, .easing = eng::easing::outQuad});
    h.content->setAlpha(0);
    h.content->setScale(0.5, 0.5);
    h.transition(h.content, {.alpha = 1, .xScale = 1, .yScale = 1, .time = kEnterMs, .easing = eng::easing::outBack});
    WAIT(kEnterMs);
    // The overlay may have begun to leave during the wait above, and a countdown must not start
    // then. If both answers are already there, the countdown finishes at its first check.
    if (h.mode == "explain" && h.lifecycle <= SceneDef::shown) h.waitAnswer();
  });
  // Stops the countdown before the exit begins, so it no longer changes labels that are fading
  // out.
  scene->on("beforeExit", [](Scene& s) { CANCEL(static_cast<HintScene&>(s).syncWait); });
  scene->on("onExit", [](Scene& s) {
    auto& h = static_cast<HintScene&>(s);
    CANCEL(h.syncWait);
    h.transition(h.bg, {.alpha = 0, .time = kEnterMs});
    h.transition(h.content, {.alpha = 0, .xScale = 0.1, .yScale = 0.1, .time = kEnterMs, .easing = eng::easing::inBack});
    // The caption stays until 500 ms and is then gone well before the exit ends at 700.
    if (h.caption) h.transition(h.caption, {.alpha = 0, .time = 50, .delay = 450});
    WAIT(kEnterMs);
    // Cancelled once more, because a tap on the button to keep waiting during the fade could have
    // started a new countdown.
    CANCEL(h.syncWait);
  });
  // The back key acts as the leave button for every role.
  scene->on("onAndroidBack", [](Scene& s) {
    auto& h = static_cast<HintScene&>(s);
    if (h.btnLeave) playSound("click_3");
    if (auto room = std::dynamic_pointer_cast<match::RoomScreen>(storyboard().getScene("room"))) room->leave();
    // The key is consumed even when there is no room to leave, so it does nothing else.
    return true;
  });
  scene->on("onKey", [](Scene&, const SceneParams& p) { return roomDeveloperKey(p); });
  return scene;
}

}  // namespace morvane::dialog
