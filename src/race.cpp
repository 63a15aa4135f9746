/*
 * Plays one timed round with a fixed question in a scene that is also the target of its own
 * command queue. Entering shows the background and clock, after which the scene starts the queue
 * and sends itself "round_start"; the handler runs playRound in a task. That task reveals the
 * question and buttons, hands the timing to raceCountdown, then locks the buttons and shows the
 * answers. The countdown knows the parts through callbacks alone and writes its progress into the
 * shared match record. Leaving the scene stops both the queue and the task.
 */
#include "src/race.hpp"

#include "engine/core/engine.hpp"
#include "lib/_CMD.hpp"
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/startUpParts.hpp"
#include "src/ui/race/buttons.hpp"
#include "src/ui/race/clock.hpp"
#include "src/ui/race/labelQuestion.hpp"
#include "src/ui/race/labelRound.hpp"
#include "src/ui/room/bg.hpp"
#include "src/ui/room/speedLine.hpp"
#include "src/ui/room/userWrong.hpp"

namespace morvane {

namespace {

// Eight checks of 130 ms make one counted second last 1040 ms, not 1000, so a ten-second rule runs
// for 10400 ms after the lead-in at normal speed.
constexpr int kChecksPerSecond = 8;
constexpr double kCheckMs = 130, kLeadInMs = 200;

// Waits until the frame clock reaches `at`: the checks keep to their own times, so frame rounding
// never adds up over a round.
void waitUntil(double at) {
  // The predicate says whether to go on waiting, so it is true until the time is reached. A time
  // already past does not hold the round up.
  WAIT(std::function<bool()>([at] { return eng::engine().nowMs() < at; }));
}

template <class W>
std::shared_ptr<W> part(eng::Group& parent, const std::string& path, const std::string& id) {
  // Both a failed creation and a widget of another class end as null here and throw, so build
  // never stores an empty part.
  auto w = std::dynamic_pointer_cast<W>(UI({.options = Json{{"path", path}}, .parent = &parent}));
  if (!w) throw ProgrammingError("race", "無法建立 " + path);
  w->setId(id);
  return w;
}

// The scene runs the command queue itself: it is the queue's target, with the handler of
// "round_start".
class RaceScene : public Scene, public CommandTarget {
 public:
  explicit RaceScene(Storyboard& board) : Scene(board), CommandTarget("race") {
    isAutoRemove = true;
    setHandler("exec_round_start", [](CommandTarget& t, Command&, double) {
      ps("exec_round_start");
      static_cast<RaceScene&>(t).startRound();
    });
    on("onCreate", [](Scene& me) { static_cast<RaceScene&>(me).build(); });
    on("beforeEnter", [](Scene& me) { static_cast<RaceScene&>(me).prepare(); });
    on("onEnter", [](Scene& me) { static_cast<RaceScene&>(me).open(); });
    on("afterEnter", [](Scene& me) {
      auto& s = static_cast<RaceScene&>(me);
      ps("race 比賽開始, 發出round_start");
      // The queue gets its target before the command is added, so "round_start" meets the handler
      // set in the constructor. By now the waits in open are over.
      CMD().startThread(s.target());
      CMD().add(Json{{"action", "round_start"}, {"round", 1}});
    });
    on("onExit", [](Scene& me) { static_cast<RaceScene&>(me).close(); });
    on("onDestroy", [](Scene& me) { static_cast<RaceScene&>(me).close(); });
  }

  std::shared_ptr<eng::Group> root;
  std::shared_ptr<RoomBackground> bg;
  std::shared_ptr<RaceQuestionLabel> question;
  std::shared_ptr<RaceButtons> buttons;
  std::shared_ptr<RaceRoundBanner> banner;
  std::shared_ptr<RaceClock> clock;
  std::shared_ptr<WrongFlash> wrong;
  std::shared_ptr<SpeedLines> lines;
  TaskRef round;

 private:
  std::shared_ptr<CommandTarget> target() {
    // The aliasing constructor points at the CommandTarget base but shares the scene's ownership,
    // so holding the target also keeps the scene alive.
    return std::shared_ptr<CommandTarget>(self(), static_cast<CommandTarget*>(this));
  }

  void build() {
    root = std::make_shared<eng::Group>();
    root->setId("race");
    insert(root);
    eng::Group& r = *root;
    bg = part<RoomBackground>(r, "ui.room.bg", "bg");
    question = part<RaceQuestionLabel>(r, "ui.race.labelQuestion", "labelQuestion");
    buttons = part<RaceButtons>(r, "ui.race.buttons", "buttons");
    banner = part<RaceRoundBanner>(r, "ui.race.labelRound", "labelRound");
    clock = part<RaceClock>(r, "ui.race.clock", "clock");
    clock->setY(TOP(50, "safe"));
    wrong = part<WrongFlash>(r, "ui.room.userWrong", "userWrong");
    lines = part<SpeedLines>(r, "ui.room.speedLine", "speedLine");
  }

