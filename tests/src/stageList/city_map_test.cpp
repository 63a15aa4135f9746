// The city map through the test driver: the marker looks, a press on a beaten boss (shake, nothing
// opens) and on the current one (the boss screen at once), scan waves at 10 and 11 from the press,
// the clouds asleep and awake, the completion of a middle quest with the one-time rating prompt and
// of the last one (splash, then the list's stamp), with screens/city-map.png.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/src/stageList/campaign_world.hpp"

namespace morvane::testing {
namespace {

namespace status = data::status;

struct CityMap : CampaignWorld {
  std::shared_ptr<StageListScene> l;
  std::shared_ptr<StageMap> map;

  // The list open with new_york's map, the campaign at its quest `current` (from 1) with `wins`.
  void openNewYork(int current, int wins = 1) {
    reach("new_york", 0);
    const StagePtr ny = stage("new_york");
    for (int i = 0; i < current - 1; ++i) ny->quest[i]->win = ny->quest[i]->goal;
    ny->quest[current - 1]->win = wins;
    user.call("getStageStatus");
    l = open();
    ASSERT_TRUE(l);
    l->showStageMap(ny, true);
    map = l->stageMap;
    ASSERT_TRUE(map);
    settle(5);
  }
  eng::Point centre(const eng::DisplayPtr& o) {
    const eng::Bounds b = o->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  }
  int waves() {
    int n = 0;
    for (int i = 1; i <= map->layerGround->childCount(); ++i) n += map->layerGround->child(i)->id() == "wave";
    return n;
  }
};

TEST_F(CityMap, MarkerLooks) {
  openNewYork(2);
  const struct Case {
    const char* what;
    int status;
    bool visible;
    std::string label, frame;
  } cases[] = {
      {"disabled", status::disabled, false, "", ""},
      {"locked", status::locked, true, "", ""},
      {"normal", status::normal, true, "1/2", "img/ui/marker/circle_1.png"},
      {"finished", status::finished, true, "", "img/ui/marker/circle_2.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QuestPtr q = stage("new_york")->quest[1];
    q->win = 1;
    auto m = makeMarker(MarkerOptions{.quest = q});
    q->status = c.status;
    m->updateStatus();
    EXPECT_EQ(m->isVisible(), c.visible);
    auto label = std::dynamic_pointer_cast<BitmapLabel>(m->lblInfo);
    EXPECT_EQ(label ? label->text() : "", c.label);
    EXPECT_EQ(fileOf(m->imgBorder), c.frame);
  }
  // A boss that comes within reach takes presses again.
  {
    const QuestPtr q = stage("new_york")->quest[3];
    q->status = status::disabled;
    auto hidden = makeMarker(MarkerOptions{.quest = q});
    EXPECT_FALSE(hidden->pic->isHitTestable());
    q->status = status::locked;
    hidden->updateStatus();
    EXPECT_TRUE(hidden->isVisible());
    EXPECT_TRUE(hidden->pic->isHitTestable());
  }
  // The frame is replaced only when the status changed.
  const QuestPtr q = stage("new_york")->quest[1];
  q->status = status::normal;
  auto m = makeMarker(MarkerOptions{.quest = q});
  const eng::DisplayPtr frame = m->imgBorder;
  m->updateStatus();
  EXPECT_EQ(m->imgBorder, frame);
  q->status = status::finished;
  m->updateStatus();
  EXPECT_NE(m->imgBorder, frame);
}

TEST_F(CityMap, NewYorkWithItsThirdBossCurrent) {
  openNewYork(3, 1);
  map->getMarker(4)->quest->status = status::locked;  // the boss after the current one, not yet reached
  map->updateStatus();
  driver.advance(1000);
  ASSERT_EQ(map->layerMarker->childCount(), 4);
  auto label = std::dynamic_pointer_cast<BitmapLabel>(map->getMarker(3)->lblInfo);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "1/3");
  for (int id : {1, 2, 4}) EXPECT_FALSE(map->getMarker(id)->lblInfo) << id;
  shoot("city-map.png");
}

TEST_F(CityMap, APressOnABeatenBossShakesAndTheCurrentOneOpensAtOnce) {
  openNewYork(2);
  auto beaten = map->getMarker(1);
  ASSERT_TRUE(beaten);
  ASSERT_EQ(beaten->quest->status, status::finished);
  const double home = beaten->x();
  const eng::Point at = centre(beaten->pic);
  driver.touch(eng::TouchPhase::Began, at.x, at.y);
  std::vector<double> xs;
  for (int i = 0; i < 5; ++i) {
    driver.advance(50);
    xs.push_back(std::round(beaten->x() - home));
  }
  EXPECT_EQ(xs, (std::vector<double>{-3, 3, -1, 1, 0}));
  driver.touch(eng::TouchPhase::Ended, at.x, at.y);
  settle(10);
  EXPECT_TRUE(openedNames().empty());
  EXPECT_EQ(sounds().back(), "rival_wrong");
  EXPECT_EQ(waves(), 0) << "the marker takes the touch";

  auto current = map->getMarker(2);
  const eng::Point c = centre(current->pic);
  driver.touch(eng::TouchPhase::Began, c.x, c.y);
  settle(5);
  ASSERT_EQ(openedNames(), std::vector<std::string>{"dialog.showBoss"});
  EXPECT_EQ(opened[0].data, (Json{{"stage", "new_york"}, {"quest", 2}}));
  EXPECT_EQ(game()->quest, current->quest);
  driver.touch(eng::TouchPhase::Ended, c.x, c.y);
}

TEST_F(CityMap, ScanWavesOnlyWithinTenOfThePress) {
  openNewYork(1);
  const eng::Point p = centre(map->map);
  const eng::Point ground{p.x + 100, p.y + 150};  // open ground, away from every marker
  for (const auto& [move, expected] : std::vector<std::pair<double, int>>{{11, 0}, {10, 2}}) {
    SCOPED_TRACE(move);
    driver.touch(eng::TouchPhase::Began, ground.x, ground.y);
    driver.touch(eng::TouchPhase::Moved, ground.x + move, ground.y);
    driver.touch(eng::TouchPhase::Ended, ground.x + move, ground.y - move);
    settle(2);
    EXPECT_EQ(waves(), expected);
    driver.advance(1200);
    EXPECT_EQ(waves(), 0) << "the waves are removed at the end";
  }
}

TEST_F(CityMap, CloudsSleepAndWake) {
  openNewYork(1);
  driver.advance(20000);
  Sky& sky = *map->sky;
  ASSERT_TRUE(sky.timerPlay);
  const int running = sky.runningTransitions();
  sky.wakeup();  // a second wake-up starts no second timer
  EXPECT_EQ(sky.runningTransitions(), running);
  const eng::TimerHandle timer = sky.timerPlay;
  sky.wakeup();
  EXPECT_EQ(sky.timerPlay, timer);

  sky.sleep();
  std::vector<double> xs;
  for (const auto& d : sky.drifts)
    if (auto o = d.object.lock(); o && d.moves) xs.push_back(o->x());
  ASSERT_FALSE(xs.empty());
  driver.advance(5000);
  std::vector<double> still;
  for (const auto& d : sky.drifts)
    if (auto o = d.object.lock(); o && d.moves) still.push_back(o->x());
  EXPECT_EQ(still, xs);
  EXPECT_EQ(sky.runningTransitions(), 0);
  // Awake again: each cloud goes on from where it stands.
  sky.wakeup();
  driver.advance(1000);
  std::size_t i = 0;
  bool moved = false;
  for (const auto& d : sky.drifts)
    if (auto o = d.object.lock(); o && d.moves && i < xs.size()) {
      EXPECT_GE(o->x(), xs[i]);
      EXPECT_LT(o->x() - xs[i], 10) << "the drift starts from where the cloud stood";
      moved = moved || o->x() > xs[i];
      ++i;
    }
  EXPECT_TRUE(moved);
}

TEST_F(CityMap, MiddleQuestCompletionAndTheRatingPromptOnce) {
  openNewYork(2, 0);  // tennis (quest 2) not started: lawyer's completion is to be shown
  ASSERT_EQ(l->unlockQuest, stage("new_york")->quest[0]);
  // The list's entry ran the completion of the first quest already.
  settle(120);
  EXPECT_EQ(stage("new_york")->quest[0]->status, status::finished);
  EXPECT_EQ(stage("new_york")->quest[1]->status, status::normal);
  EXPECT_TRUE(openedNames().empty()) << "no prompt after the first boss";
  EXPECT_EQ(uploads, 1);

  // The second boss of the third city: the prompt opens after the third marker faded in.
  const QuestPtr tennis = stage("new_york")->quest[1];
  tennis->status = status::passed;
  tennis->win = tennis->goal;
  const int before = uploads;
  SYNC([this, tennis] { map->showUnlockAnimation(stage("new_york"), tennis); });
  driver.advance(600);
  EXPECT_TRUE(openedNames().empty());
  driver.advance(300);
  EXPECT_EQ(openedNames(), std::vector<std::string>{"dialog.rating.rating_1"});
  EXPECT_EQ(user.data().flag["rating"], 1);
  EXPECT_EQ(uploads, before + 1);
  EXPECT_EQ(map->getMarker(3)->quest->status, status::normal);
  driver.advance(300);
  EXPECT_EQ(map->getMarker(3)->alpha(), 1);

  // Never twice.
  opened.clear();
  tennis->status = status::passed;
  SYNC([this, tennis] { map->showUnlockAnimation(stage("new_york"), tennis); });
  driver.advance(1500);
  EXPECT_TRUE(openedNames().empty());
}

TEST_F(CityMap, LastQuestCompletionEndsInTheListStamp) {
  openNewYork(4, 0);
  const StagePtr ny = stage("new_york");
  const QuestPtr last = ny->quest.back();
  last->win = last->goal;
  ny->status = status::passed;
  SYNC([this, ny, last] { map->showUnlockAnimation(ny, last); });
  settle(90);
  auto splash = std::dynamic_pointer_cast<dialog::UnlockSplash>(storyboard().getScene("dialog.unlock"));
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->lifecycle, SceneDef::shown);
  ASSERT_TRUE(splash->options.title);
  EXPECT_EQ(*splash->options.title, "關卡完成");
  EXPECT_EQ(last->status, status::finished);
  // What the campaign position says once the city's last boss is beaten.
  l->unlockStage = ny;
  l->activeStage = stage("paris");
  l->activeQuest = stage("paris")->quest.front();
  ASSERT_TRUE(tapAt(splash->bg));
  driver.advance(6000);
  EXPECT_FALSE(storyboard().getScene("dialog.unlock"));
  EXPECT_FALSE(l->stageMap) << "the map closed before the stamp";
  EXPECT_EQ(ny->status, status::finished);
  EXPECT_TRUE(l->getRow("new_york")->stamp);
}

}  // namespace
}  // namespace morvane::testing

