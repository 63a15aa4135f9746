// The kick taps of the barrage layer with real rooms: three clients of one live room on the
// in-process hub (host, the seat pa, an audience member). The comments reach the host's command
// queue through the room service, which names the sender; only the host's screen marks an audience
// member's comment, and the confirmation's yes sends the kick that the kicked device receives.
#include <gtest/gtest.h>

#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/_R.hpp"
#include "lib/ui/kit.hpp"
#include "lib/uiEx.hpp"
#include "src/dialog/message.hpp"
#include "src/ext/live/service_live.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/commonWidgets.hpp"
#include "tests/harness/match_cluster.hpp"

namespace {

using namespace morvane;
using morvane::testing::ClusterClient;
using morvane::testing::MatchCluster;

Json seatOf(const std::string& uid) { return Json{{"uid", uid}, {"fbid", ""}, {"name", "n" + uid}, {"avatar", "user_1"}}; }

struct BarrageKick : ::testing::Test {
  MatchCluster cluster;
  std::vector<std::shared_ptr<live::LiveService>> services;
  std::string rid;
  std::map<std::string, std::shared_ptr<Barr>> layers;

  ClusterClient& join(const std::string& uid, const std::optional<std::string>& seat) {
    ClusterClient& c = cluster.add(uid);
    c.installMatchEngine();
    match::ServiceHooks h;
    h.engine = [&c] { return c.matchEngine.get(); };
    h.ownUid = [uid] { return uid; };
    auto svc = live::makeLiveService(h);
    services.push_back(svc);
    cluster.with(c, [&] {
      GAME().mode = "live";
      GAME().state = "lobby";
      NET().setService(svc->netService());
      loadR();
      loadUiKit();
      registerCommonWidgets();
      dialog::registerMessageDialogs();
      layers[uid] = std::dynamic_pointer_cast<Barr>(
          UI({.options = {{"path", "ui.barr"}, {"id", "barr"}, {"timeMin", 4000}, {"timeMax", 4000}},
              .parent = storyboard().getLayer("hud")}));
    });
    const Json joined = cluster.run(c, [&] { return NET().joinGame(uid, rid.empty() ? std::nullopt : std::optional(rid), 50); });
    EXPECT_FALSE(joined.value("isError", true)) << joined.dump();
    if (rid.empty()) rid = joined.value("rid", "");
    if (seat) sit(c, *seat);
    return c;
  }
  void sit(ClusterClient& c, const std::string& seat) {
    EXPECT_FALSE(cluster.run(c, [&] { return NET().lock(Json{{seat, seatOf(c.uid)}}); }).value("isError", true));
    cluster.advance(50);
  }
  // The bullet comments the room service queued on the client, as their records.
  std::vector<Json> comments(ClusterClient& c) {
    return cluster.with(c, [] {
      std::vector<Json> out;
      for (const auto& list : {CMD().pending(), CMD().list()})
        for (const CommandRef& cmd : list)
          if (cmd->action() == "barr") out.push_back(cmd->data);
      return out;
    });
  }
  bool marked(ClusterClient& c, int number) {
    return cluster.with(c, [&] {
      auto b = layers[c.uid]->bubble(number);
      return b && b->icon != nullptr;
    });
  }
};

TEST_F(BarrageKick, OnlyTheHostMarksAnAudienceCommentAndItsYesKicksTheSender) {
  // Everyone is in the room before the seats are taken, so every device sees who holds them.
  ClusterClient& host = join("h", std::nullopt);
  ClusterClient& pa = join("a", std::nullopt);
  ClusterClient& fan = join("z", std::nullopt);
  sit(host, "host");
  sit(pa, "pa");
  cluster.advance(300);
  ASSERT_TRUE(cluster.with(host, [] { return GAME().isHost; }));

  // The audience member's comment claims to come from the seat pa; the service names the sender.
  cluster.run(fan, [] {
    NET().barr({.msg = "主持人好", .user = Json{{"uid", "z"}, {"name", "觀眾小Z"}}, .fields = Json{{"uid", "a"}}});
    return Json();
  });
  cluster.run(pa, [] {
    NET().barr({.msg = "我是選手", .user = Json{{"uid", "a"}, {"name", "選手A"}}});
    return Json();
  });
  cluster.advance(300);
  const std::vector<Json> got = comments(host);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].value("uid", ""), "z");

  for (ClusterClient* c : {&host, &fan}) {
    cluster.with(*c, [&] {
      for (const Json& m : got) layers[c->uid]->addMessage(m);
      layers[c->uid]->add("歡迎光臨", "0", "radio");
    });
  }
  EXPECT_TRUE(marked(host, 1)) << "the audience member's comment, on the host's screen";
  EXPECT_FALSE(marked(host, 2)) << "a seat holder's comment";
  EXPECT_FALSE(marked(host, 3)) << "the room's notice";
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(marked(fan, n)) << "not the host's screen: " << n;

  // The host taps the comment (once it has flown onto the screen) and says yes.
  cluster.advance(1500);
  EXPECT_TRUE(cluster.tap(host, "barr.bubble1"));
  cluster.advance(100);
  const Json asked = cluster.openDialog(host, "dialog.confirm");
  EXPECT_EQ(asked.value("title", ""), "踢出比賽");
  EXPECT_EQ(asked.value("desc", ""), "確定要將\"觀眾小Z\"踢出比賽？");
  EXPECT_EQ(asked["icon"], (Json{{"texture", "img/head/fury.png"}, {"wh", 32}}));
  cluster.advance(600);  // the confirmation's entry holds the screen
  EXPECT_TRUE(cluster.tap(host, "dialog.btnYes"));
  cluster.advance(300);

  const bool kicked = cluster.with(fan, [] {
    for (const auto& list : {CMD().pending(), CMD().list()})
      for (const CommandRef& cmd : list)
        if (cmd->action() == "kick_by_host" && cmd->data.value("who", "") == "z") return true;
    return false;
  });
  EXPECT_TRUE(kicked) << "the kicked device is told";
  EXPECT_TRUE(cluster.with(host, [] { return GAME().banUserList.contains("z"); }));
  EXPECT_TRUE(cluster.with(host, [&] { return layers["h"]->bubble(1) != nullptr; })) << "the bubble keeps flying";

  // A tap on a seat holder's comment does nothing.
  ASSERT_TRUE(cluster.stepUntil([&] { return cluster.openDialog(host, "dialog.confirm").is_null(); }, 300));
  cluster.tap(host, "barr.bubble2");
  cluster.advance(100);
  EXPECT_TRUE(cluster.openDialog(host, "dialog.confirm").is_null()) << "no confirmation for a seat holder";
}

TEST_F(BarrageKick, TheNameInTheConfirmationIsCleanedAndCutToTwentyCharacters) {
  ClusterClient& host = join("h", "host");
  cluster.advance(300);
  cluster.with(host, [&] {
    layers["h"]->addMessage(Json{{"msg", "嗨"}, {"uid", "z"}, {"name", std::string("一二三四五\x01六七八九十\xFF") + "一二三四五六七八九十"}});
  });
  cluster.advance(1500);
  EXPECT_TRUE(cluster.tap(host, "barr.bubble1"));
  cluster.advance(100);
  const Json asked = cluster.openDialog(host, "dialog.confirm");
  EXPECT_EQ(asked.value("desc", ""), "確定要將\"一二三四五六七八九十\xEF\xBF\xBD一二三四五六七八九\"踢出比賽？");
}

}  // namespace
