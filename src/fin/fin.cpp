/*
 * Shows the result of a match and leads on to the rematch or back. Entering prepares the result
 * from the match record and adds the widgets its mode needs; a task then plays the reveal step by
 * step. Widgets of other modes stay null, so later code tests them before use. Leaving stops
 * timers and the task before the parts animate out, and destruction also releases the preloaded
 * textures.
 */
#include "src/fin/fin.hpp"

#include "lib/_APP.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/motion.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ext/_USER/user_game.hpp"
#include "src/room/room_entry.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/fin/buttons.hpp"
#include "src/ui/fin/parts.hpp"
#include "src/ui/fin/picture.hpp"
#include "src/ui/fin/reward.hpp"
#include "src/ui/prize.hpp"
#include "src/ui/roundPicture.hpp"

namespace morvane {

namespace {

// Creates a widget by its module path and insists on the type: a module that is not registered as
// W throws here instead of leaving a null member behind.
template <class W>
std::shared_ptr<W> widget(eng::Group& parent, const std::string& path, Json options = Json::object(), std::any typed = {}) {
  options["path"] = path;
  auto w = std::dynamic_pointer_cast<W>(UI({.options = std::move(options), .typed = std::move(typed), .parent = &parent}));
  if (!w) throw ProgrammingError("fin", "無法建立 " + path);
  return w;
}

// The stage mode has no barrage: what is added to it goes nowhere.
struct QuietBarr : match::BarrLayer {
  void add(const std::string&, const std::string&, const Json&) override {}
};

// Runs a session operation that may wait: in the calling task, or in a task of its own.
void sessionCall(const char* name) {
  // The lambda keeps the bare pointer and may run later in another task, so `name` has to be a
  // literal or otherwise outlive it.
  const auto call = [name] { SESSION().call(name); };
  if (inTask()) call();
  else SYNC(call, std::string("fin:") + name);
}

constexpr const char* kConfetti[] = {"img/particle/confetti/1.jpg", "img/particle/confetti/2.jpg",
                                     "img/particle/confetti/3.jpg", "img/particle/confetti/4.jpg",
                                     "img/particle/confetti/5.jpg"};

}  // namespace

std::string finPeerText(const std::string& text) { return match::peerText(removeEmoji(text)); }

constexpr int kSampleQuest = 5;

// Fills the session with a finished sample match, so the screen can be opened without one having
// been played. The match is set up first, since the seats, rounds and quests changed afterwards
// come from it.
void setUpSampleFin() {
  SessionGame& engine = SESSION().match();
  GameOptions options;
  options.mode = "pve";
  options.stage = std::string("london");
  options.quest = kSampleQuest;
  engine.initGame(options);
  GameRecord& g = engine.game();
  // The user is right every time at the last second, the rival at once: the answer lists as a
  // played match leaves them (the user's in `aa` and `au`, the rival's in `ab`).
  const auto answer = [&](const std::shared_ptr<PlayerRecord>& seat, const char* scenario, std::initializer_list<AnswerList*> lists) {
    if (!seat) return;
    seat->replay = engine.createReplay(*seat, scenario);
    // Rounds count from 0 in the replay and from 1 in the answer lists: entry 0 becomes answer 1.
    // Empty rounds leave no answer.
    for (std::size_t r = 0; r < seat->replay->room.size(); ++r)
      if (const auto& e = seat->replay->room[r])
        for (AnswerList* list : lists) setAnswerAt(*list, static_cast<int>(r) + 1, {e->code, e->tick});
  };
  answer(g.p1, "all_min", {&g.aa, &g.au});
  answer(g.p2, "all_correct", {&g.ab});
  // Puts the match at its last round, as after a complete game.
  g.roundNow = g.rule.round;
  if (g.stage)
    for (const auto& q : g.stage->quest)
      if (q && q->id <= kSampleQuest) {
        q->status = data::status::finished;
        // Raises the wins to the goal without lowering them: 2 wins of 3 become 3, while 4 of 3
        // stay 4.
        q->win = std::max(q->win, q->goal);
      }
}

// Connects the shared results logic to this runtime's services and ties the scene's life to its
// events. Services are set where the session or the player record exists at construction; the
// music looks for the audio system at each call.
ResultsScene::ResultsScene(Storyboard& board) : Scene(board), match::FinScreen("fin") {
  isAutoRemove = true;
  // The session's and the player record's, where they are loaded; a runtime without them leaves
  // the entries to the scene's owner and the mode's plug-in.
  if (findSession()) {
    services.refereeGame = [] { sessionCall("refereeGame"); };
    services.fin = [] { sessionCall("fin"); };
  }
  if (globals().peek("_USER")) {
    services.showFinAnimation = [](match::FinScreen& fin) {
      // A cast across to the other base: FinScreen and Scene are not related, but the object
      // behind them is both.
      if (auto* scene = dynamic_cast<Scene*>(&fin)) showFinAnimation(USER(), *scene);
    };
    services.logEvent = [] { USER().call("logEvent"); };
  }
  services.playMusic = [](const std::string& m) {
    if (findAUDIO()) AUDIO().play("music", m, AudioPlayOptions{.rewind = true});
  };
  installHandlers();
  on("onCreate", [](Scene& me) { static_cast<ResultsScene&>(me).build(); });
  on("beforeEnter", [](Scene& me) { static_cast<ResultsScene&>(me).enter(); });
  on("onEnter", [](Scene& me) { static_cast<ResultsScene&>(me).startThread(); });
  on("afterEnter", [](Scene& me) {
    auto& fin = static_cast<ResultsScene&>(me);
    // The task starts with a weak pointer, so a scene that is already gone plays nothing. Once
    // playSequence runs, the locked pointer keeps the scene alive until it returns or is
    // cancelled.
    std::weak_ptr<Scene> weak = fin.self();
    fin.sequence = SYNC(
        [weak] {
          if (auto s = std::dynamic_pointer_cast<ResultsScene>(weak.lock())) s->playSequence();
        },
        "fin:sequence");
  });
  on("onExit", [](Scene& me) {
    auto& fin = static_cast<ResultsScene&>(me);
    // Timers and sequence stop before the exit animations, or a step still pending could show a
    // part again while the others leave.
    fin.cleanup();
    if (fin.sequence) CANCEL(fin.sequence);
    fin.sequence.reset();
    if (fin.isHideNoAnimation) return;
    fin.exitAnimations();
    WAIT(500);  // the leaving parts finish before the next scene
  });
  on("onDestroy", [](Scene& me) {
    auto& fin = static_cast<ResultsScene&>(me);
    // Repeats the work of onExit for a scene destroyed without it; after a regular exit the
    // handles are empty already.
    fin.cleanup();
    if (fin.sequence) CANCEL(fin.sequence);
    for (const std::string& path : fin.preloadList) R().releaseTexture(path);
    fin.preloadList.clear();
  });
  on("onSuspend", [](Scene& me) { static_cast<ResultsScene&>(me).onSuspend(); });
  on("onResume", [](Scene& me) {
    me.hideHighlight(true);
    static_cast<ResultsScene&>(me).onResume();
  });
  on("onKey", [](Scene& me, const SceneParams& p) { return static_cast<ResultsScene&>(me).developerKey(p); });
}

// Shares the scene's ownership while pointing at its CommandTarget base, so whoever holds the
// target keeps the whole scene alive.
std::shared_ptr<CommandTarget> ResultsScene::commandTarget() {
  return std::shared_ptr<CommandTarget>(self(), static_cast<CommandTarget*>(this));
}

void ResultsScene::mixInPlugin(const std::string& path) { mixin<match::FinScreen>(*this, path); }

// Creates the parts that each mode uses. What depends on the match waits for `enter`.
void ResultsScene::build() {
  // Both outcomes' music is loaded up front, so that the sequence starts its music at once.
  if (findAUDIO())
    for (const char* music : {"fin_win", "fin_lose"}) AUDIO().load("music", music);
  root = std::make_shared<eng::Group>();
  root->setId("fin");
  insert(root);
  eng::Group& r = *root;
  bgWidget = widget<FinBackground>(r, "ui.fin.bg");
  title = widget<FinTitle>(r, "ui.fin.title");
  groupCombo = widget<StreakLine>(r, "ui.fin.combo");
  p1 = widget<ResultCard>(r, "ui.fin.picture", {{"style", "left"}, {"id", "p1"}});
  p2 = widget<ResultCard>(r, "ui.fin.picture", {{"style", "right"}, {"id", "p2"}});
  labelWin = widget<WinLabel>(r, "ui.fin.labelWin");
  buttonBar = widget<ResultButtons>(r, "ui.fin.buttons");
  // A plain pointer back: the scene holds the bar, and an owning one would form a cycle.
  buttonBar->fin = this;
}

// Each path is noted once per preload, and onDestroy releases each entry once, so the two stay
// balanced.
void ResultsScene::preload(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    R().preloadTexture(path);
    preloadList.push_back(path);
  }
}

