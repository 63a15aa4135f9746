// The matchmaking overlay: its texts, its timing, the cancel and error paths and the searching
// animation, on the real overlay with a probe plug-in.
#include "tests/src/dialog/match_overlay_fixture.hpp"

#include <algorithm>
#include <cmath>

#include "lib/ui_core.hpp"
#include "src/data/stage.hpp"
#include "src/ui/match/radar.hpp"

namespace morvane::testing {
namespace {

using MatchOverlay = OverlayWorld;

TEST_F(MatchOverlay, StatusTextFollowsTheModeAndTheQuestType) {
  struct Row {
    const char* mode;
    const char* quest;  // "" for none
    const char* shown;
  };
  for (const Row& row : {Row{"pve", "", "正在搜尋對手"}, Row{"pve", "boss", "正在準備比賽"},
                         Row{"pve", "player", "正在搜尋對手"}, Row{"live", "", "正在準備比賽"},
                         Row{"pvf", "", "正在準備比賽"}}) {
    SCOPED_TRACE(std::string(row.mode) + " " + row.quest);
    with([&] {
      GAME().quest = nullptr;
      if (*row.quest) {
        GAME().quest = std::make_shared<data::QuestRecord>();
        GAME().quest->type = row.quest;
      }
    });
    open(row.mode);
    cluster.step();
    EXPECT_EQ(status(), row.shown);
    with([] { storyboard().hideOverlay("dialog.match"); });
    ASSERT_TRUE(cluster.stepUntil([&] { return dialog() == nullptr; }, 200));
  }
}

TEST_F(MatchOverlay, EntersOnItsTimes) {
  open("probe");
  const double t0 = cluster.nowMs();
  std::shared_ptr<MatchDialog> d = dialog();
  ASSERT_TRUE(d);
  auto at = [&](double ms) { cluster.advance(t0 + ms - cluster.nowMs()); };
  at(150);
  EXPECT_EQ(mainScene(), "src.home");
  EXPECT_FALSE(with([] { return storyboard().getScene("src.home")->isHideNoAnimation; }));
  EXPECT_GT(d->bgWidget->alpha(), 0.5);
  EXPECT_LT(d->bgWidget->msg->alpha(), 0.01) << "the status line waits 200 ms";
  at(350);
  EXPECT_EQ(mainScene(), "") << "the main scene is hidden at 300 ms";
  EXPECT_TRUE(with([] { return storyboard().getScene("src.home")->isHideNoAnimation; }));
  EXPECT_FALSE(d->bgWidget->radarWidget->isRunning());
  at(450);
  EXPECT_TRUE(d->bgWidget->radarWidget->isRunning());
  EXPECT_FALSE(with([&] { return d->threadRunning(); }));
  at(650);
  EXPECT_TRUE(with([&] { return d->threadRunning(); }));
  EXPECT_EQ(probeCalls, std::vector<std::string>{"onMatchOpening"});
  at(750);
  EXPECT_NEAR(d->bgWidget->msg->alpha(), 1, 1e-6);
  EXPECT_NEAR(d->filter->alpha(), 0.5, 1e-6);
}

// The cancel: where it leads, that it runs once, that payment refuses it, and the back key.
TEST_F(MatchOverlay, CancelLeadsBackOnceAndOnlyWhereItMay) {
  struct Row {
    const char* name;
    const char* main;                 // the main scene the match is opened from
    std::optional<std::string> back;  // `backSceneId` written over the overlay's, when given
    const char* how;                  // "tap", "twice", "paid", "fading", "back", "error+back"
    const char* lands;                // the main scene afterwards ("" while still matching)
  };
  const Row rows[] = {
      {"stage list", "stageList", std::nullopt, "tap", "src.stageList"},
      {"results", "home", "src.fin", "tap", "src.home"},
      {"no back scene", "stageList", "", "tap", "src.home"},
      {"button and back key", "stageList", std::nullopt, "twice", "src.stageList"},
      {"after payment", "stageList", std::nullopt, "paid", ""},
      {"button fading out", "stageList", std::nullopt, "fading", ""},
      {"back key while matching", "stageList", std::nullopt, "back", ""},
      {"back key in the error state", "stageList", std::nullopt, "error+back", "src.stageList"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    probeCalls.clear();
    with([] { GAME().phase.reset(); });
    open("probe", row.main);
    cluster.advance(800);
    std::shared_ptr<MatchDialog> d = dialog();
    ASSERT_TRUE(d);
    with([&] {
      if (row.back) GAME().backSceneId = *row.back;
    });
    const std::string how = row.how;
    if (how == "paid") with([&] { d->refuseCancel(); });
    if (how == "fading") with([&] { d->bg().hideCancelButton(); });  // still drawn, no longer pressable
    if (how == "error+back") with([&] { d->showError(std::string("找不到比賽")); });
    if (how == "back" || how == "error+back") {
      with([&] { user.driver->key("back", "up"); });
    } else {
      EXPECT_TRUE(cluster.tap(user, "dialog.match.btnCancel"));
      if (how == "twice") with([&] { user.driver->key("back", "up"); });
    }
    cluster.advance(1500);
    const int cancels = static_cast<int>(std::count(probeCalls.begin(), probeCalls.end(), "onMatchCancel"));
    if (*row.lands) {
      EXPECT_EQ(mainScene(), row.lands);
      EXPECT_EQ(cancels, 1);
      EXPECT_EQ(dialog(), nullptr);
      EXPECT_FALSE(with([] { return uiCore().locker.isScreenLocked(); }));
    } else {
      EXPECT_EQ(cancels, 0);
      ASSERT_NE(dialog(), nullptr);
      EXPECT_TRUE(with([&] { return d->threadRunning(); }));
      with([] { storyboard().hideOverlay("dialog.match"); });
      ASSERT_TRUE(cluster.stepUntil([&] { return dialog() == nullptr; }, 200));
    }
  }
}

TEST_F(MatchOverlay, SecondErrorKeepsTheFirstAndAnErrorAfterACancelShowsNothing) {
  open("probe");
  cluster.advance(800);
  std::shared_ptr<MatchDialog> d = dialog();
  ASSERT_TRUE(d);
  with([&] {
    d->showError(std::string("找不到比賽"));
    d->showError(std::string("比賽已結束"));
    d->showMsg(std::string("正在準備比賽"));
  });
  EXPECT_EQ(status(), "找不到比賽");
  EXPECT_EQ(with([] { return GAME().phase; }), "match_error");
  EXPECT_EQ(d->bgWidget->btnCancel->getText(), "確認");
  EXPECT_TRUE(d->bgWidget->alert->isVisible());
  cluster.advance(800);
  EXPECT_NEAR(d->bgWidget->alert->y(), 0, 1e-6) << "up to -10, settling 10 lower";
  EXPECT_NEAR(d->bgWidget->alert->alpha(), 0.5, 1e-6);
  EXPECT_FALSE(d->bgWidget->radarWidget->isRunning());
  EXPECT_FALSE(with([&] { return d->threadRunning(); }));
  EXPECT_EQ(std::count(probeCalls.begin(), probeCalls.end(), "onMatchError"), 1);
  shoot("match-error.png");
  ASSERT_TRUE(cluster.tap(user, "dialog.match.btnCancel"));
  ASSERT_TRUE(cluster.stepUntil([&] { return dialog() == nullptr; }, 200));

  // A cancel, then the failing step's error: only the phase is written.
  probeCalls.clear();
  with([] { GAME().phase.reset(); });
  open("probe");
  cluster.advance(800);
  d = dialog();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->bgWidget->isCancelLive());
  EXPECT_FALSE(with([] { return uiCore().locker.isScreenLocked(); }));
  ASSERT_TRUE(cluster.tap(user, "dialog.match.btnCancel"));
  cluster.advance(200);  // the button's release comes after its click delay
  EXPECT_EQ(with([] { return GAME().phase.value_or(""); }), "match_cancelling");
  with([&] { d->showError(std::string("找不到比賽")); });
  EXPECT_EQ(with([] { return GAME().phase; }), "match_error");
  EXPECT_EQ(status(), "正在準備比賽") << "the opening's line stays";
  EXPECT_FALSE(d->bgWidget->alert->isVisible());
  cluster.advance(1500);
  EXPECT_EQ(std::count(probeCalls.begin(), probeCalls.end(), "onMatchError"), 0);
}

// Coming back from the background is the plug-in's business: a mode without the hook (the stage
// mode) searches on.
TEST_F(MatchOverlay, ResumeWithoutThePlugInsHookChangesNothing) {
  open("probe");
  cluster.advance(800);
  with([&] { user.driver->resume(); });
  cluster.advance(500);
  EXPECT_EQ(status(), "正在準備比賽");
  EXPECT_FALSE(with([] { return GAME().phase.has_value(); }));
  EXPECT_TRUE(with([&] { return dialog()->threadRunning(); }));
}

TEST_F(MatchOverlay, LoginPathLocksTheScreenAndOpensTheLoginScene) {
  open("probe");
  cluster.advance(800);
  std::shared_ptr<MatchDialog> d = dialog();
  ASSERT_TRUE(d);
  with([&] {
    d->gotoLoginScene();
    EXPECT_TRUE(uiCore().locker.isScreenLocked());
  });
  cluster.advance(1500);
  EXPECT_EQ(logins, std::vector<std::string>{"src.login"});
  EXPECT_EQ(std::count(probeCalls.begin(), probeCalls.end(), "onMatchCancel"), 1);
  EXPECT_EQ(dialog(), nullptr);
}

// The beat counter shows 1, 2, 3 ... every 1500 ms from the start; the strip wraps without a gap.
TEST_F(MatchOverlay, RadarCountsEveryBeatAndWrapsAfterTheSeventh) {
  std::shared_ptr<Radar> radar = with([] {
    auto r = std::make_shared<Radar>();
    storyboard().getLayer("hud")->insert(r);
    r->start();
    r->start();  // ignored while running
    return r;
  });
  const double t0 = cluster.nowMs(), s = with([] { return W() / 6; });
  EXPECT_EQ(radar->label->text(), "");
  for (int beat = 1; beat <= 9; ++beat) {
    cluster.advance(t0 + beat * 1500.0 + 500 - cluster.nowMs());
    EXPECT_EQ(radar->label->text(), beat == 1 ? "" : std::to_string(beat - 1)) << "before the beat's count " << beat;
    cluster.advance(100);
    EXPECT_EQ(radar->label->text(), std::to_string(beat));
    EXPECT_EQ(radar->counter, beat);
    // The fourteen dots stand one step apart, the first `beat` steps left of the left edge.
    std::vector<double> xs;
    for (const auto& row : radar->rows)
      for (int i = 1; i <= row->childCount(); ++i) xs.push_back(row->x() + row->child(i)->x());
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 14u);
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], s, 1e-6) << beat;
    // Without the wrap the strip would have left the screen after seven beats.
    const double left = with([] { return -W() / 2; });
    EXPECT_GE(xs.front(), left - 7 * s - 1e-6) << beat;
    EXPECT_NEAR(xs.front(), left - (beat <= 7 ? beat : beat - 7) * s, 1e-6) << beat;
  }
  radar->stop();
  EXPECT_FALSE(radar->isRunning());
  cluster.advance(3000);
  EXPECT_EQ(radar->counter, 9) << "no beat after the stop";
}

TEST_F(MatchOverlay, SearchingScreenshot) {
  open("probe");
  cluster.advance(600);
  with([&] { dialog()->bg().showTitle("TAIPEI", ""); });
  // Beat 3 plays 400 + 4500 ms after the opening; its rings are half grown 600 ms later.
  cluster.advance(400 + 4500 + 550 + 600 - 600);
  EXPECT_EQ(dialog()->bgWidget->radarWidget->label->text(), "3");
  shoot("match-searching.png");
}

}  // namespace
}  // namespace morvane::testing
