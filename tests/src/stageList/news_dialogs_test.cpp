// The unlock splash and the two news dialogs: the splash with and without a title, with and
// without `onRelease`; the collection news' grants (7 series: 70 pearls and a gem; none: the news
// page alone), saved before any page shows; the level news' prizes capped at level 60. With
// screens/unlock-splash.png and screens/news-collection.png.
#include <gtest/gtest.h>

#include <map>

#include "src/data/collection.hpp"
#include "tests/src/stageList/campaign_world.hpp"

namespace morvane::testing {
namespace {

struct NewsDialogs : CampaignWorld {
  // The player holds every piece of the first `n` series and nothing else.
  void completeSeries(int n) {
    std::map<std::string, std::vector<int>> bySeries;
    std::vector<std::string> order;
    for (const auto& p : data::pieces(ds)) {
      const std::string code = p->series ? p->series->code : "";
      if (!bySeries.count(code)) order.push_back(code);
      bySeries[code].push_back(p->id);
    }
    Json owned = Json::array();
    for (int i = 0; i < n && i < static_cast<int>(order.size()); ++i)
      for (int id : bySeries[order[i]]) owned.push_back(id);
    user.data().attrs.set("collection", owned);
    user.data().attrs.set("series", 0);
  }
  double held(const std::string& code) { return toNumber(user.call("get", Json::array({"item", code}))).value_or(0); }
  std::shared_ptr<dialog::NewsScene> news(const std::string& name) {
    return std::dynamic_pointer_cast<dialog::NewsScene>(storyboard().getScene(name));
  }
  // A tap once the page's input is released.
  void tapPage(const std::string& name) {
    driver.advance(2500);
    auto s = news(name);
    ASSERT_TRUE(s && s->page);
    ASSERT_TRUE(tapAt(field(*s->page, "tap") ? field(*s->page, "tap") : s->page));
  }
};

using UnlockSplash = NewsDialogs;

TEST_F(UnlockSplash, WithAndWithoutTitle) {
  ScenePtr s = show("dialog.unlock", nullptr, dialog::UnlockOptions{});
  auto splash = std::dynamic_pointer_cast<dialog::UnlockSplash>(s);
  ASSERT_TRUE(splash);
  EXPECT_FALSE(splash->title);
  driver.advance(1100);
  EXPECT_NEAR(splash->bg->alpha(), 0.5, 1e-6);
  ASSERT_TRUE(tapAt(splash->bg));
  EXPECT_TRUE(gone("dialog.unlock", 150)) << "a tap hides it";

  int released = 0;
  s = show("dialog.unlock", nullptr,
           dialog::UnlockOptions{.title = "關卡完成", .onRelease = [&released](Scene&) { ++released; }});
  splash = std::dynamic_pointer_cast<dialog::UnlockSplash>(s);
  ASSERT_TRUE(splash->title);
  driver.advance(1100);
  EXPECT_NEAR(splash->title->alpha(), 1, 1e-6);
  shoot("unlock-splash.png");
  ASSERT_TRUE(tapAt(splash->bg));
  settle(90);
  EXPECT_EQ(released, 1);
  EXPECT_TRUE(isShown("dialog.unlock")) << "onRelease decides";
}

TEST_F(NewsDialogs, SevenSeriesGiveSeventyPearlsAndAGem) {
  completeSeries(7);
  const double pearls = held("pearl"), gems = user.data().gem();
  const double saveNo = user.data().saveNo;
  show("dialog.newsCollection");
  auto s = news("dialog.newsCollection");
  ASSERT_TRUE(s);
  // Granted and saved before the first page shows.
  EXPECT_EQ(s->pearls, 70);
  EXPECT_EQ(s->gems, 1);
  EXPECT_EQ(held("pearl"), pearls + 70);
  EXPECT_EQ(user.data().gem(), gems + 1);
  EXPECT_GT(user.data().saveNo, saveNo);
  EXPECT_EQ(uploads, 1);
  EXPECT_EQ(user.data().attrs.get("series").size(), 7u);

  driver.advance(2000);
  ASSERT_TRUE(s->page);
  EXPECT_EQ(s->page->id(), "pageNews");
  {
    // What the disk holds if the app goes now, on the first page: the gem and the counted series.
    const auto saved = user.unpack(readSaved("_USER.es"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->gem(), gems + 1);
    EXPECT_EQ(saved->attrs.get("series").size(), 7u);
  }
  EXPECT_TRUE(field(*s->page, "lblExchange") || s->page->childCount() > 0);
  shoot("news-collection.png");
  tapPage("dialog.newsCollection");
  driver.advance(2500);
  ASSERT_TRUE(news("dialog.newsCollection"));
  EXPECT_EQ(news("dialog.newsCollection")->page->id(), "pagePearl");
  tapPage("dialog.newsCollection");
  driver.advance(2500);
  EXPECT_EQ(news("dialog.newsCollection")->page->id(), "pageGem");
  tapPage("dialog.newsCollection");
  EXPECT_TRUE(gone("dialog.newsCollection", 120));
}

TEST_F(NewsDialogs, NoSeriesShowsOnlyTheNewsPage) {
  completeSeries(0);
  const double pearls = held("pearl");
  show("dialog.newsCollection");
  auto s = news("dialog.newsCollection");
  EXPECT_EQ(s->pearls, 0);
  EXPECT_EQ(held("pearl"), pearls);
  EXPECT_TRUE(user.data().attrs.get("series").is_array()) << "never counted again";
  // A tap while the page builds is not taken.
  driver.advance(300);
  ASSERT_TRUE(tapAt(s->page));
  driver.advance(300);
  EXPECT_TRUE(isShown("dialog.newsCollection"));
  driver.advance(1400);
  bool exchangeLine = false;
  for (int i = 1; i <= s->page->childCount(); ++i) exchangeLine = exchangeLine || s->page->child(i)->id() == "lblExchange";
  EXPECT_FALSE(exchangeLine);
  tapPage("dialog.newsCollection");
  EXPECT_TRUE(gone("dialog.newsCollection", 120)) << "one tap closes it";
}

TEST_F(NewsDialogs, LevelNewsGivesThePrizesUpToSixty) {
  user.data().setLv(75);
  const Json expected = user.call("getAllLevelUpPrize", Json::array({60}));
  ASSERT_NE(expected, user.call("getAllLevelUpPrize", Json::array({75}))) << "the cap must matter";
  show("dialog.newsLevelUp");
  auto s = news("dialog.newsLevelUp");
  ASSERT_TRUE(s);
  tapPage("dialog.newsLevelUp");
  driver.advance(400);
  EXPECT_EQ(s->gift, expected);
  EXPECT_EQ(user.data().flag["tutorNewsLevelup"], 1);
  EXPECT_EQ(uploads, 2) << "once on entry, once with the gift";
  tapPage("dialog.newsLevelUp");
  EXPECT_TRUE(gone("dialog.newsLevelUp", 120));
}

}  // namespace
}  // namespace morvane::testing
