// The portraits of the match screen: which picture each mode shows and where it is mirrored, the
// name, the taps that open the quick chat, the thinking marks and the answer marks.
#include <gtest/gtest.h>

#include <set>

#include "src/ui/room/picture.hpp"
#include "tests/src/ui/room/room_world.hpp"

namespace {

using namespace morvane;
using morvane::testing::fileOf;

// The picture file that the avatar "tutor" gives. A case that expects this path expects the avatar
// and not a downloaded photo.
constexpr const char* kTutorPic = "img/avatar/tutor/p.png";

// Each test gets a fresh world whose match is "pvf" with the user as a player. A test that needs
// another mode or role changes `w.game` before it makes the portrait.
class RoomPortraitTest : public ::testing::Test {
 protected:
  morvane::testing::RoomWorld w;

  // `id` is the name the touch driver finds the widget by, as in "portrait.hover". Two portraits
  // alive at once are given different ids.
  std::shared_ptr<RoomPortrait> portrait(const std::string& style, const std::string& id = "p1") {
    return w.make<RoomPortrait>("ui.room.picture", Json{{"style", style}, {"id", id}});
  }
  static std::string nameOf(const RoomPortrait& p) { return p.pic->nameLabel->label->text(); }
};

// The expected picture depends on mode and id together: in "pve" a valid id still gives the
// avatar, while in "pvf" and "live" it gives the photo. Only an avatar on the right is flipped, so
// that a photo of a real face stays as it was taken.
TEST_F(RoomPortraitTest, MirrorsTheRightPictureExceptASocialPhoto) {
  const struct {
    const char* mode;
    std::string fbid;  // "" for none
    const char* style;
    std::string picture;
    bool mirrored;
  } cases[] = {
      {"pve", "", "left", kTutorPic, false},
      {"pve", "", "right", kTutorPic, true},
      {"pve", "100001", "left", kTutorPic, false},
      {"pve", "100001", "right", kTutorPic, true},
      {"pvf", "", "right", kTutorPic, true},
      {"pvf", "100001", "left", "fb_pic/100001.jpg", false},
      {"pvf", "100001", "right", "fb_pic/100001.jpg", false},
      {"live", "", "right", kTutorPic, true},
      {"live", "100001", "right", "fb_pic/100001.jpg", false},
      // Ids that are no social id (1 to 32 digits) give the avatar, mirrored like any avatar.
      {"pvf", "12ab", "right", kTutorPic, true},
      {"live", "../../etc/passwd", "right", kTutorPic, true},
      {"pvf", std::string(33, '7'), "right", kTutorPic, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " \"" + c.fbid + "\" " + c.style);
    w.game->mode = c.mode;
    auto p = portrait(c.style);
    Json player{{"uid", "u1"}, {"name", "阿明"}, {"avatar", "tutor"}};
    // For "" the key is left out altogether, so these cases test a record without an id, not one
    // with an empty id.
    if (!c.fbid.empty()) player["fbid"] = c.fbid;
    p->setPlayer(player);
    // A photo arrives some frames after `setPlayer`, so the picture is read only once no download
    // is pending.
    ASSERT_TRUE(w.stepUntil([&] { return p->pic->pendingDownloads() == 0; }));
    ASSERT_TRUE(p->pic->pic->img());
    EXPECT_EQ(fileOf(p->pic->pic->img()), c.picture);
    // Mirroring is a negative horizontal scale, so the sign alone is tested and the picture's size
    // does not matter.
    EXPECT_EQ(p->pic->pic->img()->xScale() < 0, c.mirrored);
    if (c.picture == kTutorPic) {
      EXPECT_EQ(w.requestsFor("/picture"), 0);  // no id reaches a URL
    }
    // The request log runs on across cases. Without this, the photo fetched for "pvf" with 100001
    // would still be counted in the next case, "live" without an id, which expects 0 requests.
    w.requests.clear();
    p->removeSelf();
  }
}

TEST_F(RoomPortraitTest, ShowsTheNickOrElseTheNameAndNeverAControlCharacter) {
  // The control character text is written as two literals because a hex escape takes in all the
  // hex digits that follow: "\x1bB" would be read as one escape and lose the B.
  const struct {
    const char* what;
    Json player;
    std::string shown;
  } cases[] = {
      {"nick", {{"nick", "小明"}, {"name", "Ming"}}, "小明"},
      {"empty nick", {{"nick", ""}, {"name", "Ming"}}, "Ming"},
      {"nick not a text", {{"nick", 5}, {"name", "Ming"}}, "Ming"},
      {"control characters", {{"name", "A\x01\x1b" "B\n"}}, "AB"},
      {"no name at all", Json::object(), ""},
      {"name not a text", {{"name", Json::array({1, 2})}, {"avatar", 7}}, ""},
      {"not a record", "just a text", ""},
  };
  // One portrait serves all cases, so each also proves that the old name goes: after "AB", a
  // record without a name must leave the label empty.
  auto p = portrait("left");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p->setPlayer(c.player);
    EXPECT_EQ(nameOf(*p), c.shown);
  }
}

