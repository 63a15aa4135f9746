// The home screens' one-time steps on the real home scenes: which introductions come, in which
// order, each after the previous dialog closed; the tools tile's arrangement; the news steps; the
// unfinished game first. The presenter is a recording stand-in here whose `waitInput` returns once
// the test tapped the tile it points at.
#include <gtest/gtest.h>

#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/match_dialogs.hpp"
#include "src/dialog/tutor.hpp"
#include "src/dialog/unlock.hpp"
#include "src/ext/tutor/tutor_home.hpp"
#include "tests/src/home/home_world.hpp"

namespace morvane::testing {
namespace {

// The module factory builds a new RecordingCalls each time it is called, so whatever the test must
// see across steps lives here, in the fixture, and the recorders only refer to it.
struct Recorded {
  std::vector<std::string> calls;  // "show", "spot <tile>", "hide"
  eng::DisplayPtr target;          // the current step's tile
  // `waiting` is raised by waitInput and polled by the tests; `tapped` goes the other way, set by
  // tapTarget to let waitInput return.
  bool waiting = false, tapped = false;
};

// Only show, the touch area, the texts and hide leave a trace. Mask, zoom and arrow do nothing, so
// the tiles stay at their normal place and size while a step waits.
class RecordingCalls : public tutor::TutorCalls {
 public:
  explicit RecordingCalls(Recorded& r) : r_(r) {}
  void show() override { r_.calls.push_back("show"); }
  // The target is dereferenced for its id, so a step must have found its tile before it calls
  // this.
  void setTouchArea(const eng::DisplayPtr& target, eng::Point) override {
    r_.target = target;
    r_.calls.push_back("spot " + target->id());
  }
  void setMask(const eng::DisplayPtr&, eng::Point, std::optional<eng::Point>) override {}
  void showMask(double) override {}
  void zoom(const eng::DisplayPtr&, double, eng::Point) override {}
  void showArrow(eng::Point, eng::Point, double, double) override {}
  void showText(eng::Point, const std::string& text, const std::string&, double) override {
    r_.calls.push_back("text " + text);
  }
  void showDesc(eng::Point, const std::string& text, double) override { r_.calls.push_back("desc " + text); }
  void waitInput() override {
    r_.waiting = true;
    // Cleared on entry: the last step's tap left it true, and this wait would otherwise end at
    // once.
    r_.tapped = false;
    WAIT([this] { return !r_.tapped; });
    // Lowered again so that a test polling `waiting` finds the next step and not the one just
    // finished.
    r_.waiting = false;
  }
  void reset(double) override {}
  void hide() override { r_.calls.push_back("hide"); }

 private:
  Recorded& r_;
};

struct HomeTutorials : ::testing::Test, HomeWorld {
  Recorded rec;
  Session& session = loadSession(*w.ds);

  HomeTutorials() {
    APP().url.api = w.server.apiBase();
    dialog::registerUnlockDialog();
    record("dialog.unfinishedGame", true);
    // Both home layouts get their module here, each with the recording presenter. The last test
    // registers the real modules afterwards.
    for (const bool second : {false, true})
      registerModule(second ? "src.ext.tutor.tutor_home_v2" : "src.ext.tutor.tutor_home", [this, second] {
        return std::any(tutor::homeSteps(second, [this] { return std::make_unique<RecordingCalls>(rec); }));
      });
    // Every introduction counts as seen by default; a test sets to 0 just the flags whose steps it
    // wants.
    for (const char* f : {"tutorBank", "tutorItem", "tutorSkill", "tutorSafe", "tutorNewsLevelup"}) setFlag(f, 1);
    user.data().attrs.set("series", Json::array());
  }

