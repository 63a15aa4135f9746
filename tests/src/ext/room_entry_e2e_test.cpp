// Into a live room through the dialogs, three clients on the hub and the local server: the host
// opens the room from the live menu, one guest joins by typing the code, one by a deep link; the
// host's settings reach the guests and a line from the speak panel reaches everybody. Then a long
// name's line as the room cuts it.
#include <gtest/gtest.h>

#include "engine/text/utf8.hpp"
#include "lib/_APP.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/barr.hpp"
#include "src/dialog/joinRoom.hpp"
#include "src/dialog/room_dialogs.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "src/ui/commonWidgets.hpp"
#include "tests/src/ext/live_table_fixture.hpp"

namespace morvane::testing {
namespace {

struct RoomEntryE2E : LiveTable {
  RoomEntryE2E() { config = {5, 5}; }  // the host's saved rounds and seconds

  // A client whose invite codes live on the local server and whose dialogs work on its own record.
  LiveMember& member(const std::string& uid, const std::string& name) {
    LiveMember& m = add(uid);
    ClusterClient* c = m.c;
    cluster.with(*c, [&] {
      loadSession(c->ds);
      loadLiveConfig();
      dialog::registerRoomDialogs();
      registerCommonWidgets();
      auto base = live::liveBindings().match;
      live::liveBindings().match = [base, name] {
        live::MatchLiveHooks h = base();
        h.setInvite = [](const Json& f) { return SESSION().setInvite(f); };
        h.getInvite = [](const std::string& iid) { return SESSION().getInvite(iid); };
        const auto seat = h.userSeat;
        h.userSeat = [seat, name] {
          Json s = seat();
          s["name"] = name;
          return s;
        };
        return h;
      };
      auto& p = dialog::roomDialogPorts();
      p.engine = [c] { return c->matchEngine.get(); };
      p.user = [uid, name] { return Json{{"uid", uid}, {"fbid", ""}, {"name", name}, {"avatar", "user_1"}}; };
    });
    return m;
  }
  bool inLobby(LiveMember& m) { return scene(m) == "lobby"; }
  // The matchmaking stand-in keeps its thread once hidden; the lobby runs the commands from then on.
  void settleInLobby(LiveMember& m) {
    ASSERT_TRUE(cluster.stepUntil([&] { return inLobby(m); }, 2000)) << m.c->uid;
    ASSERT_TRUE(cluster.stepUntil([&] { return !calls(m, "dialog.match", "hide").empty(); }, 300)) << m.c->uid;
    cluster.with(*m.c, [] {
      standInMatchDialog()->stopThread();
      // The matchmaking overlay hides the join dialog as it starts (its own part).
      if (auto join = std::dynamic_pointer_cast<dialog::JoinRoomScene>(storyboard().getScene("dialog.joinRoom"))) {
        join->isHideNoAnimation = true;
        join->hide();
      }
    });
  }
  bool shown(LiveMember& m, const std::string& name) {
    return cluster.with(*m.c, [&] {
      ScenePtr s = storyboard().getScene(name);
      return s && s->lifecycle == SceneDef::shown;
    });
  }
  bool waitShown(LiveMember& m, const std::string& name) {
    return cluster.stepUntil([&] { return shown(m, name); }, 200);
  }
  void open(LiveMember& m, const std::string& name, Json data = nullptr) {
    cluster.with(*m.c, [&] { storyboard().showOverlay(name, SceneParams{.data = std::move(data)}); });
    ASSERT_TRUE(waitShown(m, name)) << name;
    cluster.advance(400);
  }
  // The lines on the client's barrage layer.
  std::vector<std::string> lines(LiveMember& m) {
    std::vector<std::string> out;
    for (const Json& c : calls(m, "lobby.barr", "add")) out.push_back(c["args"][0]);
    return out;
  }
  bool pick(LiveMember& m, const std::string& key, int row) {
    if (!cluster.tap(*m.c, "'src.dialog.liveConfig'.dialog." + key)) {
      ADD_FAILURE() << "no tap on " << key;
      return false;
    }
    if (!waitShown(m, "dialog.options")) {
      ADD_FAILURE() << "no picker for " << key;
      return false;
    }
    const bool ok = cluster.tap(*m.c, "'src.dialog.options'.row" + std::to_string(row));
    cluster.advance(600);
    return ok;
  }
};

TEST_F(RoomEntryE2E, HostAndTwoGuestsEnterThroughTheDialogsAndTalk) {
  LiveMember& a = member("a", "主持阿明");
  LiveMember& b = member("b", "小華");
  LiveMember& c = member("c", "阿珍");

  // A hosts from the live menu.
  open(a, "dialog.liveMenu");
  ASSERT_TRUE(cluster.tap(*a.c, "'src.dialog.liveMenu'.groupLive"));
  settleInLobby(a);
  ASSERT_TRUE(g(a).isHost);
  ASSERT_TRUE(g(a).iid);
  const std::string code = *g(a).iid;

  // B joins by typing the code.
  open(b, "dialog.liveMenu");
  ASSERT_TRUE(cluster.tap(*b.c, "'src.dialog.liveMenu'.groupJoinGame"));
  ASSERT_TRUE(waitShown(b, "dialog.joinRoom"));
  cluster.advance(400);
  ASSERT_TRUE(cluster.with(*b.c, [&] { return b.c->driver->typeText(code); }));
  cluster.advance(200);
  ASSERT_TRUE(cluster.tap(*b.c, "'src.dialog.joinRoom'.panel.btnJoin"));
  settleInLobby(b);
  EXPECT_EQ(g(b).mode, "live");
  ASSERT_TRUE(cluster.stepUntil([&] { return g(b).pa && g(b).pa->uid == "b"; }, 600));

  // C was opened with the deep link; the join dialog takes its code.
  cluster.with(*c.c, [&] { APP().deeplinkUrl = "morvane01live://?iid=" + code; });
  open(c, "dialog.liveMenu");
  ASSERT_TRUE(cluster.tap(*c.c, "'src.dialog.liveMenu'.groupJoinGame"));
  ASSERT_TRUE(waitShown(c, "dialog.joinRoom"));
  cluster.advance(400);
  EXPECT_EQ(cluster.with(*c.c, [] {
    return std::static_pointer_cast<dialog::JoinRoomScene>(storyboard().getScene("dialog.joinRoom"))->getRoomCode();
  }), code);
  EXPECT_FALSE(cluster.with(*c.c, [] { return APP().deeplinkUrl.has_value(); }));
  ASSERT_TRUE(cluster.tap(*c.c, "'src.dialog.joinRoom'.panel.btnJoin"));
  settleInLobby(c);
  ASSERT_TRUE(cluster.stepUntil([&] { return all([](LiveMember& m) { return m.c->game->pb && m.c->game->pb->uid == "c"; }); }, 600));

  // A sets 3 rounds, 8 seconds, friends only.
  open(a, "dialog.liveConfig");
  ASSERT_TRUE(pick(a, "round", 1));
  ASSERT_TRUE(pick(a, "time", 2));
  ASSERT_TRUE(pick(a, "privacy", 2));
  ASSERT_TRUE(cluster.tap(*a.c, "'src.dialog.liveConfig'.dialog.btnYes"));
  const std::vector<std::string> notices = {"比賽規則已改變, 8秒內回答", "比賽規則已改變, 共3回合", "比賽規則已改變, 限定好友參加"};
  ASSERT_TRUE(cluster.stepUntil([&] { return lines(b).size() >= 3 && lines(c).size() >= 3; }, 600));
  EXPECT_EQ(lines(b), notices);
  EXPECT_EQ(lines(c), notices);
  EXPECT_EQ(lines(a), notices) << "the host's own lobby announces its change";
  EXPECT_EQ(g(b).rule.round, 3);
  EXPECT_EQ(g(c).rule.time, 8);
  cluster.with(*a.c, [] {
    LiveConfig saved;
    saved.init();
    EXPECT_DOUBLE_EQ(saved.time, 8);
    EXPECT_DOUBLE_EQ(saved.round, 3);
  });

  // B speaks.
  open(b, "dialog.barr", Json{{"state", "lobby"}});
  ASSERT_TRUE(cluster.tap(*b.c, "'src.dialog.barr'.dialog.input"));
  cluster.advance(400);
  ASSERT_TRUE(cluster.with(*b.c, [&] { return b.c->driver->typeText("加油") && b.c->driver->submit(); }));
  ASSERT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return lines(m).size() == 4; }); }, 600));
  for (LiveMember* m : {&a, &b, &c}) EXPECT_EQ(lines(*m).back(), "小華: 加油") << m->c->uid;
}

