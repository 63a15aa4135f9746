/*
 * Steps an Engine by hand to check sprite timing and what a throwing touch listener does to the
 * rest of the frame, so the results depend on the milliseconds passed to step and not on a real
 * clock.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/input/input.hpp"

namespace {

using namespace eng;

TEST(Sprites, SequencesAdvanceWithTheFrameClockAndStopAfterTheirLoops) {
  Engine e;
  auto sheet = std::make_shared<ImageSheet>("coin.png", "/nonexistent", 20, 30, 8);
  EXPECT_EQ(sheet->frameCount(), 8);
  // Frames count from 1, so frame 3 starts at x = (3 - 1) * 20 = 40.
  EXPECT_EQ(sheet->frame(3), (SheetFrame{40, 0, 20, 30}));  // unreadable image: one row
  auto s = std::make_shared<Sprite>(
      sheet, std::vector<SpriteSequence>{{.name = "spin", .start = 1, .count = 4, .timeMs = 400},
                                         {.name = "flash", .frames = {8, 6}, .timeMs = 100, .loopCount = 2}});
  stage().insert(s);
  EXPECT_EQ(s->width(), 20);
  s->play();
  std::vector<int> seen;
  // Four frames in 400 ms make 100 ms each, so each step moves one frame and 4 wraps to 1.
  for (int i = 0; i < 6; ++i) {
    e.step(100);
    seen.push_back(s->sheetFrame());
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 1, 2, 3}));

  s->pause();
  e.step(300);
  EXPECT_EQ(s->sheetFrame(), 3);

  s->setSequence("flash");
  EXPECT_FALSE(s->isPlaying());
  s->play();
  seen.clear();
  // Each flash frame lasts 50 ms: 8 shows first, then 6, 8, 6, and the second loop ends at 200 ms.
  for (int i = 0; i < 5; ++i) {
    e.step(50);
    seen.push_back(s->sheetFrame());
  }
  EXPECT_EQ(seen, (std::vector<int>{6, 8, 6, 6, 6}));  // two loops, then it rests on the last frame
  EXPECT_FALSE(s->isPlaying());
}

TEST(Errors, AnExceptionInATouchListenerReachesTheHookAndTheNextFrameRuns) {
  Engine e;
  std::vector<std::string> errors;
  e.onUnhandledError([&](const ErrorInfo& info) { errors.push_back(info.message); });
  auto top = std::make_shared<Rect>(10, 10);
  auto below = std::make_shared<Rect>(10, 10);
  bool belowSaw = false;
  // The assignment's value is returned, so this listener consumes the touch; that is why touch()
  // returns true although the listener on top threw.
  below->addListener("touch", [&](Event&) { return belowSaw = true; });
  top->addListener("touch", [](Event&) -> bool { throw std::runtime_error("touch boom"); });
  stage().insert(below);
  stage().insert(top);
  int frames = 0;
  e.onFrame([&](const FrameEvent&) { ++frames; });
  EXPECT_TRUE(input().touch(TouchPhase::Began, 0, 0));
  e.step();
  EXPECT_EQ(errors, std::vector<std::string>{"touch boom"});
  EXPECT_TRUE(belowSaw);  // a failed listener does not consume
  EXPECT_EQ(frames, 1);
}

}  // namespace
