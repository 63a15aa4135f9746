// The duel box with two (or three) clients on one virtual time: the seats, the start button and its
// waiting line, departures, kicks, the prize rules and the screens. The box's contract (what the
// duel plug-in and the matchmaking rely on) runs on the stand-in and on the real box alike.
#include <gtest/gtest.h>

#include "engine/display/text.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/vantleEx.hpp"
#include "src/box/box.hpp"
#include "src/dialog/message.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/chat.hpp"
#include "src/ui/picture.hpp"
#include "src/ui/prize.hpp"
#include "tests/harness/screenshot.hpp"
#include "tests/src/ext/duel_script_fixture.hpp"

namespace morvane::testing {
namespace {

// Adds readers of the box screen to the duel script. Each reads a client inside cluster.with,
// because storyboard() and GAME() answer for the client that is current there. With no box on
// screen they return an empty value or -1 instead of failing, so they can be polled in stepUntil
// while a scene is still changing.
struct DuelBoxWorld : DuelScript {
  explicit DuelBoxWorld(bool real = true) : DuelScript(ClusterOptions{.realBox = real}) {}

  std::shared_ptr<Box> box(ClusterClient& c) {
    return cluster.with(c, [] { return std::dynamic_pointer_cast<Box>(storyboard().getScene("box")); });
  }
  // Only the bubbles on the layer at this moment; a line that has left the layer is no longer
  // found.
  std::vector<std::string> bubbles(ClusterClient& c) {
    std::vector<std::string> out;
    if (auto bx = box(c))
      for (const auto& child : bx->barrLayer->children())
        if (auto b = std::dynamic_pointer_cast<BulletBubble>(child); b && b->label) out.push_back(b->label->text());
    return out;
  }
  // Matches a part of a line, so a test can leave out a prefix such as "通知: ".
  bool shows(ClusterClient& c, const std::string& text) {
    for (const std::string& b : bubbles(c))
      if (b.find(text) != std::string::npos) return true;
    return false;
  }
  // Title and description joined as "title / desc", or an empty string when no alert is open.
  std::string alert(ClusterClient& c) {
    return cluster.with(c, [] {
      const ScenePtr s = storyboard().getScene("dialog.alert2");
      const dialog::AlertOptions* o = s ? dialog::alertOptions(*s) : nullptr;
      return o ? o->title + " / " + o->desc : std::string();
    });
  }
  // The host opens the box alone (its seats fill 500 ms into the entry).
  void hostAlone() {
    // Both clients are installed here although b does not enter yet, so that bothIn can go
    // straight on to friendJoins(b). A client added later needs its own install first.
    install(a);
    install(b);
    matchmake(a, std::nullopt);
    ASSERT_TRUE(cluster.stepUntil([&] { return scene(a) == "box"; }, 600));
    cluster.advance(700);
  }
  // Needs a host already in its box, since the host's iid is dereferenced. The wait covers both
  // sides: the friend's scene is the box, and the host's pb is this very friend, so a pb left from
  // an earlier friend does not end it early.
  void friendJoins(ClusterClient& c) {
    matchmake(c, *g(a).iid);
    ASSERT_TRUE(cluster.stepUntil([&] { return scene(c) == "box" && g(a).pb && g(a).pb->uid == c.uid; }, 900));
    cluster.advance(700);
  }
  void bothIn() {
    hostAlone();
    // A failed ASSERT returns only from hostAlone itself. Without this check friendJoins would go
    // on and dereference an iid the host may not have.
    if (::testing::Test::HasFatalFailure()) return;
    friendJoins(b);
  }
  // -1 means there is no button at all, as on the guest's box; 0 means the button exists but is
  // faded out.
  double startAlpha(ClusterClient& c) {
    auto bx = box(c);
    return bx && bx->buttons->btnStart ? bx->buttons->btnStart->alpha() : -1;
  }
  double waitingAlpha(ClusterClient& c) {
    auto bx = box(c);
    return bx && bx->buttons->lblStart ? bx->buttons->lblStart->alpha() : -1;
  }
  std::string seatLabel(ClusterClient& c, const char* seat) {
    auto bx = box(c);
    Seat* s = bx ? bx->seatOf(seat) : nullptr;
    return s && s->pic && s->pic->nameLabel ? s->pic->nameLabel->label->text() : "";
  }
  void shot(ClusterClient& c, const std::string& file) {
    cluster.with(c, [&] {
      eng::Renderer renderer;
      renderer.installHooks();
      EXPECT_TRUE(writeScreenshot(renderer, file));
    });
  }
};

// ---------------------------------------------------------------- the contract, on both boxes

class DuelBoxContract : public ::testing::TestWithParam<bool> {};

TEST_P(DuelBoxContract, TheBoxStartsADuelOnlyWithAPrize) {
  DuelBoxWorld s(GetParam());
  s.bothIn();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(s.cluster.with(s.a, [&] { return s.a.driver->exists("box.btnStart"); }));
  // Suspend bookkeeping.
  s.cluster.with(s.b, [] {
    auto box = std::dynamic_pointer_cast<match::WaitingRoomScreen>(storyboard().getScene("box"));
    box->onSuspend();
    box->onResume();
    EXPECT_GT(GAME().timeSuspend, 0);
    // Equal times are allowed, as the test advances no time between the two calls.
    EXPECT_GE(GAME().timeResume, GAME().timeSuspend);
  });
  // Without a prize the start opens the chooser and queues nothing.
  ASSERT_TRUE(s.cluster.tap(s.a, "box.btnStart"));
  s.cluster.advance(300);
  EXPECT_TRUE(s.cluster.with(s.a, [] { return storyboard().getScene("dialog.chestList") != nullptr; }));
  EXPECT_TRUE(s.ran(s.a, "prep").empty());
  s.cluster.with(s.a, [] { storyboard().hideOverlay("dialog.chestList"); });
  s.cluster.advance(500);
  ASSERT_TRUE(s.cluster.run(s.a, [&] { return Json(s.services[&s.a]->pledgePrize(kFreeChest)); }).get<bool>());
  // Waits on the guest's copy of the prize, so the start is tapped only after the pledge has
  // reached the other device.
  ASSERT_TRUE(s.cluster.stepUntil([&] { return s.g(s.b).prize == kFreeChest; }, 100));
  ASSERT_TRUE(s.cluster.tap(s.a, "box.btnStart"));
  ASSERT_TRUE(s.cluster.stepUntil([&] { return s.scene(s.a) == "room" && s.scene(s.b) == "room"; }, 1200));
  // Start was tapped twice, but the tap without a prize must not have queued a prep.
  EXPECT_EQ(s.ran(s.a, "prep").size(), 1u);
  EXPECT_EQ(s.g(s.a).prizeReserved, kFreeChest);
  EXPECT_EQ(s.g(s.b).prizeReserved, kFreeChest);
}

TEST_P(DuelBoxContract, TheHostLeavingSendsTheFriendBack) {
  DuelBoxWorld s(GetParam());
  s.bothIn();
  ASSERT_FALSE(HasFatalFailure());
  s.cluster.with(s.a, [] { std::dynamic_pointer_cast<match::WaitingRoomScreen>(storyboard().getScene("box"))->leaveGame(); });
  ASSERT_TRUE(s.cluster.stepUntil([&] { return s.scene(s.a) == "home" && s.scene(s.b) == "home"; }, 1200));
  EXPECT_EQ(s.calls(s.a, "box", "leaveGame").size(), 1u);
  // The test calls leaveGame on the host only; the guest's single call is its box being sent away
  // in answer.
  EXPECT_EQ(s.calls(s.b, "box", "leaveGame").size(), 1u);
  EXPECT_TRUE(s.cluster.with(s.b, [] { return CMD().pending().empty(); }));
}

INSTANTIATE_TEST_SUITE_P(StandInAndReal, DuelBoxContract, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Real" : "StandIn"; });

// ---------------------------------------------------------------- the real box

using DuelBox = ::testing::Test;

TEST_F(DuelBox, TheHostWaitsAloneUntilTheFriendsArrivalSwapsTheLineForTheButton) {
  // Puts the module registry back even when an ASSERT ends the test early. The factory registered
  // below refers to the local vector, so leaving it registered would give later tests a dangling
  // reference.
  struct Kept {
    ModuleFactories modules = registeredModules();
    ~Kept() { restoreRegisteredModules(modules); }
  } kept;
  // The box tutorial, recorded: it is played once the box has entered.
  std::vector<std::string> tutored;
  registerModule("src.ext.tutor.tutor_box", [&tutored] {
    // The lambda is wrapped in std::function before it goes into std::any, because any_cast
    // matches the exact stored type and would not find a bare lambda.
    return std::any(std::function<void(Scene&)>([&tutored](Scene& s) { tutored.push_back(s.id()); }));
  });
  DuelBoxWorld s;
  s.hostAlone();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(tutored.size(), 1u);
  auto bx = s.box(s.a);
  ASSERT_TRUE(bx);
  EXPECT_EQ(bx->buttons->lblStart->text(), "請等待對手加入比賽");
  EXPECT_DOUBLE_EQ(s.waitingAlpha(s.a), 1);
  EXPECT_DOUBLE_EQ(s.startAlpha(s.a), 0);
  EXPECT_FALSE(bx->host) << "no host portrait in a duel";
  EXPECT_TRUE(s.shows(s.a, "通知: 歡迎玩家\"n7\"入場"));
  s.matchmake(s.b, *s.g(s.a).iid);
  ASSERT_TRUE(s.cluster.stepUntil([&] { return s.g(s.a).pb != nullptr; }, 900));
  // The seat fills from the command; the fades take 500 ms.
  ASSERT_TRUE(s.cluster.stepUntil([&] { return s.startAlpha(s.a) > 0; }, 100));
  // An alpha above 0 only marks the start of the 500 ms fade; 520 ms more takes it past the end,
  // so the exact comparisons with 1 and 0 hold.
  s.cluster.advance(520);
  EXPECT_DOUBLE_EQ(s.startAlpha(s.a), 1);
  EXPECT_DOUBLE_EQ(s.waitingAlpha(s.a), 0);
  EXPECT_EQ(bx->p2->uid, "8");
  // The friend sees itself on the left, the host on the right, and its own waiting line.
  s.cluster.advance(700);
  auto guest = s.box(s.b);
  EXPECT_EQ(guest->p1->uid, "8");
  EXPECT_EQ(guest->p2->uid, "7");
  EXPECT_FALSE(guest->buttons->btnStart);
  EXPECT_EQ(guest->buttons->lblStart->text(), "請等待主辦人啟動比賽");
  EXPECT_TRUE(s.shows(s.b, "通知: 歡迎玩家\"n8\"入場"));
  EXPECT_EQ(tutored.size(), 2u) << "each device plays it; the tutorial itself decides whom it shows to";
}

TEST_F(DuelBox, TheFriendLeavesAndAnotherTakesTheSeat) {
  DuelBoxWorld s;
  s.bothIn();
  ASSERT_FALSE(HasFatalFailure());
  s.cluster.with(s.b, [&] { s.box(s.b)->leaveGame(); });
  ASSERT_TRUE(s.cluster.stepUntil([&] { return s.seatLabel(s.a, "p2") == "已離開"; }, 900));
  EXPECT_TRUE(s.shows(s.a, "\"n8\"已離開比賽"));
  // Longer than the 500 ms fade, so the button and the waiting line have fully changed places
  // again.
  s.cluster.advance(600);
  EXPECT_DOUBLE_EQ(s.startAlpha(s.a), 0);
  EXPECT_DOUBLE_EQ(s.waitingAlpha(s.a), 1);
  EXPECT_EQ(s.scene(s.b), "home");
  ClusterClient& c = s.cluster.add("9");
  s.install(c);
  s.friendJoins(c);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(s.box(s.a)->p2->uid, "9");
  // No further wait is needed: friendJoins ends with 700 ms, which covers the fade.
  EXPECT_DOUBLE_EQ(s.startAlpha(s.a), 1);
}

TEST_F(DuelBox, TheHostLeavingCancelsTheDuelForTheFriend) {
  DuelBoxWorld s;
  s.bothIn();
  ASSERT_FALSE(HasFatalFailure());
  s.cluster.with(s.a, [&] { s.box(s.a)->leaveGame(); });
  ASSERT_TRUE(s.cluster.stepUntil([&] { return s.scene(s.b) == "home"; }, 1200));
  EXPECT_EQ(s.alert(s.b), "比賽已經取消 / 主辦人取消比賽");
}

TEST_F(DuelBox, AKickedFriendIsToldAndBannedAndTheHostSeesBothNotices) {
  DuelBoxWorld s;
  s.bothIn();
  ASSERT_FALSE(HasFatalFailure());
  s.cluster.with(s.a, [] { NET().kick("8", "n8"); });
  ASSERT_TRUE(s.cluster.stepUntil([&] { return s.scene(s.b) == "home"; }, 1200));
  EXPECT_EQ(s.alert(s.b), "你被踢出比賽了 / 無法再加入同一場比賽");
  ASSERT_TRUE(s.cluster.stepUntil([&] { return s.shows(s.a, "\"n8\"已離開比賽"); }, 900));
  // Read right after the wait for the leaving line, with no time advanced between, since both
  // notices must still be on the layer.
  EXPECT_TRUE(s.shows(s.a, "\"n8\"已經被踢出比賽"));
  EXPECT_EQ(s.seatLabel(s.a, "p2"), "已離開");
  EXPECT_TRUE(s.g(s.a).banUserList.contains("8"));
  s.cluster.advance(600);
  EXPECT_DOUBLE_EQ(s.waitingAlpha(s.a), 1);
}

TEST_F(DuelBox, AWithdrawnPrizeKeepsAnotherPledgeAndARematchIsDropped) {
  DuelBoxWorld s;
  s.bothIn();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(s.cluster.run(s.a, [&] { return Json(s.services[&s.a]->pledgePrize(kFreeChest)); }).get<bool>());
  ASSERT_TRUE(s.cluster.stepUntil([&] { return s.g(s.b).prize == kFreeChest; }, 100));
  s.cluster.advance(600);
  auto guest = s.box(s.b);
  EXPECT_NE(guest->groupPrize->lblPrize->text().find("(由\"n7\"贊助)"), std::string::npos);
  EXPECT_EQ(guest->groupPrize->lblPrize->text().find('\n'), std::string::npos) << "the sponsor on the prize's line";
  // The guest holds a pledge of its own that the room never took; the room's prize is withdrawn.
  s.cluster.with(s.b, [&] {
    // The guest's pledge is set in its ledger and in its game alike, and differs from the prize
    // withdrawn below. The withdrawal must compare the two: kFreeChest is not "8:item#chest_1=1",
    // so the pledge stays and nothing is returned.
    s.ledgers[&s.b]->pledge = "8:item#chest_1=1";
    GAME().prizeMortgage = "8:item#chest_1=1";
    CMD().add(Json{{"action", "prize_changed"}, {"old", kFreeChest}, {"new", ""}});
    CMD().add(Json{{"action", "rematch"}, {"role", "pa"}});
  });
  s.cluster.advance(200);
  EXPECT_EQ(s.g(s.b).prizeMortgage, "8:item#chest_1=1");
  EXPECT_EQ(s.ledgers[&s.b]->returned, 0);
  EXPECT_EQ(guest->groupPrize->lblPrize->text(), "獎品");
  EXPECT_FALSE(s.shows(s.b, "準備好再來一場"));
  // The rematch command shows no line, yet it must be consumed and not stay in the queue.
  EXPECT_TRUE(s.cluster.with(s.b, [] { return CMD().pending().empty(); }));
}

TEST_F(DuelBox, Screens) {
  DuelBoxWorld s;
  // Set before the host opens the box, so the code drawn in the pictures is the same on each run.
  s.nextCode = 100001;
  s.hostAlone();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(s.box(s.a)->buttons->iid->text(), "100001");
  s.cluster.advance(1000);  // the seat and the side tabs in place
  s.shot(s.a, "box-host.png");
  s.friendJoins(s.b);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(s.cluster.run(s.a, [&] { return Json(s.services[&s.a]->pledgePrize(kFreeChest)); }).get<bool>());
  s.cluster.advance(12500);  // the welcome lines and the prize notice have crossed
  for (const char* msg : {"n8: 你好", "n7: 準備開始", "n8: 加油"})
    for (ClusterClient* c : {&s.a, &s.b}) s.cluster.with(*c, [&] { s.box(*c)->barrLayer->add(msg, "8"); });
  // Long enough for the new lines to move into view, and far short of the 12.5 s allowed above for
  // lines to cross.
  s.cluster.advance(1500);
  s.shot(s.a, "box-full.png");
  s.shot(s.b, "box-guest.png");
}

}  // namespace
}  // namespace morvane::testing