  void prepare() {
    hideStatusBarNow();
    bg->setEffect();
    clock->reset(10);
  }

  // In the entry's task: the entry completes when this returns.
  void open() {
    bg->show();
    WAIT(800);
    clock->show();
    WAIT(1000);
  }

  // Left or removed: the queue stops, and so does a round still running on the scene's parts.
  void close() {
    // Runs on exit and again on destruction, so it must bear a second call; clearing `round` keeps
    // the task from being cancelled twice.
    CMD().stopThread(target());
    if (round) CANCEL(round);
    round = nullptr;
  }

  void startRound() {
    // A repeated "round_start" ends the running round first, so two tasks never drive the same
    // clock and buttons.
    if (round) CANCEL(round);
    std::weak_ptr<Scene> weak = self();
    round = SYNC(
        [weak] {
          if (auto s = std::static_pointer_cast<RaceScene>(weak.lock())) s->playRound();
        },
        "race:round_start");
  }

  void playRound() {
    // The prototype plays on whatever match record there is; without one it has no rule to time.
    const std::shared_ptr<GameRecord> game = findGame();
    if (!game) {
      ps("[race] round_start: 沒有比賽紀錄");
      return;
    }
    GameRecord& g = *game;
    const Json q{{"q", "q"}, {"o", Json::array({"1", "2", "3", "4"})}};
    buttons->reset();
    question->setQuestion(q);
    buttons->setAnswer(q["o"], false);
    clock->reset(10);
    banner->show();
    question->show(q);
    WAIT(1500);
    buttons->show();
    SessionGame& session = SESSION().match();
    // Returns when both sides have answered or the time is up. The callbacks are called only while
    // it runs, so their captures of this function's locals stay valid.
    raceCountdown(g, {.userAnswered = [&session] { return session.getAnswer("user").has_value(); },
                      .bothAnswered =
                          [&session] { return session.getAnswer("p1").has_value() && session.getAnswer("p2").has_value(); },
                      .tick =
                          [this](int tick, int left) {
                            clock->seGaugeUser(tick);
                            clock->seGaugeRival(tick);
                            clock->setText(left);
                          },
                      .unlockButtons = [this] { buttons->unlock(); },
                      .showSpeedLines = [this] { lines->show(); }});
    // Moves the record past the second the countdown ended in: both answering in second 4 leaves
    // 5, and a full ten-second round leaves 11.
    g.timeNow += 1;
    buttons->lock();
    WAIT(100);
    clock->stop();
    lines->hide();
    WAIT(1500);
    buttons->showAnswerStat();
  }
};

}  // namespace

void registerRaceScene() {
  registerSceneModule("src.race", [] { return ScenePtr(storyboard().newScene<RaceScene>()); });
}

// Times a round against deadlines computed from `start`, so a late frame delays one check and not
// the ones after it. Every callback may be empty. It blocks its caller, so it has to run inside a
// task.
void raceCountdown(GameRecord& g, const RaceCountdownParts& parts) {
  ps("紀錄倒數開始時間");
  // `unit` scales all the waits: a speed factor of 2 gives 0.5, and a 130 ms check takes 65 ms.
  const double start = eng::engine().nowMs(), unit = 1 / speedFactor();
  g.roundStartTime = start;
  // Just a player's buttons are unlocked; an onlooker's stay as they were.
  if (g.isPlayer && parts.unlockButtons) parts.unlockButtons();
  waitUntil(start + kLeadInMs * unit);
  for (int i = 1; i <= g.rule.time; ++i) {
    // The planned start of second `i`: at normal speed, second 3 begins at 200 + 2 * 1040 = 2280
    // ms after `start`.
    const double second = start + (kLeadInMs + (i - 1) * kChecksPerSecond * kCheckMs) * unit;
    g.timeNow = i;
    // The clock's real reading, which can lie a little after the planned `second`.
    g.timeStartTime = eng::engine().nowMs();
    const int left = g.rule.time - i;
    if (parts.tick) parts.tick(i, left);
    // With a ten-second rule this holds in seconds 8, 9 and 10, so the callback can be called up
    // to three times and has to bear repeats.
    if (parts.userAnswered && !parts.userAnswered() && left <= 2 && parts.showSpeedLines) parts.showSpeedLines();
    for (int k = 0; k < kChecksPerSecond; ++k) {
      // Tested before each wait, so answers already in end the round at once and later ones are
      // noticed at the next check.
      if (parts.bothAnswered && parts.bothAnswered()) {
        ps("雙方回答，進入回合結束");
        return;
      }
      // The eighth deadline, second + 1040 ms, is the planned start of the next second, so no gap
      // opens between them.
      waitUntil(second + (k + 1) * kCheckMs * unit);
    }
  }
  ps("回合結束");
}

}  // namespace morvane
