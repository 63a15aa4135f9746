// "ui.room.scoreBar": a side's vertical score gauge: the track, a red error flash over it, the
// additive fill growing upward, the frame and the score in the font "flat". Scaled to 48 % of the
// screen height with its bottom 30 above the screen's bottom; it waits beyond its side edge until
// `show`.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "lib/cowork.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/room/steps.hpp"

namespace morvane {

class ScoreGauge : public eng::Group, public match::RoomScreen::ScoreBar {
 public:
  static constexpr double kTrackW = 13, kTrackH = 220, kFrameW = 49, kFrameH = 266;
  static constexpr double kFillMs = 1000, kPopMs = 500, kSlideMs = 500, kErrorMs = 1000;
  static constexpr double kStepMs = 30;
  static constexpr int kStep = 20;

  std::string style = "left";
  std::shared_ptr<eng::RoundedRect> bar;
  std::shared_ptr<eng::Rect> error, value;
  eng::DisplayPtr bg;
  std::shared_ptr<BitmapLabel> label;
  int score = 0;          // the number shown
  double maxScore = 1200;  // 200 x (rounds + 1)

  // 200 x (the rule's rounds + 1); 5 rounds without a match record.
  static double maxScoreOfRule();

  // Recomputes the maximum, then slides in (its frame 20 from its side edge) while fading in.
  void show();
  void setValue(int newScore) override { setValue(newScore, std::nullopt, std::nullopt); }
  // The fill is min(score, maximum) / maximum of the track and grows linearly over the duration;
  // the number counts up by 20 every 30 ms, landing on the score. A score that is not above the
  // shown one is shown at once; so is everything with duration 0.
  void setValue(int newScore, std::optional<double> maximum, std::optional<double> durationMs);
  void showError() override;

  bool isCounting() const { return count_ != nullptr && !countDone_; }

 protected:
  void onFinalize() override;

 private:
  void cancelFill();
  void setNumber(int n);
  eng::TweenHandle fill_, pop_, slide_, fade_, error_;
  TaskRef count_;
  bool countDone_ = true;
};

void registerScoreGaugeModule();

}  // namespace morvane
