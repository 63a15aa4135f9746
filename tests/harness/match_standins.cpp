/*
 * Implements simple screens that take the place of the match screens in tests: they draw plain
 * rectangles and text, and note what the match code asks of them in a log on the current engine.
 * registerStandInScreens() puts factories in the scene-module registry; a screen built by one
 * leaves a weak reference in a per-engine table, where the accessors at the end find it. Control
 * enters through taps on named buttons and through queued commands that reach the handlers a
 * screen installs while its command thread runs. The screens read the match from GAME(), so that
 * record must be filled before they enter. Methods that call WAIT hold up their caller and belong
 * in a task.
 */
#include "tests/harness/match_standins.hpp"

#include <algorithm>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/ui_core.hpp"
#include "lib/timing.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/barr.hpp"
#include "src/dialog/room_dialogs.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/dialog/match.hpp"
#include "src/dialog/match_dialogs.hpp"
#include "src/ext/_SESSION/session_game.hpp"
#include "src/ext/match/room_service.hpp"
#include "src/ext/pvf/duel_screens.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/chatBubble.hpp"
#include "src/ui/gear.hpp"
#include "src/ui/itemLabel.hpp"
#include "src/ui/roundPicture.hpp"

namespace morvane::testing {

using match::ChatBubble;
using match::Toggle;

// Picks the entries of one part in the order they were noted. An empty `op` matches every
// operation of that part, which is how ops() uses it. Parts match by their full name, so "room"
// does not bring in "room.buttons".
std::vector<Json> StandInLog::of(const std::string& who, const std::string& op) const {
  std::vector<Json> out;
  for (const Json& c : calls)
    if (c["who"] == who && (op.empty() || c["op"] == op)) out.push_back(c);
  return out;
}

// Only the operation names, with order and repeats kept, so a test can compare a whole call
// sequence of one part.
std::vector<std::string> StandInLog::ops(const std::string& who) const {
  std::vector<std::string> out;
  for (const Json& c : of(who)) out.push_back(c["op"].get<std::string>());
  return out;
}

// Both are services of the current engine. With several clients in one process, the caller must
// make the right engine current first, or it reads another client's log or setup.
StandInLog& standInLog() { return eng::engine().service<StandInLog>(); }
StandInSetup& standInSetup() { return eng::engine().service<StandInSetup>(); }

// Stamps the entry with the engine's own time rather than real time. Methods that note and then
// WAIT are therefore logged with the moment they began.
void noteCall(const std::string& who, const std::string& op, Json args) {
  standInLog().calls.push_back(Json{{"at", eng::engine().nowMs()}, {"who", who}, {"op", op}, {"args", std::move(args)}});
}

namespace {

// ------------------------------------------------------------------ plain shapes

std::shared_ptr<eng::Group> group(eng::Group& parent, const std::string& id, double x = 0, double y = 0) {
  // The parent holds the new group through the insert; the returned pointer is for callers that
  // must move, hide or label it later. The id becomes one step of the driver path, so renaming it
  // breaks taps by path.
  auto g = std::make_shared<eng::Group>();
  g->setId(id);
  g->setPosition(x, y);
  parent.insert(g);
  return g;
}

std::shared_ptr<eng::Rect> rect(eng::Group& parent, const std::string& id, double w, double h, eng::Color c,
                                double x = 0, double y = 0) {
  auto r = std::make_shared<eng::Rect>(w, h);
  r->setId(id);
  r->setFillColor(c);
  r->setPosition(x, y);
  parent.insert(r);
  return r;
}

std::shared_ptr<eng::Text> text(eng::Group& parent, const std::string& id, const std::string& s, double x, double y,
                                double size = 12, eng::Color c = {1, 1, 1, 1}) {
  auto t = std::make_shared<eng::Text>(eng::TextStyle{.text = s, .size = size});
  t->setId(id);
  t->setFillColor(c);
  t->setPosition(x, y);
  parent.insert(t);
  return t;
}

constexpr eng::Color kGrey{0.45, 0.45, 0.5, 1}, kGreen{0.2, 0.7, 0.3, 1}, kRed{0.8, 0.2, 0.2, 1},
    kBlue{0.2, 0.4, 0.8, 1}, kDark{0.1, 0.12, 0.2, 1}, kYellow{0.9, 0.8, 0.2, 1};

// A string is returned without quotes, null becomes an empty label, and anything else is shown as
// its JSON text: "7" and the number 7 both give 7, and [1,2] gives [1,2].
std::string textOf(const Json& v) { return v.is_string() ? v.get<std::string>() : v.is_null() ? "" : v.dump(); }

// A toggle that notes its calls; `start` is ignored while running.
struct NotedToggle : Toggle {
  std::string who;
  bool running = false;
  explicit NotedToggle(std::string w) : who(std::move(w)) {}
  void start() override {
    // A second start gets an operation name of its own, so a test can tell a repeated start from a
    // real one. stop() below has no such check and is noted even when nothing runs.
    if (running) return noteCall(who, "start_ignored");
    running = true;
    noteCall(who, "start");
  }
  void stop() override {
    running = false;
    noteCall(who, "stop");
  }
  bool isRunning() const override { return running; }
};

// A speech bubble on a plain text. `label` is attached by the owning screen after construction;
// while it is null, calls are still noted and nothing is drawn.
struct NotedBubble : ChatBubble {
  std::string who;
  std::shared_ptr<eng::Text> label;
  explicit NotedBubble(std::string w) : who(std::move(w)) {}
  void show(const std::string& s, bool stays) override {
    if (label) label->setText(s);
    noteCall(who, "show", Json::array({s, stays}));
  }
  void hide() override {
    if (label) label->setText("");
    noteCall(who, "hide");
  }
};

// A barrage layer that draws nothing: each line added is only noted, with the sender's uid and the
// bubble kind.
struct NotedBarr : match::BarrLayer {
  std::string who;
  explicit NotedBarr(std::string w) : who(std::move(w)) {}
  void add(const std::string& msg, const std::string& uid, const Json& bubble) override {
    noteCall(who, "add", Json::array({msg, uid, bubble}));
  }
};

// A button: it takes the touches on it (as a widget button does) and acts on the tap.
void tappable(eng::DisplayObject& object, std::function<void()> fn) {
  object.addListener("touch", [](eng::Event&) { return true; });
  // A button given an empty function still consumes the tap, so the tap does not fall through to
  // what lies under it.
  object.addListener("tap", [fn = std::move(fn)](eng::Event&) {
    if (fn) fn();
    return true;
  });
}

// Every stand-in: a scene whose first child is a group with the screen's short id, so that driver
// paths read "room.buttons.btn1".
template <class Screen>
class StandIn : public Scene, public Screen {
 public:
  StandIn(Storyboard& board, const std::string& shortId) : Scene(board), Screen(shortId) {
    root_ = group(*this, shortId);
  }
  // The aliasing constructor gives a pointer to the CommandTarget base that shares ownership with
  // the scene. Whoever holds the target therefore keeps the whole screen alive, and no second
  // owner is created for the same object.
  std::shared_ptr<CommandTarget> commandTarget() override {
    return std::shared_ptr<CommandTarget>(self(), static_cast<CommandTarget*>(this));
  }
  void mixInPlugin(const std::string& path) override {
    noteCall(CommandTarget::id(), "mixin", Json::array({path}));
    mixin<Screen>(*this, path);
  }
  // The plug-in of the mode when one is registered (the modes come later; tests mix in probes).
  void mixInModePlugin(const std::string& path) {
    // With an empty or unregistered path nothing happens and no "mixin" entry is noted, so the log
    // shows whether a mode's plug-in was really there.
    if (!path.empty() && hasModule(path)) mixInPlugin(path);
  }
  eng::Group& root() { return *root_; }