namespace morvane::testing {
namespace {

TEST_F(CityMap, TheListsLightGoesToTheMapAndTheBackKeyGoesHome) {
  openNewYork(2);
  map->showHighlight(*map->getMarker(2));
  ASSERT_TRUE(map->activeHighLight.lock());
  storyboard().hideTopSceneHighlight();  // what the boss screen does when it closes
  driver.advance(200);
  EXPECT_FALSE(map->activeHighLight.lock()) << "the marker's light, not the list's";
  driver.pressKey("back");  // taken on the key's release
  settle(90);
  EXPECT_EQ(storyboard().getScene("#main"), storyboard().getScene("home"));
  EXPECT_TRUE(l->stageMap) << "the map stays for the next visit, asleep";
  EXPECT_FALSE(map->sky->timerPlay && map->sky->timerPlay->isActive());
}

TEST_F(CityMap, TheTutorialRunsAfterEachEntryBeforeTheCompletion) {
  std::vector<std::string> steps;
  registerModule("src.ext.tutor.tutor_stageList", [&steps] {
    return std::any(StageListTutorial([&steps](Scene&) { steps.push_back("tutorial"); }));
  });
  openNewYork(2, 0);
  settle(120);
  ASSERT_EQ(steps, std::vector<std::string>{"tutorial"});
  EXPECT_EQ(stage("new_york")->quest[1]->status, status::normal) << "then the completion";
}

}  // namespace
}  // namespace morvane::testing