  void give(const char* entry) { user.call("add", entry); }
  // Stricter than asking whether the scene exists: a scene still on its way in is on the board but
  // not yet `shown`.
  bool shown(const std::string& name) {
    ScenePtr s = w.sb.board.getScene(name);
    return s && s->lifecycle == SceneDef::shown;
  }
  // The condition is tested before each frame and once more after the last, so one that already
  // holds costs no frame and one that comes true on frame 600 still counts.
  bool stepUntil(const std::function<bool()>& done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) driver().step();
    return done();
  }
  // Taps the step's tile as a player would and lets the step go on.
  void tapTarget() {
    // A fatal assertion in a helper leaves only the helper; the calling test goes on with its next
    // line.
    ASSERT_TRUE(rec.waiting);
    ASSERT_TRUE(rec.target);
    ASSERT_TRUE(driver().tap("'" + rec.target->id() + "'"));
    // Two signals are needed: the driver's tap reaches the real tile and opens its dialog, while
    // this one releases waitInput, which does not listen to taps.
    rec.tapped = true;
    driver().advance(100);
  }
  void dismissSplash() {
    ASSERT_TRUE(stepUntil([&] { return shown("dialog.unlock"); }));
    driver().advance(1100);
    ASSERT_TRUE(driver().tap(CX(), CY()));
    // Waits for the scene to leave the board, not merely to start hiding; otherwise the next wait
    // for a splash could match this one.
    ASSERT_TRUE(stepUntil([&] { return !w.sb.board.getScene("dialog.unlock"); }));
  }
  // A flag of the saved record (its flags are packed as a list in the define order).
  double savedFlag(const char* name) {
    // Read from the file and not from memory, so the tests can tell a flag that was saved from one
    // that was merely set. The result is -1 when there is no usable record or no such flag, which
    // keeps that apart from a saved 0.
    const Json saved = fileLayer().loadData("_USER.es", nullptr, "doc", true, false);
    if (!saved.is_object() || !saved.contains("flag") || !saved["flag"].is_array()) return -1;
    const DefineList& order = user.getFlagDefine();
    // Bounded by both lists, as a saved record may hold fewer flags than are defined. The third
    // name in the define order, for example, is read from saved["flag"][2].
    for (std::size_t i = 0; i < order.size() && i < saved["flag"].size(); ++i)
      if (order[i].name == name) return saved["flag"][i].get<double>();
    return -1;
  }
};

TEST_F(HomeTutorials, Level7MeetsBankItemSkillAndSafeEachAfterThePreviousDialogClosed) {
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "second" : "classic");
    // The reset also drops what the constructor prepared, and the first pass leaves the flags at
    // 1, so flags and series are set again for each layout.
    user.reset();
    for (const char* f : {"tutorBank", "tutorItem", "tutorSkill", "tutorSafe"}) setFlag(f, 0);
    setFlag("tutorNewsLevelup", 1);
    user.data().attrs.set("series", Json::array());
    // Level 7 together with the items and skills below makes all four introductions due at once,
    // so their order comes from the steps alone.
    user.data().setLv(7);
    for (const char* e : {"item#compass=1", "item#dice_1=2", "item#ticket=3", "skill#math=1", "skill#physics=2"}) give(e);
    rec = {};
    opened.clear();
    v2 = second;
    w.sb.board.gotoScene("home");

    ASSERT_TRUE(stepUntil([&] { return rec.waiting; }));
    EXPECT_EQ(rec.target->id(), second ? "ui.tile.v2.bank" : "ui.tile.bank");
    EXPECT_EQ(savedFlag("tutorBank"), 1) << "flag saved before the tap";
    EXPECT_FALSE(w.sb.board.getScene("dialog.unlock")) << "the bank has no splash";
    const double coins = user.data().coin();
    tapTarget();
    EXPECT_GT(user.data().coin(), coins) << "the tap reached the bank";

    // One row per list step, in the order expected. The tile column holds for the classic layout
    // only.
    const struct {
      const char* flag;
      const char* tile;
      const char* opens;
    } lists[] = {{"tutorItem", "ui.tile.itemList", "dialog.itemList"},
                 {"tutorSkill", "ui.tile.skillList", "dialog.skillList"},
                 {"tutorSafe", "ui.tile.safeList", "dialog.safeList"}};
    for (const auto& l : lists) {
      SCOPED_TRACE(l.flag);
      dismissSplash();
      EXPECT_EQ(savedFlag(l.flag), 1);
      ASSERT_TRUE(stepUntil([&] { return rec.waiting; }));
      // The second layout has a single tools tile for the three lists, so there only the dialog
      // opened tells the steps apart.
      EXPECT_EQ(rec.target->id(), second ? std::string("ui.tile.v2.tools") : l.tile);
      // Emptied just before the tap, so the exact comparison below sees nothing but what this tap
      // opened.
      opened.clear();
      tapTarget();
      EXPECT_EQ(opened, std::vector<std::string>{l.opens}) << "the tap opened the tile's dialog";
      driver().advance(3000);
      EXPECT_FALSE(w.sb.board.getScene("dialog.unlock")) << "the next splash waits for the dialog";
      closeOverlays();
    }
    ASSERT_TRUE(stepUntil([&] { return !home()->stepsRunning; }));
    // Bank, item, skill and safe: one show and one hide for each.
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "show"), 4);
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "hide"), 4);
    // Home is left before it is removed, so the next pass builds a new scene with the other value
    // of `v2`.
    w.sb.board.gotoScene("t.ui");
    w.sb.settle();
    w.sb.board.removeScene(home());
  }
}

