/*
 * Tests the home scene as a whole: the layout of its two tile grids, badges, locks, boost rows,
 * navigation, the back key and the steps run on entry. HomeWorld supplies a board, a driver and a
 * user, and it records the scenes that get opened in opened and params, which the tests read after
 * settling the board. The flag v2 picks the grid and, like the feature flags that shape the
 * layout, has to be set before open(). Tests that open the home several times remove the scene in
 * between, so that it is built anew.
 */
#include <gtest/gtest.h>

#include <any>
#include <stdexcept>

#include "engine/core/device.hpp"
#include "lib/_DS.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/item.hpp"
#include "tests/src/home/home_world.hpp"

namespace morvane::testing {
namespace {

struct HomeSceneTest : ::testing::Test, HomeWorld {};

// A tile's place on a grid of 24 by 24 cells: x and y count from 1, w and h are spans in cells.
struct Cell {
  const char* id;
  double x, y, w, h;
};
// Margins and gaps in content units; side applies to the left and the right, gx and gy lie between
// neighbouring cells.
struct Grid {
  double top, side, bottom, gx, gy;
};

// The rectangle of a cell from the grid's margins and gaps, in content coordinates.
TileRect expected(const Grid& g, const Cell& c) {
  // 24 cells have 23 gaps between them. With the classic side and gap of 6, cw = (W() - 138 - 12)
  // / 24.
  const double cw = (W() - 23 * g.gx - 2 * g.side) / 24, ch = (H() - 23 * g.gy - g.top - g.bottom) / 24;
  // A tile also covers the gaps inside its span: 6 columns with gaps of 6 are 6 * cw + 30 wide,
  // and column 7 starts at 6 + 6 * (cw + 6).
  return {.x = g.side + (cw + g.gx) * (c.x - 1), .y = g.top + (ch + g.gy) * (c.y - 1), .w = c.w * cw + (c.w - 1) * g.gx,
          .h = c.h * ch + (c.h - 1) * g.gy};
}

TEST_F(HomeSceneTest, TileRectanglesOfBothGridsOnANarrowAndAWideScreen) {
  // The nine tiles fill the grid without a hole or an overlap: 36 + 162 + 120 + 48 + 60 + 3 * 30 +
  // 60 = 576 = 24 * 24. A changed span therefore needs a matching change in its neighbours.
  const std::vector<Cell> classic = {{"ui.tile.profile", 1, 1, 6, 6},    {"ui.tile.stageList", 7, 1, 18, 9},
                                     {"ui.tile.live", 1, 15, 12, 10},    {"ui.tile.friendList", 1, 7, 6, 8},
                                     {"ui.tile.bank", 13, 15, 12, 5},    {"ui.tile.skillList", 7, 10, 6, 5},
                                     {"ui.tile.itemList", 13, 10, 6, 5}, {"ui.tile.safeList", 19, 10, 6, 5},
                                     {"ui.tile.shop", 13, 20, 12, 5}};
  // These five fill the grid as well: 60 + 60 + 312 + 72 + 72 = 576.
  const std::vector<Cell> second = {{"ui.tile.v2.profile", 1, 1, 12, 5}, {"ui.tile.v2.friendList", 13, 1, 12, 5},
                                    {"ui.tile.v2.stageList", 1, 6, 24, 13}, {"ui.tile.v2.live", 1, 19, 12, 6},
                                    {"ui.tile.v2.bank", 13, 19, 12, 6}};
  const struct {
    int pw, ph;
    bool v2;
  } cases[] = {{640, 1136, false}, {768, 1024, false}, {640, 1136, true}, {768, 1024, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph) + (c.v2 ? " second" : " classic"));
    eng::device().setPixelSize(c.pw, c.ph);
    // The screen helpers depend on the pixel size, so they are loaded again after each change and
    // before W(), H() and the others are read.
    loadScreenHelpers([](const std::string&) {});
    const bool wide = IS_WIDE_SCREEN();
    EXPECT_EQ(wide, c.pw == 768);
    // Half of the height that SAH() leaves out; it is added to the top margin, while the bottom
    // margin stays a plain number.
    const double band = (H() - SAH()) / 2;
    // The second grid has tighter margins and gaps on a wide screen, whereas the classic one uses
    // the same numbers on both.
    const Grid g = c.v2 ? Grid{band + 28, wide ? 4.0 : 6.0, wide ? 1.0 : 3.0, wide ? 4.0 : 6.0, wide ? 1.0 : 3.0}
                        : Grid{band + 32, 6, 5, 6, 4};
    v2 = c.v2;
    auto h = open();
    ASSERT_TRUE(h);
    const auto& cells = c.v2 ? second : classic;
    EXPECT_EQ(h->layout->tile.size(), cells.size());
    for (const Cell& cell : cells) {
      SCOPED_TRACE(cell.id);
      ASSERT_TRUE(h->layout->tile.contains(cell.id));
      const LayoutRecord& r = h->layout->tile.at(cell.id).rect;
      const TileRect e = expected(g, cell);
      // The layout's rectangles are offset from content coordinates by CX() and CY().
      EXPECT_NEAR(r.x + CX(), e.x, 1e-9);
      EXPECT_NEAR(r.y + CY(), e.y, 1e-9);
      EXPECT_NEAR(r.w, e.w, 1e-9);
      EXPECT_NEAR(r.h, e.h, 1e-9);
      EXPECT_TRUE(tile(cell.id)) << "made by its module";
    }
    // The home is left before it is removed, and the next case then lays out a new scene for its
    // own screen size.
    w.sb.board.gotoScene("t.ui");
    w.sb.settle();
    w.sb.board.removeScene(h);
  }
}

TEST_F(HomeSceneTest, TheSecondGridHasSixTilesOnceAnyListFeatureIsKnown) {
  const struct {
    const char* flag;
    bool six;
  } cases[] = {{"", false}, {"tutorItem", true}, {"tutorSkill", true}, {"tutorSafe", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    // Each flag is written in each case, 1 for the case's own and 0 for the others, so nothing set
    // by the case before can add the sixth tile.
    for (const char* f : {"tutorItem", "tutorSkill", "tutorSafe"}) setFlag(f, std::string(f) == c.flag ? 1 : 0);
    auto h = open();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->layout->tile.size(), c.six ? 6u : 5u);
    EXPECT_EQ(h->layout->tile.contains("ui.tile.v2.tools"), c.six);
    w.sb.board.gotoScene("t.ui");
    w.sb.settle();
    w.sb.board.removeScene(h);
  }
}

TEST_F(HomeSceneTest, BadgesCapAt999AndGoAtZero) {
  v2 = false;
  for (int id = 1; id <= 1200; ++id) BADGE().add("avatar", id);
  // Gives the items a count too, so the check on the shop below does not pass merely because
  // nothing new was there.
  BADGE().add("item", 4);
  auto h = open();
  auto profile = tile("ui.tile.profile");
  ASSERT_TRUE(profile && profile->badge);
  EXPECT_EQ(std::dynamic_pointer_cast<BitmapLabel>(field(*profile->badge, "label"))->text(), "999");
  BADGE().reset("avatar");
  // Resetting the count leaves the tile as it is; the update and the frames after it take the
  // badge off.
  h->updateTile();
  driver().advance(200);
  EXPECT_FALSE(profile->badge) << "a count of 0 removes the badge";
  EXPECT_FALSE(tile("ui.tile.shop")->badge) << "the shop has no badge";
}

TEST_F(HomeSceneTest, ALockedListTileIgnoresTapsUntilItsFlagIsSet) {
  v2 = false;
  setFlag("tutorItem", 0);
  open();
  auto item = tile("ui.tile.itemList");
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->isLocked());
  EXPECT_FALSE(item->title->isVisible());
  driver().tap("'ui.tile.itemList'");
  w.sb.settle();
  EXPECT_TRUE(opened.empty());
  setFlag("tutorItem", 1);
  // The flag alone does not unlock a tile that is already built. The update does, on the same
  // object, without reopening the scene.
  home()->updateTile();
  EXPECT_FALSE(item->isLocked());
  driver().tap("'ui.tile.itemList'");
  w.sb.settle();
  EXPECT_EQ(opened, std::vector<std::string>{"dialog.itemList"});
}