TEST_F(RoomPortraitTest, OnlyTheLeftPortraitOfAPlayerOpensTheQuickChat) {
  const struct {
    const char* mode;
    const char* style;
    bool isPlayer;
    bool opens;
  } cases[] = {
      {"pve", "left", true, true},      {"pvf", "left", true, true},     {"live", "left", true, true},
      {"live", "left", false, false},   {"pvf", "right", true, false},   {"live", "right", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.style + (c.isPlayer ? " player" : " host or audience"));
    w.game->mode = c.mode;
    w.game->isPlayer = c.isPlayer;
    auto p = portrait(c.style, "portrait");
    // A new portrait waits outside the screen, so it is moved to the origin before its bounds are
    // read and touched.
    p->setPosition(0, 0);
    // The log of opened chats grows from case to case, so a case compares the count with the one
    // it started from.
    const std::size_t before = w.chatsOpened();
    const eng::Bounds b = w.sb.driver.bounds("portrait.hover");
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    w.sb.driver.touch(eng::TouchPhase::Began, x, y);
    EXPECT_DOUBLE_EQ(p->hover->alpha(), c.opens ? RoomPortrait::kPressedAlpha : 0);
    w.sb.driver.touch(eng::TouchPhase::Ended, x, y);
    EXPECT_DOUBLE_EQ(p->hover->alpha(), 0);
    w.advance(100);
    EXPECT_EQ(w.chatsOpened() - before, c.opens ? 1u : 0u);
    // A chat that was opened is hidden and given 600 ms to go, so that the next case starts
    // without it.
    if (auto chat = storyboard().getScene("dialog.chat")) chat->hide();
    w.advance(600);
    p->removeSelf();
  }
}