// The item list always holds the gems: one more item makes the two entries the step asks for.
TEST_F(HomeTutorials, ASingleItemOrNoCardsOrALowLevelGiveNoListStep) {
  // Each flag comes as a pair on either side of its limit: one list entry against two, no card
  // against one, level 6 against 7.
  const struct {
    const char* flag;
    std::vector<const char*> give;
    double lv;
    bool due;
  } cases[] = {{"tutorItem", {}, 1, false},  // the list holds the gems alone
               {"tutorItem", {"item#compass=1"}, 1, true},
               {"tutorSkill", {}, 1, false},
               {"tutorSkill", {"skill#math=1"}, 1, true},
               {"tutorSafe", {}, 6, false},
               {"tutorSafe", {}, 7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " " + std::to_string(c.give.size()) + " lv " + std::to_string(c.lv));
    user.reset();
    for (const char* f : {"tutorBank", "tutorItem", "tutorSkill", "tutorSafe", "tutorNewsLevelup"}) setFlag(f, 1);
    user.data().attrs.set("series", Json::array());
    // Cleared after all five were set to 1, so the step under test is the only one that can come.
    setFlag(c.flag, 0);
    user.data().setLv(c.lv);
    for (const char* e : c.give) give(e);
    rec = {};
    v2 = false;
    open();
    EXPECT_EQ(shown("dialog.unlock"), c.due);
    // The flag is already 1 while the splash is still up. When the step is not due it stays 0, so
    // the introduction can still come later.
    EXPECT_EQ(userFlag(c.flag), c.due ? 1 : 0);
    if (c.due) {
      dismissSplash();
      ASSERT_TRUE(stepUntil([&] { return rec.waiting; }));
      tapTarget();
      closeOverlays();
    }
    ASSERT_TRUE(stepUntil([&] { return !home()->stepsRunning; }));
    w.sb.board.gotoScene("t.ui");
    w.sb.settle();
    w.sb.board.removeScene(home());
  }
}

TEST_F(HomeTutorials, TheSecondGridMakesRoomForTheToolsTileOnce) {
  for (const char* f : {"tutorItem", "tutorSkill", "tutorSafe"}) setFlag(f, 0);
  for (const char* e : {"item#compass=1", "item#dice_1=1", "skill#math=1"}) give(e);
  v2 = true;
  auto h = open();
  EXPECT_FALSE(h->layout->tile.contains("ui.tile.v2.tools")) << "five tiles while no list is known";
  // A copy, not a reference: the rearrangement gives this tile a new rect, and the old width is
  // compared afterwards.
  const LayoutRecord before = h->layout->tile.at("ui.tile.v2.profile").rect;
  dismissSplash();
  ASSERT_TRUE(stepUntil([&] { return rec.waiting; }));
  ASSERT_TRUE(h->layout->tile.contains("ui.tile.v2.tools"));
  const LayoutRecord profile = h->layout->tile.at("ui.tile.v2.profile").rect;
  // Two tiles of 12 columns filled the row of 24; with the tools tile there are three of 8.
  EXPECT_NEAR(profile.w, h->layout->getSize(8, 5).width, 1e-6) << "the top row split in three";
  EXPECT_NEAR(before.w, h->layout->getSize(12, 5).width, 1e-6);
  // Kept to compare by identity in the second step: a tile built anew would fail there even at the
  // same place.
  const auto tools = tile("ui.tile.v2.tools");
  ASSERT_TRUE(tools);
  // Names the list the shared tile stands for at this step; the tap below opens the dialog of the
  // same name.
  EXPECT_EQ(TMP()["activeDialogNavigatorValue"], "itemList");
  tapTarget();
  EXPECT_EQ(opened.back(), "dialog.itemList");
  closeOverlays();

  dismissSplash();
  ASSERT_TRUE(stepUntil([&] { return rec.waiting; }));
  EXPECT_EQ(tile("ui.tile.v2.tools"), tools) << "the second step finds the tile and moves nothing";
  EXPECT_EQ(TMP()["activeDialogNavigatorValue"], "skillList");
  // waitInput records nothing, so the description is the last entry while the step waits.
  EXPECT_EQ(rec.calls.back(), "desc 點選開啟『知識』功能");
  tapTarget();
  EXPECT_EQ(opened.back(), "dialog.skillList");
  closeOverlays();
}