TEST_F(HomeSceneTest, TheToolsTileOpensTheRememberedListElseByFlags) {
  // A remembered "safeList" wins over the flags. Values that name no list, such as "x" or
  // "dialog.shop", count as nothing remembered, and then the item list comes first, the skill list
  // opens if only its flag is set, and with neither flag it is the item list again.
  const struct {
    double item, skill;
    Json tmp;
    const char* opens;
  } cases[] = {
      {1, 1, nullptr, "dialog.itemList"},   {0, 1, nullptr, "dialog.skillList"},
      {0, 0, nullptr, "dialog.itemList"},   {1, 1, "safeList", "dialog.safeList"},
      {0, 1, "x", "dialog.skillList"},      {1, 0, "dialog.shop", "dialog.itemList"},
  };
  setFlag("tutorSafe", 1);  // six tiles whatever the other flags
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmp.dump() + " " + c.opens);
    setFlag("tutorItem", c.item);
    setFlag("tutorSkill", c.skill);
    // Null stands for nothing remembered, so the key is erased; otherwise the value of an earlier
    // case would still be there.
    if (c.tmp.is_null())
      TMP().erase("activeDialogNavigatorValue");
    else
      TMP()["activeDialogNavigatorValue"] = c.tmp;
    opened.clear();
    ASSERT_TRUE(driver().tap("'ui.tile.v2.tools'"));
    w.sb.settle();
    EXPECT_EQ(opened, std::vector<std::string>{c.opens});
    // Clears the dialog away so that the next tap lands on the tile.
    closeOverlays();
  }
}

