// The booster suggestion end to end: against the local game server, whose opponents answer every
// question right, a player who answers none goes from the stage list through New York's map and its
// first marker to the boss screen and the match three times, and loses each. On the fourth visit the
// boss screen suggests the answer booster; the player buys it in the suggestion (gems, three boosters,
// saved), the toggle comes back checked, and the match started with Yes takes one booster and plays
// with it, which clears the loss counter.
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "lib/audioEx.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/rule.hpp"
#include "src/dialog/boosterOffer.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/showBoss.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/fin/fin.hpp"
#include "src/ui/fin/buttons.hpp"
#include "src/stageList.hpp"
#include "src/ui/showBoss/spButton.hpp"
#include "src/ui/stageList/stageBanner.hpp"
#include "src/ui/stageList/stageMap.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/stage_client.hpp"

namespace morvane::testing {
namespace {

struct BossRun {
  test::LocalServerFixture server{[] {
    server::ServerOptions o;
    o.seed = 36036;
    return o;
  }()};
  TempFolder folder;
  std::unique_ptr<StageClient> c;

  explicit BossRun(StageClientOptions options = {}) {
    server.switches().setReplayScenario("all_correct");
    c = std::make_unique<StageClient>(server, folder.path(), options);
    eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
    if (!globals().isDeclared("_AUDIO")) loadAudioEx();
  }
  ~BossRun() { c.reset(); }

  std::shared_ptr<StageListScene> list() {
    return std::dynamic_pointer_cast<StageListScene>(storyboard().getScene("stageList"));
  }
  std::shared_ptr<dialog::BossScreen> boss() {
    return std::dynamic_pointer_cast<dialog::BossScreen>(storyboard().getScene("dialog.showBoss"));
  }
  static bool shown(const std::string& name) {
    ScenePtr s = storyboard().getScene(name);
    return s && s->lifecycle == SceneDef::shown;
  }
  static eng::Point centre(const eng::DisplayPtr& o) {
    const eng::Bounds b = o->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  }
  double held(const std::string& code) {
    return toNumber(c->user().call("get", Json::array({"item", code}))).value_or(-1);
  }
  double loseCounter() { return toNumber(c->user().call("getBossLog").value("lose", Json())).value_or(-1); }
  bool sent(const std::string& part) {
    for (const Json& e : c->runLog)
      if (e.contains("http") && e["http"].get<std::string>().find(part) != std::string::npos) return true;
    return false;
  }

  // The stage list, New York's map (opened as its row does when not open from the last visit) and a
  // press on its first marker: the boss screen is shown.
  void visit() {
    storyboard().gotoScene("stageList");
    ASSERT_TRUE(c->stepUntil([&] { return shown("stageList"); }, 300));
    auto l = list();
    ASSERT_TRUE(l);
    c->advance(3000);  // the city's unlock animation on the first entry
    if (!l->stageMap) {
      // What a tap on the city's row does (the row's touch is the list's own suite's).
      l->showStageMap(rowAs<data::StageRecord>(c->user().ds().find("stage", "new_york")));
      c->advance(600);
    }
    ASSERT_TRUE(l->stageMap) << "the map is open";
    auto marker = l->stageMap->getMarker(1);
    ASSERT_TRUE(marker);
    const eng::Point at = centre(marker->pic);
    c->driver().touch(eng::TouchPhase::Began, at.x, at.y);
    ASSERT_TRUE(c->stepUntil([&] { return shown("dialog.showBoss"); }, 300)) << "the marker opened the boss screen";
    c->driver().touch(eng::TouchPhase::Ended, at.x, at.y);
    ASSERT_EQ(boss()->quest->id, 1);
  }
  // The rounds unanswered and the results with their requests done: a loss.
  void untilLost() {
    ASSERT_TRUE(c->stepUntil([&] {
      return c->current() == "fin" && sent("log/event_2.php") && !recordChannel(c->user()).isBusy();
    }, 20000));
    c->advance(2000);
    EXPECT_EQ(c->game().pveResult, "lose");
  }
  // Yes, the matchmaking, the match and the results.
  void playAndLose() {
    ASSERT_TRUE(c->driver().tap("'src.dialog.showBoss'.dialog.btnYes"));
    ASSERT_TRUE(c->stepUntil([] { return shownMatchDialog() != nullptr; }, 300)) << "the matchmaking opened";
    untilLost();
  }
};

// Signed in, the stage screens and the boss screen's offers registered, the campaign at New York's
// first boss (Kyoto beaten), coins for every fee, 10 gems, only the answer booster introduced and
// none held; at home.
void startCampaign(StageClient& c) {
  ASSERT_EQ(c.signIn(), "login_success");
  if (!globals().isDeclared("_RULE")) data::loadRule();
  loadUiKit();
  registerStageListModules();
  dialog::registerBossScreen();
  dialog::registerBoosterOffers();
  for (const char* s : {"start", "blip", "click_2", "click_3", "rival_wrong"}) dialog::declareSound(s);
  c.engine().onUnhandledError([](const eng::ErrorInfo& e) { ADD_FAILURE() << "unhandled: " << e.message; });
  User& user = c.user();
  auto kyoto = rowAs<data::StageRecord>(user.ds().find("stage", "kyoto"));
  ASSERT_TRUE(kyoto);
  for (const auto& q : kyoto->quest) q->win = q->goal;
  user.call("getStageStatus");
  user.data().flag["tutorBoosterAns"] = 1;
  user.data().setCoin(100000);
  user.data().setGem(10);
  user.call("set", Json::array({"item#booster_ans=0"}));
  user.save();
  storyboard().gotoScene("home");
  c.step();
}

TEST(BossE2E, ThreeLossesBringTheSuggestionAndTheBoughtBoosterPlaysTheNextMatch) {
  BossRun r;
  StageClient& c = *r.c;
  RealMatchOverlays real;
  ASSERT_NO_FATAL_FAILURE(startCampaign(c));
  User& user = c.user();

  for (int match = 1; match <= 3; ++match) {
    SCOPED_TRACE("match " + std::to_string(match));
    ASSERT_NO_FATAL_FAILURE(r.visit());
    c.advance(600);
    EXPECT_FALSE(r.shown("dialog.recommandBooster")) << "no suggestion before three losses";
    ASSERT_NO_FATAL_FAILURE(r.playAndLose());
    EXPECT_EQ(r.loseCounter(), match);
  }

  // The fourth visit: the suggestion of the one introduced booster, the counter cleared.
  ASSERT_NO_FATAL_FAILURE(r.visit());
  ASSERT_TRUE(c.stepUntil([&] { return r.shown("dialog.recommandBooster"); }, 300));
  auto offer = std::dynamic_pointer_cast<dialog::BoosterOffer>(storyboard().getScene("dialog.recommandBooster"));
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->booster, "ans");
  EXPECT_EQ(r.loseCounter(), 0);
  auto toggle = r.boss()->toggle("ans");
  ASSERT_TRUE(toggle);
  EXPECT_FALSE(toggle->isChecked);