// The match has to be in place before prepareFin, and the cards are filled after it. Which extra
// widgets are created here decides which branches the sequence takes later.
void ResultsScene::enter() {
  // The sample steps in when canned matches are allowed and no mode is set, so a real match is not
  // overwritten.
  if (cannedMatchAllowed() && findSession() && GAME().mode.empty()) setUpSampleFin();
  preload({"img/particle/flare_2.png"});
  preload(std::vector<std::string>(std::begin(kConfetti), std::end(kConfetti)));
  prepareFin();
  GameRecord& g = GAME();
  eng::Group& r = *root;
  if (g.mode == "live") {
    host = widget<RoundPicture>(r, "ui.roundPicture", {{"role", "host"}, {"id", "host"}});
    host->setY(TOP(130, "safe"));
    // Starts at a tenth of its size and springs to full size in half a second.
    host->setScale(0.1, 0.1);
    transition::play(host, TransitionParams{.xScale = 1, .yScale = 1, .time = 500, .easing = eng::easing::outBack});
    if (g.host) host->joined(Json{{"uid", g.host->uid}, {"name", g.host->name}, {"fbid", g.host->fbid}, {"avatar", g.host->avatar}}, true);
  }
  // Dereferences the seat, so callers test it for null first.
  const auto seat = [](const std::shared_ptr<PlayerRecord>& s) {
    Json j = seatJson(*s);
    j["score"] = s->score;
    return j;
  };
  if (g.p1) p1->setPlayer(seat(g.p1));
  if (g.p2) p2->setPlayer(seat(g.p2));
  const std::string winner = finWinnerSide();
  // The loser's card loses its colour; with no winner both keep theirs.
  if (winner == "p1") p2->setMono();
  else if (winner == "p2") p1->setMono();
  // A stage match gets reward rows; friend and live matches get a scoreboard, a prize and a
  // barrage. Another mode gets neither set.
  if (g.mode == "pve") {
    reward = widget<RewardRows>(r, "ui.fin.reward");
  } else if (g.mode == "pvf" || g.mode == "live") {
    declaration = widget<Scoreboard>(r, "ui.fin.declaration");
    // The prize belongs to this scene, so its tap handler holds the scene weakly and ignores a tap
    // after it has gone.
    std::weak_ptr<Scene> weak = self();
    groupPrize = widget<PrizeDisplay>(r, "ui.prize", {{"id", "groupPrize"}}, PrizeOptions{.onRelease = [weak] {
                                        auto s = std::dynamic_pointer_cast<ResultsScene>(weak.lock());
                                        if (!s || !s->prizeTapTaken()) return;
                                        AUDIO().play("sound", "click");
                                        storyboard().showOverlay("dialog.chestList");
                                      }});
    // Invisible at first: the sequence gives it the scoreboard's height and then fades it in.
    groupPrize->setAlpha(0);
    groupPrize->setPrize(g.prize, true);
    barrLayer = widget<Barr>(r, "ui.barr", {{"num", 8}, {"timeMin", 6000}, {"timeMax", 12000}, {"id", "barr"}});
    barrLayer->setY(-30);
  }
  // The widgets created after the host's picture would otherwise lie over it.
  if (host) r.toFront(host.get());
}