TEST_F(HomeSceneTest, BoostRowsReadTheirPlusAndCount) {
  DS& ds = *w.ds;
  auto score = std::dynamic_pointer_cast<data::ItemRecord>(ds.find("item", "compass"));
  auto drop = std::dynamic_pointer_cast<data::ItemRecord>(ds.find("item", "dice_1"));
  ASSERT_TRUE(score && drop);
  // Changes the record in the table itself, which is where the row's +20% comes from.
  score->effect.plus = 20;
  Json& buff = user.data().buff;
  buff["score_count"] = 3;
  buff["score_id"] = score->id;
  buff["drop_count"] = 2;
  buff["drop_id"] = drop->id;
  buff["exp_count"] = 4;
  buff["exp_id"] = 9999;  // not in the item table: no row
  // A count of 0 gives no row either, so two of the four boosts remain.
  buff["coin_count"] = 0;
  std::vector<std::string> texts;
  for (const BoostRow& r : activeBoosts()) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"分數+20%:  3次", "獎勵品+1:  2次"}));

  v2 = false;
  open();
  auto challenge = tile("ui.tile.stageList");
  ASSERT_TRUE(challenge);
  // Two rows, bottom up, a row height plus 2 apart.
  std::vector<eng::DisplayPtr> rows;
  // Children are numbered from 1. A group with a "label" field is taken as a boost row, which
  // skips the tile's other children.
  for (int i = 1; i <= challenge->childCount(); ++i)
    if (auto g = std::dynamic_pointer_cast<eng::Group>(challenge->child(i)); g && field(*g, "label")) rows.push_back(g);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::dynamic_pointer_cast<Label>(field(*std::static_pointer_cast<eng::Group>(rows[0]), "label"))->text(),
            "分數+20%:  3次");
  EXPECT_DOUBLE_EQ(rows[0]->y() - rows[1]->y(), 30);
  const double tileH = home()->layout->tile.at("ui.tile.stageList").rect.h;
  // Rows are 28 high, as the distance of 30 includes a gap of 2. The lowest centre is thus at
  // tileH - 22 and the one above it at tileH - 52.
  EXPECT_DOUBLE_EQ(rows[0]->y(), tileH - 4 - 4 - 14) << "4 plus half a row above the inner bottom edge";
  EXPECT_DOUBLE_EQ(rows[0]->x(), 6);
}