 protected:
  void onTap(eng::DisplayObject& object, std::function<void()> fn) { tappable(object, std::move(fn)); }
  std::shared_ptr<eng::Group> root_;
};

// The per-engine table of shown stand-ins.
struct StandInScreens {
  explicit StandInScreens(eng::Engine&) {}
  // Weak, so the table never keeps a screen alive: once the storyboard lets one go, the matching
  // accessor returns null. A newly built screen of the same kind replaces the older entry.
  std::weak_ptr<match::RoomScreen> room;
  std::weak_ptr<match::MatchDialogScreen> matchDialog;
  std::weak_ptr<match::FinScreen> fin;
  std::weak_ptr<match::WaitingRoomScreen> lobby, box;
};
StandInScreens& screens() { return eng::engine().service<StandInScreens>(); }

// The common way out for the room, lobby and box. The scene change is asked for first, to the
// scene remembered in the record or to "home" if there is none. Leaving the network game gets its
// own task, so it does not depend on the command thread that is stopped at the end.
void leaveMatchScene(match::MatchScreen& screen) {
  const std::string back = GAME().backSceneId.value_or("home");
  noteCall("sound", "music", Json::array({"main"}));
  storyboard().gotoScene(back);
  SYNC([] { NET().leaveGame(); }, "standin:leaveGame");
  // Cancel first: called from the thread itself, stopping it ends the caller.
  CMD().cancel("*");
  screen.stopThread();
}

// ------------------------------------------------------------------ room

class StandInRoom : public StandIn<match::RoomScreen> {
 public:
  explicit StandInRoom(Storyboard& b) : StandIn(b, "room") { build(); }

  // The four answer buttons use two numberings. A place is the position on the screen, btn1 to
  // btn4; a code is the number of an option, and code 1 is the one painted green as correct.
  // `codeAt` maps place to code: with {3,1,4,2}, btn2 shows option 1.
  struct Buttons : match::RoomScreen::Buttons {
    StandInRoom* room = nullptr;
    std::shared_ptr<eng::Group> group;
    std::vector<std::shared_ptr<eng::Group>> btn;  // by place
    std::vector<std::shared_ptr<eng::Text>> label;
    std::vector<int> codeAt{1, 2, 3, 4};  // the option code at each place
    Json options = Json::array();
    bool locked = false;

    void reset() override {
      codeAt = {1, 2, 3, 4};
      locked = false;
      for (auto& b : btn) b->setAlpha(1);
      for (auto& l : label) l->setText("");
      noteCall("room.buttons", "reset");
    }
    void setAnswer(const Json& opts, bool shuffle, const std::optional<std::vector<int>>& seq) override {
      options = opts;
      // Starts from the plain order for each question, so a shuffle never builds on the previous
      // one. The shuffle then swaps each place with a place drawn from itself to the last, which
      // keeps `codeAt` a permutation of 1 to 4.
      codeAt = {1, 2, 3, 4};
      if (shuffle)
        for (int i = 0; i < 4; ++i) std::swap(codeAt[i], codeAt[static_cast<std::size_t>(dice(i, 3))]);
      // A given order of exactly four codes wins over the shuffle; another length is ignored. The
      // dice have been drawn by then if `shuffle` is set, so the random source has moved on in
      // either case. The codes must be a permutation of 1 to 4, because tint() relies on finding a
      // button for each of them.
      if (seq && seq->size() == 4) codeAt = *seq;
      for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t code = static_cast<std::size_t>(codeAt[i]);
        // Codes count from 1 and the options from 0. A code without an option leaves its button
        // blank: with two options in plain order, btn3 and btn4 are empty.
        label[i]->setText(opts.is_array() && code >= 1 && code <= opts.size() ? textOf(opts[code - 1]) : "");
      }
      noteCall("room.buttons", "setAnswer", Json::array({opts, shuffle, seq ? Json(*seq) : Json()}));
    }
    void show() override {
      group->setVisible(true);
      noteCall("room.buttons", "show");
    }
    void hide() override {
      group->setVisible(false);
      noteCall("room.buttons", "hide");
    }
    // Only sets a flag, which the tap handler in build() checks. A tap on a locked button is still
    // noted but no longer reaches hit().
    void lock() override {
      locked = true;
      noteCall("room.buttons", "lock");
    }
    void unlock() override {
      locked = false;
      noteCall("room.buttons", "unlock");
    }
    bool isLocked() const override { return locked; }
    // Finds the button that currently shows option `code`, wherever the shuffle put it. A code
    // that no button carries, such as 0, gives null.
    std::shared_ptr<eng::Group> place(int code) const {
      for (std::size_t i = 0; i < 4; ++i)
        if (codeAt[i] == code) return btn[i];
      return nullptr;
    }
    void tint(const std::string& side, int code) override {
      // child(1) is taken to be the face rectangle, and the cast does not check it. build() must
      // therefore go on inserting the face before the label.
      if (auto b = place(code)) std::static_pointer_cast<eng::Rect>(b->child(1))->setFillColor(code == 1 ? kGreen : kRed);
      // For the "p1" side the options that were not chosen fade. With code 2, the button of option
      // 2 turns red and those of options 1, 3 and 4 go to half opacity. Code 0 paints and fades
      // nothing.
      if (side == "p1" && code != 0)
        for (int c = 1; c <= 4; ++c)
          if (c != code) place(c)->setAlpha(0.5);
      noteCall("room.buttons", "tint", Json::array({side, code}));
    }
    void tintUnknow(const std::string& side, int code) override {
      noteCall("room.buttons", "tintUnknow", Json::array({side, code}));
    }
    void showButtonEffect(int code, const std::string& effect, const std::string& side) override {
      noteCall("room.buttons", "showButtonEffect", Json::array({code, effect, side}));
    }
    // The result tells the caller whether there was a bonus to show: 0 or less gives false. The
    // call is noted either way.
    bool showSkillPlus(const std::string& side, double percent) override {
      noteCall("room.buttons", "showSkillPlus", Json::array({side, percent}));
      return percent > 0;
    }
    void showBuffPlus(const std::string& side, bool shifted) override {
      noteCall("room.buttons", "showBuffPlus", Json::array({side, shifted}));
    }
    void showBoosterPlus(const std::string& side, bool shifted) override {
      noteCall("room.buttons", "showBoosterPlus", Json::array({side, shifted}));
    }
    // Paints the button of option 1 and then holds the caller for 1000 ms, so whatever follows in
    // that task starts a second later.
    void showCorrectAnswer() override {
      if (auto b = place(1)) std::static_pointer_cast<eng::Rect>(b->child(1))->setFillColor(kGreen);
      noteCall("room.buttons", "showCorrectAnswer");
      WAIT(1000);
    }
  };

