// The widget fixture scenes: what each holds, that showing and hiding them twice leaves memory and
// listeners as they were (and that a fixture which forgets its frame timer is caught), and the
// screenshots of the scroll-view fixture and the three demonstration scenes.
#include "engine/driver/driver.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/_SLIDEVIEW.hpp"
#include "src/test/unittest/dialog/fixtures.hpp"
#include "src/test/unittest/modules.hpp"
#include "tests/selfcheck/selfcheck_fixture.hpp"

namespace morvane::testing {
namespace {

using unittest::SelfTestModule;
using WidgetFixture = SelfCheckRun;

std::string fixturePath(const std::string& name) { return "src.test.unittest.dialog." + name; }

// A module of one check per fixture, each running two rounds of the memory check.
std::string roundsModule(const std::string& path, const std::vector<std::string>& scenes) {
  unittest::registerSelfTestModule(path, [path, scenes] {
    auto m = std::make_shared<SelfTestModule>(path);
    m->isTextBoxVisible = false;
    for (const std::string& scene : scenes)
      m->check(scene, [scene](SelfTestModule& self) {
        for (int round = 0; round < 2; ++round) unittest::checkFixtureRound(self, scene);
        unittest::TEST_SUCCESS();
      });
    return m;
  });
  return path;
}

TEST_F(WidgetFixture, EachShownAndHiddenTwiceLeavesNothingBehind) {
  openRunner();
  std::vector<std::string> scenes;
  for (const std::string& name : unittest::widgetFixtureNames()) scenes.push_back(fixturePath(name));
  runModuleThroughRunner(*this, roundsModule("fixture.widgetRounds", scenes), static_cast<int>(scenes.size()));
}

// A fixture that starts a frame-driven timer and never cancels it.
TEST_F(WidgetFixture, AFixtureThatForgetsItsTimerFailsTheListenerCheck) {
  openRunner();
  std::vector<eng::ListenerId> leaked;
  registerSceneModule("src.fixture.leakyTimer", [&leaked] {
    ScenePtr scene = storyboard().newScene();
    scene->isAutoRemove = true;
    scene->on("onCreate", [&leaked](Scene&) { leaked.push_back(eng::engine().onFrame([](const eng::FrameEvent&) {})); });
    return scene;
  });
  ASSERT_TRUE(run({roundsModule("fixture.leakyRounds", {"src.fixture.leakyTimer"})}));
  EXPECT_EQ(result(), "[TEST FAILED]");
  const std::vector<std::string> errors = testErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("TEST ERROR:frame listeners ", 0), 0u) << errors[0];
  for (eng::ListenerId id : leaked) eng::engine().removeFrame(id);
}

struct Stack {
  const char* fixture;
  std::vector<std::string> prefixes;
  int count;
  bool closeButton;
};

// The stacked widgets: ids from 1 to the count, the i-th at y = -250 + 4·i (the first prefix), the
// close button where the table has one, the backdrop in all but the versus fixture.
TEST_F(WidgetFixture, ContentsFollowTheTable) {
  openRunner();
  const std::vector<Stack> stacks = {
      {"testBitmapLabel", {"lbl"}, 100, false},
      {"testImg", {"imgt", "imgt2", "imgd", "imgd2", "imgs", "imgs2"}, 100, false},
      {"testLabel", {"lbl"}, 100, false},
      {"testOutlineLabel", {"lbl"}, 50, false},
      {"testShadowLabel", {"lbl"}, 50, false},
      {"testSpacingLabel", {"lbl"}, 50, false},
      {"testRoundButton", {"btn"}, 100, true},
      {"testRoundButtonEx", {"btn"}, 100, true},
      {"testScrollView", {"scrollView"}, 100, true},
      {"testSlideView", {"slideView"}, 100, true},
  };
  for (const Stack& s : stacks) {
    SCOPED_TRACE(s.fixture);
    ScenePtr scene = storyboard().showOverlay(fixturePath(s.fixture));
    ASSERT_TRUE(stepUntil([&] { return scene->lifecycle == SceneDef::shown; }));
    for (const std::string& prefix : s.prefixes) {
      EXPECT_TRUE(eng::findById(*scene, prefix + "1")) << prefix;
      EXPECT_TRUE(eng::findById(*scene, prefix + std::to_string(s.count))) << prefix;
      EXPECT_FALSE(eng::findById(*scene, prefix + std::to_string(s.count + 1))) << prefix;
    }
    if (s.prefixes[0] != "scrollView" && s.prefixes[0] != "slideView") {  // those two are placed on their own
      const std::string seventh = s.prefixes[0] + "7";
      EXPECT_DOUBLE_EQ(eng::findById(*scene, seventh)->y(), -250 + 4 * 7);
    }
    EXPECT_EQ(eng::findById(*scene, "btnMemory") != nullptr, s.closeButton);
    scene->hide();
    ASSERT_TRUE(stepUntil([&] { return scene->lifecycle == SceneDef::dead; }));
    EXPECT_FALSE(storyboard().getScene(fixturePath(s.fixture))) << "removed once hidden";
  }
}

// Only the first 50 scroll views are filled, woken and put to sleep; "測試記憶體" closes the fixture,
// and the next showing builds it anew.
TEST_F(WidgetFixture, ScrollViewFixtureFillsItsFirstFifty) {
  openRunner();
  ScenePtr scene = storyboard().showOverlay(fixturePath("testScrollView"));
  ASSERT_TRUE(stepUntil([&] { return scene->lifecycle == SceneDef::shown && !isScreenLocked(); }));
  const auto view = [&](int i) {
    return std::dynamic_pointer_cast<ScrollView>(eng::findById(*scene, "scrollView" + std::to_string(i)));
  };
  for (int i : {1, 50}) {
    ASSERT_TRUE(view(i));
    EXPECT_EQ(view(i)->groupItem->childCount(), 5) << i;
    EXPECT_FALSE(view(i)->isSleeping) << i;
    EXPECT_TRUE(eng::findById(*view(i)->groupItem, "5")) << i;
  }
  for (int i : {51, 100}) {
    EXPECT_EQ(view(i)->groupItem->childCount(), 0) << i;
    EXPECT_TRUE(view(i)->isSleeping) << i;
  }
  auto first = view(1);
  ASSERT_TRUE(driver.tap("'src.test.unittest.dialog.testScrollView'.btnMemory"));
  ASSERT_TRUE(stepUntil([&] { return scene->lifecycle == SceneDef::dead; }));
  EXPECT_TRUE(first->isSleeping) << "put to sleep after leaving";
  ScenePtr again = storyboard().showOverlay(fixturePath("testScrollView"));
  EXPECT_NE(again, scene);
  ASSERT_TRUE(stepUntil([&] { return again->lifecycle == SceneDef::shown; }));
  again->hide();
  ASSERT_TRUE(stepUntil([&] { return again->lifecycle == SceneDef::dead; }));
}

// The frame pixels that change when `o` is hidden: how much of it the frame shows.
int shownPixels(eng::Renderer& renderer, eng::DisplayObject& o) {
  const auto frame = [&] {
    renderer.render(eng::stage(), true);
    const eng::PixelView v(renderer.frame());
    std::vector<std::uint32_t> px;
    for (int y = 0; y < v.height(); ++y) px.insert(px.end(), v.row(y), v.row(y) + v.width());
    return px;
  };
  const std::vector<std::uint32_t> shown = frame();
  o.setVisible(false);
  const std::vector<std::uint32_t> hidden = frame();
  o.setVisible(true);
  int differ = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) differ += shown[i] != hidden[i];
  return differ;
}