// Opens the prize list for the host and the players, not for onlookers, and for nobody while the
// rematch label is visible.
bool ResultsScene::prizeTapTaken() const {
  const GameRecord& g = GAME();
  if (buttonBar && buttonBar->lblRematch && buttonBar->lblRematch->alpha() > 0) return false;
  return g.isHost || g.isPlayer;
}

void ResultsScene::sequenceStep(const std::string& step) {
  if (APP().debug) ps("[fin] " + step);
}

// Reveals the result in a fixed order inside a task. The waits written here add up to 1560 ms
// without a winner and to 2160 ms for a decided stage match, or 2260 with the broke stamp;
// whatever afterFin takes comes on top.
void ResultsScene::playSequence() {
  GameRecord& g = GAME();
  bgWidget->show(500);
  p1->play();
  p2->play();
  WAIT(500);
  // Taken after the opening half second and held to the end of the function, so the screen stays
  // locked until the last step is over.
  ScreenLock held = holdScreenLock();
  sequenceStep("start");
  const std::string winner = finWinnerSide();
  const bool room = g.mode == "pvf" || g.mode == "live";
  eng::Group& r = *root;
  if (!winner.empty()) {
    sequenceStep("win");
    labelWin->show();
    // Confetti is for a win of the left side; the label and the flare come for either winner.
    if (winner == "p1") confetti = UI({.options = Json{{"path", "ui.fin.confetti"}}, .parent = &r});
    bgWidget->showFlare();
    // The crown asks for more than a winner: a friend or live match that ended without a special
    // reason, or a stage match that beat the boss.
    if ((room && g.reason.empty()) || (g.mode == "pve" && g.isBossLose)) {
      auto c = widget<Crown>(r, "ui.fin.crown");
      crown = c;
      c->play();
    }
    if (g.mode == "pve" && g.isBroken) {
      auto b = widget<BrokeStamp>(r, "ui.fin.broke");
      broke = b;
      b->show();
      WAIT(100);
    }
    if (g.mode == "pve") {
      betAnima = widget<CoinSpray>(r, "ui.fin.rewardAnimation");
      betAnima->setY(p1->y() + 10);
      betAnima->play();
      WAIT(600);
    }
  }
  sequenceStep("title");
  title->show();
  WAIT(250);
  sequenceStep("combo");
  groupCombo->show();
  WAIT(200);
  statusBubbles();
  if (reward) {
    sequenceStep("reward");
    reward->show(500);
  } else if (declaration) {
    sequenceStep("declaration");
    declaration->show(500);
    // Set here and not on entry, because the prize takes over the scoreboard's height at the
    // moment it appears.
    groupPrize->setY(declaration->y());
    transition::play(groupPrize, TransitionParams{.alpha = 1, .time = 200});
  }
  WAIT(300);
  sequenceStep("afterFin");
  // Runs before the buttons show, so its work is done by the time the player can choose.
  afterFin();
  WAIT(10);
  sequenceStep("buttons");
  buttonBar->show();
  if (findStatusBar()) updateStatusBar(false);
  WAIT(300);
  sequenceStep("unlock");
}