  struct Clock : match::RoomScreen::Clock {
    std::shared_ptr<eng::Text> label;
    void reset(int s) override {
      label->setText(std::to_string(s));
      noteCall("room.clock", "reset", Json::array({s}));
    }
    void setText(int s) override {
      label->setText(std::to_string(s));
      noteCall("room.clock", "setText", Json::array({s}));
    }
    void seGaugeUser(int t) override { noteCall("room.clock", "seGaugeUser", Json::array({t})); }
    void seGaugeRival(int t) override { noteCall("room.clock", "seGaugeRival", Json::array({t})); }
    // Both stop overloads log the same operation name; only the arguments tell a stop for one side
    // from a stop of the whole clock.
    void stop(const std::string& side, int t) override { noteCall("room.clock", "stop", Json::array({side, t})); }
    void stop() override { noteCall("room.clock", "stop"); }
  };

  struct LabelQuestion : match::RoomScreen::LabelQuestion {
    std::shared_ptr<eng::Text> label;
    void downloadLogo(const std::string& f) override { noteCall("room.labelQuestion", "downloadLogo", Json::array({f})); }
    void show(const Json& q) override {
      // A question may come as an object, whose "q" field is shown, or as a bare value, which is
      // shown itself. An object without "q" leaves the label empty. The log keeps the question
      // whole in each case.
      label->setText(q.is_object() ? textOf(q.value("q", Json(""))) : textOf(q));
      noteCall("room.labelQuestion", "show", Json::array({q}));
    }
    void hide() override {
      label->setText("");
      noteCall("room.labelQuestion", "hide");
    }
  };

  struct LabelRound : match::RoomScreen::LabelRound {
    std::shared_ptr<eng::Text> label;
    void show() override {
      const GameRecord& g = GAME();
      // From the last round on, the label announces the final question instead of a number. With
      // rule.round 5, round 4 shows its number and round 5 the final text.
      label->setText(g.roundNow >= g.rule.round ? "最後一題" : "第  " + std::to_string(g.roundNow) + "  題");
      noteCall("room.labelRound", "show", Json::array({g.roundNow}));
      // The caller is held while the label is up, so the text is gone by the time show() returns.
      WAIT(1600);
      label->setText("");
    }
  };

  struct Portrait : match::RoomScreen::Portrait {
    std::string who;
    std::shared_ptr<eng::Text> name;
    NotedToggle thinkingMarks;
    NotedBubble bubble;
    // The parts take their log names from the portrait's: "room.p1" gives "room.p1.thinking" and
    // "room.p1.chatBubble". Tests look the calls up by these names.
    explicit Portrait(const std::string& w) : who(w), thinkingMarks(w + ".thinking"), bubble(w + ".chatBubble") {}
    void reset() override { noteCall(who, "reset"); }
    void correct() override { noteCall(who, "correct"); }
    void wrong() override { noteCall(who, "wrong"); }
    void unknow() override { noteCall(who, "unknow"); }
    Toggle& thinking() override { return thinkingMarks; }
    ChatBubble& chatBubble() override { return bubble; }
  };

  struct ScoreBar : match::RoomScreen::ScoreBar {
    std::string who;
    std::shared_ptr<eng::Rect> fill;
    explicit ScoreBar(const std::string& w) : who(w) {}
    void setValue(int score) override {
      const GameRecord& g = GAME();
      // The full height grows with the number of rounds. With rule.round 5 it stands for 200 * 6 =
      // 1200 points, so a score of 300 gives a scale of 0.25. Higher scores stop at 1, and zero or
      // less at 0.001, so the scale never becomes zero.
      const double full = 200.0 * (g.rule.round + 1);
      fill->setYScale(std::clamp(score / full, 0.001, 1.0));
      noteCall(who, "setValue", Json::array({score}));
    }
    void showError() override { noteCall(who, "showError"); }
  };

  struct Combo : match::RoomScreen::Combo {
    std::string who;
    explicit Combo(const std::string& w) : who(w) {}
    void show(int streak) override { noteCall(who, "show", Json::array({streak})); }
  };
  struct Flash : match::RoomScreen::Flash {
    std::string who;
    explicit Flash(const std::string& w) : who(w) {}
    void show() override { noteCall(who, "show"); }
    void hide(bool now) override { noteCall(who, "hide", Json::array({now})); }
  };
  struct Bg : match::RoomScreen::Bg {
    void shake(double px) override { noteCall("room.bg", "shake", Json::array({px})); }
  };

  Bg& bg() override { return bg_; }
  Buttons& buttons() override { return buttons_; }
  Clock& clock() override { return clock_; }
  LabelQuestion& labelQuestion() override { return question_; }
  LabelRound& labelRound() override { return round_; }
  Portrait& p1() override { return p1_; }
  Portrait& p2() override { return p2_; }
  ScoreBar& scoreBarP1() override { return bar1_; }
  ScoreBar& scoreBarP2() override { return bar2_; }
  Combo& comboP1() override { return combo1_; }
  Combo& comboP2() override { return combo2_; }
  Flash& userWrong() override { return userWrong_; }
  Flash& speedLine() override { return speedLine_; }

  // No particles are drawn. The emitter is reduced to its name and one [type, rate, duration in
  // ms] triple per particle, which is enough to compare what was asked for.
  void addEmitter(const EmitterSpec& spec) override {
    Json particles = Json::array();
    for (const auto& p : spec.particles) particles.push_back(Json::array({p.type, p.rate, p.durationMs}));
    noteCall("room", "addEmitter", Json::array({spec.name, particles}));
  }

  // Only opens a dialog; the match is not left here. The player test comes first, so a host who
  // also plays gets the give-up dialog, while a host who only watches and the audience get the
  // confirm dialog with their role in its data.
  void leave() override {
    const GameRecord& g = GAME();
    const std::string role = g.isPlayer ? "player" : g.isHost ? "host" : "audience";
    noteCall("room", "leave", Json::array({role}));
    if (role == "player") storyboard().showOverlay("dialog.giveup");
    else storyboard().showOverlay("dialog.confirm", SceneParams{.data = Json{{"role", role}}});
  }
  void cleanup() override {
    // The plug-in's hook goes first, before the overlays are closed and the command thread is
    // stopped.
    callHook("onCleanup");
    for (const char* d : {"dialog.chat", "dialog.giveup", "dialog.hint", "dialog.barr", "dialog.confirm"})
      storyboard().hideOverlay(d);
    stopThread();
    speedLine_.hide(true);
    clock_.stop();
    noteCall("room", "cleanup");
  }

  // The four open methods reveal groups that build() made and hid. They share the operation "open"
  // and differ in the argument, so `of("room", "open")` gives the order in which the parts
  // appeared.
  void openBackground() override {
    background_->setVisible(true);
    noteCall("room", "open", Json::array({"bg"}));
  }
  void openPortraits() override {
    portraits_->setVisible(true);
    noteCall("room", "open", Json::array({"portraits"}));
  }
  void openScoreBars() override {
    bars_->setVisible(true);
    noteCall("room", "open", Json::array({"scoreBars"}));
  }
  void openClock() override {
    clockGroup_->setVisible(true);
    noteCall("room", "open", Json::array({"clock"}));
  }