TEST_F(HomeSceneTest, EntryShowsTheBarAndTheChallengeTileGoesToTheStageList) {
  v2 = false;
  auto bar = findStatusBar();
  ASSERT_TRUE(bar);
  open();
  EXPECT_TRUE(bar->isVisible());
  ASSERT_TRUE(driver().tap("'ui.tile.stageList'"));
  w.sb.settle();
  ASSERT_EQ(opened, std::vector<std::string>{"stageList"});
  // The parameter travels with the scene change and is recorded at the same index as the name in
  // opened.
  EXPECT_EQ(params[0].data, (Json{{"hideHighlight", true}}));
  EXPECT_TRUE(home()) << "the home scene is kept";
}

TEST_F(HomeSceneTest, TheBackKeyAsksAndItsYesClosesTheApp) {
  open();
  driver().pressKey("back");
  w.sb.settle();
  ASSERT_EQ(opened, std::vector<std::string>{"dialog.confirm"});
  // The pointer form of any_cast gives null for another type, so wrong options fail the next check
  // instead of throwing.
  const auto* o = std::any_cast<dialog::ConfirmOptions>(&params[0].options);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->title, "離開遊戲?");
  EXPECT_EQ(o->desc, "請記得回來蒐集金幣");
  EXPECT_TRUE(o->isAutoCancel);
  EXPECT_FALSE(eng::engine().exitRequested());
  // The dialog is recorded, not played, so the test calls the handler itself; up to then no exit
  // has been requested.
  o->onYes(*home());
  EXPECT_TRUE(eng::engine().exitRequested());
}

// A step list of the test's own under the classic tutorial module.
struct StepsTest : HomeSceneTest {
  // The names of the steps in the order they ran.
  std::vector<std::string> ran;
  // Makes the second step throw after it has noted its name, so it still appears in ran.
  bool raise = false;
  StepsTest() {
    v2 = false;
    // Registered in the constructor, before a test opens the home. The steps capture this, so they
    // must not run after the fixture is gone.
    registerModule("src.ext.tutor.tutor_home", [this] {
      return std::any(HomeSteps{[this](Scene&) { ran.push_back("detectUnfinishedGame"); },
                                [this](Scene&) {
                                  ran.push_back("showTutorBank");
                                  if (raise) throw std::runtime_error("step failed");
                                },
                                [this](Scene&) { ran.push_back("showNewsLevelUp"); }});
    });
  }
};

TEST_F(StepsTest, StepsRunAfterEachEntryOnceNoOverlayIsOpen) {
  w.sb.board.gotoScene("home");
  // Shown before the board settles, so the overlay is already open when the entry to the home
  // completes.
  w.sb.board.showOverlay("dialog.shop");
  w.sb.settle();
  EXPECT_TRUE(ran.empty()) << "waits while an overlay is open";
  closeOverlays();
  EXPECT_EQ(ran, (std::vector<std::string>{"detectUnfinishedGame", "showTutorBank", "showNewsLevelUp"}));
  ran.clear();
  ASSERT_TRUE(driver().tap("'ui.tile.stageList'"));
  w.sb.settle();
  w.sb.board.gotoScene("home", {.effect = "slideRight"});
  w.sb.settle();
  EXPECT_EQ(ran, (std::vector<std::string>{"detectUnfinishedGame", "showTutorBank", "showNewsLevelUp"}))
      << "coming back from the stage list runs them again";
}

TEST_F(StepsTest, AStepThatRaisesDoesNotBlockTheNextEntry) {
  raise = true;
  open();
  // The third name is missing because the exception ends the list at the second step.
  EXPECT_EQ(ran, (std::vector<std::string>{"detectUnfinishedGame", "showTutorBank"}));
  EXPECT_FALSE(home()->stepsRunning);
  raise = false;
  ran.clear();
  // Wakes the same scene again without leaving it, which counts as a new entry and starts the list
  // from its first step.
  home()->wakeup();
  w.sb.settle();
  EXPECT_EQ(ran, (std::vector<std::string>{"detectUnfinishedGame", "showTutorBank", "showNewsLevelUp"}));
}

}  // namespace
}  // namespace morvane::testing