// Tells in a bubble at the loser's card why the match ended early; a match played out shows none.
void ResultsScene::statusBubbles() {
  const GameRecord& g = GAME();
  const std::string winner = finWinnerSide();
  if (winner.empty()) return;
  const std::string loser = winner == "p1" ? "p2" : "p1";
  SessionGame* engine = finMatchEngine();
  // Without an engine the sides map directly: p1 to "pa" and p2 to "pb". A role that is neither
  // counts as seated.
  const std::string seat = engine ? engine->getLocalRole(loser) : (loser == "p1" ? "pa" : "pb");
  const bool seated = seat == "pa" ? g.pa != nullptr : seat == "pb" ? g.pb != nullptr : true;
  std::string text;
  // Having left outranks the reason. If p2 loses, its role is "pb" and that seat is empty, the
  // bubble says so even when the reason is "dc".
  if (!seated) text = "已離開";
  else if (g.reason == "dc") text = "連線中斷";
  else if (g.reason == "giveup") text = "投降";
  if (!text.empty()) chatBubble(loser).show(_(text), true);
}

void ResultsScene::setPrize(const std::string& prize) {
  // The match record is updated even where no prize is displayed, so a display built later from it
  // shows the same prize.
  GAME().prize = prize;
  if (groupPrize) groupPrize->setPrize(prize, true);
}