 private:
  // Builds the whole screen once, in the constructor. The names, music and clock time depend on
  // the match and are filled in by "beforeEnter" instead.
  void build() {
    eng::Group& r = root();
    background_ = group(r, "bg");
    rect(*background_, "bgFill", 320, 480, kDark);
    background_->setVisible(false);

    portraits_ = group(r, "portraits");
    // Walks over both seats with pointers to the member portraits, so the texts created here are
    // stored in the objects that p1() and p2() hand out.
    for (auto [p, x, id] : {std::tuple{&p1_, -110.0, "p1"}, std::tuple{&p2_, 110.0, "p2"}}) {
      auto g = group(*portraits_, id, x, -190);
      rect(*g, "face", 60, 60, id == std::string("p1") ? kBlue : kRed);
      p->name = text(*g, "name", "", 0, 42, 11);
      p->bubble.label = text(*g, "bubble", "", 0, 60, 10, kYellow);
    }
    portraits_->setVisible(false);

    bars_ = group(r, "scoreBars");
    for (auto [bar, x, id] : {std::tuple{&bar1_, -150.0, "scoreBarP1"}, std::tuple{&bar2_, 150.0, "scoreBarP2"}}) {
      auto g = group(*bars_, id, x, 0);
      rect(*g, "frame", 12, 200, kGrey);
      bar->fill = rect(*g, "fill", 10, 198, kYellow, 0, 99);
      // The anchor pins one end of the fill at y 99, so setValue() moves only the other end when
      // it scales. At scale 1 the 198 high fill sits inside the 200 high frame with 1 to spare at
      // both ends.
      bar->fill->setAnchor(0.5, 1);
      bar->fill->setYScale(0.001);
    }
    bars_->setVisible(false);

    clockGroup_ = group(r, "clock", 0, -190);
    rect(*clockGroup_, "ring", 56, 56, kGrey);
    clock_.label = text(*clockGroup_, "seconds", "", 0, 0, 20);
    // The clock is also the way out of the room: a tap on it opens the leave dialog.
    onTap(*clockGroup_, [this] { leave(); });
    clockGroup_->setVisible(false);

    question_.label = text(r, "labelQuestion", "", 0, -100, 14);
    round_.label = text(r, "labelRound", "", 0, -140, 16, kYellow);

    buttons_.room = this;
    buttons_.group = group(r, "buttons", 0, 60);
    // Places run from 0 here and ids from 1. The buttons are 40 high and 48 apart, which leaves a
    // gap of 8. `label` and `btn` are filled together and must stay in step, as setAnswer()
    // indexes them by the same place.
    for (int i = 0; i < 4; ++i) {
      auto b = group(*buttons_.group, "btn" + std::to_string(i + 1), 0, i * 48.0);
      rect(*b, "face", 240, 40, kGrey);
      buttons_.label.push_back(text(*b, "label", "", 0, 0, 13));
      buttons_.btn.push_back(b);
      onTap(*b, [this, i] {
        // The log gets the place, hit() gets the code. With `codeAt` {3,1,4,2}, a tap on btn2 is
        // noted as 2 and answers with option 1. The code is looked up at the time of the tap, so a
        // later shuffle is respected.
        noteCall("room.buttons", "tap", Json::array({i + 1}));
        if (!buttons_.locked) buttons_.hit(buttons_.codeAt[static_cast<std::size_t>(i)]);
      });
    }

    // Runs before the room is shown. The plug-in is chosen by the record's mode, so the mode must
    // be set before the scene change. An empty seat leaves its name label as it is.
    on("beforeEnter", [this](Scene&) {
      GameRecord& g = GAME();
      mixInModePlugin(match::roomPluginPath(g.mode));
      noteCall("sound", "music", Json::array({g.rule.music.value_or("")}));
      if (g.p1) p1_.name->setText(g.p1->name);
      if (g.p2) p2_.name->setText(g.p2->name);
      clock_.reset(g.rule.time);
    });
    on("onEnter", [this](Scene&) {
      std::weak_ptr<Scene> weak = self();
      // The opening runs as a task because it contains waits, such as the one in
      // LabelRound::show(). It captures the scene weakly, so a room that is gone before the task
      // starts is skipped; once locked, `s` keeps the room alive while the opening runs.
      opening_ = SYNC(
          [weak] {
            auto s = std::dynamic_pointer_cast<StandInRoom>(weak.lock());
            if (!s) return;
            s->playOpening();
            s->afterOpening();
          },
          "room:opening");
    });
    // Left during its opening, the room starts no thread and no round.
    on("onExit", [this](Scene&) {
      // The cancel has to come before cleanup(): an opening still running could otherwise go on to
      // afterOpening() after the thread had been stopped.
      if (opening_) CANCEL(opening_);
      opening_.reset();
      cleanup();
    });
    on("onSuspend", [this](Scene&) { onSuspend(); });
    on("onResume", [this](Scene&) { onResume(); });
  }

 public:
  // Does no cleanup of its own. The scene change in leaveMatchScene() leads to the room's "onExit"
  // handler, which calls cleanup().
  void leaveGame() override {
    noteCall("room", "leaveGame");
    leaveMatchScene(*this);
  }

 private:
  // Kept from "onEnter" until "onExit" so that leaving can cancel it. An opening that has finished
  // stays referenced until then.
  TaskRef opening_;
  Bg bg_;
  Buttons buttons_;
  Clock clock_;
  LabelQuestion question_;
  LabelRound round_;
  Portrait p1_{"room.p1"}, p2_{"room.p2"};
  ScoreBar bar1_{"room.scoreBarP1"}, bar2_{"room.scoreBarP2"};
  Combo combo1_{"room.comboP1"}, combo2_{"room.comboP2"};
  Flash userWrong_{"room.userWrong"}, speedLine_{"room.speedLine"};
  std::shared_ptr<eng::Group> background_, portraits_, bars_, clockGroup_;
};

// ------------------------------------------------------------------ dialog.match

class StandInMatchDialog : public StandIn<match::MatchDialogScreen> {
 public:
  // The matchmaking overlay. Showing it queues a "match" command and starts the thread that runs
  // it; from there the flow ends in showVs(), showError(), gotoLoginScene() or the user's cancel.
  explicit StandInMatchDialog(Storyboard& b) : StandIn(b, "dialog.match") {
    status_ = text(root(), "status", "", 0, 0, 14);
    cancel_ = group(root(), "btnCancel", 0, 120);
    rect(*cancel_, "face", 120, 36, kGrey);
    cancelLabel_ = text(*cancel_, "label", "取消", 0, 0, 13);
    cancel_->setVisible(false);
    onTap(*cancel_, [this] { cancelMatch(); });
    bg_.dialog = this;
    on("onCreate", [this](Scene&) {
      const std::string mode = GAME().mode;
      match::installModeService(mode);
      mixInModePlugin(match::matchPluginPath(mode));
    });
    on("beforeEnter", [](Scene&) {
      GameRecord& g = GAME();
      g.state = "match";
      // Remembers the scene under the dialog as the place to return to, which cancelMatch() and
      // leaveMatchScene() read later. With no main scene the earlier value stays.
      if (auto main = storyboard().getScene("#main")) g.backSceneId = main->id();
    });
    on("onEnter", [this](Scene&) {
      ++shows_;
      callHook("onMatchOpening");
      const GameRecord& g = GAME();
      // Only a "pve" match without a quest shows the text about searching for an opponent; other
      // modes and quest matches show the one about preparing the match.
      showMsg(g.mode == "pve" && !g.quest ? "正在搜尋對手" : "正在準備比賽");
      bg_.radar().start();
      // This command is what sets matchmaking going. It waits in the queue until the thread
      // started on the next line takes it.
      CMD().add(Json{{"action", "match"}});
      startThread();
    });
    on("onResume", [this](Scene&) { callHook("onResume"); });
    // A screen runs its command thread while it is shown; the hide of an earlier showing that comes
    // after the dialog was shown again leaves the new showing's thread.
    on("onExit", [this](Scene&) {
      // With two showings, a late hide of the first makes hides_ 1 against shows_ 2 and the thread
      // goes on; the hide of the second makes it 2 against 2 and stops it. Both counters last as
      // long as the dialog object.
      if (++hides_ >= shows_) stopThread();
    });
  }

