// The resource label and the compact wallet, built through `_UI` and driven by the test driver;
// screens/economy-labels.png shows both for people to look at.
#include <gtest/gtest.h>

#include "engine/core/device.hpp"
#include "engine/display/text.hpp"
#include "src/_USER.hpp"
#include "src/ui/fullscreenDialog.hpp"
#include "src/ui/iapPrice.hpp"
#include "src/ui/itemLabel.hpp"
#include "src/ui/smallGemCoin.hpp"
#include "tests/src/dialog/economy_world.hpp"

namespace morvane::testing {
namespace {

// Builds widgets under the world's `main` group and reads the drawn result back as texts, colours
// and edge positions. `label` and `wallet` make the widgets, while `amounts`, `left` and `right`
// measure them. Parts are looked up by name through `driver`, so a test that builds several
// widgets removes one before a name has to mean the next. The wallet reads its numbers from the
// user's attributes, and a change made after it was built shows once `update` is called.
struct LabelWorld : EconomyWorld {
  // The widget is created with nothing but its path and receives its options through `update`, so
  // these tests go through the same call that later redraws the row.
  std::shared_ptr<ItemLabel> label(const Json& options) {
    auto l = std::dynamic_pointer_cast<ItemLabel>(UI({.options = {{"path", "ui.itemLabel"}}, .parent = main.get()}));
    EXPECT_TRUE(l);
    l->update(options);
    return l;
  }
  // The texts of the amounts, in order, with whether each is in the missing colour.
  static std::vector<std::pair<std::string, bool>> amounts(const ItemLabel& l) {
    std::vector<std::pair<std::string, bool>> out;
    // Children are numbered from 1, so the loop includes `childCount()`. A title or an icon is no
    // BitmapLabel and is skipped, which is why a row with a title alone gives an empty list.
    for (int i = 1; i <= l.childCount(); ++i)
      if (auto b = std::dynamic_pointer_cast<BitmapLabel>(l.child(i))) {
        // The missing colour is (1, 0.6, 0.6). Red is compared exactly because 1 has an exact
        // double, and the two 0.6 parts get a tolerance.
        const eng::Color c = b->fill().color;
        out.push_back({b->text(), c.r == 1 && std::abs(c.g - 0.6) < 1e-9 && std::abs(c.b - 0.6) < 1e-9});
      }
    return out;
  }
  // `x` is the place of the anchor, not of an edge. With x 10, width 20, xScale 0.5 and anchorX
  // 0.5, the left edge is 10 - 20 * 0.5 * 0.5 = 5 and the right edge is 15. The absolute value
  // keeps a mirrored object's width positive.
  static double left(const eng::DisplayObject& o) { return o.x() - o.width() * std::abs(o.xScale()) * o.anchorX(); }
  static double right(const eng::DisplayObject& o) { return o.x() + o.width() * std::abs(o.xScale()) * (1 - o.anchorX()); }
  // `options` is taken by value, so adding the path does not touch the caller's object.
  std::shared_ptr<SmallGemCoin> wallet(Json options = Json::object()) {
    options["path"] = "ui.smallGemCoin";
    return std::dynamic_pointer_cast<SmallGemCoin>(UI({.options = std::move(options), .parent = main.get()}));
  }
};

using ItemLabelTest = LabelWorld;
using SmallGemCoinTest = LabelWorld;

// In shortage mode the drawn number is the amount with its sign turned: -1500 reads "1,500" in the
// missing colour, and 1500 reads "-1,500" in the normal one. In the last row a quantity of 1 is
// drawn as 3, so the amount shown for that resource is not its quantity.
TEST_F(ItemLabelTest, DrawsEachModeAsTheRowsAsk) {
  using Amounts = std::vector<std::pair<std::string, bool>>;
  // `rs` comes in three shapes here: an object of amounts by code, an array of records with type,
  // code and amount, and a string such as "coin=1234567".
  const struct Case {
    const char* what;
    Json options;
    Amounts expected;
  } cases[] = {
      {"no resources: the title only", {{"title", "售價:"}}, {}},
      {"price mode drops a price of 0", {{"rs", {{"coin", 1500}, {"gem", 0}}}, {"mode", "price"}}, {{"1,500", false}}},
      {"another mode keeps it", {{"rs", {{"coin", 1500}, {"gem", 0}}}, {"mode", "list"}}, {{"1,500", false}, {"0", false}}},
      {"a shortage reads as missing units in light red",
       {{"rs", Json::array({{{"type", "coin"}, {"code", "coin"}, {"amount", -1500}}})}, {"mode", "shortage"}},
       {{"1,500", true}}},
      {"a positive amount in shortage mode reads negative",
       {{"rs", Json::array({{{"type", "coin"}, {"code", "coin"}, {"amount", 1500}}})}, {"mode", "shortage"}},
       {{"-1,500", false}}},
      {"a million keeps all its digits", {{"rs", "coin=1234567"}}, {{"1,234,567", false}}},
      {"the gift list's leading x and a display amount", {{"rs", "attr#chatlv=1"}, {"amountLeadingString", "x"}}, {{"x3", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto l = label(c.options);
    EXPECT_EQ(amounts(*l), c.expected);
    const bool titled = c.options.contains("title");
    EXPECT_EQ(driver.exists("title"), titled);
    // Without resources the title must be the single child, with no empty icon or amount beside
    // it.
    if (!c.options.contains("rs")) {
      EXPECT_EQ(l->childCount(), 1);
    }
    // The first row has a title and the second has none, so a label left behind would make
    // `exists("title")` true for the wrong row.
    l->removeSelf();
  }
}

// The gap after the title depends on what follows it: 4 before a name, 2 before an icon.
TEST_F(ItemLabelTest, TitleGapsCentringAndRedrawing) {
  auto l = label({{"rs", "coin=500, gem=20"}, {"title", "缺少:"}, {"isShowName", true}, {"x", 30}});
  auto title = driver.find("title");
  ASSERT_TRUE(title);
  EXPECT_DOUBLE_EQ(left(*driver.find("name1")), right(*title) + 4);
  // Centred: its x is minus half of what it holds, plus `x`.
  double extent = 0;
  // The furthest right edge among the children is the width of the row, measured from 0. A row 100
  // wide with `x` 30 would stand at -50 + 30 = -20.
  for (int i = 1; i <= l->childCount(); ++i) extent = std::max(extent, right(*l->child(i)));
  EXPECT_DOUBLE_EQ(l->x(), -extent / 2 + 30);

  l->update(Json{{"rs", "gem=20"}, {"title", "售價:"}});
  // The three are the title, one icon and one amount. Leftovers from the earlier two-resource row
  // would raise the count.
  EXPECT_EQ(l->childCount(), 3) << "an update draws the row afresh";
  EXPECT_DOUBLE_EQ(left(*driver.find("icon1")), right(*driver.find("title")) + 2);
  // `isShowName` was given to the first update and is not carried over to the second.
  EXPECT_FALSE(driver.exists("name1"));

  // The undiscounted price stands before the row, struck through.
  l->update(Json{{"rs", "gem=20"}, {"discount", {{"gem", 30}, {"coin", 0}}}});
  auto discount = std::dynamic_pointer_cast<eng::Group>(driver.find("discount"));
  ASSERT_TRUE(discount);
  EXPECT_DOUBLE_EQ(discount->alpha(), 0.6);
  EXPECT_TRUE(driver.exists("discount.strike"));
  // The old price of 30 sits inside the nested discount group, and `amounts` looks at direct
  // children, so the list holds the current price alone.
  EXPECT_EQ(amounts(*l), (std::vector<std::pair<std::string, bool>>{{"20", false}}));
}

TEST_F(SmallGemCoinTest, APressOpensTheStoreAtTheTabUnderIt) {
  user.data().attrs.set("coin", 123456);
  user.data().attrs.set("gem", 78);
  auto w = wallet();
  ASSERT_TRUE(w);
  w->setY(-200);
  // The icon edges are measured, not written down, because they move with the width of the
  // numbers.
  const double gemLeft = driver.find("gemIcon")->contentBounds().xMin;
  const double coinLeft = driver.find("coinIcon")->contentBounds().xMin;
  EXPECT_EQ(text("coin"), "123,456");
  EXPECT_NEAR(driver.find("gem")->contentBounds().xMax, RIGHT(15), 0.01) << "the row ends 15 short of the edge";
  const struct {
    double x;
    const char* tab;  // "" opens nothing
  } presses[] = {{RIGHT(2), "gem"}, {gemLeft, "gem"}, {gemLeft - 1, "coin"}, {coinLeft, "coin"}, {coinLeft - 1, ""}, {LEFT(5), ""}};
  for (const auto& p : presses) {
    SCOPED_TRACE(std::to_string(p.x));
    // Sounds pile up over the loop, so silence is checked against the count before this press.
    const std::size_t played = sounds().size();
    driver.tap(p.x, -200);
    settle(2);
    ScenePtr vendor = scene("dialog.shopVendor");
    if (std::string(p.tab).empty()) {
      EXPECT_FALSE(vendor);
      EXPECT_EQ(sounds().size(), played);
      continue;
    }
    ASSERT_TRUE(vendor);
    EXPECT_EQ(vendor->opt.data["tabValue"], p.tab);
    EXPECT_EQ(sounds().back(), "click_3");
    // The store has to be gone before the next press, or a press that should open nothing would
    // still find it.
    storyboard().hideOverlay("dialog.shopVendor");
    ASSERT_TRUE(gone("dialog.shopVendor"));
  }
}

TEST_F(SmallGemCoinTest, TicketsOnlyFromTheLevelAtCreationAndNoShowShopOpensNothing) {
  // Level 5 gives no ticket pair and level 8 does. The choice is made when the wallet is built,
  // and `update` does not make it again.
  user.data().attrs.set("lv", 5);
  user.call("add", Json::array({"item#ticket=3"}));
  auto early = wallet({{"showTicket", true}});
  EXPECT_FALSE(early->hasTicket());
  user.data().attrs.set("lv", 8);
  early->update();
  EXPECT_FALSE(early->hasTicket()) << "a level-up does not add the pair to a wallet made before it";
  early->removeSelf();

  auto w = wallet({{"showTicket", true}});
  ASSERT_TRUE(w->hasTicket());
  EXPECT_EQ(text("ticket"), "3");
  // The ticket amount is the last part of the row, so it takes over the right end at RIGHT(15).
  EXPECT_LT(driver.find("ticket")->contentBounds().xMin, RIGHT(15));
  // Longer numbers push the icons left while the row keeps its right end.
  const double coinLeft = driver.find("coinIcon")->contentBounds().xMin;
  user.data().attrs.set("coin", 99999999);
  w->update();
  EXPECT_EQ(text("coin"), "99,999,999");
  EXPECT_LT(driver.find("coinIcon")->contentBounds().xMin, coinLeft);
  EXPECT_NEAR(driver.find("ticket")->contentBounds().xMax, RIGHT(15), 0.01);
  w->removeSelf();

  auto quiet = wallet({{"noShowShop", true}});
  // This wallet was not moved, so the taps are at y 0. The earlier ones were removed and cannot
  // answer in its place.
  for (double x : {RIGHT(2), driver.find("coinIcon")->contentBounds().xMin + 1}) driver.tap(x, 0);
  settle(2);
  EXPECT_FALSE(scene("dialog.shopVendor"));
  EXPECT_TRUE(sounds().empty());

  // The full-screen chrome's update reaches its wallet.
  auto chrome = std::dynamic_pointer_cast<FullscreenDialog>(
      UI({.options = {{"path", "ui.fullscreenDialog"}, {"smallGemCoin", true}}, .parent = main.get()}));
  // The amount changes after the chrome was built, so the new text appears only if the chrome
  // hands its update on.
  user.data().attrs.set("gem", 4321);
  chrome->update();
  EXPECT_EQ(text("title.smallGemCoin.gem"), "4,321");
}

TEST_F(ItemLabelTest, ThePriceLineTitlesItsPriceByTheDiscount) {
  registerIapPriceModule();
  const struct {
    const char* what;
    Json options;
    std::vector<std::string> texts;  // the labels, in order
  } cases[] = {
      {"a price alone", {{"price", {{"money", 1500}}}}, {"售價:", "1,500"}},
      {"a discounted price", {{"discount", {{"money", 3000}, {"title", "五折"}}}, {"price", {{"money", 1500}}}},
       {"原價:", "3,000", "五折", "特價:", "1,500"}},
      {"a price of 0 shows its title only", {{"title", "免費:"}, {"price", {{"money", 0}}}}, {"免費:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto line = std::dynamic_pointer_cast<IapPrice>(UI({.options = {{"path", "ui.iapPrice"}}, .parent = main.get()}));
    ASSERT_TRUE(line);
    line->update(c.options);
    std::vector<std::string> texts;
    // A std::function lets the lambda call itself. The walk goes depth first in child order, and
    // the first cast that fits wins, so a label is recorded and not entered as a group.
    const std::function<void(const eng::Group&)> walk = [&](const eng::Group& g) {
      for (int i = 1; i <= g.childCount(); ++i) {
        if (auto t = std::dynamic_pointer_cast<eng::Text>(g.child(i))) texts.push_back(t->text());
        else if (auto e = std::dynamic_pointer_cast<EffectLabel>(g.child(i))) texts.push_back(e->opt().text);
        else if (auto sub = std::dynamic_pointer_cast<eng::Group>(g.child(i))) walk(*sub);
      }
    };
    walk(*line);
    EXPECT_EQ(texts, c.texts);
    line->removeSelf();
  }
}

TEST_F(ItemLabelTest, WritesTheEconomyLabelsScreen) {
  eng::device().setPixelSize(640, 960);
  // The helpers are loaded again after the size change and before W() and H() are read for the
  // background.
  loadScreenHelpers([](const std::string&) {});
  // Level 9 is above the 8 that already shows tickets, so the second wallet below has its ticket
  // pair.
  user.data().attrs.set("lv", 9);
  user.data().attrs.set("coin", 1234567);
  user.data().attrs.set("gem", 250);
  user.call("add", Json::array({"item#ticket=2"}));
  auto bg = std::make_shared<eng::Rect>(W(), H());
  bg->setFillColor({0.16, 0.18, 0.26, 1});
  main->insert(bg);
  auto a = label({{"rs", {{"coin", 1500}, {"gem", 0}}}, {"mode", "price"}, {"title", "售價:"}});
  a->setY(-60);
  auto b = label({{"rs", Json::array({{{"type", "coin"}, {"code", "coin"}, {"amount", -1500}},
                                      {{"type", "gem"}, {"code", "gem"}, {"amount", -12}}})},
                  {"mode", "shortage"}, {"title", "缺少:"}});
  b->setY(0);
  auto c = label({{"rs", "coin=50000, gem=60, item#chest_1=1"}, {"title", "贈品:"}, {"amountLeadingString", "x"},
                  {"isShowName", true}, {"nameFontSize", 11}, {"amountFontSize", 14}, {"marginNextItem", 6}});
  c->setY(60);
  wallet()->setY(-200);
  wallet({{"showTicket", true}})->setY(-160);
  settle(2);
  shoot("economy-labels.png");
}

}  // namespace
}  // namespace morvane::testing