// Lets a copy of the prize's picture fly in a curve to a player's card and returns after the
// landing. Must run in a task because of the wait. Without a player record, a display or a
// reserved prize it returns at once.
void ResultsScene::flyPrizeToUser(const std::string& seat, const std::string& speed) {
  const GameRecord& g = GAME();
  const std::any* v = globals().peek("_USER");
  if (!v || !groupPrize || g.prizeReserved.empty()) return;
  const Json info = USER().call("getOnlinePrizeInfo", Json::array({g.prizeReserved}));
  if (!info.is_object()) return;
  // The picture leaves the display because the flying one takes its place.
  if (groupPrize->picture) {
    groupPrize->picture->removeSelf();
    groupPrize->picture = nullptr;
  }
  const Json pic = info.value("pic", Json::object());
  // A picture without a usable scale counts as 1; the flying image is then drawn at 0.9.
  const double scale = pic.is_object() ? toNumber(pic.value("scale", Json(1))).value_or(1) : 1;
  auto flying = std::make_shared<eng::Group>();
  flying->setId("prizeFlight");
  flying->setPosition(0, groupPrize->y());
  root->insert(flying);
  // The turn is the content's, so that it runs on its own timing beside the flight.
  auto spinning = std::make_shared<eng::Group>();
  spinning->setId("prize");
  flying->insert(spinning);
  if (auto img = makeImage(imgSourceFromJson(pic.is_object() ? pic : Json::object()))) {
    img->setScale(scale * 0.9, scale * 0.9);
    spinning->insert(img);
  }
  IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/_glow.png")},
                 .set = {.scale = 0.5, .blendMode = "add", .alpha = 0.2, .parent = spinning.get()}});
  AUDIO().play("sound", "blip");
  const bool slow = speed == "slow";
  // A slow flight takes 1500 ms with the turn from 300 to 900, a fast one 1000 ms with the turn
  // from 200 to 600. The wait outlasts the flight by 100 ms in both cases.
  const double flight = slow ? 1500 : 1000, spinAt = slow ? 300 : 200, spin = slow ? 600 : 400, wait = slow ? 1600 : 1100;
  const bool left = seat != "p2";
  const auto& card = left ? p1 : p2;
  // The first control point pulls the path out to the card's side; the second coincides with the
  // card, which draws the curve in towards its end.
  motion().play(flying, MotionOptions{.x = card->x(), .y = card->y(), .cx1 = left ? -90.0 : 90.0, .cy1 = 50,
                                      .cx2 = card->x(), .cy2 = card->y(), .easing = eng::easing::outQuad, .time = flight,
                                      .timeFadein = 200, .timeFadeout = 200});
  transition::play(spinning, TransitionParams{.rotation = left ? 360.0 : -360.0, .time = spin, .delay = spinAt});
  WAIT(wait);
}