  struct Bg : match::MatchDialogScreen::Bg {
    // Points back to the owning dialog, whose constructor sets it. The cancel-button methods use
    // it without a check.
    StandInMatchDialog* dialog = nullptr;
    NotedToggle radarToggle{"dialog.match.bg.radar"};
    void showTitle(const std::string& t, const std::string& s) override {
      noteCall("dialog.match.bg", "showTitle", Json::array({t, s}));
    }
    void showCancelButton(const std::string& t) override {
      dialog->cancelLabel_->setText(t);
      dialog->cancel_->setVisible(true);
      noteCall("dialog.match.bg", "showCancelButton", Json::array({t}));
    }
    // Fades out in 300 ms: the button takes taps until it is gone.
    void hideCancelButton() override {
      noteCall("dialog.match.bg", "hideCancelButton");
      // Held weakly because the timer fires 300 ms later, when the dialog and its button may be
      // gone.
      std::weak_ptr<eng::DisplayObject> button = dialog->cancel_;
      dialog->delay(300, [button](const eng::TimerEvent&) {
        if (auto b = button.lock()) b->setVisible(false);
      });
    }
    Toggle& radar() override { return radarToggle; }
  };

  Bg& bg() override { return bg_; }
  void showMsg(std::optional<std::string> t) override {
    // Once the dialog is in its error state, later progress messages must not cover the error
    // text, so they are only noted. Without a text the default one about searching is shown.
    if (isError()) return noteCall("dialog.match", "showMsg_ignored", Json::array({t.value_or("")}));
    status_->setText(t.value_or("正在搜尋對手"));
    noteCall("dialog.match", "showMsg", Json::array({status_->text()}));
  }
  void showError(std::optional<std::string> t) override {
    // Only the first failure takes effect; later ones are noted as ignored and leave the first
    // error's text and button in place.
    if (!failOnce()) return noteCall("dialog.match", "showError_ignored");
    status_->setText(t.value_or("網路連線錯誤"));
    noteCall("dialog.match", "showError", Json::array({status_->text()}));
    bg_.showCancelButton("確認");
    bg_.radar().stop();
    CMD().clear();
    std::weak_ptr<Scene> weak = self();
    // The hook gets a task of its own, so stopping the command thread below cannot cut it short.
    // The weak pointer covers a dialog that goes away before that task runs.
    SYNC([weak] {
      if (auto s = std::dynamic_pointer_cast<StandInMatchDialog>(weak.lock())) s->callHook("onMatchError");
    });
    // Last: called from the command thread (a failing exec_match), stopping it ends this call.
    stopThread();
  }
  // Timed for a task: the call is noted and the room asked for after 500 ms, and the dialog stays
  // over the room for another 350 + 500 ms. It hides 1350 ms after the call.
  void showVs() override {
    bg_.hideCancelButton();
    bg_.radar().stop();
    WAIT(500);
    noteCall("dialog.match", "showVs");
    storyboard().gotoScene("room");
    WAIT(350);
    WAIT(500);
    hide();
  }
  void gotoLoginScene() override {
    noteCall("dialog.match", "gotoLoginScene");
    storyboard().gotoScene("login");
    CMD().clear();
    callHook("onMatchCancel");
    hide();
    stopThread();  // last, as in showError
  }
  void hide() override {
    noteCall("dialog.match", "hide");
    Scene::hide();
  }

 private:
  // Reached only from the tap on the cancel button. A refused cancel is noted and changes nothing.
  // The phase set below makes a second tap return at once, so the scene change and the cancel hook
  // happen once for one cancel.
  void cancelMatch() {
    GameRecord& g = GAME();
    if (isCancelRefused()) return noteCall("dialog.match", "cancel_refused");
    if (g.phase == "match_cancelling") return;
    g.phase = "match_cancelling";
    noteCall("dialog.match", "cancel");
    bg_.radar().stop();
    noteCall("sound", "music", Json::array({"main"}));
    std::string back = g.backSceneId.value_or("home");
    // Cancelling must not lead back to a results screen. The test looks for "fin" anywhere in the
    // id, so every scene id containing these letters is replaced by "home", as is an empty one.
    if (back.empty() || back.find("fin") != std::string::npos) back = "home";
    storyboard().gotoScene(back);
    // This can stand in the middle here, unlike in showError(), because the call comes from a tap
    // and not from the command thread being stopped.
    stopThread();
    CMD().clear();
    callHook("onMatchCancel");
    hide();
  }
  Bg bg_;
  std::shared_ptr<eng::Text> status_, cancelLabel_;
  int shows_ = 0, hides_ = 0;  // showings entered and left, to tell a late hide from the last one
  std::shared_ptr<eng::Group> cancel_;
};

// ------------------------------------------------------------------ fin

class StandInFin : public StandIn<match::FinScreen> {
 public:
  explicit StandInFin(Storyboard& b) : StandIn(b, "fin") {
    title_ = text(root(), "title", "", 0, -150, 18);
    for (const char* side : {"p1", "p2"}) {
      auto g = group(root(), side, side == std::string("p1") ? -80 : 80, -60);
      // Both bubbles exist already, from the member initialiser, so at() finds them; only their
      // text is attached here.
      bubbles_.at(side).label = text(*g, "bubble", "", 0, 0, 11);
      players_[side] = text(*g, "name", "", 0, 30, 13, side == std::string("p1") ? kBlue : kRed);
    }
    prize_ = text(root(), "prize", "", 0, -110, 12);
    auto bar = group(root(), "buttons", 0, 160);
    double x = -110;
    for (const char* id : {"lblRematch", "btnRematch", "btnNew"}) {
      auto g = group(*bar, id, x, 0);
      x += 110;
      rect(*g, "face", 100, 32, kGrey);
      buttons_.labels[id] = text(*g, "label", id, 0, 0, 11);
      buttons_.groups[id] = g;
    }
    // The tap does nothing itself beyond the note: it calls the hook named "btnRematch", which
    // holds the actual behaviour.
    onTap(*buttons_.groups["btnRematch"], [this] {
      noteCall("fin.buttons", "tap", Json::array({"btnRematch"}));
      callHook("btnRematch");
    });
    on("beforeEnter", [this](Scene&) {
      prepareFin();
      // The players with their refereed scores.
      const GameRecord& g = GAME();
      // The seats are read only after prepareFin() has run. An empty seat is skipped, and a seat
      // named A with 640 points shows "A 640".
      for (const auto& [side, seat] : {std::pair{"p1", g.p1}, std::pair{"p2", g.p2}})
        if (seat) players_[side]->setText(seat->name + " " + std::to_string(seat->score));
    });
    on("onEnter", [this](Scene&) { startThread(); });
    on("afterEnter", [this](Scene&) {
      title_->setText(getGameResultTitle(GAME()));
      std::weak_ptr<Scene> weak = self();
      // afterFin() runs in its own task, so waits in it do not hold up the scene's enter event.
      // The screen is captured weakly in case it is left first.
      SYNC([weak] {
        if (auto s = std::dynamic_pointer_cast<StandInFin>(weak.lock())) s->afterFin();
      });
    });
    on("onExit", [this](Scene&) { cleanup(); });
    on("onSuspend", [this](Scene&) { onSuspend(); });
    on("onResume", [this](Scene&) { onResume(); });
    // An answer that keepsFirstRoundAnswer() accepts is passed on rather than used up on the
    // results screen. Any other answer ends here without effect.
    setHandler("exec_answer", [](CommandTarget&, Command& c, double) {
      if (match::keepsFirstRoundAnswer(GAME(), c)) CommandQueue::pass(c);
    });
    setHandler("exec_match", [](CommandTarget&, Command& c, double) { CommandQueue::pass(c); });
    services.playMusic = [](const std::string& m) { noteCall("sound", "music", Json::array({m})); };
    // Runs last in the constructor, so a test's setup sees the finished screen and can replace the
    // music service or the handlers set above.
    if (const auto& setup = standInSetup().fin) setup(*this);
  }