  // Buy: four gems for three boosters, saved; the suggestion closes and checks the toggle.
  ASSERT_TRUE(c.driver().tap("'src.dialog.recommandBooster'.dialog.btnYes"));
  ASSERT_TRUE(c.stepUntil([&] { return !storyboard().getScene("dialog.recommandBooster"); }, 300));
  c.advance(200);
  EXPECT_EQ(user.data().gem(), 6);
  EXPECT_EQ(r.held("booster_ans"), 3);
  const Json saved = fileLayer().loadData("_USER.es", nullptr, "doc", true, false);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(toNumber(saved.value("gem", Json())).value_or(-1), 6);
  EXPECT_TRUE(toggle->isChecked);
  EXPECT_TRUE(r.shown("dialog.showBoss"));

  // Yes: the matchmaking takes one booster, and the match plays with it.
  ASSERT_TRUE(c.driver().tap("'src.dialog.showBoss'.dialog.btnYes"));
  ASSERT_TRUE(c.stepUntil([] { return shownMatchDialog() && shownMatchDialog()->isCancelRefused(); }, 900));
  c.advance(100);
  EXPECT_EQ(r.held("booster_ans"), 2);
  EXPECT_EQ(c.game().booster.ans, 1);
  ASSERT_NO_FATAL_FAILURE(r.untilLost());
  EXPECT_EQ(c.game().booster.ans, 1);
  EXPECT_EQ(r.loseCounter(), 0) << "a match with a booster clears the counter";
}

// The real results scene's rematch opens the boss screen with the rematch button pressed; closing the
// boss screen makes the button pressable again.
TEST(BossE2E, ClosingTheBossScreenResetsTheResultsRematchButton) {
  BossRun r({.realFin = true});
  StageClient& c = *r.c;
  RealMatchOverlays real;
  ASSERT_NO_FATAL_FAILURE(startCampaign(c));
  ASSERT_NO_FATAL_FAILURE(r.visit());
  ASSERT_NO_FATAL_FAILURE(r.playAndLose());
  auto fin = std::dynamic_pointer_cast<ResultsScene>(storyboard().getScene("fin"));
  ASSERT_TRUE(fin);
  auto rematch = fin->buttonBar->buttons.at("btnRematch");
  ASSERT_FALSE(rematch->cover()) << "pressable before the tap";

  ASSERT_TRUE(c.driver().tap("fin.buttons.btnRematch"));
  ASSERT_TRUE(c.stepUntil([&] { return r.shown("dialog.showBoss"); }, 300)) << "the rematch opened the boss screen";
  EXPECT_TRUE(rematch->cover()) << "pressed while the boss screen is open";
  ASSERT_TRUE(c.driver().tap("'src.dialog.showBoss'.dialog.btnNo"));
  ASSERT_TRUE(c.stepUntil([] { return !storyboard().getScene("dialog.showBoss"); }, 300));
  EXPECT_FALSE(rematch->cover()) << "pressable again";
}

}  // namespace
}  // namespace morvane::testing
