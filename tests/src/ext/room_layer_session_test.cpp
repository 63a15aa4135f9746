// The room layer on a signed-in session: the player's uid, the device id and the match record reach it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/rooms/hub.hpp"
#include "lib/_NET.hpp"
#include "src/ext/_SESSION/game_record_net.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace {

using morvane::Json;

struct RoomLayerSession : morvane::testing::SessionWorld {
  // The service knows account 5 only from its signed-in device.
  eng::rooms::Hub hub{eng::rooms::CoreOptions{
      .apiKey = "key",
      .secret = "secret",
      .authenticate = [](const std::string& uid, const std::string& did) { return uid == "5" && did == "tester5"; },
      .clock = [this] { return rig.rt.engine.nowMs() / 1000; }}, &rig.rt.engine};

  RoomLayerSession() {
    morvane::APP().tessel = {"key", "secret"};
    morvane::APP().url.lookup = rig.server.origin() + "/";
  }
  // The layer's client is attached to the hub: it goes first.
  ~RoomLayerSession() override { morvane::globals().global_unset("_NET"); }
};

TEST_F(RoomLayerSession, SignedInSessionGivesTheLayerItsUidDeviceAndMatch) {
  // The start-up loads the room layer before the session's load.
  morvane::Net& net = morvane::loadNet();
  net.tessel().client->useHub(&hub);
  signInAsTester();
  EXPECT_EQ(net.tessel().hooks.playerUid(), "5");
  EXPECT_EQ(net.tessel().hooks.credential(), "tester5");

  session.call("initGame", Json{{"mode", "live"}});
  const auto game = morvane::findGame();
  ASSERT_TRUE(game);
  morvane::GameRecord& g = *game;
  ASSERT_NE(net.game(), nullptr);
  EXPECT_EQ(net.game()->get("mode"), "live");
  // Joining signs in with the device id and creates the room under the match's policy.
  const Json joined = run([&] { return net.joinGame("5", std::nullopt, 50); });
  ASSERT_FALSE(joined.value("isError", true)) << joined.dump();
  ASSERT_FALSE(run([&] { return net.lock(Json{{"pa", {{"uid", "5"}, {"name", "測試"}}}}); }).value("isError", true));

  // The layer reads the seat and the list from `_GAME` and writes the own answers back into it.
  g.pa = std::make_shared<morvane::PlayerRecord>();
  g.pa->uid = "5";
  g.aa = {morvane::AnswerEntry{2, 4}};
  net.answer("5", 1, 2, 3);
  EXPECT_EQ(g.au, (morvane::AnswerList{morvane::AnswerEntry{2, 4}, morvane::AnswerEntry{1, 3}}));
  EXPECT_EQ(g.aa.size(), 1u) << "the local list follows the room";
  net.giveup();
  const Json table = run([&] { return net.getRoomInfo(true).value_or(Json()); })["data"]["propertyTable"];
  EXPECT_EQ(g.giveup, "5") << "the room took the claim";
  EXPECT_EQ(table["aa"], Json::parse("[[2,4],[1,3]]"));
  EXPECT_EQ(table["giveup"], "5");

  // A new match record is the one the layer sees from then on.
  session.call("initGame", Json{{"mode", "pvf"}});
  EXPECT_EQ(net.game()->get("mode"), "pvf");
  net.rematch();
  EXPECT_FALSE(morvane::GAME().pa_rematch) << "no seat in the new record";
  EXPECT_EQ(g.pa_rematch, std::nullopt);
}

TEST(RoomLayerMatchView, FieldsTravelInTheRoomsForm) {
  auto record = std::make_shared<morvane::GameRecord>();
  morvane::GameRecordNet view(record);
  record->mode = "live";
  record->host = morvane::HostRecord{"7", "f7", "主持", "user_2"};
  record->pb = std::make_shared<morvane::PlayerRecord>();
  record->pb->uid = "8";
  EXPECT_EQ(view.get("host"), (Json{{"uid", "7"}, {"fbid", "f7"}, {"name", "主持"}, {"avatar", "user_2"}}));
  EXPECT_EQ(view.get("pa"), Json());
  EXPECT_EQ(view.get("pb")["uid"], "8");

  view.set("ab", Json::parse("[[1,2],null,[3,4]]"));
  EXPECT_EQ(view.get("ab"), Json::parse("[[1,2],null,[3,4]]"));
  view.set("noresponse", "both");
  view.set("pb_rematch", 1);
  view.set("banUserList", Json{{"30", true}, {"31", "yes"}});
  EXPECT_EQ(record->noresponse, "both");
  EXPECT_EQ(record->pb_rematch, 1);
  EXPECT_EQ(view.get("banUserList"), (Json{{"30", true}}));
  // Wrong types change nothing; null clears a mark.
  view.set("ab", "x");
  view.set("pb_rematch", "1");
  view.set("pa", Json{{"uid", "9"}});
  EXPECT_EQ(record->ab.size(), 3u);
  EXPECT_EQ(record->pb_rematch, 1);
  EXPECT_FALSE(record->pa);
  view.set("noresponse", nullptr);
  EXPECT_FALSE(record->noresponse);
}

}  // namespace