// Any side other than "p2" means the left card. Valid from `build` on, like the two accessors
// below.
match::ChatBubble& ResultsScene::chatBubble(const std::string& side) { return *(side == "p2" ? p2 : p1)->chatBubble; }
match::FinScreen::RematchButtons& ResultsScene::buttons() { return *buttonBar; }
match::FinScreen::Bg& ResultsScene::bg() { return *bgWidget; }

// Gives callers a layer in each mode, so they can add messages without testing for one. The quiet
// one is shared by all scenes, which works because it keeps nothing.
match::BarrLayer& ResultsScene::barr() {
  if (barrLayer) return *barrLayer;
  static QuietBarr quiet;  // stateless
  return quiet;
}

// Runs on exit and again on destruction, so it empties each handle it cancels and hides only those
// dialogs that are open.
void ResultsScene::cleanup() {
  stopThread();
  for (const auto& t : handleReplay) timer::cancel(t);
  handleReplay.clear();
  timer::cancel(handleTimeoutGameStart);
  handleTimeoutGameStart = {};
  for (const char* d : {"dialog.chat", "dialog.barr", "dialog.confirm"})
    if (storyboard().getScene(d)) storyboard().hideOverlay(d);
}

void ResultsScene::leaveGame() {
  if (findAUDIO()) AUDIO().play("music", "main");
  // The queue first and the thread last: a kick calls this from the thread itself.
  CMD().cancel("*");
  // In a task of its own, so the way back does not wait for the network.
  if (globals().peek("_NET")) SYNC([] { NET().leaveGame(); }, "fin:leaveGame");
  // Back to the scene the match was started from, or to the home where none was noted.
  storyboard().gotoScene(GAME().backSceneId.value_or("home"), GotoOptions{.effect = "waitBack", .time = 500});
  stopThread();
}

// Parts from `build` are hidden directly; those that depend on the mode or outcome are tested
// first.
void ResultsScene::exitAnimations() {
  bgWidget->hide();
  buttonBar->hide();
  labelWin->hide();
  p1->hide();
  p2->hide();
  title->hide();
  groupCombo->hide();
  // These three are kept as general display objects, so the cast finds their own `hide`; one that
  // was not created gives null and is skipped.
  if (auto b = std::dynamic_pointer_cast<BrokeStamp>(broke)) b->hide();
  if (auto c = std::dynamic_pointer_cast<Crown>(crown)) c->hide();
  if (auto c = std::dynamic_pointer_cast<Confetti>(confetti)) c->hide();
  if (reward) reward->hide();
  if (declaration) declaration->hide();
  if (groupPrize) transition::play(groupPrize, TransitionParams{.alpha = 0, .time = 300});
  for (const eng::DisplayPtr& o : {eng::DisplayPtr(barrLayer), eng::DisplayPtr(host)})
    if (o) transition::play(o, TransitionParams{.alpha = 0, .time = 500, .easing = eng::easing::outQuad});
}

// Answers key presses in the simulator: d drops the connection and c restores it. True tells the
// caller that the key was used; releases and other keys give false.
bool ResultsScene::developerKey(const SceneParams& params) {
  if (!IS_SIMULATOR() || !params.key || params.key->phase != "down") return false;
  const std::string& k = params.key->keyName;
  if (k == "d") {
    UTIL().showTempLabel("斷線");
    NET().testAbnormalDisconnect();
  } else if (k == "c") {
    UTIL().showTempLabel("重新連線");
    NET().callService("on_self_recovery");
  } else {
    return false;
  }
  return true;
}

void registerFinWidgetModules() {
  registerFinDecorModules();
  registerResultCardModule();
  registerFinRewardModules();
  registerResultButtonsModule();
}

void registerFinScene() {
  // The scene's `build` throws on a missing widget module, so these are registered along with the
  // scene.
  registerFinWidgetModules();
  registerSceneModule("src.fin", [] { return ScenePtr(storyboard().newScene<ResultsScene>()); });
}

}  // namespace morvane
