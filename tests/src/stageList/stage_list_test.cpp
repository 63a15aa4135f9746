// The stage list through the test driver: the row looks over every status, what a tap on a city
// does by its status and kind, the entry-fee check, the bottom filler, the highlight on entry, and
// the completion of a banner city (stamp, next city, one save and one upload), with
// screens/stage-list.png and screens/stage-list-unlock.png.
#include <gtest/gtest.h>

#include "lib/ui/highlight.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "tests/src/stageList/campaign_world.hpp"

namespace morvane::testing {
namespace {

namespace status = data::status;

using StageList = CampaignWorld;

// Children are numbered from 1, so the loop runs up to and including childCount(). It looks only
// at direct children, returns the first match, and returns null when there is none.
eng::DisplayPtr childWithId(const eng::Group& g, const std::string& id) {
  for (int i = 1; i <= g.childCount(); ++i)
    if (g.child(i)->id() == id) return g.child(i);
  return nullptr;
}

// A null object fails both casts and gives "" as well, so an empty result can mean an empty label
// or no label at all.
std::string textOf(const eng::DisplayPtr& o) {
  if (auto t = std::dynamic_pointer_cast<eng::Text>(o)) return t->text();
  if (auto b = std::dynamic_pointer_cast<BitmapLabel>(o)) return b->text();
  return "";
}

// Every case gets a new row but shares one stage record. The statuses are written into that
// record, and updateStatus() brings the row's look up to date after each one.
TEST_F(StageList, RowLooksByStatus) {
  auto l = open();
  ASSERT_TRUE(l);
  const StagePtr kyoto = stage("athens");  // the first city whose boss's fee differs from its own
  const double bossBet = data::RULE().level(kyoto->quest.front()->rlv)->bet, cityBet = data::RULE().level(kyoto->rlv)->bet;
  // The variable kyoto holds the stage with the code athens. With equal fees the cases below could
  // not tell whether the row shows the boss's fee or the city's own.
  ASSERT_NE(bossBet, cityBet);
  const struct Case {
    const char* what;
    std::vector<int> statuses;  // applied in turn; the look is checked after the last
    // When fee is false the amount is not compared, so the 0 in the locked case is never checked.
    bool fee;
    double bet;
    bool cover, ring, stamp;
  } cases[] = {
      {"locked", {status::locked}, false, 0, true, false, false},
      {"new keeps the cover", {status::locked, status::isNew}, true, bossBet, true, true, false},
      {"normal drops the cover", {status::locked, status::normal}, true, bossBet, false, true, false},
      {"passed", {status::passed}, true, cityBet, false, false, false},
      {"finished stamps and drops the ring", {status::locked, status::normal, status::finished}, true, cityBet, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto row = std::make_shared<StageBanner>();
    row->data = kyoto;
    l->insert(row);
    // The shared stage still has the last status of the case before. Without this reset the
    // "passed" row, for example, would be drawn as normal.
    kyoto->status = status::disabled;  // drawn without a look, then the statuses in turn
    row->draw(*l, 300, 90, false);
    for (int st : c.statuses) {
      kyoto->status = st;
      // Updating after every status carries the look from one to the next. The finished case goes
      // through locked and normal first, so its missing cover and ring were taken away, not just
      // never made.
      row->updateStatus();
    }
    EXPECT_EQ(row->bet->isVisible(), c.fee);
    if (c.fee) {
      EXPECT_EQ(textOf(row->betAmount), formatMoney(c.bet));
      // Only the leading space of the rule text is fixed here. On an empty label substr(0, 1)
      // gives "", so the check fails without throwing.
      EXPECT_EQ(textOf(row->rule).substr(0, 1), " ");
    }
    EXPECT_EQ(row->rectDisabled != nullptr, c.cover);
    EXPECT_EQ(row->imgLock != nullptr, c.cover);
    EXPECT_EQ(row->ring != nullptr, c.ring);
    EXPECT_EQ(row->stamp != nullptr, c.stamp);
    row->removeSelf();
  }
  // A boss without an avatar record: no ring, and the fee is left unset.
  kyoto->quest.front()->code = "nobody_at_all";
  // The same status gave a ring in the case "normal drops the cover", so its absence here comes
  // from the unknown boss code alone.
  kyoto->status = status::normal;
  auto row = std::make_shared<StageBanner>();
  row->data = kyoto;
  l->insert(row);
  row->draw(*l, 300, 90, false);
  EXPECT_EQ(row->ring, nullptr);
  EXPECT_EQ(textOf(row->betAmount), "");
}

// Each case forces a status straight into the live stage record and taps its row. The first dialog
// name expected then chooses the checks: none means no new match record, dialog.match a match for
// the city, and dialog.showBoss a match for its first quest.
TEST_F(StageList, TapByStatusAndKind) {
  reach("new_york", 1);  // taipei finished, kyoto finished, new_york current
  auto l = open();
  ASSERT_TRUE(l);
  const struct Case {
    const char* what;
    const char* code;
    int status;
    std::vector<std::string> opened;
  } cases[] = {
      {"a city without quests, finished", "taipei", status::finished, {"dialog.match"}},
      {"a banner city, finished", "kyoto", status::finished, {"dialog.match"}},
      {"a banner city, passed", "kyoto", status::passed, {}},
      {"a banner city, normal", "kyoto", status::normal, {"dialog.showBoss"}},
      {"a locked city", "new_york", status::locked, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list of opened dialogs grows with every tap, so it is emptied to hold only what this
    // case opens.
    opened.clear();
    const StagePtr s = stage(c.code);
    s->status = c.status;
    // Zero wins puts the first quest back to not yet won, which fits the normal status, and the
    // dialog is then expected to name quest 1.
    if (c.status == status::normal) s->quest.front()->win = 0;
    // The record is compared by address, so the later check notices a new record but not a change
    // inside the same one.
    const GameRecord* before = game();
    tapAt(l->getRow(c.code));
    EXPECT_EQ(openedNames(), c.opened);
    if (c.opened.empty()) {
      EXPECT_EQ(game(), before) << "no match record";
    } else if (c.opened[0] == "dialog.match") {
      EXPECT_EQ(game()->backSceneId, "stageList");
      EXPECT_EQ(game()->stage, s);
      // A match for the city itself carries no quest, while the boss branch below expects the
      // first quest in the same field.
      EXPECT_EQ(game()->quest, nullptr);
    } else {
      EXPECT_EQ(opened[0].data, (Json{{"stage", "kyoto"}, {"quest", 1}}));
      EXPECT_EQ(game()->quest, s->quest.front());
    }
    // An open dialog would still lie over the list, so it is closed and given time to go before
    // the next row is tapped.
    storyboard().hideOverlay();
    settle(60);
  }
  // A map city opens its map over the sleeping list.
  stage("new_york")->status = status::normal;
  // The last case left new_york locked, which is why its status is set to normal just before this
  // tap.
  tapAt(l->getRow("new_york"));
  settle(30);
  ASSERT_TRUE(l->stageMap);
  EXPECT_TRUE(l->scrollView->isSleeping);
  // The list was last cleared before the tap on the locked city, which opened nothing, so a dialog
  // opened by this tap would show here.
  EXPECT_TRUE(openedNames().empty());
}

// The touch is split into press and release because the light has to be looked at while the finger
// is still down.
TEST_F(StageList, LockedRowsNeverLight) {
  reach("kyoto", 0);
  auto l = open();
  const auto row = l->getRow("new_york");
  ASSERT_TRUE(row);
  ASSERT_EQ(row->data->status, status::locked);
  const eng::Bounds b = row->contentBounds();
  driver.touch(eng::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  driver.advance(200);
  // No highlight state at all counts as unlit, and so does a state whose weak reference is empty.
  const auto* light = highlightState(l);
  EXPECT_TRUE(!light || !light->activeHighlight.lock());
  // The release at the same point completes the tap, which must open nothing either.
  driver.touch(eng::TouchPhase::Ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  driver.advance(300);
  EXPECT_TRUE(openedNames().empty());
}

// A finished city normally opens dialog.match, as the tap cases show. Here 50 coins do not cover
// the fee of 100, so only the shortage dialog may open and no match record may be made.
TEST_F(StageList, ShortEntryFeeOpensOnlyTheShortageDialog) {
  reach("paris", 1);  // new_york (fee 100) finished
  user.data().attrs.set("coin", 50);
  auto l = open();
  ASSERT_EQ(stage("new_york")->status, status::finished);
  const GameRecord* before = game();
  tapAt(l->getRow("new_york"));
  ASSERT_EQ(openedNames(), std::vector<std::string>{"dialog.resourceNotEnough"});
  // The price shown is the whole fee of 100, not the 50 coins that are missing.
  EXPECT_EQ(opened[0].data, (Json{{"title", "入場費不足"}, {"price", {{"coin", 100}}}}));
  EXPECT_EQ(game(), before);
}

TEST_F(StageList, MoreCitiesPictureOnlyWhileCitiesRemain) {
  reach("kyoto", 0);
  auto l = open();
  // The picture is expected only while the player's list is shorter than the table, so this
  // confirms the starting point.
  ASSERT_LT(user.data().stageList.size(), data::stages(ds).size());
  EXPECT_TRUE(std::dynamic_pointer_cast<eng::Image>(childWithId(*l->scrollView->groupItem, "more")));
  // Every city of the table reached: a blank keeps the spacing.
  user.data().stageList = data::stages(ds);
  // The maximum lifts only statuses below locked, and cities that are further on keep theirs.
  for (const auto& s : user.data().stageList) s->status = std::max(s->status, status::locked);
  l->buildScrollView();
  const auto filler = childWithId(*l->scrollView->groupItem, "more");
  ASSERT_TRUE(filler);
  // Both fillers have the id "more", so the type alone tells the picture from the blank.
  EXPECT_FALSE(std::dynamic_pointer_cast<eng::Image>(filler));
  EXPECT_TRUE(l->getRow(data::stages(ds).back()->code));
}

}  // namespace
}  // namespace morvane::testing

namespace morvane::testing {
namespace {

// The test follows the sequence in order: the stamp in flight with the next city still covered,
// then the finished state after 4000 ms.
TEST_F(StageList, BannerCityCompletionStampsAndOpensTheNextCity) {
  reach("new_york", 0);  // kyoto's boss beaten, its completion still to be shown
  // Read before the scene is entered, so that a save made at any point of the entry counts towards
  // the +1 below.
  const double saveNo = user.data().saveNo;
  storyboard().gotoScene("stageList");
  eng::DisplayPtr flight;
  // Single steps catch the flight soon after it appears, where one long advance could run past it.
  // The list may not exist in the first frames, hence the null check inside.
  for (int i = 0; i < 120 && !flight; ++i) {
    rt.engine.step();
    if (auto l = list())
      for (int c = 1; c <= l->childCount(); ++c)
        if (l->child(c)->id() == "stampFlight") flight = l->child(c);
  }
  ASSERT_TRUE(flight) << "the stamp flies in";
  driver.advance(300);
  shoot("stage-list-unlock.png");
  auto l = list();
  const auto kyoto = l->getRow("kyoto"), ny = l->getRow("new_york");
  ASSERT_TRUE(kyoto && ny);
  EXPECT_TRUE(ny->rectDisabled) << "the next city waits for the stamp";
  driver.advance(4000);
  EXPECT_EQ(kyoto->data->status, status::finished);
  EXPECT_TRUE(kyoto->stamp);
  EXPECT_EQ(ny->data->status, status::normal);
  EXPECT_FALSE(ny->rectDisabled);
  EXPECT_FALSE(ny->imgLock);
  ASSERT_TRUE(ny->ring);
  EXPECT_DOUBLE_EQ(ny->ring->alpha(), 1);
  bool leftovers = false;
  // An empty rectDisabled pointer does not prove that the cover has left the row, so the children
  // are searched by id as well.
  for (int c = 1; c <= ny->childCount(); ++c) leftovers = leftovers || ny->child(c)->id() == "rectDisabled";
  EXPECT_FALSE(leftovers) << "the faded cover is removed";
  // Two cities change status, kyoto to finished and new_york to normal, yet both changes must
  // share one upload and one save.
  EXPECT_EQ(uploads, 1);
  EXPECT_EQ(user.data().saveNo, saveNo + 1);
  EXPECT_FALSE(isScreenLocked());
  shoot("stage-list.png");
}

TEST_F(StageList, AHomeEntryClearsAnOldLightAtOnce) {
  reach("new_york", 1);
  auto l = open();
  l->showHighlight(*l->getRow("kyoto"));
  // Without a lit row at this point the final check would pass even if the entry cleared nothing.
  ASSERT_TRUE(highlightState(l)->activeHighlight.lock());
  storyboard().gotoScene("home");
  settle(60);
  storyboard().gotoScene("stageList", {}, {.data = Json{{"hideHighlight", true}}});
  // Stepping stops as soon as the list is shown. Settling longer would also accept a light that
  // goes out only some time after the entry.
  for (int i = 0; i < 60 && l->lifecycle != SceneDef::shown; ++i) rt.engine.step();
  const auto* st = highlightState(l);
  EXPECT_TRUE(!st || !st->activeHighlight.lock());
}

}  // namespace
}  // namespace morvane::testing
