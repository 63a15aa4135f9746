// The strongbox screens through the test driver: purchases as a table (the second and the ninth
// strongbox, a shortage by either route), a double press, an offer gone stale, saving on close, the
// home screen's bank tile on both grids; screens/safe-list.png, safe-vendor.png and safe-buy.png.
#include <gtest/gtest.h>

#include "src/_SESSION.hpp"
#include "src/home.hpp"
#include "src/ui/tile/bank.hpp"
#include "tests/src/dialog/safe_world.hpp"
#include "tests/src/home/home_world.hpp"

namespace morvane::testing {
namespace {

using data::status::disabled;
using data::status::normal;
using data::status::sale;

constexpr const char* kOffer = "'src.dialog.safe'";

struct SafeDialogs : SafeWorld {
  // Opens the offer of strongbox `id` from a grid on the main scene.
  std::shared_ptr<SafeGrid> offer(int id) {
    auto g = grid();
    EXPECT_TRUE(tapTile(id));
    for (int i = 0; i < 120 && !isShown("dialog.safe"); ++i) rt.engine.step();
    EXPECT_TRUE(isShown("dialog.safe"));
    return g;
  }
  // A tap on "購買"; the button acts on the frame after its release.
  void pressBuy() {
    ASSERT_TRUE(driver.tap(std::string(kOffer) + ".dialog.btnYes"));
    rt.engine.step();
  }
  double saveNo() const { return user.data().saveNo; }
};

std::vector<SafeWorld::Box> firstBoxes(int inUse) {
  std::vector<SafeWorld::Box> list;
  for (int i = 0; i < inUse; ++i) list.push_back({normal, 0});
  list.push_back({sale, 0});
  return list;
}

TEST_F(SafeDialogs, Purchases) {
  const struct Case {
    const char* what;
    int inUse;  // strongboxes in use before; the next is for sale
    double coins, gems;
    double cashAfter, gemsAfter;
    int limitAfter;
    std::optional<int> nextForSale;
  } cases[] = {
      {"the second strongbox", 1, 1500, 2, 1000, 0, 36, 3},
      // The ninth pays back more than it costs: 8,000,000 coins and 350 gems for 20,000,000 coins.
      {"the ninth strongbox", 8, 8000000, 350, 20000000, 0, 200, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes(firstBoxes(c.inUse), c.coins, c.gems);
    const int id = c.inUse + 1;
    auto g = offer(id);
    EXPECT_EQ(text(std::string(kOffer) + ".dialog.title"), rows[id - 1]->name);
    pressBuy();
    EXPECT_EQ(cash(), c.coins - rows[id - 1]->price.coin) << "paid at the press";
    EXPECT_EQ(rows[id - 1]->coin, rows[id - 1]->size) << "and granted full";
    ASSERT_TRUE(gone("dialog.safe", 120));
    driver.advance(1500);  // the first opening
    EXPECT_EQ(cash(), c.cashAfter);
    EXPECT_EQ(gems(), c.gemsAfter);
    EXPECT_EQ(bankLimit(), c.limitAfter);
    EXPECT_EQ(rows[id - 1]->status, normal);
    EXPECT_EQ(rows[id - 1]->coin, 0) << "opened at once";
    EXPECT_EQ(g->tile(id)->label->text(), "0/" + safeAmountText(rows[id - 1]->size));
    int forSale = 0;
    for (const auto& row : user.data().safeList) forSale += row->status == sale;
    EXPECT_EQ(forSale, c.nextForSale ? 1 : 0);
    if (c.nextForSale) {
      const auto& next = rows[*c.nextForSale - 1];
      EXPECT_EQ(next->status, sale);
      EXPECT_EQ(user.data().safeList.back(), next);
      auto tile = g->tile(*c.nextForSale);
      ASSERT_TRUE(tile);
      EXPECT_TRUE(tile->isVisible());
      EXPECT_EQ(tile->alpha(), 1) << "faded in";
      EXPECT_EQ(tile->frame(), kSafeSaleFrame);
    }
    g->removeSelf();
  }
  // The third strongbox's offer, as the second's purchase left it.
  EXPECT_EQ(rows[2]->price.coin, 10000);
  EXPECT_EQ(rows[2]->price.gem, 5);
  EXPECT_EQ(rows[2]->size, 5000);
}

TEST_F(SafeDialogs, AShortageOpensTheShortageDialogByTheCoinOrTheStrongboxRoute) {
  for (const double deposited : {0.0, 150.0}) {
    SCOPED_TRACE(deposited);
    boxes({{normal, deposited}, {sale, 0}}, 1400, 5);
    offer(2);
    pressBuy();
    ASSERT_TRUE(gone("dialog.safe", 120));
    ASSERT_TRUE(isShown("dialog.resourceNotEnough"));
    const Json data = scene("dialog.resourceNotEnough")->opt.data;
    EXPECT_EQ(data["shortage"][0]["amount"], -100);
    EXPECT_EQ(data["route"], deposited >= 100 ? "safe" : "coin");
    EXPECT_EQ(cash(), 1400);
    EXPECT_EQ(gems(), 5);
    EXPECT_EQ(rows[1]->status, sale);
    storyboard().hideOverlay("dialog.resourceNotEnough");
    ASSERT_TRUE(gone("dialog.resourceNotEnough"));
  }
}

TEST_F(SafeDialogs, ADoublePressPaysOnceAndAStaleOfferPaysNothing) {
  boxes({{normal, 0}, {sale, 0}}, 5000, 10);
  offer(2);
  pressBuy();
  pressBuy();
  driver.advance(2000);
  EXPECT_EQ(gems(), 8);
  EXPECT_EQ(cash(), 5000 - 1500 + 1000);
  EXPECT_EQ(rows[2]->status, sale);
  EXPECT_EQ(user.data().safeList.size(), 3u);

  // The offer of a strongbox that was bought meanwhile (on another screen) closes and takes nothing.
  boxes({{normal, 0}, {sale, 0}}, 5000, 10);
  offer(2);
  rows[1]->status = normal;
  pressBuy();
  EXPECT_TRUE(gone("dialog.safe", 120));
  EXPECT_EQ(cash(), 5000);
  EXPECT_EQ(gems(), 10);
  EXPECT_EQ(bankLimit(), 30);
}

TEST_F(SafeDialogs, CancelBackdropAndBackKeyClose) {
  boxes({{normal, 0}, {sale, 0}}, 5000, 10);
  offer(2);
  ASSERT_TRUE(driver.tap(std::string(kOffer) + ".dialog.btnNo"));
  EXPECT_TRUE(gone("dialog.safe"));
  offer(2);
  tapBackdrop();
  EXPECT_TRUE(gone("dialog.safe"));
  offer(2);
  driver.pressKey("back");
  EXPECT_TRUE(gone("dialog.safe"));
  EXPECT_EQ(cash(), 5000);
  EXPECT_EQ(rows[1]->status, sale);
}

TEST_F(SafeDialogs, ClosingEitherScreenSavesWithNothingChanged) {
  boxes({{normal, 200}, {sale, 0}}, 0);
  const struct {
    const char* scene;
    const char* close;
  } screens[] = {{"dialog.safeList", "'src.dialog.safeList'.fullscreenDialog.btnClose"},
                 {"dialog.safeVendor", "'src.dialog.safeVendor'.dialog.btnClose"}};
  for (const auto& sc : screens) {
    SCOPED_TRACE(sc.scene);
    show(sc.scene);
    const double before = saveNo();
    ASSERT_TRUE(driver.tap(sc.close));
    ASSERT_TRUE(gone(sc.scene));
    EXPECT_GT(saveNo(), before);
    EXPECT_EQ(cash(), 0);
    EXPECT_EQ(rows[0]->coin, 200);
  }
  // The tab bar's switch to the store saves as well.
  show("dialog.safeList");
  const double before = saveNo();
  ASSERT_TRUE(driver.tap("'src.dialog.safeList'.dialogNavigator.shop"));
  settle(60);
  EXPECT_GT(saveNo(), before);
  EXPECT_TRUE(isShown("dialog.shop"));
  EXPECT_TRUE(gone("dialog.safeList"));
}

TEST_F(SafeDialogs, TheScreensFollowTheMoneyAndShoot) {
  boxes({{normal, 200}, {normal, 0}, {normal, 3000}, {sale, 0}}, 1250, 12);
  show("dialog.safeList");
  settle(60);
  EXPECT_EQ(text("'src.dialog.safeList'.safeList.header.sum"), "3,200 + 1,250 = 4,450");
  shoot("safe-list.png");
  // A withdrawal rewrites the header and the chrome's wallet.
  ASSERT_TRUE(tapTile(3));
  driver.advance(300);
  EXPECT_EQ(text("'src.dialog.safeList'.safeList.header.sum"), "200 + 4,250 = 4,450");
  EXPECT_EQ(text("'src.dialog.safeList'.smallGemCoin.coin"), "4,250");
  storyboard().hideOverlay("dialog.safeList");
  ASSERT_TRUE(gone("dialog.safeList"));

  show("dialog.safeVendor");
  settle(60);
  shoot("safe-vendor.png");
  ASSERT_TRUE(tapTile(2));
  driver.advance(800);
  EXPECT_EQ(text("'src.dialog.safeVendor'.safeList.header.sum"), "1,200 + 3,250 = 4,450");
  EXPECT_EQ(text("'src.dialog.safeVendor'.smallGemCoin.coin"), "3,250");
  ASSERT_TRUE(tapTile(4));
  for (int i = 0; i < 120 && !isShown("dialog.safe"); ++i) rt.engine.step();
  settle(60);
  shoot("safe-buy.png");
}

// The purchase tells the home screen's bank tile, on the grid the session's switch names.
struct SafeDialogsHome : ::testing::Test, HomeWorld {
  SafeDialogsHome() {
    loadSession(*w.ds);
    dialog::registerStoreDialogs();
    dialog::registerSafeDialogs();
    user.data().flag["tutorSafe"] = 1;
  }

  // Buys the second strongbox from the home screen of that grid; the bank tile must show the bank
  // full at the new limit.
  void buyAtHome(bool second) {
    v2 = second;
    SESSION().sys["home_v2"] = second;
    open();
    auto rows = data::safes(*w.ds);
    rows[0]->status = normal;
    rows[1]->status = sale;
    user.data().safeList = {rows[0], rows[1]};
    user.data().setCoin(1500);
    user.data().setGem(2);
    auto* bank = dynamic_cast<BankTileParts*>(tile(second ? "ui.tile.v2.bank" : "ui.tile.bank").get());
    ASSERT_TRUE(bank);
    ASSERT_NE(bank->valueAmount, 36);
    w.sb.board.showOverlay("dialog.safe", {.data = Json{{"id", 2}}});
    w.sb.settle();
    ASSERT_TRUE(driver().tap("'src.dialog.safe'.dialog.btnYes"));
    driver().advance(100);
    EXPECT_EQ(bank->status, "finished") << "shown full";
    EXPECT_EQ(bank->valueAmount, 36);
    EXPECT_EQ(user.data().attrs.get("bank")["limit"], 36);
  }
};

TEST_F(SafeDialogsHome, TheClassicBankTileTakesTheNewLimit) { buyAtHome(false); }
TEST_F(SafeDialogsHome, TheSecondGridsBankTileTakesTheNewLimit) { buyAtHome(true); }

}  // namespace
}  // namespace morvane::testing
