// "ui.room.thinking": the thinking marks beside a portrait. Twelve frames ("img/icon/think/" + i + ".png",
// 28 each) played in one of four sequences picked at random, one frame shown at a time, a beat
// every 300 ms; the beat after a sequence's last frame only picks the next sequence.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane {

class ThinkingMarks : public eng::Group, public match::Toggle {
 public:
  static constexpr double kBeatMs = 300, kFadeMs = 500, kFrameSize = 28;
  static constexpr int kFrames = 12;
  // The frame sequences (1-based frame numbers); frame 10 is in none of them.
  static const std::array<std::vector<int>, 4>& sequences();

  std::array<eng::DisplayPtr, kFrames> frames;  // frame i + 1 at index i
  int sequence = 0;  // index into sequences()
  int next = 0;      // index of the next frame within the sequence

  // Nothing while it runs: a second beat would double the pace.
  void start() override;
  void stop() override;
  bool isRunning() const override { return beat_ != nullptr; }
  // The frame shown now (1-12), or 0 for none.
  int shownFrame() const;

 protected:
  void onFinalize() override;

 private:
  void step();
  void pick();
  eng::TimerHandle beat_;
  eng::TweenHandle fade_;
};

void registerThinkingModule();

}  // namespace morvane
