// The two waiting countdowns: the duel's wait for the other player and the live intermission. They
// share one countdown; the differences are tested side by side here:
//   wait dialog           | intermission
//   1100 ms a number      | 1200 ms a number
//   "waitNextRound" pops  | every number pops
//     only the first      |
//   "繼續等待?"            | "是否繼續等待?"
//   no success title      | "收到回應" / "連線成功", and the host's next button
#include <gtest/gtest.h>

#include "src/ext/match/match_screens.hpp"
#include "src/ext/match/round_rules.hpp"
#include "src/ui/chatBubble.hpp"
#include "tests/src/dialog/match_dialogs_fixture.hpp"

namespace morvane::testing {
namespace {

// A label text with the clock reading of the sample that first saw it.
struct Counted {
  std::string text;
  double at;
};

// Shared by both suites: `count` samples the label, `texts` gives the order to compare exactly,
// and `expectApart` checks the spacing with 2 ms of slack.
struct CountdownWorld : MatchDialogWorld {
  // The countdown's numbers with the time each appeared, for `ms` of 1 ms frames.
  std::vector<Counted> count(const ScenePtr& s, double ms) {
    std::vector<Counted> seen;
    within(ms, [&] {
      const std::string t = label(s, "labelCountdown");
      // A number standing for 1100 frames gives one entry, because a sample is kept only when the
      // text differs from the last one kept. A number already up at the start is dated by the
      // first sample, not by when it really appeared.
      if (alphaOf(s, "labelCountdown") > 0 && (seen.empty() || seen.back().text != t)) seen.push_back({t, now()});
      // False keeps the sampling going for the whole span, so an extra number after the zero would
      // be caught as well.
      return false;
    });
    return seen;
  }
  static std::vector<std::string> texts(const std::vector<Counted>& c) {
    std::vector<std::string> out;
    for (const auto& e : c) out.push_back(e.text);
    return out;
  }
  // The first number may have come up before the count began: the steps from the second on.
  static void expectApart(const std::vector<Counted>& c, double ms) {
    // Six numbers give four checked gaps, from 4 to 3 down to 1 to 0. Fewer than three entries
    // check nothing, so the callers compare the texts first.
    for (std::size_t i = 2; i < c.size(); ++i) EXPECT_NEAR(c[i].at - c[i - 1].at, ms, 2) << c[i].text;
  }
  ScenePtr openWait(const std::string& mode = "waitAnswer") {
    ui.sb.settle();
    // The tests expect the numbers to start at 5 although the data says 99.
    return show("dialog.waitReconnect", SceneParams{.data = Json{{"countdown", 99}, {"mode", mode}}});
  }
};

const std::vector<std::string> kFiveToZero{"5", "4", "3", "2", "1", "0"};

using WaitReconnect = CountdownWorld;

// ---------------------------------------------------------------- wait for the other player

TEST_F(WaitReconnect, CountsFiveToZeroEach1100MsThenOffersTheChoiceOnce) {
  // With p1 in and p2 silent, the subtitle names 阿華 and the claim below carries "8".
  answer("p1");
  ScenePtr s = openWait();
  EXPECT_EQ(label(s, "title"), "等待對手回應");
  EXPECT_EQ(label(s, "subtitle"), "網路不穩");
  // The title and subtitle read above are the opening ones; the lines that name the silent side
  // replace them within these 20 ms.
  advance(20);
  EXPECT_EQ(label(s, "title"), "等待網路連線");
  EXPECT_EQ(label(s, "subtitle"), "阿華尚未回應");
  // The zero comes about 5 * 1100 = 5500 ms after the five and has run out by about 6600, so 7000
  // ms also covers the change to the choice.
  const auto counted = count(s, 7000);
  EXPECT_EQ(texts(counted), kFiveToZero);
  expectApart(counted, 1100);
  EXPECT_EQ(label(s, "title"), "繼續等待?");
  EXPECT_DOUBLE_EQ(alphaOf(s, "groupKeepWaiting"), 1);
  shoot("wait-reconnect.png");
  ASSERT_TRUE(tapPart(s, "btnFin"));
  tapPart(s, "btnFin");  // untouchable from the first tap
  EXPECT_EQ(callsOf("noresponse"), std::vector<Json>{Json::array({"noresponse", "8"})});
  EXPECT_TRUE(callsOf("queue").empty());
  // The "fin" entry may be queued only after the claim has settled, so the test holds the settling
  // back, sees an empty queue, and then runs it by hand.
  settles.at(0)();
  EXPECT_EQ(callsOf("queue"), std::vector<Json>{Json::array({"queue", Json{{"action", "fin"}}})});
  EXPECT_EQ(s->lifecycle, SceneDef::shown) << "the duel plug-in closes it";
  driver.pressKey("back");
  advance(500);
  EXPECT_EQ(s->lifecycle, SceneDef::shown) << "the back key does nothing";
}

TEST_F(WaitReconnect, NamesTheSilentSide) {
  // `p1` and `p2` say who has answered, `named` is the side the claim must carry, and `connected`
  // is false only in the row that expects the reconnecting texts.
  struct Row {
    bool p1, p2;
    std::string mode, named, title, subtitle;
    bool connected = true;
  };
  // The last row has the same answers as the first but expects "7" instead of "8": the side named
  // depends on the mode as well as on the answers.
  for (const Row& r : std::vector<Row>{{true, false, "waitAnswer", "8", "等待網路連線", "阿華尚未回應"},
                                       {false, true, "waitAnswer", "7", "等待網路連線", "小明尚未回應"},
                                       {false, false, "waitAnswer", "both", "重新連線中", "網路不穩定", false},
                                       {true, false, "waitNextRound", "7", "等待對手回應", "網路不穩"}}) {
    SCOPED_TRACE(r.mode + " " + r.named);
    // Answers and recorded calls outlive a row; left in place, they would change who counts as
    // silent and break the comparison with exactly one claim.
    g().aa.clear();
    g().ab.clear();
    if (r.p1) answer("p1");
    if (r.p2) answer("p2");
    // The state has to fit the mode, since a next-round wait stops counting as soon as the state
    // is no longer "wait_next_round".
    g().state = r.mode == "waitNextRound" ? "wait_next_round" : "check_is_answered";
    connected = r.connected;
    calls.clear();
    ScenePtr s = openWait(r.mode);
    advance(100);
    EXPECT_EQ(label(s, "title"), r.title);
    EXPECT_EQ(label(s, "subtitle"), r.subtitle);
    advance(7000);
    EXPECT_EQ(label(s, "title"), "繼續等待?");
    ASSERT_TRUE(tapPart(s, "btnFin"));
    EXPECT_EQ(callsOf("noresponse"), std::vector<Json>{Json::array({"noresponse", r.named})});
    s->hide();
    ASSERT_TRUE(gone(s));
  }
}

TEST_F(WaitReconnect, StopsWhenTheAnswerArrivesOrTheRoundMovesOn) {
  answer("p1");
  ScenePtr s = openWait();
  // 5 comes at about 0 ms, 4 at 1100 and 3 at 2200, so the answer arrives some 100 ms into the 3.
  advance(2300);  // "3" is up
  EXPECT_EQ(label(s, "labelCountdown"), "3");
  answer("p2");
  // Far longer than the rest of the countdown, so a label still at 3 means it has stopped, not
  // that it is late.
  advance(8000);
  EXPECT_EQ(label(s, "labelCountdown"), "3");
  EXPECT_EQ(alphaOf(s, "groupKeepWaiting"), 0);
  s->hide();
  ASSERT_TRUE(gone(s));

  // The next-round wait pops only its first number and stops once the state changes.
  g().state = "wait_next_round";
  s = openWait("waitNextRound");
  std::vector<double> scales;
  // One sample is taken per 1 ms frame, so an index into `scales` is roughly a time: 1200 lies
  // about 100 ms after the second number came up at 1100. The span of 3400 ends just after the 2
  // appears at 3300.
  within(3400, [&] {
    scales.push_back(part(s, "labelCountdown")->xScale());
    return false;
  });
  EXPECT_EQ(label(s, "labelCountdown"), "2");
  EXPECT_DOUBLE_EQ(scales.at(1200), 1) << "the second number does not pop";
  EXPECT_GT(scales.at(1), 1.5) << "the first one does";
  g().state = "round_start";
  advance(8000);
  EXPECT_EQ(label(s, "labelCountdown"), "2");
  EXPECT_EQ(alphaOf(s, "groupKeepWaiting"), 0);
}

TEST_F(WaitReconnect, KeepWaitingHidesTheChoiceUntilTheNextCountdownHasRunOut) {
  answer("p1");
  freshSounds();
  ScenePtr s = openWait();
  advance(7000);
  ASSERT_TRUE(tapPart(s, "btnWait"));
  EXPECT_EQ(alphaOf(s, "groupKeepWaiting"), 0);
  tapPart(s, "btnFin");  // hidden: nothing
  const auto again = count(s, 7000);
  // The last number stays up until the new countdown starts.
  EXPECT_EQ(texts(again), (std::vector<std::string>{"0", "5", "4", "3", "2", "1", "0"}));
  EXPECT_DOUBLE_EQ(alphaOf(s, "groupKeepWaiting"), 1);
  EXPECT_TRUE(callsOf("noresponse").empty());
  // One click for two taps: the press on the hidden button makes neither a claim nor a sound.
  EXPECT_EQ(sounds(), std::vector<std::string>{"click_3"});
}

// ---------------------------------------------------------------- live intermission

struct LiveHint : CountdownWorld {
  int nexts = 0, ends = 0;
  // The client is the host and not a player, which is what makes the next button available; a test
  // for a player must flip both flags before it opens the overlay.
  LiveHint() {
    GameRecord& m = g();
    m.mode = "live";
    m.uid = "1";
    m.isHost = true;
    m.isPlayer = false;
    m.host = HostRecord{.uid = "1", .fbid = "", .name = "阿德", .avatar = ""};
  }
  ScenePtr openHint(const std::string& mode = "explain", bool withActions = true,
                    const std::string& text = "等待主持人公佈解答") {
    match::OverlayActions actions{{"btnNext", [this] { ++nexts; }}, {"btnEnd", [this] { ++ends; }}};
    ui.sb.settle();
    // An empty `std::any` stands for a caller that brings no actions; the cross then makes the
    // claim itself instead of running `btnEnd`.
    return show("dialog.hint", SceneParams{.data = Json{{"mode", mode}, {"round", 2}, {"host", "主持人"}, {"text", text}},
                                           .options = withActions ? std::any(actions) : std::any()});
  }
  std::string bubble(const ScenePtr& s) {
    auto b = std::dynamic_pointer_cast<SpeechBubble>(part(s, "chatBubble"));
    // A missing bubble or text yields a marker string, so the comparison fails with a readable
    // message instead of dereferencing null.
    return b && b->text ? b->text->text() : "<no bubble>";
  }
  // A button that is absent, invisible or fully faded counts as not shown.
  bool nextShown(const ScenePtr& s) {
    auto b = part(s, "btnNext");
    return b && b->isVisible() && b->alpha() > 0;
  }
};

TEST_F(LiveHint, BothAnswersInShowNoCountdownAndTheHostMayGoOn) {
  answer("p1");
  answer("p2");
  ScenePtr s = openHint();
  advance(50);
  // The backdrop rests at 0.6 when nobody is awaited and at 0.8 during a wait.
  EXPECT_NEAR(alphaOf(s, "bg"), 0.6, 1e-6);
  EXPECT_FALSE(part(s, "groupWait")->isVisible());
  EXPECT_EQ(bubble(s), "等待主持人公佈解答");
  advance(1000);
  EXPECT_TRUE(nextShown(s));
  ASSERT_TRUE(tapPart(s, "btnNext"));
  ASSERT_TRUE(tapPart(s, "btnNext"));
  EXPECT_EQ(nexts, 2) << "each press runs the plug-in's next, which writes once per step";
  EXPECT_TRUE(calls.empty()) << "the overlay writes nothing itself";
}

TEST_F(LiveHint, PbMissingCountsSixNumbers1200MsApartThenAsksAndEndsOnce) {
  answer("p1");
  ScenePtr s = openHint();
  EXPECT_NEAR(alphaOf(s, "bg"), 0.8, 0.02);
  EXPECT_TRUE(part(s, "groupWait")->isVisible());
  EXPECT_FALSE(nextShown(s));
  advance(20);  // the countdown starts once the overlay is in
  EXPECT_EQ(label(s, "labelLine"), "阿華尚未回應");
  EXPECT_EQ(label(s, "title"), "等待網路連線");
  // Six numbers of 1200 ms run out at about 7200, inside this span.
  const auto counted = count(s, 7600);
  EXPECT_EQ(texts(counted), kFiveToZero);
  expectApart(counted, 1200);
  EXPECT_EQ(label(s, "title"), "是否繼續等待?");
  EXPECT_DOUBLE_EQ(alphaOf(s, "groupKeepWaiting"), 1);
  EXPECT_FALSE(nextShown(s));
  shoot("live-hint-explain.png");
  ASSERT_TRUE(tapPart(s, "btnEnd"));
  tapPart(s, "btnEnd");  // untouchable from the first tap
  // Unlike the next button, which stays pressable, the cross runs its action once for two taps.
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(calls.empty()) << "the plug-in's action makes the claim";
}

TEST_F(LiveHint, AnAnswerArrivingAtThreeEndsTheWait) {
  // The connection changes just the titles; the way the wait ends is the same in both passes.
  for (bool up : {true, false}) {
    SCOPED_TRACE(up);
    g().aa.clear();
    g().ab.clear();
    connected = up;
    answer("p1");
    ScenePtr s = openHint();
    advance(20);
    EXPECT_EQ(label(s, "title"), up ? "等待網路連線" : "重新連線中");
    // 5 comes at 0 ms, 4 at 1200 and 3 at 2400, so this stops 100 ms into the 3.
    advance(2400 + 100);
    EXPECT_EQ(label(s, "labelCountdown"), "3");
    answer("p2");
    // This passes 3600, where the 2 would have come; the success title must be up by then, and 800
    // ms later the wait group has gone and the next button is offered.
    advance(1300);
    EXPECT_EQ(label(s, "title"), up ? "收到回應" : "連線成功");
    advance(800);
    EXPECT_EQ(alphaOf(s, "groupWait"), 0);
    EXPECT_NEAR(alphaOf(s, "bg"), 0.6, 1e-6);
    EXPECT_TRUE(nextShown(s));
    EXPECT_EQ(alphaOf(s, "groupKeepWaiting"), 0);
    s->hide();
    ASSERT_TRUE(gone(s));
  }
}

TEST_F(LiveHint, WithoutActionsTheCrossEndsWithTheSilentSide) {
  ScenePtr s = openHint("explain", false);
  advance(7400);
  ASSERT_TRUE(tapPart(s, "btnEnd"));
  // Nobody has answered here, so the claim names "both"; as in the duel's wait, "fin" is queued
  // once it settles.
  EXPECT_EQ(callsOf("noresponse"), std::vector<Json>{Json::array({"noresponse", "both"})});
  settles.at(0)();
  EXPECT_EQ(callsOf("queue"), std::vector<Json>{Json::array({"queue", Json{{"action", "fin"}}})});
}

TEST_F(LiveHint, NextRoundAfterTheLastQuestionRunsNextWithoutWaiting) {
  // Nobody has answered, which in "explain" mode would start a wait; "next_round" must not.
  ScenePtr s = openHint("next_round", true, "宣佈比賽結果");
  EXPECT_EQ(bubble(s), "宣佈比賽結果");
  EXPECT_FALSE(part(s, "groupWait")->isVisible());
  for (const char* line : {"主持人好帥", "下一題快來", "我猜對了"}) dynamic_cast<match::HintOverlay*>(s.get())->barr().add(line, "0");
  advance(1500);
  shoot("live-hint-next.png");
  // Longer than a full countdown of 7200 ms, so a hidden one would have brought up the choice by
  // now.
  advance(8000);
  EXPECT_EQ(alphaOf(s, "groupKeepWaiting"), 0) << "no countdown after the reveal";
  ASSERT_TRUE(tapPart(s, "btnNext"));
  EXPECT_EQ(nexts, 1);

  // A player sees no next button.
  s->hide();
  ASSERT_TRUE(gone(s));
  g().isHost = false;
  g().isPlayer = true;
  s = openHint("next_round");
  EXPECT_FALSE(nextShown(s));
}

TEST_F(LiveHint, HoldingTheBackdropShowsTheQuestionUnderneath) {
  answer("p1");
  answer("p2");
  ScenePtr s = openHint();
  // Coordinates run from the screen's centre, so this point is 4 units in from two edges: at a
  // width of 320, x is -156.
  const double x = -W() / 2 + 4, y = H() / 2 - 4;
  ASSERT_TRUE(driver.touch(eng::TouchPhase::Began, x, y));
  advance(600);
  // The overlay is faded out while the finger is down, not hidden, so the release can bring the
  // same one back.
  EXPECT_EQ(s->alpha(), 0);
  driver.touch(eng::TouchPhase::Ended, x, y);
  advance(600);
  EXPECT_EQ(s->alpha(), 1);
}

TEST_F(LiveHint, ShowAnswerPutsTheCaptionOverTheShrinkingOverlay) {
  answer("p1");
  answer("p2");
  ScenePtr s = openHint();
  // `s` owns the overlay and must outlive this plain pointer.
  auto* overlay = dynamic_cast<match::HintOverlay*>(s.get());
  ASSERT_NE(overlay, nullptr);
  overlay->barr().add("加油", "0");
  overlay->showAnswer();
  advance(600);
  // The caption stays at full alpha while `content` fades to 0 and shrinks to a tenth, so it
  // cannot be a part that fades with `content`.
  EXPECT_EQ(label(s, "caption"), "公佈解答");
  EXPECT_DOUBLE_EQ(alphaOf(s, "caption"), 1);
  EXPECT_EQ(alphaOf(s, "content"), 0);
  EXPECT_NEAR(part(s, "content")->xScale(), 0.1, 1e-6);
}

}  // namespace
}  // namespace morvane::testing