  struct Buttons : match::FinScreen::RematchButtons {
    std::map<std::string, std::shared_ptr<eng::Group>> groups;
    std::map<std::string, std::shared_ptr<eng::Text>> labels;
    void setLabel(const std::string& w, const std::string& t) override {
      // The check matters because operator[] on the map would add a null entry for an unknown name
      // and then use it. Unknown names are only noted. setVisible() does the same.
      if (labels.contains(w)) labels[w]->setText(t);
      noteCall("fin.buttons", "setLabel", Json::array({w, t}));
    }
    void setVisible(const std::string& w, bool v) override {
      if (groups.contains(w)) groups[w]->setVisible(v);
      noteCall("fin.buttons", "setVisible", Json::array({w, v}));
    }
    void reset(const std::string& w) override { noteCall("fin.buttons", "reset", Json::array({w})); }
  };
  struct Bg : match::FinScreen::Bg {
    void hideFlare() override { noteCall("fin.bg", "hideFlare"); }
  };

  // Changes the match record as well as the label, so later readers of GAME().prize see the new
  // value.
  void setPrize(const std::string& prize) override {
    GAME().prize = prize;
    prize_->setText(prize);
    noteCall("fin", "setPrize", Json::array({prize}));
  }
  void flyPrizeToUser(const std::string& seat, const std::string& speed) override {
    noteCall("fin", "flyPrizeToUser", Json::array({seat, speed}));
  }
  // Anything other than "p2" gives the bubble of "p1", so an unknown side does not make at()
  // throw.
  ChatBubble& chatBubble(const std::string& side) override { return bubbles_.at(side == "p2" ? "p2" : "p1"); }
  Buttons& buttons() override { return buttons_; }
  match::BarrLayer& barr() override { return barr_; }
  Bg& bg() override { return bg_; }
  void cleanup() override {
    stopThread();
    // Pending replay timers would otherwise fire on a screen that has been left. The list is
    // cleared as well, so a further cleanup finds nothing to cancel.
    for (const auto& t : handleReplay) timer::cancel(t);
    handleReplay.clear();
    timer::cancel(handleTimeoutGameStart);
    for (const char* d : {"dialog.chat", "dialog.barr", "dialog.confirm"}) storyboard().hideOverlay(d);
    noteCall("fin", "cleanup");
  }

 private:
  std::shared_ptr<eng::Text> title_, prize_;
  std::map<std::string, std::shared_ptr<eng::Text>> players_;
  std::map<std::string, NotedBubble> bubbles_{{"p1", NotedBubble("fin.p1.chatBubble")},
                                              {"p2", NotedBubble("fin.p2.chatBubble")}};
  Buttons buttons_;
  NotedBarr barr_{"fin.barr"};
  Bg bg_;
};

// ------------------------------------------------------------------ lobby, box

class StandInWaitingRoom : public StandIn<match::WaitingRoomScreen>, public dialog::RuleTarget {
 public:
  // One class serves as both lobby and box. The short id sets the driver paths and log names, and
  // decides at the end whether the box's own behaviour is installed.
  StandInWaitingRoom(Storyboard& b, const std::string& shortId) : StandIn(b, shortId), barr_(shortId + ".barr") {
    auto start = group(root(), "btnStart", 0, 150);
    rect(*start, "face", 120, 36, kGreen);
    text(*start, "label", "開始", 0, 0, 13);
    onTap(*start, [this] {
      noteCall(CommandTarget::id(), "tap", Json::array({"btnStart"}));
      // A prize has to be chosen before play: without one the tap opens the chest list, and with
      // one it queues "prep".
      if (GAME().prize.empty()) storyboard().showOverlay("dialog.chestList");
      else CMD().add(Json{{"action", "prep"}});
    });
    on("onEnter", [this](Scene&) {
      // The box sets "lobby" too. This also undoes "game_start", so exec_game_start works again
      // when the user returns to the room.
      GAME().state = "lobby";
      startThread();
    });
    on("onExit", [this](Scene&) { stopThread(); });
    on("onSuspend", [this](Scene&) { onSuspend(); });
    on("onResume", [this](Scene&) { onResume(); });
    setHandler("exec_answer", [](CommandTarget&, Command& c, double) {
      if (match::keepsFirstRoundAnswer(GAME(), c)) CommandQueue::pass(c);
    });
    setHandler("exec_update_online_user", [](CommandTarget&, Command&, double) {});
    setHandler("exec_game_start", [this](CommandTarget&, Command&, double) {
      GameRecord& g = GAME();
      // A repeated start command is ignored, so the bet, the reserved prize and the scene change
      // are handled once per stay in the room.
      if (g.state == "game_start") return;
      g.state = "game_start";
      g.rule.bet = 0;
      g.prizeReserved = g.prize;
      g.prizeMortgage = "";
      noteCall(CommandTarget::id(), "game_start");
      storyboard().gotoScene("room");
    });
    setHandler("exec_gc", [this](CommandTarget&, Command& c, double) {
      noteCall(CommandTarget::id(), "exec", Json::array({c.action()}));
    });
    // Bullet comments and the rule's announcements on the barrage layer.
    setHandler("exec_barr", [this](CommandTarget&, Command& c, double) { barr_.addMessage(c.data); });
    setHandler("exec_rule_changed", [this](CommandTarget&, Command& c, double) {
      // Turns the difference between the old and the new rule into lines of text. A missing side
      // is passed as null. The lines go out under uid "0" with the "radio" bubble, the same as in
      // setRule().
      for (const std::string& line : dialog::ruleNotices(c.data.value("old", Json()), c.data.value("new", Json())))
        barr_.add(line, "0", "radio");
    });
    if (shortId == "box") pvf::installBoxPvf(*this);
  }
  void leaveGame() override {
    noteCall(CommandTarget::id(), "leaveGame");
    leaveMatchScene(*this);
  }
  // The room settings' change: applied, published to the room and announced.
  void setRule(const Json& change) override {
    noteCall(CommandTarget::id(), "setRule", Json::array({change}));
    // Without a "new" part an empty object is merged and published. Only the changed fields go to
    // the room, not the whole rule.
    const Json next = change.value("new", Json::object());
    GAME().rule.merge(next);
    NET().setRoomInfo(Json{{"rule", next}});
    for (const std::string& line : dialog::ruleNotices(change.value("old", Json()), next)) barr_.add(line, "0", "radio");
  }