// The room cuts the whole line to its limit, so a long name leaves little of the phrase.
using SpeakPanelInRoom = RoomEntryE2E;
TEST_F(SpeakPanelInRoom, ATwentyFiveCharacterNameLeavesThreeOfThePhrase) {
  const std::string name = "一二三四五六七八九十一二三四五六七八九十一二三四五";  // 25 characters
  LiveMember& a = member("a", name);
  open(a, "dialog.liveMenu");
  ASSERT_TRUE(cluster.tap(*a.c, "'src.dialog.liveMenu'.groupLive"));
  settleInLobby(a);
  open(a, "dialog.barr", Json{{"state", "lobby"}});
  const std::string phrase = cluster.with(*a.c, [] {
    auto s = std::static_pointer_cast<dialog::BarrPanel>(storyboard().getScene("dialog.barr"));
    return s->phrasesOf("mid")[0][0].get<std::string>();
  });
  ASSERT_GT(eng::utf8::length(phrase), 3u);
  ASSERT_TRUE(cluster.tap(*a.c, "'src.dialog.barr'.dialog.grid.phrase1"));
  ASSERT_TRUE(cluster.stepUntil([&] { return lines(a).size() == 1; }, 600));
  EXPECT_EQ(lines(a)[0], name + ": " + eng::utf8::sub(phrase, 1, 3));
}

}  // namespace
}  // namespace morvane::testing
