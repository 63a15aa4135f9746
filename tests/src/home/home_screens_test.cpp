// The home screens written to screens/ in the build tree: the second grid with five and with six
// tiles, the classic grid (locked list tiles, a badge of 999, two boost rows), and the classic bank
// 400 ms into a collection of 50 coins.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_DS.hpp"
#include "src/data/item.hpp"
#include "tests/src/home/home_world.hpp"

namespace morvane::testing {
namespace {

namespace fs = std::filesystem;

// Fixes the background, the wall time and the player's level, coins and gems, so that the pictures
// come out alike from run to run.
struct HomeScreens : ::testing::Test, HomeWorld {
  eng::Renderer renderer;
  HomeScreens() {
    eng::device().setBackgroundColor(0.145, 0.145, 0.192);
    renderer.installHooks();
    eng::engine().wall().set(1'700'000'000);
    worker().wakeup();
    user.data().setLv(12);
    user.data().setCoin(13579);
    user.data().setGem(25);
  }
  void shoot(const std::string& name) {
    // Coins, gems and level are set directly on the user data, so the bar is brought up to date
    // before the picture is drawn.
    findStatusBar()->update(true);
    renderer.render(eng::stage(), true);
    const fs::path dir = fs::path(MORVANE_BUILD_DIR) / "screens";
    fs::create_directories(dir);
    ASSERT_TRUE(renderer.screenshot((dir / name).string()));
  }
};

TEST_F(HomeScreens, SecondGridWithFiveTiles) {
  open();
  ASSERT_EQ(home()->layout->tile.size(), 5u);
  shoot("home-v2.png");
}

TEST_F(HomeScreens, SecondGridWithSixTiles) {
  // Must be set before open(), as the sixth tile is part of the layout the scene is built with.
  setFlag("tutorItem", 1);
  open();
  ASSERT_EQ(home()->layout->tile.size(), 6u);
  shoot("home-v2-six.png");
}

TEST_F(HomeScreens, ClassicGridWithLocksABadgeAndBoosts) {
  v2 = false;
  // 1200 distinct ids go past the cap, so the badge reads 999.
  for (int id = 1; id <= 1200; ++id) BADGE().add("avatar", id);
  auto score = std::dynamic_pointer_cast<data::ItemRecord>(w.ds->find("item", "star_map"));
  auto drop = std::dynamic_pointer_cast<data::ItemRecord>(w.ds->find("item", "dice_1"));
  ASSERT_TRUE(score && drop);
  Json& buff = user.data().buff;
  buff["score_count"] = 3;
  // A boost is stored as a count and an item id; the id is taken from the table, since one that is
  // not found there gives no row.
  buff["score_id"] = score->id;
  buff["drop_count"] = 2;
  buff["drop_id"] = drop->id;
  // Of the three list flags this test sets just this one, which leaves the item and safe tiles
  // locked.
  setFlag("tutorSkill", 1);
  open();
  EXPECT_TRUE(tile("ui.tile.itemList")->isLocked());
  EXPECT_TRUE(tile("ui.tile.safeList")->isLocked());
  EXPECT_FALSE(tile("ui.tile.skillList")->isLocked());
  shoot("home-classic.png");
}

TEST_F(HomeScreens, BankCollection) {
  v2 = false;
  Json b = user.get("bank");
  // Set before the home opens, so the full bank holds 50 and the tap pays 50.
  b["limit"] = 50;
  user.set("bank", b);
  open();
  ASSERT_TRUE(driver().tap("'ui.tile.bank'"));
  // The coins are booked with the tap itself, before the frames run; the 400 ms below move on the
  // animation alone.
  EXPECT_EQ(user.data().coin(), 13579 + 50);
  driver().advance(400);
  shoot("home-bank-collect.png");
}

}  // namespace
}  // namespace morvane::testing