 private:
  NotedBarr barr_;
};

// ------------------------------------------------------------------ overlays

// The side the wait dialog reports as silent (see the header).
std::string silentSide(const std::string& mode) {
  // Returns a uid or "both". In "waitNextRound" the answer is the client's own side, whatever has
  // been answered. Otherwise, if p1 answered at tick 3, p2 at tick 7 and the time is 5, only p1
  // counts as having answered and p2's uid is returned.
  const GameRecord& g = GAME();
  const std::string own = g.p1 && g.isPlayer ? g.p1->uid : g.uid;
  if (mode == "waitNextRound") return own;
  // The user's own answer counts from the own list `au` as well.
  const auto visible = [&g](const std::shared_ptr<PlayerRecord>& p) {
    // An empty seat counts as not having answered; the returns below then report "both" when there
    // is no uid to name.
    if (!p) return false;
    // The list is chosen by object identity: a seat that is the same record as `pa` reads `aa`,
    // any other reads `ab`. Copying a player record instead of sharing it would select the wrong
    // list.
    auto entry = answerAt(p == g.pa ? g.aa : g.ab, g.roundNow);
    if (!entry && p == g.p1 && g.isPlayer) entry = answerAt(g.au, g.roundNow);
    // An answer can be in the list with a tick later than the current time; until that tick is
    // reached its side still counts as silent.
    return entry && entry->tick <= g.timeNow;
  };
  const bool one = visible(g.p1), two = visible(g.p2);
  if (!one && !two) return "both";
  if (!one) return g.p1 ? g.p1->uid : "both";
  return g.p2 ? g.p2->uid : "both";
}

// One class for all overlays without a real module. The name decides which buttons are built, and
// it is also the log name and the first step of the driver path; names not handled in
// buildButtons() get a bare panel.
class StandInOverlay : public Scene, public match::HintOverlay, public match::VsOverlay {
 public:
  void showAnswer() override { noteCall(name_, "showAnswer"); }
  match::BarrLayer& barr() override { return barr_; }
  void showAnimation() override { noteCall(name_, "showAnimation"); }
  void hideAnimation() override {
    noteCall(name_, "hideAnimation");
    std::weak_ptr<Scene> weak = self();
    // The overlay closes itself one second after the animation is told to hide. The weak pointer
    // lets the timer pass if the overlay is gone by then.
    delay(1000, [weak](const eng::TimerEvent&) {
      if (auto s = weak.lock()) s->hide();
    });
  }

  StandInOverlay(Storyboard& b, const std::string& name) : Scene(b), name_(name), barr_(name + ".barr") {
    root_ = group(*this, name);
    rect(*root_, "panel", 260, 160, kGrey);
    on("beforeEnter", [this](Scene&, const SceneParams& p) {
      noteCall(name_, "show", p.data.is_null() ? Json::array() : Json::array({p.data}));
      // Buttons are built at the first showing because their actions arrive with the show
      // parameters, which the constructor does not have. An instance shown again keeps its first
      // buttons and actions.
      if (!built_) buildButtons(p);
      built_ = true;
    });
    on("onExit", [this](Scene&) { noteCall(name_, "hide"); });
  }

 private:
  void button(const std::string& id, double x, std::function<void()> fn) {
    auto g = group(*root_, id, x, 50);
    rect(*g, "face", 70, 30, kBlue);
    text(*g, "label", id, 0, 0, 10);
    tappable(*g, [this, id, fn = std::move(fn)] {
      // The tap is noted before the action runs, so it precedes in the log whatever the action
      // notes. A button without an action only leaves this note.
      noteCall(name_, "tap", Json::array({id}));
      if (fn) fn();
    });
  }
  std::function<void()> action(const SceneParams& p, const std::string& id) {
    // The pointer form of any_cast gives null instead of throwing when the options are empty or of
    // another type. The caller then gets an empty function, as it does for an unknown id.
    if (const auto* actions = std::any_cast<StandInActions>(&p.options))
      if (auto it = actions->find(id); it != actions->end()) return it->second;
    return nullptr;
  }
  void buildButtons(const SceneParams& p) {
    std::weak_ptr<Scene> weak = self();
    auto close = [weak] {
      if (auto s = weak.lock()) s->hide();
    };
    if (name_ == "dialog.giveup") {
      button("btnYes", -50, [close] {
        noteCall("sound", "play", Json::array({"click_2"}));
        // The "fin" command is queued only when giveup() calls back, while the dialog closes at
        // once without waiting for it.
        NET().giveup([] { CMD().add(Json{{"action", "fin"}}); });
        close();
      });
      button("btnNo", 50, close);
    } else if (name_ == "dialog.hint") {
      button("btnNext", -50, action(p, "btnNext"));
      button("btnEnd", 50, action(p, "btnEnd"));
    } else if (name_ == "dialog.waitReconnect") {
      button("btnWait", -50, action(p, "btnWait"));
      auto end = action(p, "btnFin");
      // An action supplied by the caller wins. Without one, the button reports the silent side to
      // the network and queues "fin" when that call answers.
      if (!end) end = [this, close] {
          const Json data = opt.data;
          // The side is worked out at the moment of the tap, from the record as it is then. The
          // mode falls back to "waitAnswer" when the data is no object or has no "mode".
          const std::string silent = silentSide(data.is_object() ? data.value("mode", "waitAnswer") : "waitAnswer");
          noteCall("dialog.waitReconnect", "noresponse", Json::array({silent}));
          NET().noresponse(silent, [] { CMD().add(Json{{"action", "fin"}}); });
          close();
        };
      button("btnFin", 50, end);
    }
  }
  std::string name_;
  NotedBarr barr_;
  std::shared_ptr<eng::Group> root_;
  bool built_ = false;
};

// Makes a module factory for a screen that needs no arguments beyond the storyboard. `keep` stores
// the new screen in the table before it is returned, so the accessors find it as soon as it is
// built.
template <class S>
std::function<ScenePtr()> factory(std::function<void(const std::shared_ptr<S>&)> keep) {
  return [keep] {
    auto s = storyboard().newScene<S>();
    keep(s);
    return s;
  };
}

}  // namespace