TEST_F(WidgetFixture, Screenshots) {
  useRenderer();
  openRunner();
  ScenePtr fixture = storyboard().showOverlay(fixturePath("testScrollView"));
  ASSERT_TRUE(stepUntil([&] { return fixture->lifecycle == SceneDef::shown && !isScreenLocked(); }));
  advance(500);
  EXPECT_TRUE(writeScreenshot(*renderer, "fixture-scrollview.png"));
  fixture->hide();
  ASSERT_TRUE(stepUntil([&] { return fixture->lifecycle == SceneDef::dead; }));

  storyboard().gotoScene("test.unittest.testLayout");
  ASSERT_TRUE(stepUntil([] { return storyboard().getScene("test.unittest.testLayout") && !isScreenLocked(); }));
  advance(1300);  // the second arrangement has ended; the third starts at 1500 ms
  EXPECT_TRUE(writeScreenshot(*renderer, "test-layout.png"));

  storyboard().gotoScene("test.unittest.testMotion");
  ASSERT_TRUE(stepUntil([] { return storyboard().getScene("test.unittest.testMotion") && !isScreenLocked(); }));
  for (const char* sprite : {"coinBronze", "coinGold", "token"}) EXPECT_TRUE(driver.exists(sprite)) << sprite;
  // Every frame of the turning coins and token shows on the frame (a strip of 8 frames in 600 ms).
  for (int step = 0; step < 8; ++step) {
    for (const char* id : {"coinBronze", "coinGold", "token"}) {
      eng::DisplayPtr sprite = eng::findById(eng::stage(), id);
      ASSERT_TRUE(sprite) << id;
      EXPECT_GT(shownPixels(*renderer, *sprite), 150) << id << " at frame step " << step;
    }
    advance(75);
  }
  ASSERT_TRUE(driver.tap("'src.test.unittest.testMotion'.btnC5"));
  advance(500);
  EXPECT_TRUE(writeScreenshot(*renderer, "test-motion.png"));

  storyboard().gotoScene("test.unittest.testSlideView");
  ASSERT_TRUE(stepUntil([] { return storyboard().getScene("test.unittest.testSlideView") && !isScreenLocked(); }));
  ASSERT_TRUE(driver.tap("'src.test.unittest.testSlideView'.btnNext"));
  advance(800);
  auto view = std::dynamic_pointer_cast<SlideView>(eng::findById(eng::stage(), "slideView"));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->activePageIdx, 2);
  EXPECT_TRUE(writeScreenshot(*renderer, "test-slideview.png"));
}

}  // namespace
}  // namespace morvane::testing