TEST_F(HomeTutorials, NewsOnAnOldRecordWithoutPiecesAndAtLevel2) {
  // A number in place of the array is what marks the old record; the steps are expected to replace
  // it with an array.
  user.data().attrs.set("series", 0);
  user.data().attrs.set("collection", Json::array());
  setFlag("tutorNewsLevelup", 0);
  user.data().setLv(2);
  // Cleared before home opens, so an upload found below must come from the steps.
  w.requests.clear();
  open();
  ASSERT_TRUE(stepUntil([&] { return !home()->stepsRunning; }));
  EXPECT_EQ(user.data().attrs.get("series"), Json::array()) << "an empty collection has no series to count";
  EXPECT_FALSE(w.sb.board.getScene("dialog.newsCollection"));
  EXPECT_FALSE(w.sb.board.getScene("dialog.newsLevelUp"));
  // The flag is set although no news was shown, so the level 2 player is done with this step as
  // well.
  EXPECT_EQ(userFlag("tutorNewsLevelup"), 1);
  EXPECT_EQ(savedFlag("tutorNewsLevelup"), 1);
  EXPECT_TRUE(std::any_of(w.requests.begin(), w.requests.end(),
                          [](const std::string& u) { return u.find("session/set_userdata.php") != std::string::npos; }))
      << "uploaded";
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(HomeTutorials, AnUnfinishedGameComesBeforeAnyIntroduction) {
  setFlag("tutorBank", 0);
  user.data().attrs.set("game", Json{{"lose", -40}, {"comboMax", 2}});
  v2 = true;
  w.sb.board.gotoScene("home");
  ASSERT_TRUE(stepUntil([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, std::vector<std::string>{"dialog.unfinishedGame"});
  // The dialog receives the saved game itself, recognised here by its `lose` value.
  EXPECT_EQ(params.back().data["lose"], -40);
  driver().advance(2000);
  EXPECT_TRUE(rec.calls.empty()) << "the bank waits for the dialog";
  closeOverlays();
  ASSERT_TRUE(stepUntil([&] { return rec.waiting; }));
  EXPECT_EQ(rec.target->id(), "ui.tile.v2.bank");
}

// The modules as the game registers them, over the real presenter: the bank step's tile takes the
// tap where it shows under the zoom; the dark layer around it swallows taps.
TEST_F(HomeTutorials, TheBankStepOnThePresenterEndsWithTheTileTappedUnderTheZoom) {
  eng::engine().wall().set(1'700'000'000);
  worker().wakeup();
  // Registered after the fixture's recording modules, to take their place for this test.
  dialog::registerTutorPresenter();
  tutor::registerHomeTutorials();
  setFlag("tutorBank", 0);
  v2 = true;
  w.sb.board.gotoScene("home");
  ASSERT_TRUE(stepUntil([&] { return shown("dialog.tutor"); }));
  driver().advance(1500);  // the zoom settles
  auto bank = tile("ui.tile.v2.bank");
  ASSERT_TRUE(bank);
  // Measured while zoomed, so both taps below aim at what is on the screen; kept by value for the
  // comparison at the end.
  const eng::Bounds b = bank->contentBounds();
  const double coins = user.data().coin();
  // 40 beyond the tile's edge, on the dark layer: the step must neither pay nor end.
  ASSERT_TRUE(driver().tap(b.centre().x, b.yMin - 40));
  driver().advance(300);
  EXPECT_EQ(user.data().coin(), coins) << "outside the tile";
  EXPECT_TRUE(shown("dialog.tutor"));
  ASSERT_TRUE(driver().tap(b.centre().x, b.centre().y));
  driver().advance(100);
  EXPECT_EQ(user.data().coin(), coins + 30) << "the bank paid its full limit";
  // The size is measured again only once the presenter is gone. A tile 120 wide under the zoom
  // must then be 100 wide, a ratio of 1.2.
  ASSERT_TRUE(stepUntil([&] { return !w.sb.board.getScene("dialog.tutor"); }));
  const eng::Bounds after = bank->contentBounds();
  EXPECT_NEAR((b.xMax - b.xMin) / (after.xMax - after.xMin), 1.2, 0.01) << "zoomed by 1.2, then back";
}

}  // namespace
}  // namespace morvane::testing