// The room, fin, lobby, box and speak panel are registered without asking whether the path is
// taken; the matchmaking dialog, home, login and the overlays only when it is free. For the second
// group, real modules registered before this call therefore stay.
void registerStandInScreens() {
  // Registered by every caller: each test starts from the registry as the process began.
  const auto registerAll = [] {
    registerSceneModule("src.room", factory<StandInRoom>([](auto& s) { screens().room = s; }));
    // The real matchmaking overlay wins when a test registered it first (registerMatchOverlays).
    if (!hasModule("src.dialog.match"))
      registerSceneModule("src.dialog.match", factory<StandInMatchDialog>([](auto& s) { screens().matchDialog = s; }));
    registerSceneModule("src.fin", factory<StandInFin>([](auto& s) { screens().fin = s; }));
    // The waiting rooms need a short id in their constructor, so they are made directly instead of
    // through factory(), and are parked on the storyboard here.
    registerSceneModule("src.lobby", [] {
      auto s = std::make_shared<StandInWaitingRoom>(storyboard(), "lobby");
      storyboard().park(*s);
      screens().lobby = s;
      return ScenePtr(s);
    });
    registerSceneModule("src.box", [] {
      auto s = std::make_shared<StandInWaitingRoom>(storyboard(), "box");
      storyboard().park(*s);
      screens().box = s;
      return ScenePtr(s);
    });
    // Plain scenes where the match screens send the user back to, unless the real ones are loaded.
    for (const char* path : {"src.home", "src.login"})
      if (!hasModule(path)) registerSceneModule(path, [] { return ScenePtr(storyboard().newScene<Scene>()); });
    // The real speak panel.
    registerSceneModule("src.dialog.barr", dialog::makeBarr);
    // The overlays without a real module; the real dialog wins whichever is registered first.
    for (const std::string& name : match::kMatchOverlays)
      if (!hasModule("src." + name)) registerStandInOverlay(name);
  };
  registerAll();
}

// `kept` copies the registry in the initialiser, before the real overlays go in, so the destructor
// brings back the earlier state. Guards of this kind must end in the reverse order of their
// creation, as nested scopes do.
RealMatchOverlays::RealMatchOverlays() : kept(registeredModules()) { registerMatchOverlays(); }
RealMatchOverlays::~RealMatchOverlays() { restoreRegisteredModules(kept); }

const std::vector<std::string> kRealMatchDialogPaths = {"src.dialog.chat",          "src.dialog.hint",
                                                        "src.dialog.giveup",        "src.dialog.waitReconnect",
                                                        "src.dialog.reconnectRoom", "src.dialog.unfinishedGame"};
RealMatchDialogs::RealMatchDialogs() : kept(registeredModules()) {
  registerGearModule();
  registerRoundPictureModule();
  registerChatBubbleModule();
  registerBarrModule();
  registerItemLabelModule();
  dialog::registerMatchDialogs();
}
// Restores from the copy of the whole registry, so the widget modules registered above are covered
// as well as the dialogs.
RealMatchDialogs::~RealMatchDialogs() { restoreRegisteredModules(kept); }

// Removes the given keys so that logs differing only in those fields compare equal: with the key
// "frame", {frame: 12, cmd: "answer"} becomes {cmd: "answer"}. Only the top level is touched, and
// the caller's log is unchanged because it is taken by value.
std::vector<Json> untimedLog(std::vector<Json> log, const std::vector<std::string>& keys) {
  for (Json& e : log)
    if (e.is_object())
      for (const std::string& key : keys) e.erase(key);
  return log;
}

// Drops barrage traffic in both forms it takes in a run log: the command that was run and the room
// chat that carried it. The chat is recognised by its text, which must hold the JSON without
// spaces, as a plain dump writes it. The entries must be objects.
std::vector<Json> withoutBarr(std::vector<Json> log) {
  std::erase_if(log, [](const Json& e) {
    return e.value("cmd", Json()) == "barr" ||
           (e.value("room", Json()) == "sendRoomChat" && e.value("text", std::string()).find("\"action\":\"barr\"") != std::string::npos);
  });
  return log;
}

// The name gives the module path: "dialog.hint" is registered as "src.dialog.hint". The name is
// captured by value, since the factory runs long after this call returns.
void registerStandInOverlay(const std::string& name) {
  registerSceneModule("src." + name, [name] {
    auto s = std::make_shared<StandInOverlay>(storyboard(), name);
    s->isAutoRemove = true;
    storyboard().park(*s);
    return ScenePtr(s);
  });
}

// Finds an option by the text on the button, so a test need not know how the options were
// shuffled. If two buttons show the same text, the first is tapped. False means that no button
// shows it or that the tap was not consumed.
bool tapRoomOption(eng::Driver& driver, const std::string& text) {
  for (int i = 1; i <= 4; ++i) {
    const std::string path = "room.buttons.btn" + std::to_string(i);
    auto label = std::dynamic_pointer_cast<eng::Text>(driver.find(path + ".label"));
    if (label && label->text() == text) return driver.tap(path);
  }
  return false;
}

// These setters put a screen made elsewhere into the table, and the standIn accessors then return
// it. The table holds it weakly, so someone else must own it.
void keepShownRoom(const std::shared_ptr<match::RoomScreen>& room) { screens().room = room; }
void keepShownLobby(const std::shared_ptr<match::WaitingRoomScreen>& lobby) { screens().lobby = lobby; }
void keepShownBox(const std::shared_ptr<match::WaitingRoomScreen>& box) { screens().box = box; }
void keepShownFin(const std::shared_ptr<match::FinScreen>& fin) { screens().fin = fin; }
// Null if no such screen was built on the current engine or if it has been destroyed. A result
// does not prove that the screen is visible, only that it still exists.
std::shared_ptr<match::RoomScreen> standInRoom() { return screens().room.lock(); }
std::shared_ptr<match::MatchDialogScreen> standInMatchDialog() { return screens().matchDialog.lock(); }
// Asks the storyboard rather than the table, so it also finds a matchmaking dialog that was never
// entered there. Null if none is present or the scene is of another type.
std::shared_ptr<match::MatchDialogScreen> shownMatchDialog() {
  return std::dynamic_pointer_cast<match::MatchDialogScreen>(storyboard().getScene("dialog.match"));
}
std::shared_ptr<match::FinScreen> standInFin() { return screens().fin.lock(); }
std::shared_ptr<match::WaitingRoomScreen> standInLobby() { return screens().lobby.lock(); }
std::shared_ptr<match::WaitingRoomScreen> standInBox() { return screens().box.lock(); }

}  // namespace morvane::testing