TEST_F(RoomPortraitTest, MovingOffThePortraitClearsItWithoutOpeningTheChat) {
  auto p = portrait("left", "portrait");
  p->setPosition(0, 0);
  const eng::Bounds b = w.sb.driver.bounds("portrait.hover");
  w.sb.driver.touch(eng::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  EXPECT_DOUBLE_EQ(p->hover->alpha(), RoomPortrait::kPressedAlpha);
  // The finger leaves by 80 units past the corner and is also lifted there. The highlight must go
  // at the move already, not only at the release.
  w.sb.driver.touch(eng::TouchPhase::Moved, b.xMax + 80, b.yMax + 80);
  EXPECT_DOUBLE_EQ(p->hover->alpha(), 0);
  w.sb.driver.touch(eng::TouchPhase::Ended, b.xMax + 80, b.yMax + 80);
  w.advance(100);
  EXPECT_EQ(w.chatsOpened(), 0u);
}

// Splits the frames seen beat by beat into sequences: a beat that shows no new frame (the same
// frame again) ends one.
std::vector<std::vector<int>> sequencesSeen(const std::vector<int>& beats) {
  // Starts with one open sequence. The beats 1, 2, 3, 3, 4, 5, 5 give {1, 2, 3} and {4, 5}: a
  // repeated frame closes the sequence and is itself not added.
  std::vector<std::vector<int>> out(1);
  for (std::size_t i = 0; i < beats.size(); ++i) {
    if (i > 0 && beats[i] == beats[i - 1]) {
      out.emplace_back();
      continue;
    }
    out.back().push_back(beats[i]);
  }
  // The open sequence is dropped even if it happens to be complete, since the beats cannot tell.
  // Without the closing 5 in the example above, {4, 5} would be lost.
  out.pop_back();  // the last one may be cut short
  return out;
}

TEST_F(RoomPortraitTest, ThinkingPlaysWholeSequencesAndNeverFrameTen) {
  // The sequences are drawn at random. The fixed seed makes the run repeatable, and with it all
  // four kinds come up within the 240 beats.
  w.seed(67);
  auto p = portrait("right");
  ThinkingMarks& t = *p->thinkingMarks;
  t.start();
  EXPECT_TRUE(t.isRunning());
  EXPECT_DOUBLE_EQ(t.alpha(), 0);
  // The frame shown right after `start` counts as the first beat; without it the first sequence
  // would lack its beginning and match none of the known ones.
  std::vector<int> beats{t.shownFrame()};
  for (int i = 0; i < 240; ++i) {
    w.advance(ThinkingMarks::kBeatMs);
    beats.push_back(t.shownFrame());
  }
  EXPECT_DOUBLE_EQ(t.alpha(), 1);  // faded in
  std::set<std::vector<int>> kinds;
  for (const auto& seq : sequencesSeen(beats)) {
    ASSERT_NE(std::find(ThinkingMarks::sequences().begin(), ThinkingMarks::sequences().end(), seq),
              ThinkingMarks::sequences().end());
    kinds.insert(seq);
  }
  EXPECT_EQ(kinds.size(), 4u);  // every sequence was drawn
  EXPECT_EQ(std::count(beats.begin(), beats.end(), 10), 0);
  // 0 is what `shownFrame` gives once the marks are stopped, so it must not turn up while they
  // run.
  EXPECT_EQ(std::count(beats.begin(), beats.end(), 0), 0);
  t.stop();
  EXPECT_FALSE(t.isVisible());
  EXPECT_EQ(t.shownFrame(), 0);
}

TEST_F(RoomPortraitTest, ASecondStartKeepsTheBeat) {
  w.seed(3);
  auto p = portrait("right");
  ThinkingMarks& t = *p->thinkingMarks;
  t.start();
  w.advance(150);
  t.start();  // half a beat later
  // The state moves once a beat: with a second beat it would move twice as often.
  double last = -1, shortest = 1e9;
  int changes = 0;
  // The pair is compared because either half may stay the same over a beat; a change in one of
  // them marks the beat.
  std::pair<int, int> state{t.sequence, t.next};
  // Single frames are stepped so that the time of each change is known to within one frame, which
  // is the tolerance allowed below.
  for (double at = 0; at < 3000; at += eng::kFrameMs) {
    w.sb.rt.engine.step(eng::kFrameMs);
    if (std::pair<int, int>{t.sequence, t.next} != state) {
      state = {t.sequence, t.next};
      ++changes;
      // The first change has no earlier one to measure from, so it only sets `last`.
      if (last >= 0) shortest = std::min(shortest, at - last);
      last = at;
    }
  }
  // With a beat of 300 ms, 3000 ms hold 10 beats. A second beat running 150 ms apart from the
  // first would give about 20 changes.
  EXPECT_LE(changes, 10);
  EXPECT_GE(shortest, ThinkingMarks::kBeatMs - eng::kFrameMs);
}

TEST_F(RoomPortraitTest, MarksShowOneAtATimeStopTheThinkingAndAWrongAnswerShakes) {
  auto p = portrait("right");
  p->setPosition(0, 100);
  p->thinkingMarks->start();
  p->correct();
  EXPECT_TRUE(p->imgCorrect->isVisible());
  EXPECT_FALSE(p->imgWrong->isVisible() || p->imgUnknow->isVisible());
  EXPECT_FALSE(p->thinkingMarks->isRunning());
  EXPECT_FALSE(p->thinkingMarks->isVisible());
  p->unknow();
  EXPECT_TRUE(p->imgUnknow->isVisible());
  EXPECT_FALSE(p->imgCorrect->isVisible());

  p->wrong();
  EXPECT_TRUE(p->imgWrong->isVisible());
  EXPECT_FALSE(p->imgUnknow->isVisible());
  // `turns` leaves out the starting value and ends with the last one: from 100 the portrait swings
  // by -3, +3, -1 and +1 and comes back to 100.
  EXPECT_EQ(w.turns([&] { return p->y(); }, 400), (std::vector<double>{97, 103, 99, 101, 100}));
  // A second wrong answer mid-shake shakes around the same place.
  p->wrong();
  // After 20 ms the portrait is away from 100. If the new shake took that place as its centre, it
  // would end there and the portrait would drift with each wrong answer.
  w.advance(20);
  p->wrong();
  w.advance(400);
  EXPECT_DOUBLE_EQ(p->y(), 100);

  p->reset();
  EXPECT_FALSE(p->imgWrong->isVisible() || p->imgCorrect->isVisible() || p->imgUnknow->isVisible());
}

TEST_F(RoomPortraitTest, StartsOutsideAndSlidesToItsCorner) {
  auto left = portrait("left"), right = portrait("right", "p2");
  EXPECT_DOUBLE_EQ(left->xScale(), RoomPortrait::kScale);
  EXPECT_LT(left->x(), LEFT(0));
  EXPECT_GT(right->x(), RIGHT(0));
  EXPECT_LT(left->y(), TOP(0));
  left->show();
  right->show();
  w.advance(600);
  EXPECT_DOUBLE_EQ(left->x(), LEFT(50));
  EXPECT_DOUBLE_EQ(right->x(), RIGHT(50));
  // The height is compared with the "safe" form of `TOP`, whereas the sides use plain `LEFT` and
  // `RIGHT`.
  EXPECT_DOUBLE_EQ(left->y(), TOP(50, "safe"));
}

}  // namespace
